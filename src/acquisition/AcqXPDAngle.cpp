// The diffraction map with the serial manipulator: polar rows, azimuth points along each row. The
// manipulator approaches every axis from one side (the backlash positions), smart regions are
// calibrated at the start of each row, and with the adaptive step only every m-th azimuth point is
// measured, the points between interpolated, the row always ending with a measurement at its end.
// The map goes home at the end.
#include "acquisition/AcqThread.h"

#include "acquisition/Manipulator.h"
#include "acquisition/ScanWaits.h"
#include "data/AdaptiveAzStep.h"
#include "data/ScanSetup.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/NumberText.h"

#include <algorithm>
#include <cmath>

namespace ordexa {

namespace {

struct AngleMapGrid {
    int rows = 0, points = 0, regions = 0;
    double polStart = 0, polStep = 0, polB = 0;
    double azStart = 0, azEnd = 0, azStep = 0, azB = 0;
    bool adaptive = false;
    double refPol = 0, maxStep = 0;
};

// The spectra between the measured points `last` and `next` of a row, for one region: the two
// spectra mixed by the distance to each, index by index.
void interpolateBetween(TXPD& scan, const AngleMapGrid& g, int row, int region, int last, int next) {
    const TWave* from = scan.Waves[std::size_t(row)][std::size_t(last)][std::size_t(region)].get();
    const TWave* to = scan.Waves[std::size_t(row)][std::size_t(next)][std::size_t(region)].get();
    if (!from || !to)
        return;
    for (int i = last + 1; i < next; ++i) {
        const double f = double(i - last) / double(next - last);
        auto spectrum = std::make_unique<TWave>(*from);
        spectrum->multiplyYBy(1 - f);
        spectrum->addY(to, f);
        spectrum->note = "interpolated";
        spectrum->Az = i * g.azStep + g.azStart;
        spectrum->area = TWave::NaN;
        scan.Waves[std::size_t(row)][std::size_t(i)][std::size_t(region)] = std::move(spectrum);
    }
}

} // namespace

void TAcqThread::AcqXPDAngle(TXPD& scan) {
    TManipulator& man = scanManipulator();
    const TScanWaits waits = TScanWaits::read(man.simulation.load());

    setState("Preparing data space");
    AngleMapGrid g;
    bool anySmart = false;
    changeScan([&] {
        g.rows = TXPD::axisCount(scan.polStart, scan.polEnd, scan.polStep, "polar");
        g.points = TXPD::axisCount(scan.azStart, scan.azEnd, scan.azStep, "azimuth");
        g.regions = scan.regionCount();
        g.polStart = scan.polStart;
        g.polStep = scan.polStep;
        g.polB = scan.polB;
        g.azStart = scan.azStart;
        g.azEnd = scan.azEnd;
        g.azStep = scan.azStep;
        g.azB = scan.azB;
        g.adaptive = frmBool(scan.getFrmVar(frPrm4));
        g.refPol = scan.getFrmFloat(frPrm1);
        g.maxStep = scan.getFrmFloat(frPrm3);
        for (int r = 0; r < g.regions; ++r)
            if (const TXPSRegion* region = scan.getRegion(r); region && region->Smart)
                anySmart = true;
        scan.ClearData();
        scan.sizeGrid(g.rows, g.points, g.regions);
    });

    setState("moving");
    man.MovePol(g.polB);
    scanWait(waits.approach);

    for (int p = 0; p < g.rows; ++p) {
        const double pol = g.polStart + p * g.polStep;
        setState("moving");
        man.MovePol(pol);
        if (anySmart)
            man.MoveAz((g.azStart + g.azEnd) / 2);
        scanWait(waits.row);
        const bool calibrated = calibrateSmartRegions(scan, false, [&scan, p](int r, std::unique_ptr<TWave> w) {
            scan.CalibWaves[std::size_t(p)][std::size_t(r)] = std::move(w);
        });
        if (!calibrated)
            return;
        setState("calibration finished");
        setState2("Az scan ");
        if (std::fabs(g.azStart - g.azEnd) > 0.001 || p == 0) {
            man.MoveAz(g.azB);
            scanWait(waits.row);
        }

        int stride = 1;
        if (g.adaptive)
            stride = std::max(1, int(roundHalfEven(
                                     computeAdaptiveAzStep(pol, g.refPol, g.azStep, g.azStep, g.maxStep) / g.azStep)));

        int a = 0;
        int last = -1; // the last measured point of the row
        do {
            const double az = g.azStart + a * g.azStep;
            setState("moving");
            if (abortRequested())
                return;
            man.MoveAz(az);
            scanWait(waits.point);
            if (abortRequested())
                return;
            setState2("Az scan (" + formatInt((long long)a * 100 / g.points) + "%) ");
            int done = 0;
            for (int r = 0; r < g.regions; ++r) {
                TXPSRegion* region = scan.getRegion(r);
                if (!region)
                    continue;
                addDot();
                AcqRegion(*region);
                // The spectrum carries where the manipulator says it is, after its move.
                const double azPos = man.AzPos.load(), polPos = man.PolPos.load();
                storeSpectrum(*region, [&, r](std::unique_ptr<TWave> w) {
                    w->Az = azPos;
                    w->Pol = polPos;
                    auto& point = scan.Waves[std::size_t(p)];
                    if (last >= 0)
                        if (const TWave* previous = point[std::size_t(last)][std::size_t(r)].get()) {
                            w->x1 = previous->x1;
                            w->x2 = previous->x2;
                        }
                    if (g.adaptive)
                        w->note = "measured";
                    point[std::size_t(a)][std::size_t(r)] = std::move(w);
                    if (g.adaptive && last >= 0)
                        interpolateBetween(scan, g, p, r, last, a);
                });
                ++done;
                if (abortRequested())
                    return;
            }
            last = a;
            finishPoint(scan, man.PolPos.load(), man.AzPos.load(), p, a, done);
            // By index, not by angle: a sum of steps that falls a hair short of the end would pull
            // the row back to its last point again and again.
            const int previous = a;
            a += stride;
            if (g.adaptive && previous < g.points - 1 && a > g.points - 1)
                a = g.points - 1;
        } while (a < g.points && !terminated());
        setState("Az scan done");
        if (abortRequested())
            return;
    }

    setState("homing ...");
    man.GoHome();
    scanWait(waits.approach);
}

} // namespace ordexa
