#pragma once
// The hand-made angle maps the scan suites share: small grids whose every number a test can work
// out by hand. Each is built the same way: regions with their energies, the grid, then a spectrum at
// every grid place from a rule of (polar row, azimuth point, region).
#include "data/SyntheticScan.h"
#include "data/XPD.h"
#include "data/XPDImage.h"
#include "data/XPSRegion.h"
#include "fitting/MultiPeakCurve.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ordexa::test {

struct MapRegion {
    std::string title;
    std::vector<double> energies;
};

struct MapGrid {
    double polStart = 0, polEnd = 0, polStep = 1;
    double azStart = 0, azEnd = 0, azStep = 1;
};

// A scan titled `title` with the regions (display X the energies, Y 0, full range) over the grid;
// `fill` shapes each point spectrum, which starts as a copy of its region's spectrum with the point's
// angles (Pol, Az) and its full range.
inline std::unique_ptr<TXPD> handMadeMap(const std::string& title, const std::vector<MapRegion>& regions,
                                         const MapGrid& grid,
                                         const std::function<void(int pol, int az, int region, TWave&)>& fill) {
    auto x = std::make_unique<TXPD>();
    x->Title = title;
    for (const MapRegion& r : regions) {
        auto region = std::make_unique<TXPSRegion>();
        region->Title = r.title;
        region->DispData.X = r.energies;
        region->DispData.Y.assign(r.energies.size(), 0.0);
        region->DispData.setFullRange();
        x->addChild(std::move(region));
    }
    x->polStart = grid.polStart;
    x->polEnd = grid.polEnd;
    x->polStep = grid.polStep;
    x->azStart = grid.azStart;
    x->azEnd = grid.azEnd;
    x->azStep = grid.azStep;
    x->CreateDataSpace();
    for (int p = 0; p < x->getWaveCount(); ++p)
        for (int a = 0; a < x->getWaveCount(p); ++a)
            for (int r = 0; r < x->regionCount(); ++r) {
                auto w = TWave::createCopy(&x->getRegion(r)->DispData);
                w->Pol = x->getPolAngle(p);
                w->Az = x->getAzAngle(a);
                fill(p, a, r, *w);
                x->Waves[std::size_t(p)][std::size_t(a)][std::size_t(r)] = std::move(w);
            }
    return x;
}

inline std::vector<double> evenEnergies(double first, double step, int count) {
    std::vector<double> x;
    for (int i = 0; i < count; ++i)
        x.push_back(first + step * i);
    return x;
}

// Two regions "Cu 3p" and "O 1s" at energies (10, 10.5, 11) over 2 polar rows (0, 10) x 3 azimuth
// points (0, 10, 20); Y = (3, 5, 4) + 10·pol + az + 100·region, each spectrum with a mesh current of
// 2 in its note; the scan's notes "first note".
inline std::unique_ptr<TXPD> twoRegionMap() {
    auto x = handMadeMap("map", {{"Cu 3p", {10, 10.5, 11}}, {"O 1s", {10, 10.5, 11}}}, {0, 10, 10, 0, 20, 10},
                         [](int p, int a, int r, TWave& w) {
                             const double base = 10 * p + a + 100 * r;
                             w.Y = {3 + base, 5 + base, 4 + base};
                             w.note = "mc=2";
                         });
    x->Notes = {"first note"};
    return x;
}

// Polar 0, 10, 20 by azimuth 0, 10, 20, 30, one region "C 1s" of 49 energies from 80 eV in steps of
// 0.25; every point a two-peak spectrum whose first peak's amplitude is 500 + 100·az + 10·pol (grid
// indexes), with the region's model and each point's own fitted coefficients, noted "measured".
inline std::unique_ptr<TXPD> threeByFourMap() {
    TMultiPeakCurve truth;
    auto x = handMadeMap("3x4", {{"C 1s", evenEnergies(80, 0.25, 49)}}, {0, 20, 10, 0, 30, 10},
                         [&](int p, int a, int, TWave& w) {
                             SyntheticScan::setModel(
                                 truth, SyntheticScan::modelText(20, 0.04, 500 + 100 * a + 10 * p, 450, 84, 88.5, 0.4, 1.0));
                             // The Shirley background follows the data under it: a few rounds settle
                             // the spectrum.
                             for (int round = 0; round < 8; ++round) {
                                 truth.update(&w, -1);
                                 std::vector<double> next(w.Y.size());
                                 for (int i = 0; i < w.N(); ++i)
                                     next[std::size_t(i)] = truth.getYbyIndex(i);
                                 w.Y = next;
                             }
                             truth.saveCoefs(w.fitCoefs);
                             w.note = "measured";
                         });
    SyntheticScan::setModel(x->getRegion(0)->fitcurve,
                            SyntheticScan::modelText(15, 0.02, 800, 450, 84, 88.5, 0.4, 1.0));
    return x;
}

// Polar 0..60 in steps of 5, azimuth 0..350 in steps of 10, a six-fold pattern of spots; every point
// a peak on 20 energies ("Cu 3p", 70 .. 89 eV) whose height follows the pattern, so the energy maps
// see it too. Three pixels per grid step, the cursor off the grid's corner (polar row 4, point 7).
inline std::unique_ptr<TXPD> sixFoldMap() {
    auto x = handMadeMap("six-fold", {{"Cu 3p", evenEnergies(70, 1, 20)}}, {0, 60, 5, 0, 350, 10},
                         [](int p, int a, int, TWave& w) {
                             const double spot = 1 + std::cos(6 * a * 10 / 57.29577951308232) *
                                                          std::exp(-std::pow((p * 5 - 35) / 12.0, 2));
                             for (int i = 0; i < w.N(); ++i)
                                 w.Y[std::size_t(i)] = 100 * spot * std::exp(-std::pow((i - 9.5) / 3.0, 2)) + 10 + i;
                         });
    x->setFrmVar(frExpand, TFrmValue(3));
    x->setFrmVar(frPol, TFrmValue(4));
    x->setFrmVar(frAz, TFrmValue(7));
    return x;
}

// Polar 0..60 in steps of 5, azimuth 0..350 in steps of 10, `fold` spots around the circle at polar
// 35; every point a peak on a sloping background over five energies 100, 100.5, .. 102 (the region's
// window, "Cu 3p", kinetic), its height following the pattern. Two pixels per grid step, the polar
// projection, palette fold mod 3 + 1.
inline std::unique_ptr<TXPD> foldScan(int fold) {
    auto x = handMadeMap(std::to_string(fold) + "-fold", {{"Cu 3p", evenEnergies(100, 0.5, 5)}},
                         {0, 60, 5, 0, 350, 10}, [fold](int p, int a, int, TWave& w) {
                             const double spot = 1 + std::cos(fold * a * 10 / 57.29577951308232) *
                                                         std::exp(-std::pow((p * 5 - 35) / 12.0, 2));
                             for (int i = 0; i < w.N(); ++i)
                                 w.Y[std::size_t(i)] = 100 * spot * std::exp(-std::pow((i - 2) / 1.2, 2)) + 10 + i;
                         });
    TXPSRegion& region = *x->getRegion(0);
    region.AxisBind = false;
    region.EStart = 100;
    region.EEnd = 102;
    region.EStep = 0.5;
    x->setFrmVar(frExpand, TFrmValue(2));
    x->setFrmVar(frPlot, TFrmValue(ipPolar));
    x->setFrmVar(frPal, TFrmValue(fold % 3 + 1));
    return x;
}

} // namespace ordexa::test
