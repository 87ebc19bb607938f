// The measurement of one region: the acquisition window, the record and the channel waves, then the
// sweeps and steps.
#include "acquisition/AcqThread.h"

#include "acquisition/Analyzer.h"
#include "acquisition/GuiThread.h"
#include "acquisition/HeatingControl.h"
#include "data/AcqRecord.h"
#include "data/RegionExcitation.h"
#include "data/RegionInstruments.h"
#include "data/XPSRegion.h"
#include "support/NumberText.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace ordexa {

namespace {

constexpr const char* kAborted = "Aborted by user";

std::uint32_t toCount(double y) {
    // Rounded half to even and kept inside 32 bits: a device value that is negative or not finite must
    // not wrap around into a huge count.
    if (!(y > 0))
        return 0;
    const double r = roundHalfEven(y);
    if (r >= double(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return std::uint32_t(r);
}

// The window computeAcqParams left must be measurable: a zero or not finite step leaves the previous
// acquisition's numbers in place, which must not be taken for this region's.
void checkAcqWindow(const TXPSRegion& region) {
    const std::string name = "Region \"" + region.Title + "\"";
    if (!region.Smart && !(region.EStep != 0 && std::isfinite(region.EStep)))
        throw EAcquisitionError(name + " has a zero energy step");
    if (!std::isfinite(region.AcqStart) || !std::isfinite(region.AcqStep))
        throw EAcquisitionError(name + ": the energy window cannot be measured");
    if (region.AcqCount < 1 || region.AcqCount > TWave::maxPointsWithoutData)
        throw EAcquisitionError(name + ": the energy window gives " + formatInt(region.AcqCount) + " steps");
    if (!region.Smart && region.Sweeps < 1)
        throw EAcquisitionError(name + ": the number of sweeps must be at least 1");
}

} // namespace

void TAcqThread::measureRegion(TXPSRegion& region, int channelCount) {
    TAnalyzer& anal = analyzer();
    setState("Setting Eexcit to " + formatFixed(region.EExcit, 2));
    IRegionMonochromator& mono =
        instruments_.monochromator ? *instruments_.monochromator : regionMonochromator();
    // A monochromator that does not move ends the run as the failure it is.
    if (!updateExcitEnergy(region, mono, acqLock))
        throw EAcquisitionError("Monochromator not responding");
    double meshBefore = 0;
    if (region.UseMono && instruments_.readMeshCurrent)
        meshBefore = instruments_.readMeshCurrent();
    anal.setExcitation({region.EExcit, region.UseMono ? meshBefore : 0});

    setState("Starting region " + region.Title);
    {
        // The window's fields are read by the GUI while it draws the region.
        TSimpleLock::WriteGuard guard(acqLock);
        region.computeAcqParams(anal.getChannelCount(), anal);
    }
    checkAcqWindow(region);
    anal.WF = region.WF;

    const int acqCount = region.AcqCount;
    const int sweepCount = region.Smart ? 1 : region.Sweeps;

    // Everything new is built aside first: the region keeps its previous data until the analyzer has
    // taken the parameters and the first step is about to be measured.
    auto record = std::make_unique<TAcqRecord>();
    record->EHeadStart = region.AcqStart;
    record->EStart = region.EStart;
    record->EStep = region.AcqStep;
    record->EPass = region.EPass;
    record->dwell = (region.Smart ? region.DwellSmart : region.Dwell) / 1000;
    record->EExcit = region.EExcit;
    record->WF = region.WF;
    record->TotalStepCount = std::uint32_t(acqCount);
    record->StepCount = region.Smart ? std::uint32_t(acqCount) : std::uint32_t(region.displayPointCount());
    record->SweepCount = std::uint32_t(sweepCount);
    record->ChannelCount = std::uint32_t(channelCount);
    record->ChannelShifts.resize(std::size_t(channelCount));
    for (int c = 0; c < channelCount; ++c)
        record->ChannelShifts[std::size_t(c)] = anal.channelDelta(c);
    if (region.AxisBind) {
        record->EHeadStart = region.EExcit - record->EHeadStart;
        record->EStart = region.EExcit - record->EStart;
        record->EStep = -record->EStep;
    }
    record->Counts.assign(std::size_t(record->countsSize()), 0);

    std::vector<TWave> waves(static_cast<std::size_t>(channelCount));
    double lastEnergy = 0;
    for (int c = 0; c < channelCount; ++c) {
        TWave& wave = waves[std::size_t(c)];
        wave.setLen(acqCount);
        const double offset = region.EPass * anal.channelDelta(c);
        for (int j = 0; j < acqCount; ++j) {
            double e = region.AcqStart + j * region.AcqStep;
            if (region.AxisBind)
                e = region.EExcit - e;
            wave.X[std::size_t(j)] = offset + e;
            wave.Y[std::size_t(j)] = 0;
            lastEnergy = e;
        }
    }
    energy = lastEnergy;
    anal.setRegionParameters(lastEnergy, lastEnergy, region.EPass, record->dwell * 1000, region.UDet,
                             region.Mode);

    {
        TSimpleLock::WriteGuard guard(acqLock);
        region.AcqRec = std::move(record);
        region.AcqData = std::move(waves);
        region.AcqCurrent = 0;
    }

    int measured = 0;
    try {
        THeatPenalty penalty;
        IHeatingControl* heating = instruments_.xantrex;
        std::vector<double> xdata, ydata;
        for (int s = 0; s < sweepCount; ++s) {
            if (terminated()) {
                setErrState(kAborted);
                break;
            }
            for (int j = 0; j < acqCount; ++j) {
                waitWhileSuspended();
                if (terminated()) {
                    setErrState(kAborted);
                    break;
                }
                double e = region.AcqStart + j * region.AcqStep;
                setEnergyMsg(e);
                if (region.AxisBind)
                    e = region.EExcit - e;
                energy = e;
                const double percent = double(s) * acqCount + j;
                setState("(" + formatInt(s + 1) + "/" + formatInt(region.Sweeps) + " " +
                         F2S(2, 0, percent * 100 / (double(sweepCount) * acqCount)) + "%) " + region.Title);
                anal.setEnergy(e - region.WF);
                if (heating) {
                    if (s == 0 && j == 0)
                        heating->StartMan();
                    else
                        penalty.check(heating->HeatWaitEnd());
                }
                anal.acquire(xdata, ydata);
                if (ydata.size() < std::size_t(channelCount))
                    throw EAcquisitionError("The analyzer returned " + formatInt((long long)ydata.size()) +
                                            " counts for " + formatInt(channelCount) + " channels");
                if (heating)
                    heating->HeatStart();
                {
                    TSimpleLock::WriteGuard guard(acqLock);
                    TAcqRecord& rec = *region.AcqRec;
                    for (int c = 0; c < channelCount; ++c) {
                        double& y = region.AcqData[std::size_t(c)].Y[std::size_t(j)];
                        y = (s * y + ydata[std::size_t(c)]) / (s + 1);
                        rec.Counts[rec.countIndex(std::uint32_t(c), std::uint32_t(j), std::uint32_t(s))] =
                            toCount(ydata[std::size_t(c)]);
                    }
                    region.AcqCurrent = j;
                }
                ++measured;
                newDataReg = &region;
                newData = true;
            }
        }
    } catch (...) {
        // What was measured stays in the region and is shown: the display is rebuilt from it and the
        // region is announced as done, so that the GUI keeps (and autosaves) it. Secondary failures
        // must not hide the first.
        if (measured > 0) {
            try {
                gui().runSync([this, &region] { region.computeDispWave(analyzer(), &acqLock); });
            } catch (...) {
            }
            regDone = &region;
            newDataReg = nullptr;
            newData = true;
        }
        TaskReg = nullptr;
        throw;
    }

    setState("Saving region data");
    if (instruments_.xantrex) {
        instruments_.xantrex->HeatWaitEnd();
        instruments_.xantrex->StartAuto();
    }
    regDone = &region;
    TaskReg = nullptr;

    std::string meshNote;
    if (region.UseMono && instruments_.readMeshCurrent) {
        setState("Reading mc");
        const double meshAfter = instruments_.readMeshCurrent();
        double mc;
        if (meshBefore == 0 && meshAfter != 0)
            mc = meshAfter;
        else if (meshBefore != 0 && meshAfter == 0)
            mc = meshBefore;
        else
            mc = (meshBefore + meshAfter) / 2;
        meshNote = "mc=" + formatFixed(mc, 4);
    }

    setState("Completing region data");
    // The display wave belongs to the GUI thread: its note is set there too, after the rebuild.
    gui().runSync([this, &region, &meshNote] {
        region.computeDispWave(analyzer(), &acqLock);
        if (!meshNote.empty())
            region.DispData.note = meshNote;
    });
    setState("Region done");
    newDataReg = nullptr;
    newData = true;
}

} // namespace ordexa
