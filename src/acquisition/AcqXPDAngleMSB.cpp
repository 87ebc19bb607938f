// The diffraction map with the motor-program manipulator: the loops are nested the other way round,
// azimuth outside and polar inside, and the moves themselves wait until the motors are there. Smart
// regions are calibrated once, at the position the scan starts from, and the calibration serves every
// row. A slot this run does not fill keeps the spectrum it had.
#include "acquisition/AcqThread.h"

#include "acquisition/MSBManipulator.h"
#include "data/ScanGridCheck.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/Config.h"
#include "support/NumberText.h"

#include <cmath>
#include <optional>
#include <utility>

namespace ordexa {

void TAcqThread::AcqXPDAngleMSB(TXPD& scan, TMSBManipulator& man) {
    setState("Preparing data space");
    int rows = 0, points = 0, regions = 0;
    double polStart = 0, polEnd = 0, polStep = 0, polB = 0, azStart = 0, azStep = 0, azB = 0;
    changeScan([&] {
        rows = truncAxisCount(scan.polStart, scan.polEnd, scan.polStep, "polar");
        points = truncAxisCount(scan.azStart, scan.azEnd, scan.azStep, "azimuth");
        regions = scan.regionCount();
        polStart = scan.polStart;
        polEnd = scan.polEnd;
        polStep = scan.polStep;
        polB = scan.polB;
        azStart = scan.azStart;
        azStep = scan.azStep;
        azB = scan.azB;
        resizeGrid(scan, rows, points, regions);
    });

    // The slow moves are asked for by this scan only; whatever ends it, the manipulator moves at its
    // own pace afterwards.
    struct SlowMoves {
        TMSBManipulator& man;
        ~SlowMoves() {
            man.forceAzSlow = false;
            man.forcePolSlow = false;
        }
    } slowMoves{man};

    const bool calibrated = calibrateSmartRegions(scan, false, [&scan, rows](int r, std::unique_ptr<TWave> w) {
        for (int p = 0; p < rows; ++p)
            scan.CalibWaves[std::size_t(p)][std::size_t(r)] = std::make_unique<TWave>(*w);
    });
    if (!calibrated)
        return;
    setState("calibration finished");

    setState("moving");
    man.forceAzSlow = getDefault("Manipulator", "ForceAzSlow", true);
    man.MoveAz(azB);

    // The working range of the first spectrum stored carries over to every later one.
    std::optional<std::pair<double, double>> range;
    const long long total = (long long)rows * points;
    long long n = 0;
    bool stopped = false;
    for (int j = 0; j < points && !stopped; ++j) {
        const double az = azStart + j * azStep;
        setState("moving");
        man.MoveAz(az);
        setState2("Pol scan ");
        man.forcePolSlow = false;
        if (std::fabs(polStart - polEnd) > 0.001 || j == 0)
            man.MovePol(polB);
        for (int k = 0; k < rows; ++k) {
            const double pol = polStart + k * polStep;
            setState("moving");
            if (abortRequested()) {
                stopped = true;
                break;
            }
            man.forcePolSlow = getDefault("Manipulator", "ForcePolSlow", true);
            if (man.PolPos.load() != pol)
                man.MovePol(pol);
            ++n;
            setState2(formatInt(n) + "/" + formatInt(total) + " (" + formatFixed(double(n) * 100 / total, 2) + "%)");
            int done = 0;
            for (int r = 0; r < regions && !stopped; ++r) {
                TXPSRegion* region = scan.getRegion(r);
                if (!region)
                    continue;
                addDot();
                if (AcqRegion(*region)) {
                    const double azPos = man.AzPos.load(), polPos = man.PolPos.load();
                    storeSpectrum(*region, [&, r](std::unique_ptr<TWave> w) {
                        w->Az = azPos;
                        w->Pol = polPos;
                        w->setFullRange();
                        if (range) {
                            w->x1 = range->first;
                            w->x2 = range->second;
                        }
                        range = std::make_pair(w->x1, w->x2);
                        scan.Waves[std::size_t(k)][std::size_t(j)][std::size_t(r)] = std::move(w);
                    });
                    ++done;
                }
                stopped = abortRequested();
            }
            if (stopped)
                break;
            finishPoint(scan, man.PolPos.load(), man.AzPos.load(), k, j, done);
        }
        if (stopped)
            break;
        setState("Pol scan done");
        stopped = abortRequested();
    }

    changeScan([&scan] {
        scan.clearArea();
        scan.computeArea();
    });
}

} // namespace ordexa
