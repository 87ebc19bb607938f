// Fitting every point of a scan on several threads: the fitted map recovers the true one, the bits do
// not depend on the number of threads, failing points are kept apart, and a user break stops the run.
#include "SettingsScope.h"
#include "data/SyntheticScan.h"
#include "data/XPDFitAll.h"
#include "fitting/FitMethod.h"
#include "support/Errors.h"
#include "support/Progress.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace ordexa {
namespace {

// Global coefficients of the synthetic model: Shirley ofs1 amp1, then pos2 amp2 lwid2 gwid2, pos3 amp3 ...
constexpr int kArea1 = 3;
constexpr int kArea2 = 7;

// Every point's coefficients and area as bits, so that NaN compares too.
std::vector<std::uint64_t> bitsOf(const TXPD& x) {
    std::vector<std::uint64_t> bits;
    for (int p = 0; p < x.getWaveCount(); ++p)
        for (int a = 0; a < x.getWaveCount(p); ++a) {
            const TWave* w = x.getWaveByIndex(a, p, 0);
            bits.push_back(std::bit_cast<std::uint64_t>(w->area));
            for (double c : w->fitCoefs)
                bits.push_back(std::bit_cast<std::uint64_t>(c));
        }
    return bits;
}

TScanFitReport fitAll(TXPD& x, int threads, TScanFitStart start) {
    TScanFitOptions o;
    o.threads = threads;
    o.start = start;
    return fitScanPoints(x, o);
}

TEST(ScanFitAll, RecoversTheAmplitudeMapAndGivesTheSameBitsOnOneThreadAndOnTwo) {
    test::SettingsScope settings;
    const test::SyntheticScan shape; // 30 x 60 points
    auto one = shape.make();
    auto two = shape.make();
    const TScanFitReport r1 = fitAll(*one, 1, TScanFitStart::model);
    const TScanFitReport r2 = fitAll(*two, 2, TScanFitStart::model);
    ASSERT_EQ(r1.points.size(), std::size_t(shape.rows * shape.points));
    EXPECT_EQ(r1.failed, 0);
    EXPECT_FALSE(r1.stopped);
    EXPECT_EQ(bitsOf(*one), bitsOf(*two));
    for (std::size_t i = 0; i < r1.points.size(); ++i)
        ASSERT_EQ(std::bit_cast<std::uint64_t>(r1.points[i].chi2), std::bit_cast<std::uint64_t>(r2.points[i].chi2));

    // Within the noise: chi2 per point near channels x noise^2, every area within a few standard errors
    // of a 4-count noise (about 1.5 % of the smaller peak), and no bias over the map.
    double worst = 0, bias1 = 0;
    for (const TScanPointFit& f : r1.points) {
        ASSERT_TRUE(f.fitted) << f.polIndex << " " << f.azIndex << ": " << f.error;
        EXPECT_LT(f.chi2, 1.5 * shape.channels * shape.noise * shape.noise);
        const TWave& w = *one->getWaveByIndex(f.azIndex, f.polIndex, 0);
        const double e1 = w.fitCoefs[kArea1] / shape.area1(f.polIndex, f.azIndex) - 1;
        const double e2 = w.fitCoefs[kArea2] / shape.area2(f.polIndex, f.azIndex) - 1;
        worst = std::max({worst, std::abs(e1), std::abs(e2)});
        bias1 += e1;
        // The area travels with the point, as after a fit from the views.
        EXPECT_DOUBLE_EQ(w.area, w.fitCoefs[kArea1] + w.fitCoefs[kArea2]);
    }
    EXPECT_LT(worst, 0.06);
    EXPECT_LT(std::abs(bias1 / double(r1.points.size())), 0.005);
}

TEST(ScanFitAll, NeighbourStartsGiveTheSameBitsForAnyNumberOfThreads) {
    test::SettingsScope settings;
    test::SyntheticScan shape;
    shape.rows = 3;
    shape.points = 70; // three runs per row: heads, chains and the runs themselves
    shape.channels = 40;
    auto one = shape.make();
    auto three = shape.make();
    const TScanFitReport r1 = fitAll(*one, 1, TScanFitStart::neighbour);
    const TScanFitReport r3 = fitAll(*three, 3, TScanFitStart::neighbour);
    EXPECT_EQ(r1.failed, 0);
    EXPECT_EQ(bitsOf(*one), bitsOf(*three));
    // Starting from the fitted neighbour ends at the same minimum as starting from the model.
    auto fromModel = shape.make();
    fitAll(*fromModel, 3, TScanFitStart::model);
    for (int p = 0; p < shape.rows; ++p)
        for (int a = 0; a < shape.points; ++a)
            EXPECT_NEAR(one->getWaveByIndex(a, p, 0)->fitCoefs[kArea1],
                        fromModel->getWaveByIndex(a, p, 0)->fitCoefs[kArea1], 0.5)
                << p << " " << a;
}

TEST(ScanFitAll, AFailingPointKeepsItsErrorAndNaNWhileTheOthersAreFitted) {
    test::SettingsScope settings;
    test::SyntheticScan shape;
    shape.rows = 3;
    shape.points = 8;
    shape.channels = 60;
    auto x = shape.make();
    TWave& bad = *x->getWaveByIndex(5, 1, 0);
    bad.Y.assign(bad.Y.size(), std::numeric_limits<double>::quiet_NaN());
    bad.fitCoefs = {1, 2, 3};
    bad.area = 42;
    // A point without data inside its fit range fails too, with its own reason.
    TWave& empty = *x->getWaveByIndex(2, 2, 0);
    empty.x1 = 200;
    empty.x2 = 210;
    // A point that was never measured is no point to fit.
    x->Waves[0][3][0].reset();

    for (const TScanFitStart start : {TScanFitStart::model, TScanFitStart::neighbour}) {
        const TScanFitReport r = fitAll(*x, 2, start);
        ASSERT_EQ(r.points.size(), std::size_t(3 * 8 - 1));
        EXPECT_EQ(r.failed, 2);
        for (const TScanPointFit& f : r.points) {
            const TWave& w = *x->getWaveByIndex(f.azIndex, f.polIndex, 0);
            if ((f.polIndex == 1 && f.azIndex == 5) || (f.polIndex == 2 && f.azIndex == 2)) {
                EXPECT_FALSE(f.fitted);
                EXPECT_NE(f.error, "");
                EXPECT_TRUE(std::isnan(f.chi2));
                EXPECT_TRUE(std::isnan(w.area));
                EXPECT_TRUE(w.fitCoefs.empty());
            } else {
                EXPECT_TRUE(f.fitted) << f.polIndex << " " << f.azIndex << ": " << f.error;
                EXPECT_NEAR(w.fitCoefs[kArea1], shape.area1(f.polIndex, f.azIndex),
                            0.1 * shape.area1(f.polIndex, f.azIndex));
            }
        }
    }
}

// Breaks off at its first report, and records what it was told.
class BreakingProgress : public IProgress {
public:
    std::vector<double> reported;
    ProgressAnswer FitEvent(double percent) override {
        reported.push_back(percent);
        return reported.size() == 1 ? ProgressAnswer::UserBreak : ProgressAnswer::Continue;
    }
    void ProgressCaption(const std::string&) override {}
};

TEST(ScanFitAll, AUserBreakStopsTheRunAndLeavesThePointsNotReached) {
    test::SettingsScope settings;
    test::SyntheticScan shape;
    shape.rows = 4;
    shape.points = 64;
    shape.channels = 60;
    auto x = shape.make();
    BreakingProgress progress;
    ProgressScope scope(progress);
    const TScanFitReport r = fitAll(*x, 2, TScanFitStart::model);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.failed, 0);
    int fitted = 0;
    for (const TScanPointFit& f : r.points) {
        const TWave& w = *x->getWaveByIndex(f.azIndex, f.polIndex, 0);
        fitted += f.fitted;
        if (!f.fitted) {
            EXPECT_TRUE(w.fitCoefs.empty());
            EXPECT_TRUE(std::isnan(w.area));
        }
    }
    EXPECT_GE(fitted, 1);
    EXPECT_LT(fitted, int(r.points.size()) / 2);
    ASSERT_GE(progress.reported.size(), 2u);
    EXPECT_GT(progress.reported.front(), 0);
    EXPECT_EQ(progress.reported.back(), 100);
}

TEST(ScanFitAll, RefusesWhatCannotBeFitted) {
    test::SettingsScope settings;
    test::SyntheticScan shape;
    shape.rows = 1;
    shape.points = 2;
    shape.channels = 20;
    auto x = shape.make();
    TScanFitOptions o;
    o.region = 1;
    EXPECT_THROW(fitScanPoints(*x, o), EOrdexaError);
    o.region = 0;
    o.threads = -1;
    EXPECT_THROW(fitScanPoints(*x, o), EOrdexaError);
    o.threads = 1;
    x->getRegion(0)->fitcurve.setCoefCalc(2, "nosuchname + 1");
    EXPECT_THROW(fitScanPoints(*x, o), EOrdexaError);
    x->getRegion(0)->fitcurve.deleteAllPeaks();
    EXPECT_THROW(fitScanPoints(*x, o), EOrdexaError);
    EXPECT_TRUE(x->getWaveByIndex(0, 0, 0)->fitCoefs.empty());
}

TEST(ScanFitAll, OnlyTheChosenAnglesAreFitted) {
    test::SettingsScope settings;
    test::SyntheticScan shape;
    shape.rows = 4;
    shape.points = 6; // azimuths 0, 60, ..., 300; polar 0, 2, 4, 6
    shape.channels = 40;
    auto x = shape.make();
    TScanFitOptions o;
    o.method = &quadFitMethod();
    o.polFrom = 5;
    o.polTo = 2;
    o.azFrom = 100;
    o.azTo = 250;
    const TScanFitReport r = fitScanPoints(*x, o);
    ASSERT_EQ(r.points.size(), 6u);
    for (const TScanPointFit& f : r.points) {
        EXPECT_TRUE(f.polIndex == 1 || f.polIndex == 2) << f.polIndex;
        EXPECT_TRUE(f.azIndex >= 2 && f.azIndex <= 4) << f.azIndex;
        EXPECT_TRUE(f.fitted) << f.error;
    }
    EXPECT_TRUE(x->getWaveByIndex(0, 0, 0)->fitCoefs.empty());
    EXPECT_FALSE(x->getWaveByIndex(2, 1, 0)->fitCoefs.empty());
}

} // namespace
} // namespace ordexa
