// The photon-energy scan: one row of points along a quantity of the monochromator (the photon energy,
// PM, PG or Cff). With the energy axis the scan moves nothing itself: the regions that use the
// monochromator ask for the point's energy. The scan honours the sequence pause before every point,
// and goes on at the point index the GUI chose meanwhile, overwriting what was measured there.
#include "acquisition/AcqThread.h"

#include "acquisition/Monochromator.h"
#include "acquisition/ScanWaits.h"
#include "data/ScanGridCheck.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/NumberText.h"

namespace ordexa {

namespace {

constexpr const char* kAborted = "Aborted by user";

// "#3: E=420.5", ", Cff=2.25" in Cff mode, ", PM=..., PG=..." when the gratings moved.
std::string pointLabel(int index, const TMonochromator& mono, bool cffMode, bool axisMoved, double value) {
    std::string label = "#" + formatInt(index + 1) + ": E=" + formatGeneral(mono.energy.load(), 8);
    if (cffMode)
        label += ", Cff=" + formatGeneral(value, 8);
    if (cffMode || axisMoved)
        label += ", PM=" + formatFixed(mono.pm.load(), 0) + ", PG=" + formatFixed(mono.pg.load(), 0);
    return label;
}

} // namespace

void TAcqThread::AcqXPDCIS(TXPD& scan) {
    TMonochromator& mono = scanMonochromatorDevice();
    const TScanWaits waits = TScanWaits::read(false);

    setState("Preparing data space");
    int points = 0, regions = 0, mode = 0;
    double azStart = 0, azStep = 0;
    changeScan([&] {
        points = TXPD::axisCount(scan.azStart, scan.azEnd, scan.azStep, "photon energy");
        regions = scan.regionCount();
        azStart = scan.azStart;
        azStep = scan.azStep;
        const double chosen = roundHalfEven(scan.polB);
        if (!(chosen >= 0 && chosen <= 3))
            throw EAcquisitionError("\"" + scan.Title + "\": the scanned quantity " + formatGeneral(scan.polB) +
                                    " is none of 0 (energy), 1 (PM), 2 (PG) and 3 (Cff)");
        mode = int(chosen);
        resizeGrid(scan, 1, points, regions);
    });
    const bool cffMode = mode == 3;
    const TMonoAxis axis = cffMode ? TMonoAxis::axisE : TMonoAxis(mode);
    const bool axisMoved = axis != TMonoAxis::axisE;
    mono.reload(true);
    const double e0 = mono.energy.load();

    // Here a stop keeps an earlier error visible.
    auto stopRequested = [this] {
        if (!terminated())
            return false;
        if (status_.errorMsg() == "OK")
            setErrState(kAborted);
        return true;
    };

    const bool calibrated = calibrateSmartRegions(scan, true, [&scan](int r, std::unique_ptr<TWave> w) {
        scan.CalibWaves[0][std::size_t(r)] = std::move(w);
    });
    if (!calibrated)
        return;
    setState("calibration finished");

    setState2("Eexcit scan");
    // The GUI learns that a new photon-energy scan begins.
    ia = 0;
    angleTask = Task.load();
    angleDone = true;

    while (true) {
        waitWhilePaused();
        const int index = ia.load();
        if (index < 0 || index >= points)
            break;
        const double value = index * azStep + azStart;
        if (stopRequested())
            return;
        if (cffMode) {
            setState("SetCff");
            scanWait(waits.cff);
        }
        if (cffMode || axisMoved) {
            setState("tuning");
            if (cffMode) {
                if (!mono.simulation.load()) {
                    const std::string command = "SetCff " + formatGeneral(value, 15);
                    int result = 0;
                    const std::string reply = mono.sendCommand(command, result);
                    // A point is never measured at a Cff the monochromator did not take.
                    if (result != 1)
                        throw EMonochromatorException("The monochromator refused \"" + command + "\" (reply \"" +
                                                      reply + "\")");
                }
                mono.SetEnergy(TMonoAxis::axisE, e0);
            } else {
                mono.SetEnergy(axis, value);
            }
        }
        if (stopRequested())
            return;
        setState2("Mono scan (" + formatInt((long long)index * 100 / points) + "%) ");

        int done = 0;
        for (int r = 0; r < regions; ++r) {
            TXPSRegion* region = scan.getRegion(r);
            if (!region)
                continue;
            addDot();
            const double excit = region->EExcit;
            if (region->UseMono)
                setRegionExcit(*region, axis == TMonoAxis::axisE && !cffMode ? value : 0);
            bool measured = false;
            try {
                measured = AcqRegion(*region);
            } catch (...) {
                setRegionExcit(*region, excit);
                throw;
            }
            if (measured) {
                const std::string label = pointLabel(index, mono, cffMode, axisMoved, value);
                storeSpectrum(*region, [&, r](std::unique_ptr<TWave> w) {
                    w->setFullRange();
                    w->Az = value;
                    w->Pol = 0;
                    auto& row = scan.Waves[0];
                    if (index >= 1)
                        if (const TWave* previous = row[std::size_t(index - 1)][std::size_t(r)].get()) {
                            w->x1 = previous->x1;
                            w->x2 = previous->x2;
                        }
                    w->note = w->note.empty() ? label : w->note + ", " + label;
                    row[std::size_t(index)][std::size_t(r)] = std::move(w);
                });
                ++done;
            }
            setRegionExcit(*region, excit);
            if (stopRequested())
                return;
        }
        ia = index + 1;
        finishPoint(scan, 0, mono.energy.load(), 0, index, done);
        if (ia.load() >= points)
            break;
    }
    setState("Eexcit scan done");
}

} // namespace ordexa
