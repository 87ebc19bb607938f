// The monochromator sequence: one monochromator axis (round(azEnd): 0 the photon energy, 1 PM, 2 PG)
// stepped by azStep from azStart, the scan's regions re-centred on their lines and measured at every
// step. Points are appended to row 0, so a second run continues the sequence; round(polB) steps are
// made (0: until stopped), read again after every step. The regions that use the monochromator take
// the energy the monochromator reached, as in a photon-energy scan over PM or PG; the scan gives them
// their own back when it ends.
#include "acquisition/AcqThread.h"

#include "acquisition/Monochromator.h"
#include "acquisition/ScanWaits.h"
#include "data/ScanGridCheck.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/NumberText.h"

namespace ordexa {

void TAcqThread::AcqXPDMonoCalib1D(TXPD& scan) {
    TMonochromator& mono = scanMonochromatorDevice();
    const TScanWaits waits = TScanWaits::read(false);

    setState("Preparing data space");
    int regions = 0, n = 0, axis = 0, firstDelay = 0;
    double azStart = 0, azStep = 0;
    changeScan([&] {
        const double chosen = roundHalfEven(scan.azEnd);
        if (!(chosen >= 0 && chosen <= 2))
            throw EAcquisitionError("\"" + scan.Title + "\": the axis " + formatGeneral(scan.azEnd) +
                                    " is none of 0 (energy), 1 (PM) and 2 (PG)");
        axis = int(chosen);
        regions = scan.regionCount();
        n = scan.getWaveCount(0);
        azStart = scan.azStart;
        azStep = scan.azStep;
        firstDelay = scan.getFrmInt(frPrm1, 5000);
        resizeGrid(scan, 1, n, regions);
        scan.CalibWaves.clear();
    });
    followRegions(scan, [&] {
        int j = 0, length = 0;
        do {
            // By index: a sum of steps would drift away from the values the user set.
            const double position = azStart + j * azStep;
            setState("tuning");
            mono.setEnergy(axis, position);
            scanWait(waits.monoMove);
            if (j == 0 && !mono.simulation.load())
                scanWait(std::chrono::milliseconds(firstDelay));
            if (abortRequested())
                break;
            setState2("# " + formatInt(n) + " ");
            int done = 0;
            for (int r = 0; r < regions; ++r) {
                TXPSRegion* region = scan.getRegion(r);
                if (!region)
                    continue;
                addDot();
                if (region->UseMono)
                    setRegionExcit(*region, 0);
                SearchPeak(scan, *region);
                if (abortRequested())
                    break;
                AcqRegion(*region);
                if (abortRequested())
                    break;
                const std::string label = "#" + formatInt(n + 1) + "/" + formatInt(j + 1) +
                                          ": PM=" + formatGeneral(mono.pm.load(), 8) +
                                          ", PG=" + formatGeneral(mono.pg.load(), 8) +
                                          ", Cff=" + formatGeneral(mono.cff.load(), 8);
                storeSequenceSpectrum(scan, *region, r, n, label, "step " + formatInt(j + 1));
                ++done;
            }
            if (done > 0)
                finishSequencePoint(scan, n + 1, n + 1, n, done);
            if (abortRequested())
                break;
            // No region to measure: a sequence "until stopped" must not step on without a point.
            if (done == 0)
                break;
            ++n;
            ++j;
            changeScan([&] { length = int(roundHalfEven(scan.polB)); });
        } while (length <= 0 || j < length);
    });
    setState("Az scan done");
}

} // namespace ordexa
