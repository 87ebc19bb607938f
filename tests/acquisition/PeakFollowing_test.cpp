// The peak-following scans against a line of known centre and the simulated monochromator: where the
// search looks and what it finds (peak and edge, with noise), a search that finds nothing, the drift
// of the monochromator map followed and recovered, the time sequence's points with their times, its
// length over earlier runs, Stop and Pause at every step, and a monochromator sequence stopped by an
// axis limit before the move is sent.
#include "acquisition/AcqThread.h"
#include "acquisition/Monochromator.h"
#include "acquisition/PeakSearch.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/Config.h"
#include "waves/Wave.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

#include "AcqTestDoubles.h"
#include "LineAnalyzer.h"
#include "ScanRun.h"
#include "VirtualClock.h"

using namespace ordexa;
using namespace ordexa::test;
using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// --- the decision alone -------------------------------------------------------------------------------

TWave waveOf(double from, double step, const std::vector<double>& y) {
    TWave w(int(y.size()));
    for (std::size_t i = 0; i < y.size(); ++i) {
        w.X[i] = from + double(i) * step;
        w.Y[i] = y[i];
    }
    return w;
}

// 100 .. 103 in steps of 0.05 with f(x) plus seeded noise of the given size.
TWave sampled(const std::function<double(double)>& f, double noise) {
    std::mt19937_64 random(7);
    std::normal_distribution<double> gauss(0, 1);
    std::vector<double> y;
    for (int i = 0; i <= 60; ++i)
        y.push_back(f(100 + i * 0.05) + noise * gauss(random));
    TWave w = waveOf(100, 0.05, y);
    w.convolveWithGauss2(0.2);
    return w;
}

TEST(FindLinePosition, FindsThePeakAndTheRisingEdgeWalkedFromTheLowBindingEnergySide) {
    const auto peak = [](double x) { return 20 + 500 * std::exp(-std::pow((x - 101.3) / 0.3, 2)); };
    // High below 101.7 in kinetic energy: the Fermi edge, rising as the walk goes down from the top.
    const auto kineticEdge = [](double x) { return 20 + 500 / (1 + std::exp((x - 101.7) / 0.05)); };
    // The same edge on a binding-energy axis rises with X.
    const auto bindingEdge = [](double x) { return 20 + 500 / (1 + std::exp(-(x - 101.7) / 0.05)); };
    const TWave p = sampled(peak, 5);
    const auto found = findLinePosition(p, false, false);
    ASSERT_TRUE(found);
    EXPECT_NEAR(*found, 101.3, 0.051);

    const auto kinetic = findLinePosition(sampled(kineticEdge, 5), true, false);
    ASSERT_TRUE(kinetic);
    EXPECT_GT(*kinetic, 101.7);
    EXPECT_LT(*kinetic, 101.7 + 0.35);
    const auto binding = findLinePosition(sampled(bindingEdge, 5), true, true);
    ASSERT_TRUE(binding);
    EXPECT_LT(*binding, 101.7);
    EXPECT_GT(*binding, 101.7 - 0.35);
    // Walked from the wrong end, the kinetic edge only falls: nothing to follow.
    EXPECT_FALSE(findLinePosition(sampled(kineticEdge, 0), true, true));

    // A constant spectrum is flat, even where smoothing leaves it a rounding error away from it.
    EXPECT_FALSE(findLinePosition(sampled([](double) { return 50.0; }, 0), false, false));
    EXPECT_FALSE(findLinePosition(sampled([](double) { return 50.0; }, 0), true, false));

    // The first of equal maxima.
    EXPECT_EQ(findLinePosition(waveOf(10, 1, {1, 5, 3, 5, 2}), false, false), 11.0);
}

TEST(FindLinePosition, ASpectrumWithNothingToFollowGivesNoPosition) {
    const double nan = std::nan("");
    struct Case {
        const char* what;
        std::vector<double> y;
        bool edge;
    };
    for (const Case& c :
         {Case{"empty", {}, false}, Case{"flat", {7, 7, 7, 7}, false}, Case{"flat edge", {7, 7, 7, 7}, true},
          Case{"zero counts", {0, 0, 0, 0}, false}, Case{"zero counts edge", {0, 0, 0}, true},
          Case{"not a number", {1, nan, 3, 2}, false}, Case{"not a number edge", {1, 2, nan}, true},
          Case{"nothing above -1", {-5, -3, -2, -4}, false}, Case{"falling only", {1, 2, 3, 4, 5}, true}}) {
        SCOPED_TRACE(c.what);
        // Kinetic axis: the edge walk starts at the last point, so {1, 2, 3, 4, 5} only falls.
        EXPECT_FALSE(findLinePosition(waveOf(100, 0.5, c.y), c.edge, false));
    }
}

TEST(PeakSearchSettings, DivisorsAndFactorsThatAreNoPositiveNumberTakeTheirDefaults) {
    TXPD scan;
    EXPECT_FALSE(TPeakSearchSettings::of(scan).enabled()); // a new scan's parameters are 0
    scan.setFrmVar(frPrm2, TFrmValue(3.5));
    scan.setFrmVar(frPrm3, TFrmValue(0));
    scan.setFrmVar(frPrm4, TFrmValue(-2));
    scan.setFrmVar(frPrm5, TFrmValue(std::string("x")));
    scan.setFrmVar(frPrm6, TFrmValue(1));
    const TPeakSearchSettings s = TPeakSearchSettings::of(scan);
    EXPECT_TRUE(s.enabled());
    EXPECT_EQ(s.widen, 3.5);
    EXPECT_EQ(s.dwellDivisor, 10);
    EXPECT_EQ(s.stepFactor, 1);
    EXPECT_EQ(s.passFactor, 1);
    EXPECT_TRUE(s.edge);
}

// --- the scans ------------------------------------------------------------------------------------------

// One kinetic region 100 .. 101 in steps of 0.05, searched 2 eV wider on each side.
struct FollowScan : ::testing::Test {
    AcqFoldersScope folders;
    TVirtualClock clock;
    TMonochromator mono;
    TLineAnalyzer analyzer;
    TAlertRecord alerts;
    std::unique_ptr<TXPD> scan;
    std::mutex statusMutex;
    std::vector<std::string> statuses;

    FollowScan() {
        for (const char* axis : {"E", "PM", "PG"}) {
            setDefault("Monochromator", std::string(axis) + "_Min", -1e6);
            setDefault("Monochromator", std::string(axis) + "_Max", 1e6);
        }
        mono.setClock(clock);
        mono.simulation = true;
        mono.energy = 1000;
    }
    void makeFollowScan(TXPDTyp kind) {
        scan = makeScan(kind);
        TXPSRegion& r = region();
        r.EStart = 100;
        r.EEnd = 101;
        r.EStep = 0.05;
        r.WF = 0;
        scan->setFrmVar(frPrm2, TFrmValue(2));
        scan->setFrmVar(frPrm3, TFrmValue(10));
        scan->setFrmVar(frPrm4, TFrmValue(1));
        scan->setFrmVar(frPrm5, TFrmValue(1));
    }
    TXPSRegion& region() { return *scan->getRegion(0); }
    void prepare(ScanRun& run) {
        run.instruments.alert = &alerts;
        run.onStatus = [this](const std::string& text) {
            std::lock_guard lock(statusMutex);
            statuses.push_back(text);
        };
    }
    // The middle of the window each stored point was measured in.
    std::vector<double> centres(int row = 0) const {
        std::vector<double> out;
        for (int a = 0; a < scan->getWaveCount(row); ++a)
            if (const TWave* w = scan->getWaveByIndex(a, row, 0))
                out.push_back((w->X.front() + w->X.back()) / 2);
        return out;
    }
    std::vector<std::string> notes() const {
        std::vector<std::string> out;
        for (int a = 0; a < scan->getWaveCount(0); ++a)
            if (const TWave* w = scan->getWaveByIndex(a, 0, 0))
                out.push_back(w->note);
        return out;
    }
    bool statusSeen(const std::string& text) {
        std::lock_guard lock(statusMutex);
        return std::find(statuses.begin(), statuses.end(), text) != statuses.end();
    }
};

double lowest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}
double highest(const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
}

TEST_F(FollowScan, TheSearchLooksWiderAndQuickerThenTheWindowFollowsAMovingLine) {
    struct Case {
        TLineAnalyzer::Shape shape;
        int edgeMode;
        double offset; // where the search should put the window's middle, from the line's centre
        double tolerance;
    };
    // The edge is found where it has risen by a tenth of its height above the mean walked so far.
    for (const Case& c :
         {Case{TLineAnalyzer::Shape::Peak, 0, 0, 0.06}, Case{TLineAnalyzer::Shape::Edge, 1, 0.1, 0.1}}) {
        SCOPED_TRACE(c.edgeMode);
        makeFollowScan(rtTS);
        scan->polB = 3;
        scan->setFrmVar(frPrm6, TFrmValue(c.edgeMode));
        TLineAnalyzer line;
        line.shape = c.shape;
        line.centre = 101.6;
        std::vector<double> truth; // the line's centre at each point (GUI thread)
        ScanRun run(*scan, line, nullptr, &clock, &mono);
        prepare(run);
        run.onPoint = [&] {
            truth.push_back(line.centre.load());
            line.centre = line.centre.load() + 0.3;
        };
        run.run();
        ASSERT_EQ(outcome(run.thread()).error, "OK");

        const std::vector<double> found = centres();
        ASSERT_EQ(found.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(found[k], truth[k] + c.offset, c.tolerance) << k;

        // Search and measurement take turns; the search spans the window before it, 2 eV wider on
        // each side, at a tenth of the dwell; the measurement spans the window found.
        const auto visits = line.visits();
        ASSERT_EQ(visits.size(), 6u);
        EXPECT_NEAR(lowest(visits[0]), 98, 1e-9);
        EXPECT_NEAR(highest(visits[0]), 103.05, 1e-9);
        EXPECT_THAT(line.dwells(), ElementsAre(10, 100, 10, 100, 10, 100));
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(lowest(visits[2 * k + 1]), found[k] - 0.5, 1e-6);
            if (k > 0) {
                // The next search starts from the window the one before found.
                EXPECT_NEAR(lowest(visits[2 * k]), found[k - 1] - 2.5, 1e-6);
            }
        }
        // The user's window, dwell and sweeps come back at the end.
        EXPECT_EQ(region().EStart, 100);
        EXPECT_EQ(region().EEnd, 101);
        EXPECT_EQ(region().Dwell, 100);
        EXPECT_TRUE(alerts.messages().empty());
    }
}

TEST_F(FollowScan, ASearchThatFindsNothingKeepsTheLastGoodWindowAndSaysSo) {
    struct Case {
        TLineAnalyzer::Shape shape;
        int edgeMode;
        const char* said;
        bool zeroAlert;
    };
    for (const Case& c :
         {Case{TLineAnalyzer::Shape::Flat, 0, "No peak found in R0; the window stays at 100 .. 101", false},
          Case{TLineAnalyzer::Shape::Flat, 1, "No edge found in R0; the window stays at 100 .. 101", false},
          Case{TLineAnalyzer::Shape::Zero, 0, "No peak found in R0; the window stays at 100 .. 101", true},
          Case{TLineAnalyzer::Shape::NotANumber, 0, "No peak found in R0; the window stays at 100 .. 101",
               false}}) {
        SCOPED_TRACE(c.said);
        makeFollowScan(rtTS);
        scan->polB = 2;
        scan->setFrmVar(frPrm6, TFrmValue(c.edgeMode));
        alerts.clear();
        statuses.clear();
        TLineAnalyzer line;
        line.shape = c.shape;
        ScanRun run(*scan, line, nullptr, &clock, &mono);
        prepare(run);
        run.run();
        ASSERT_EQ(outcome(run.thread()).error, "OK");
        EXPECT_TRUE(statusSeen(c.said));
        // Every measurement stayed in the user's window; both points are stored.
        const auto visits = line.visits();
        ASSERT_EQ(visits.size(), 4u);
        for (std::size_t k : {1u, 3u}) {
            EXPECT_NEAR(lowest(visits[k]), 100, 1e-9);
            EXPECT_NEAR(highest(visits[k]), 101.05, 1e-9);
        }
        EXPECT_EQ(storedSpectra(*scan), 2);
        if (c.zeroAlert) {
            EXPECT_THAT(alerts.messages(), ElementsAre("Zero counts at the start of R0 at point 1",
                                                       "Zero counts at the start of R0 at point 2"));
            EXPECT_TRUE(statusSeen("Zero counts at the start of R0 at point 2"));
        } else {
            EXPECT_TRUE(alerts.messages().empty());
        }
    }
}

TEST_F(FollowScan, SearchOffLeavesTheWindowWhereTheRegionPutsIt) {
    makeFollowScan(rtTS);
    scan->polB = 2;
    scan->setFrmVar(frPrm2, TFrmValue(0));
    ScanRun run(*scan, analyzer, nullptr, &clock, &mono);
    run.run();
    ASSERT_EQ(outcome(run.thread()).error, "OK");
    const auto visits = analyzer.visits();
    ASSERT_EQ(visits.size(), 2u); // no search exposures
    for (const auto& v : visits)
        EXPECT_NEAR(lowest(v), 100, 1e-9);
}

// --- the time sequence ----------------------------------------------------------------------------------

TEST_F(FollowScan, ATimeSequenceOfNPointsCarriesIncreasingTimesAndIsSavedAfterEveryPoint) {
    makeFollowScan(rtTS);
    scan->polB = 4;
    ScanRun run(*scan, analyzer, nullptr, &clock, &mono);
    run.run();
    ASSERT_EQ(outcome(run.thread()).error, "OK");
    EXPECT_THAT(run.savedCounts, ElementsAre(1, 2, 3, 4));
    const auto n = notes();
    ASSERT_EQ(n.size(), 4u);
    std::string before;
    for (std::size_t k = 0; k < 4; ++k) {
        const std::string prefix = "#" + std::to_string(k + 1) + ": t=";
        ASSERT_EQ(n[k].rfind(prefix, 0), 0u) << n[k];
        const std::string time = n[k].substr(prefix.size());
        EXPECT_EQ(time.size(), 23u) << time; // 2026-12-14 05:31:02.125
        EXPECT_GT(time, before);
        before = time;
        EXPECT_EQ(scan->getWaveByIndex(int(k), 0, 0)->Az, double(k + 1));
    }
}

TEST_F(FollowScan, TheLengthCountsThePointsOfEarlierRunsAndAtLeastOneIsMade) {
    struct Case {
        int earlier, length, total;
    };
    for (const Case& c : {Case{8, 10, 10}, Case{12, 10, 13}, Case{0, 1, 1}}) {
        SCOPED_TRACE(c.earlier);
        makeFollowScan(rtTS);
        scan->polB = c.length;
        scan->sizeGrid(1, c.earlier, 1);
        for (int a = 0; a < c.earlier; ++a) {
            auto w = std::make_unique<TWave>(2);
            w->note = "earlier";
            scan->Waves[0][std::size_t(a)][0] = std::move(w);
        }
        TLineAnalyzer line;
        ScanRun run(*scan, line, nullptr, &clock, &mono);
        run.run();
        ASSERT_EQ(outcome(run.thread()).error, "OK");
        ASSERT_EQ(scan->getWaveCount(0), c.total);
        EXPECT_EQ(
            scan->getWaveByIndex(c.total - 1, 0, 0)->note.rfind("#" + std::to_string(c.total) + ": t=", 0),
            0u);
        if (c.earlier > 0) {
            EXPECT_EQ(scan->getWaveByIndex(c.earlier - 1, 0, 0)->note, "earlier");
        }
    }
}

TEST_F(FollowScan, ATimeSequenceStopsAtEveryStepKeepingItsPointsAndGivingTheWindowBack) {
    // Visits: 0 search #1, 1 measurement #1, 2 search #2, 3 measurement #2, ...
    struct Case {
        const char* when;
        int stopAtVisit; // -1: while paused after point 2
        int kept;
    };
    for (const Case& c :
         {Case{"in a search", 2, 1}, Case{"in a measurement", 5, 2}, Case{"while paused", -1, 2}}) {
        SCOPED_TRACE(c.when);
        makeFollowScan(rtTS);
        scan->polB = 0; // until stopped
        TLineAnalyzer line;
        ScanRun run(*scan, line, nullptr, &clock, &mono);
        // The worker exists before its thread starts, so the callback asks the run for it; a pointer
        // set after start() would be read by the worker before it is written.
        line.onVisit = [&](int visit) {
            if (visit == c.stopAtVisit)
                run.thread().stop();
        };
        if (c.stopAtVisit < 0)
            run.onPoint = [&] {
                if (run.savedCounts.size() == 2)
                    run.thread().setPause(true);
            };
        run.start();
        TAcqThread* thread = &run.thread();
        if (c.stopAtVisit < 0) {
            const auto limit = std::chrono::steady_clock::now() + 20s;
            while (!thread->isWaitingInPause() && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(1ms);
            ASSERT_TRUE(thread->isWaitingInPause());
            // Nothing is measured while paused.
            const std::size_t visits = line.visits().size();
            std::this_thread::sleep_for(50ms);
            EXPECT_EQ(line.visits().size(), visits);
            EXPECT_EQ(visits, 4u);
            thread->stop();
        }
        thread->waitFor();
        EXPECT_EQ(outcome(*thread).error, "Aborted by user");
        EXPECT_EQ(scan->getWaveCount(0), c.kept);
        EXPECT_EQ(storedSpectra(*scan), c.kept);
        EXPECT_EQ(region().EStart, 100);
        EXPECT_EQ(region().EEnd, 101);
    }
}

TEST_F(FollowScan, PausedAfterAPointTheSequenceGoesOnWhenThePauseIsLifted) {
    makeFollowScan(rtTS);
    scan->polB = 4;
    ScanRun run(*scan, analyzer, nullptr, &clock, &mono);
    run.onPoint = [&] {
        if (run.savedCounts.size() == 1)
            run.thread().setPause(true);
    };
    run.start();
    TAcqThread& thread = run.thread();
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (!thread.isWaitingInPause() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(thread.isWaitingInPause());
    EXPECT_EQ(analyzer.visits().size(), 2u);
    thread.setPause(false);
    thread.waitFor();
    EXPECT_EQ(outcome(thread).error, "OK");
    EXPECT_EQ(scan->getWaveCount(0), 4);
}

// --- the monochromator sequence -------------------------------------------------------------------------

TEST_F(FollowScan, TheMonochromatorSequenceStopsWithAnErrorAtAnAxisLimitBeforeTheMoveIsSent) {
    setDefault("Monochromator", "PM_Max", 250.0);
    makeFollowScan(rtMC1D);
    scan->azStart = 100;
    scan->azStep = 100;
    scan->azEnd = 1; // PM
    scan->polB = 0;  // until stopped
    mono.pg = 7;
    mono.cff = 2.25;
    ScanRun run(*scan, analyzer, nullptr, &clock, &mono);
    run.run();
    const TAcqThread& thread = run.thread();
    EXPECT_EQ(outcome(thread).status, "Finished with error");
    EXPECT_THAT(outcome(thread).error, HasSubstr("PM out of range: 300"));
    EXPECT_THAT(notes(), ElementsAre("#1/1: PM=100, PG=7, Cff=2.25", "#2/2: PM=200, PG=7, Cff=2.25"));
    for (const std::string& line : mono.log.lines())
        EXPECT_EQ(line.find("setPM 300"), std::string::npos) << line;
    EXPECT_EQ(mono.pm.load(), 200);
    // The windows come back after an error as well.
    EXPECT_EQ(region().EStart, 100);
    EXPECT_EQ(region().EEnd, 101);
}

TEST_F(FollowScan, AMonochromatorSequenceReadsItsLengthAgainAfterEveryStepAndContinuesTheNextRun) {
    makeFollowScan(rtMC1D);
    scan->azStart = 400;
    scan->azStep = 2;
    scan->azEnd = 0; // the photon energy
    scan->polB = 0;
    region().UseMono = true;
    ScanRun run(*scan, analyzer, nullptr, &clock, &mono);
    run.onPoint = [&] {
        if (run.savedCounts.size() == 2)
            scan->polB = 3;
    };
    run.run();
    ASSERT_EQ(outcome(run.thread()).error, "OK");
    ASSERT_EQ(scan->getWaveCount(0), 3);
    // The region took the energy the sequence set, and has its own back.
    EXPECT_EQ(mono.energy.load(), 404);
    EXPECT_EQ(region().EExcit, 1000);

    // A second run continues the sequence from the first position again, numbering on.
    scan->polB = 1;
    ScanRun again(*scan, analyzer, nullptr, &clock, &mono);
    again.run();
    ASSERT_EQ(outcome(again.thread()).error, "OK");
    ASSERT_EQ(scan->getWaveCount(0), 4);
    EXPECT_EQ(scan->getWaveByIndex(3, 0, 0)->note.rfind("#4/1: ", 0), 0u);
    EXPECT_EQ(scan->getWaveByIndex(3, 0, 0)->Az, 4);
}

// --- the PG/PM map --------------------------------------------------------------------------------------

TEST_F(FollowScan, ThePgPmMapFollowsTheDriftOfTheSimulatedMonochromatorAndRecoversIt) {
    makeFollowScan(rtMC);
    // A core line 900 eV below the photon energy: at 1000 eV it sits at 100.5 eV kinetic.
    analyzer.bindingEnergy = 900;
    region().UseMono = true;
    scan->polStart = 10;
    scan->polEnd = 11;
    scan->polStep = 1;
    scan->azStart = 0;
    scan->azEnd = 3;
    scan->azStep = 1;
    scan->azB = -1;
    ScanRun run(*scan, analyzer, nullptr, &clock, &mono);
    std::vector<double> energies; // at every point, on the GUI thread
    run.onPoint = [&] { energies.push_back(mono.energy.load()); };
    run.run();
    ASSERT_EQ(outcome(run.thread()).error, "OK");
    ASSERT_EQ(energies.size(), 8u);

    for (int p = 0; p < 2; ++p) {
        const std::vector<double> found = centres(p);
        ASSERT_EQ(found.size(), 4u);
        for (int a = 0; a < 4; ++a) {
            const double e = energies[std::size_t(p * 4 + a)];
            // The drift recovered: the line's position gives the photon energy back.
            EXPECT_NEAR(found[std::size_t(a)] + 900, e, 0.06) << p << "," << a;
            const TWave* w = scan->getWaveByIndex(a, p, 0);
            EXPECT_EQ(w->Pol, 10 + p);
            EXPECT_EQ(w->Az, a);
            if (a > 0) {
                EXPECT_GE(e, energies[std::size_t(p * 4 + a - 1)]); // never down along a row
            }
            if (p > 0) {
                EXPECT_GE(e, energies[std::size_t(a)]); // nor below the row before
            }
        }
    }
    EXPECT_GT(energies.back(), 1000);
    // The second row's first search starts from the window of the first row's first point.
    const auto visits = analyzer.visits();
    ASSERT_EQ(visits.size(), 16u);
    const double firstOfRowBefore = centres(0)[0];
    EXPECT_NEAR((lowest(visits[8]) + highest(visits[8]) - 0.05) / 2, firstOfRowBefore, 1e-6);
    EXPECT_EQ(mono.pg.load(), 11);
    EXPECT_EQ(mono.pm.load(), 3);
    EXPECT_EQ(region().EExcit, 1000);
    EXPECT_EQ(region().EStart, 100);
    EXPECT_EQ(region().EEnd, 101);
}

} // namespace
