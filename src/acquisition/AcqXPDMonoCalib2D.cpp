// The PG/PM map of a monochromator calibration: rows of PG positions (the polar fields), points of
// PM positions (the azimuth fields). Before every point each region is re-centred on its line, so
// the map records where the line sits over the whole grid; the first point of a row starts from the
// window the first point of the row before found, not from where that row ended. The regions that
// use the monochromator take the energy it reached; the scan gives them their own back when it ends.
//
// A simulated monochromator does not change its energy with PM and PG, so the map makes it drift as a
// real one would: upwards by up to 1 eV a point and never below what the row before reached at the
// same point, so that the simulated lines move and the search has something to follow.
#include "acquisition/AcqThread.h"

#include "acquisition/Monochromator.h"
#include "acquisition/ScanWaits.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/NumberText.h"

#include <random>
#include <thread>
#include <vector>

namespace ordexa {

namespace {

struct MonoMapGrid {
    int rows = 0, points = 0, regions = 0;
    double polStart = 0, polStep = 0, azStart = 0, azStep = 0, azB = 0;
    int rowDelay = 0;
};

// The simulated energy drift, by point index over the rows.
class SimulatedDrift {
public:
    explicit SimulatedDrift(int points) : reached_(std::size_t(points), 0.0) {}
    double next(double energy, int row, int point) {
        double e = energy + step_(random_);
        double& before = reached_[std::size_t(point)];
        if (row > 0 && (point == 0 || e < before))
            e = before + step_(random_);
        before = e;
        return e;
    }

private:
    std::vector<double> reached_;
    std::mt19937_64 random_{std::random_device{}()};
    std::uniform_real_distribution<double> step_{0.0, 1.0};
};

} // namespace

void TAcqThread::AcqXPDMonoCalib2D(TXPD& scan) {
    TMonochromator& mono = scanMonochromatorDevice();
    const TScanWaits waits = TScanWaits::read(false);

    setState("Preparing data space");
    MonoMapGrid g;
    changeScan([&] {
        g.rows = TXPD::axisCount(scan.polStart, scan.polEnd, scan.polStep, TXPD::mcPolarQuantity);
        g.points = TXPD::axisCount(scan.azStart, scan.azEnd, scan.azStep, TXPD::mcAzimuthQuantity);
        g.regions = scan.regionCount();
        g.polStart = scan.polStart;
        g.polStep = scan.polStep;
        g.azStart = scan.azStart;
        g.azStep = scan.azStep;
        g.azB = scan.azB;
        g.rowDelay = scan.getFrmInt(frPrm1, 5000);
        scan.ClearData();
        scan.sizeGrid(g.rows, g.points, g.regions);
    });
    const bool simulated = mono.simulation.load();
    SimulatedDrift drift(g.points);

    // The first point of a row after the first starts from the window of the row before's first.
    auto startFromRowBefore = [&](TXPSRegion& region, int row, int r) {
        double first = 0, last = 0;
        bool known = false;
        changeScan([&] {
            if (const TWave* w = scan.getWaveByIndex(0, row - 1, r); w && w->N() > 0) {
                first = w->X.front();
                last = w->X.back();
                known = true;
            }
        });
        if (!known)
            return;
        TSimpleLock::WriteGuard guard(acqLock);
        if (region.EEnd > region.EStart) {
            region.EStart = first;
            region.EEnd = last;
        } else {
            region.EStart = last;
            region.EEnd = first;
        }
    };

    followRegions(scan, [&] {
        bool stopped = false;
        for (int p = 0; p < g.rows && !stopped; ++p) {
            const double pg = g.polStart + p * g.polStep;
            setState("tuning PM + PG");
            mono.SetEnergy(TMonoAxis::axisPM, g.azB);
            mono.SetEnergy(TMonoAxis::axisPG, pg);
            scanWait(waits.monoMove);
            if (p > 0 && !simulated)
                scanWait(std::chrono::milliseconds(g.rowDelay));
            setState2("PG scan ");

            for (int a = 0; a < g.points; ++a) {
                const double pm = g.azStart + a * g.azStep;
                setState("tuning PG");
                if ((stopped = abortRequested()))
                    break;
                if (simulated)
                    mono.energy = drift.next(mono.energy.load(), p, a);
                mono.SetEnergy(TMonoAxis::axisPM, pm);
                scanWait(waits.monoMove);
                if ((stopped = abortRequested()))
                    break;
                // The window redraws and saves the point before: the map waits for it.
                while (wait.load() && !terminated()) {
                    setState("waiting");
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
                setState2("PM scan (" + formatInt((long long)a * 100 / g.points) + "%) ");
                int done = 0;
                for (int r = 0; r < g.regions; ++r) {
                    TXPSRegion* region = scan.getRegion(r);
                    if (!region)
                        continue;
                    addDot();
                    if (a == 0 && p > 0)
                        startFromRowBefore(*region, p, r);
                    if (region->UseMono)
                        setRegionExcit(*region, 0);
                    SearchPeak(scan, *region);
                    if ((stopped = abortRequested()))
                        break;
                    AcqRegion(*region);
                    if ((stopped = abortRequested()))
                        break;
                    const std::string where = "PG " + formatGeneral(pg) + ", PM " + formatGeneral(pm);
                    storeFollowedSpectrum(*region, where, [&, r](std::unique_ptr<TWave> w) {
                        w->Az = pm;
                        w->Pol = pg;
                        scan.Waves[std::size_t(p)][std::size_t(a)][std::size_t(r)] = std::move(w);
                    });
                    ++done;
                }
                if (done > 0)
                    finishPoint(scan, pg, pm, p, a, done);
                if (stopped || terminated())
                    break;
            }
            setState("Az scan done");
            if (abortRequested())
                stopped = true;
        }
    });
}

} // namespace ordexa
