#pragma once
// TAcqData: the sweep-resolved raw counts of one region acquisition with its channel and sweep
// bookkeeping. It is rebuilt from the region's acquisition record whenever that record is shown, and
// turns the counts into spectra: per channel, per sweep, or summed over a selection of both.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ordexa {

class TAcqRecord;
class TWave;

struct TAcqChannel {
    double shift = 0; // energy offset as a fraction of the pass energy
    double gain = 1;
    bool enabled = true;
};

class TAcqData {
public:
    // Progress position of an acquisition.
    int apSweep = 0;
    int apStep = 0;
    int apLastSweep = 0;
    int apLastStep = 0;
    int FStepCount = 0;
    int FTotalStepCount = 0;
    int FSweepCount = 0;
    int FChannelCount = 0;
    std::vector<TAcqChannel> channel;
    std::vector<bool> useSweep;
    std::size_t countCount = 0;
    int mcdhead = 0; // extra steps before the first nominal step
    int mcdtail = 0; // extra steps after the last one
    // Same layout as the record's counts: channel fastest, then step, then sweep.
    std::vector<std::uint32_t> counts;
    double EKinHeadStart = 0;
    double EKinStart = 0;
    double EKinDelta = 0;
    double EKinEnd = 0;
    double EPass = 0;
    double dwell = 1;
    double WF = 0;
    double UDet = 0;
    std::string LensMode;
    std::string Title;
    double acqStart = 0;
    double acqEnd = 0;

    TAcqData() = default;
    // Takes energies, pass energy, dwell, the counts of channels, sweeps and steps, the channel
    // shifts and all counts. ERangeError when the record's counts do not match its three counts or
    // a count does not fit this object's 32-bit bookkeeping.
    static std::unique_ptr<TAcqData> CreateFromAcqRecord(const TAcqRecord& acq);

    // Resizes the channels; every channel gets gain 1 and is enabled, existing shifts stay.
    void setChannelCount(int value);
    // Resizes useSweep, every sweep selected.
    void setSweepCount(int value);
    // total = head + steps + tail; EKinHeadStart = EKinStart - head * EKinDelta.
    void setStepCounts(int mcd_head, int mcd_tail, int aStepCount);
    // Stores both counts, EKinEnd = EKinStart + (aStepCount - 1) * EKinDelta, and sizes the counts to
    // channels x total steps x sweeps (new counts 0).
    void setStepCounts(int aTotalStepCount, int aStepCount);

    std::uint32_t count(int channelIndex, int step, int sweep) const {
        return counts[std::size_t(channelIndex) + std::size_t(step) * std::size_t(FChannelCount) +
                      std::size_t(sweep) * std::size_t(FTotalStepCount) * std::size_t(FChannelCount)];
    }
    int selectedSweepCount() const;

    // One channel over all total steps on its own shifted energy grid, summed over the sweeps
    // selected in `sweepMask` (sweeps beyond the mask count as selected).
    void fillWaveByOneChannel(TWave& wave, int index, const std::vector<bool>& sweepMask) const;
    // One sweep on the nominal grid: every channel selected in `channelMask` (one entry per channel)
    // interpolated from its shifted grid and added.
    void fillWaveByOneSweep(TWave& wave, int sweep, const std::vector<bool>& channelMask) const;
    // The sum of fillWaveByOneSweep over the selected sweeps (the mask covers every sweep); empty
    // without sweeps.
    void fillWaveByResult(TWave& wave, const std::vector<bool>& channelMask,
                          const std::vector<bool>& sweepMask) const;
    // With the channels' enabled flags and useSweep.
    void fillWaveByResult(TWave& wave) const;
    // Multiplies the wave by 1 / dwell / (selected sweeps, at least 1) and returns that factor. A dwell
    // of 0 is first replaced by 1.
    double countsToCPS(TWave& wave);
};

} // namespace ordexa
