/*
 * Builds TAcqData from an acquisition record, keeps its channel, sweep and step bookkeeping in
 * step with the size of the flat counts array, and sums those counts into waves.
 * CreateFromAcqRecord checks the record, then sets the channel and sweep counts before the step
 * counts, because setStepCounts sizes counts from FChannelCount and FSweepCount; the record's
 * counts then replace that zero-filled array. The wave builders read counts through count():
 * fillWaveByResult calls fillWaveByOneSweep once per selected sweep and adds the results point by
 * point, and countsToCPS afterwards scales a finished wave to counts per second.
 */
#include "data/AcqData.h"

#include <algorithm>
#include <limits>

#include "data/AcqRecord.h"
#include "waves/Wave.h"
#include "support/Errors.h"
#include "support/NumberText.h"

namespace ordexa {

namespace {

// Record counts are unsigned 32-bit but this object keeps them in int, so anything above
// 2147483647 is refused instead of turning negative.
int checkedCount(std::uint32_t value, const char* what) {
    if (value > std::uint32_t(std::numeric_limits<int>::max()))
        throw ERangeError(std::string("The acquisition record's ") + what + " is too large");
    return int(value);
}

} // namespace

std::unique_ptr<TAcqData> TAcqData::CreateFromAcqRecord(const TAcqRecord& acq) {
    if (acq.Counts.size() != acq.countsSize())
        throw ERangeError("The acquisition record holds " + formatInt((long long)acq.Counts.size()) +
                          " counts instead of " + formatInt((long long)acq.countsSize()));
    // Total steps include the nominal ones, so a record with fewer total steps than nominal steps
    // is inconsistent and refused.
    if (acq.TotalStepCount < acq.StepCount)
        throw ERangeError("The acquisition record has fewer total steps than steps");
    auto data = std::make_unique<TAcqData>();
    data->EKinHeadStart = acq.EHeadStart;
    data->EKinStart = acq.EStart;
    data->EKinDelta = acq.EStep;
    data->EPass = acq.EPass;
    data->dwell = acq.dwell;
    data->setChannelCount(checkedCount(acq.ChannelCount, "channel count"));
    data->setSweepCount(checkedCount(acq.SweepCount, "sweep count"));
    // The two-count overload leaves EKinHeadStart as copied from the record and sizes counts to
    // channels × total steps × sweeps, zero-filled, before the record's counts overwrite it.
    data->setStepCounts(checkedCount(acq.TotalStepCount, "total step count"),
                        checkedCount(acq.StepCount, "step count"));
    // The loop stops at the shorter of the channel list and the record's shift list; channels
    // without a listed shift keep the shift they had, 0 for a new channel.
    for (std::size_t c = 0; c < data->channel.size() && c < acq.ChannelShifts.size(); ++c)
        data->channel[c].shift = acq.ChannelShifts[c];
    data->counts = acq.Counts;
    data->countCount = data->counts.size();
    return data;
}

void TAcqData::setChannelCount(int value) {
    value = std::max(value, 0);
    channel.resize(std::size_t(value));
    for (TAcqChannel& c : channel) {
        c.gain = 1;
        c.enabled = true;
    }
    FChannelCount = value;
}

void TAcqData::setSweepCount(int value) {
    value = std::max(value, 0);
    useSweep.assign(std::size_t(value), true);
    FSweepCount = value;
}

void TAcqData::setStepCounts(int mcd_head, int mcd_tail, int aStepCount) {
    mcdhead = mcd_head;
    mcdtail = mcd_tail;
    setStepCounts(mcd_head + aStepCount + mcd_tail, aStepCount);
    // The head grid starts mcd_head steps below EKinStart: 3 head steps of 0.5 from 100 start it
    // at 98.5.
    EKinHeadStart = EKinStart - mcd_head * EKinDelta;
}

void TAcqData::setStepCounts(int aTotalStepCount, int aStepCount) {
    FTotalStepCount = std::max(aTotalStepCount, 0);
    FStepCount = std::max(aStepCount, 0);
    // For example EKinStart 100, EKinDelta 0.5 and 21 steps give 100 + 20 × 0.5 = 110.
    EKinEnd = EKinStart + (aStepCount - 1) * EKinDelta;
    // The product is taken in size_t, and the layout matches count(): channel fastest, then step,
    // then sweep.
    counts.resize(std::size_t(FChannelCount) * std::size_t(FTotalStepCount) * std::size_t(FSweepCount));
    countCount = counts.size();
}

int TAcqData::selectedSweepCount() const {
    return int(std::count(useSweep.begin(), useSweep.end(), true));
}

void TAcqData::fillWaveByOneChannel(TWave& wave, int index, const std::vector<bool>& sweepMask) const {
    if (index < 0 || index >= FChannelCount)
        throw ERangeError("Channel " + formatInt(index) + " does not exist");
    wave.setLen(FTotalStepCount);
    // Each channel's grid is the head grid moved by shift × EPass: shift 0.01 at EPass 50 moves it
    // 0.5 up.
    const double x0 = EKinHeadStart + channel[std::size_t(index)].shift * EPass;
    for (int j = 0; j < FTotalStepCount; ++j) {
        wave.X[std::size_t(j)] = x0 + j * EKinDelta;
        double sum = 0;
        // A sweep past the end of the mask counts as selected, so an empty mask sums every sweep.
        for (int s = 0; s < FSweepCount; ++s)
            if (std::size_t(s) >= sweepMask.size() || sweepMask[std::size_t(s)])
                sum += count(index, j, s);
        wave.Y[std::size_t(j)] = sum;
    }
}

void TAcqData::fillWaveByOneSweep(TWave& wave, int sweep, const std::vector<bool>& channelMask) const {
    if (channelMask.size() != std::size_t(FChannelCount))
        throw ERangeError("The channel selection must have one entry per channel");
    if (sweep < 0 || sweep >= FSweepCount)
        throw ERangeError("Sweep " + formatInt(sweep) + " does not exist");
    wave.setLen(FStepCount);
    wave.fillX(EKinStart, EKinDelta);
    wave.fillY(0);
    // One scratch wave of total-step length holds each channel on its own shifted grid before
    // addWave adds it into wave with factor 1.
    TWave channelWave(FTotalStepCount);
    for (int c = 0; c < FChannelCount; ++c) {
        if (!channelMask[std::size_t(c)])
            continue;
        const double x0 = EKinHeadStart + channel[std::size_t(c)].shift * EPass;
        for (int j = 0; j < FTotalStepCount; ++j) {
            channelWave.X[std::size_t(j)] = x0 + j * EKinDelta;
            channelWave.Y[std::size_t(j)] = count(c, j, sweep);
        }
        wave.addWave(&channelWave, 1);
    }
}

void TAcqData::fillWaveByResult(TWave& wave, const std::vector<bool>& channelMask,
                                const std::vector<bool>& sweepMask) const {
    // Without sweeps the result is empty and neither mask is checked.
    if (FSweepCount == 0) {
        wave.setLen(0);
        return;
    }
    if (sweepMask.size() < std::size_t(FSweepCount))
        throw ERangeError("The sweep selection must cover every sweep");
    wave.setLen(FStepCount);
    wave.fillX(EKinStart, EKinDelta);
    wave.fillY(0);
    TWave sweepWave;
    for (int s = 0; s < FSweepCount; ++s) {
        if (!sweepMask[std::size_t(s)])
            continue;
        fillWaveByOneSweep(sweepWave, s, channelMask);
        // Both waves have FStepCount points on the same nominal grid, so their Y values add index
        // by index.
        for (int j = 0; j < FStepCount; ++j)
            wave.Y[std::size_t(j)] += sweepWave.Y[std::size_t(j)];
    }
    wave.setFullRange();
}

void TAcqData::fillWaveByResult(TWave& wave) const {
    std::vector<bool> channelMask(channel.size());
    for (std::size_t c = 0; c < channel.size(); ++c)
        channelMask[c] = channel[c].enabled;
    fillWaveByResult(wave, channelMask, useSweep);
}

double TAcqData::countsToCPS(TWave& wave) {
    // A dwell of 0 is stored back as 1, so the object itself changes, not only the returned
    // factor.
    if (dwell == 0)
        dwell = 1;
    // For example dwell 0.1 with 4 selected sweeps gives 1 / 0.1 / 4 = 2.5; with no sweep selected
    // the divisor is 1.
    const double factor = 1 / dwell / std::max(selectedSweepCount(), 1);
    wave.multiplyYBy(factor);
    return factor;
}

} // namespace ordexa
