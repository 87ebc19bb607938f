// "Fit all" over several regions without a window: each region fitted as fitRegion (ordexa-cli fit)
// fits it, with its place in the list as "index", one step of its own document each; a stop keeps what
// was reached; the regions stay locked until their turn is over; with an owner thread only the runs
// leave it.
#include "workspace/WorkspaceTestSupport.h"

#include "acquisition/GuiThread.h"
#include "data/CommandStack.h"
#include "data/RegionCommands.h"
#include "data/RegionFit.h"
#include "data/XPSRegion.h"
#include "fitting/Fit.h"
#include "fitting/FitMethod.h"
#include "fitting/MultiPeakCurve.h"
#include "support/Errors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ordexa {
namespace {

using test::kRegionFixture;

// Each call opens the region fixture again and returns a separate region with its own document and
// history, so a test can fit one copy in a list and an identical copy alone and compare them. The
// cast assumes that the fixture opens as a TXPSRegion.
class FitRegions : public test::WorkspaceFixture {
protected:
    TXPSRegion& openRegion() { return static_cast<TXPSRegion&>(ws().open(kRegionFixture)); }
    // Only the method is set, and it is the same Levenberg–Marquardt method that the single-region
    // requests below use, so the list fit and the lone fit can be compared bit for bit.
    static TFitSettings lm() {
        TFitSettings s;
        s.method = &levenbergMarquardtFitMethod();
        return s;
    }
};

// Gathers the model's saved coefficients, the displayed fit coefficients and the area in that
// order, then keeps each double's raw 64-bit pattern. EXPECT_EQ on the vectors then demands
// identical bits rather than closeness within a tolerance.
std::vector<std::uint64_t> fitBits(const TXPSRegion& r) {
    std::vector<double> values;
    r.fitcurve.saveCoefs(values);
    values.insert(values.end(), r.DispData.fitCoefs.begin(), r.DispData.fitCoefs.end());
    values.push_back(r.DispData.area);
    std::vector<std::uint64_t> bits;
    for (double v : values)
        bits.push_back(std::bit_cast<std::uint64_t>(v));
    return bits;
}

// The width tied to the region's place in the list: 1.1 at the second place.
void tieWidthToIndex(TXPSRegion& r) {
    // The expression reads the variable "index", so the worked value is 0.9 + 0.1*2 = 1.1. The
    // expressions are recompiled after the text is set.
    r.fitcurve.setCoefCalc(2, "0.9 + 0.1*index");
    r.fitcurve.compileExpressions();
}

TEST_F(FitRegions, EachRegionIsFittedAsFitRegionFitsItAndIsOneStepOfItsDocument) {
    TXPSRegion& a = openRegion();
    TXPSRegion& b = openRegion();
    TXPSRegion& none = openRegion();
    tieWidthToIndex(b);
    // With its fits deleted and its history emptied, this region has nothing to fit and no earlier
    // step. It stands for the region the list passes over, whose report entry must be unfitted
    // with a problem text.
    ws().deleteFits({&none});
    ws().historyOf(none).clear();
    // These snapshots of fit and data let the test check that undo restores each region exactly
    // and that the region passed over is untouched.
    const TRegionState aBefore = TRegionState::capture(a, rpFit | rpData);
    const TRegionState bBefore = TRegionState::capture(b, rpFit | rpData);
    const TRegionState noneBefore = TRegionState::capture(none, rpFit | rpData);

    std::vector<std::size_t> started;
    TRegionsFitWatch watch;
    // The starting callback receives zero-based positions in list order, and it is called even for
    // the region that is then passed over.
    watch.starting = [&](std::size_t k, TXPSRegion&) { started.push_back(k); };
    const TRegionsFitReport report = ws().fitRegions({&a, &b, &none}, lm(), watch);
    EXPECT_EQ(started, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_FALSE(report.stopped);
    ASSERT_EQ(report.regions.size(), 3u);
    EXPECT_TRUE(report.regions[0].fitted) << report.regions[0].problem;
    EXPECT_TRUE(report.regions[1].fitted) << report.regions[1].problem;
    EXPECT_FALSE(report.regions[2].fitted);
    EXPECT_FALSE(report.regions[2].problem.empty());
    // Only the first region's outcome is checked for convergence. The others are judged by their
    // bits or their problem text.
    EXPECT_EQ(report.regions[0].fit.result.outcome, TFitOutcome::converged);

    // The same bits as the fit of one region (ordexa-cli fit), the second with index = 2.
    TXPSRegion& aAlone = openRegion();
    // Fresh copies are fitted one at a time. A lone fit has no place in a list, so the second copy
    // is given index 2 by hand to match its list position.
    TXPSRegion& bAlone = openRegion();
    tieWidthToIndex(bAlone);
    bAlone.fitcurve.setVariable("index", 2);
    TFitRequest request;
    request.method = &levenbergMarquardtFitMethod();
    const TRegionFitReport aReport = ws().fitRegion(aAlone, request);
    ws().fitRegion(bAlone, request);
    // Equal bits show that the list run changes nothing in the fit beyond supplying the index
    // variable.
    EXPECT_EQ(fitBits(a), fitBits(aAlone));
    EXPECT_EQ(fitBits(b), fitBits(bAlone));
    EXPECT_DOUBLE_EQ(*b.fitcurve.getCoef(2), 1.1);
    // The coefficient names in the list's report must match the lone report's names entry for
    // entry, in the same order.
    ASSERT_EQ(report.regions[0].fit.coefficients.size(), aReport.coefficients.size());
    for (std::size_t g = 0; g < aReport.coefficients.size(); ++g)
        EXPECT_EQ(report.regions[0].fit.coefficients[g].name, aReport.coefficients[g].name);
    // The list's place does not stay with the model.
    EXPECT_TRUE(b.fitcurve.variables().empty());

    // One step per region fitted, in its own document; the one passed over has none.
    EXPECT_EQ(ws().historyOf(a).count(), 1u);
    // The step's undo text names the fit method in parentheses.
    EXPECT_EQ(ws().historyOf(a).undoText(), "Fit (lm)");
    EXPECT_EQ(ws().historyOf(b).count(), 1u);
    EXPECT_EQ(ws().historyOf(none).count(), 0u);
    // The region that was passed over must come out of the run with the same fit and data it had
    // before.
    EXPECT_TRUE(TRegionState::capture(none, rpFit | rpData).sameAs(noneBefore));
    const TRegionState aFitted = TRegionState::capture(a, rpFit | rpData);
    // Undo works on each region's own document, so undoing one region leaves the other fit in
    // place until it is undone too.
    ws().undo(a);
    ws().undo(b);
    EXPECT_TRUE(TRegionState::capture(a, rpFit | rpData).sameAs(aBefore));
    EXPECT_TRUE(TRegionState::capture(b, rpFit | rpData).sameAs(bBefore));
    // Redo must give back exactly the fitted state that was captured before the undo.
    ws().redo(a);
    EXPECT_TRUE(TRegionState::capture(a, rpFit | rpData).sameAs(aFitted));
}

// The step callback raises the stop flag at the first reported step of the first region. That fit
// ends as "stopped" but keeps its values as one undo step. The second region is never started, so
// the report holds a single entry.
TEST_F(FitRegions, AStopKeepsTheValuesReachedAndStartsNoFurtherRegion) {
    TXPSRegion& a = openRegion();
    TXPSRegion& b = openRegion();
    const TRegionState aBefore = TRegionState::capture(a, rpFit | rpData);
    const TRegionState bBefore = TRegionState::capture(b, rpFit | rpData);
    std::atomic<bool> stop{false};
    TRegionsFitWatch watch;
    watch.stop = &stop;
    watch.step = [&](const TFit&, const TMultiPeakCurve&) { stop = true; };
    const TRegionsFitReport report = ws().fitRegions({&a, &b}, lm(), watch);
    EXPECT_TRUE(report.stopped);
    ASSERT_EQ(report.regions.size(), 1u);
    EXPECT_TRUE(report.regions[0].fitted);
    EXPECT_EQ(report.regions[0].fit.result.outcome, TFitOutcome::stopped);
    EXPECT_FALSE(TRegionState::capture(a, rpFit | rpData).sameAs(aBefore));
    EXPECT_EQ(ws().historyOf(a).count(), 1u);
    EXPECT_TRUE(TRegionState::capture(b, rpFit | rpData).sameAs(bBefore));
    EXPECT_EQ(ws().historyOf(b).count(), 0u);
}

// The lock test marks only `measured` as being measured. The starting callback checks that the
// whole list is locked from the start, and the done callback checks that a region is released as
// soon as its own turn ends while later ones stay held.
TEST_F(FitRegions, TheRegionsAreLockedUntilTheirTurnIsOverAndAMeasuredOneIsPassedOver) {
    TXPSRegion& a = openRegion();
    TXPSRegion& b = openRegion();
    TXPSRegion& measured = openRegion();
    ws().setLockTest([&](const TExperimentItem& item) { return &item == &measured; });
    TRegionsFitWatch watch;
    watch.starting = [&](std::size_t k, TXPSRegion&) {
        if (k == 0) {
            EXPECT_TRUE(ws().isLocked(a));
            EXPECT_TRUE(ws().isLocked(b));
            // Closing and renaming a held region must throw ECommandRefused. The title check after
            // the run confirms that the refused rename left nothing behind.
            EXPECT_THROW(ws().closeDocument(b), ECommandRefused);
            EXPECT_THROW(ws().rename(b, "gone"), ECommandRefused);
        }
    };
    watch.done = [&](std::size_t k, const TRegionsFitReport::Region&) {
        if (k == 0) {
            EXPECT_FALSE(ws().isLocked(a));
            EXPECT_TRUE(ws().isLocked(b));
        }
    };
    const TRegionsFitReport report = ws().fitRegions({&a, &b, &measured}, lm(), watch);
    ASSERT_EQ(report.regions.size(), 3u);
    EXPECT_TRUE(report.regions[1].fitted);
    EXPECT_FALSE(report.regions[2].fitted);
    EXPECT_EQ(report.regions[2].problem, "This region is being measured and cannot be fitted.");
    EXPECT_EQ(ws().historyOf(measured).count(), 0u);
    EXPECT_EQ(b.Title, "C 1s");
    // Clearing the lock test after the run shows that no fit lock is left on either region, so `b`
    // can now be closed.
    ws().setLockTest({});
    EXPECT_FALSE(ws().isLocked(a));
    EXPECT_FALSE(ws().isLocked(b));
    ws().closeDocument(b);
}

// A region the list holds is refused as being fitted, not as being measured, by every road a change
// takes: the workspace's actions, the history's undo, closing its document. Measured stays measured.
TEST_F(FitRegions, ARegionTheFitHoldsIsRefusedAsBeingFittedAndAMeasuredOneAsBeingMeasured) {
    TXPSRegion& a = openRegion();
    TXPSRegion& b = openRegion();
    TXPSRegion& measured = openRegion();
    // Distinct titles are given before the locks apply, so each refusal message can be told apart.
    // `a` keeps the fixture's title "C 1s".
    ws().rename(b, "Held");
    ws().rename(measured, "Busy");
    ws().setLockTest([&](const TExperimentItem& item) { return &item == &measured; });
    // The bounds lie two points in from each end of the data, so the range change would itself be
    // valid and any refusal comes from the lock alone.
    const double lo = b.DispData.X[2], hi = b.DispData.X[b.DispData.N() - 3];
    const std::vector<std::pair<std::string, std::function<void(TXPSRegion&)>>> changes = {
        {"rename", [&](TXPSRegion& r) { ws().rename(r, "gone"); }},
        {"delete", [&](TXPSRegion& r) { ws().removeItems({&r}, "Delete"); }},
        {"data range", [&](TXPSRegion& r) { ws().setDataRange(r, lo, hi, "Set range"); }},
        {"delete fit", [&](TXPSRegion& r) { ws().deleteFits({&r}); }},
        {"undo", [&](TXPSRegion& r) { ws().undo(r); }},
        {"close", [&](TXPSRegion& r) { ws().closeDocument(r); }},
    };
    // Returns the refusal's message, or a marker text when the change went through, so a failed
    // expectation shows which of the two happened.
    const auto refusal = [&](const std::function<void(TXPSRegion&)>& change, TXPSRegion& r) -> std::string {
        try {
            change(r);
        } catch (const ECommandRefused& e) {
            return e.message();
        }
        return "(not refused)";
    };
    TRegionsFitWatch watch;
    // Counts the kinds of change that were tried, which proves the checks inside the starting
    // callback actually ran.
    int checked = 0;
    watch.starting = [&](std::size_t k, TXPSRegion&) {
        if (k != 0)
            return;
        EXPECT_EQ(ws().lockOf(b), ItemLock::fitted);
        EXPECT_EQ(ws().lockOf(measured), ItemLock::measured);
        EXPECT_EQ(ws().lockRefusal(a), "\"C 1s\" is being fitted. Stop the fit first.");
        const TRegionState before = TRegionState::capture(b, rpFit | rpData);
        for (const auto& [name, change] : changes) {
            EXPECT_EQ(refusal(change, b), "\"Held\" is being fitted. Stop the fit first.") << name;
            EXPECT_EQ(refusal(change, measured), "\"Busy\" is being measured. Stop the acquisition first.") << name;
            ++checked;
        }
        EXPECT_EQ(b.Title, "Held");
        EXPECT_TRUE(TRegionState::capture(b, rpFit | rpData).sameAs(before));
        // The history still holds only the earlier rename, so none of the refused changes,
        // including undo, added or removed a step.
        EXPECT_EQ(ws().historyOf(b).count(), 1u);
    };
    const TRegionsFitReport report = ws().fitRegions({&a, &b, &measured}, lm(), watch);
    EXPECT_EQ(checked, int(changes.size()));
    ASSERT_EQ(report.regions.size(), 3u);
    EXPECT_TRUE(report.regions[1].fitted) << report.regions[1].problem;
    EXPECT_EQ(report.regions[2].problem, "This region is being measured and cannot be fitted.");
    ws().setLockTest({});
    // Once the run is over and the measured test is cleared, `b` reports no lock and an empty
    // refusal, and a rename goes through.
    EXPECT_EQ(ws().lockOf(b), ItemLock::none);
    EXPECT_EQ(ws().lockRefusal(b), "");
    ws().rename(b, "Free");
    EXPECT_EQ(b.Title, "Free");
}

// Jobs handed over from other threads, run when the owner's loop gets to them.
class QueuedOwner : public IGuiThread {
public:
    // Queues a wrapper that runs the job, keeps any exception it throws and sets `done`. The
    // caller then waits on the same condition variable until `done` is true and rethrows the kept
    // exception on its own thread. `done` and `error` are locals captured by reference, and the
    // wait keeps them alive until the job has run.
    void runSync(const std::function<void()>& job) override {
        bool done = false;
        std::exception_ptr error;
        std::unique_lock lock(mutex_);
        jobs_.push_back([&] {
            try {
                job();
            } catch (...) {
                error = std::current_exception();
            }
            done = true;
        });
        changed_.notify_all();
        changed_.wait(lock, [&] { return done; });
        if (error)
            std::rethrow_exception(error);
    }
    // The caption is ignored; only job handling matters for these tests.
    void showMainCaption(const std::string&) override {}
    // Runs the jobs on this thread until `finished`.
    void loop(const std::atomic<bool>& finished) {
        // The mutex is held throughout, including while a job runs, and is released only while
        // waiting. The wait times out every 5 ms so `finished`, which the worker sets without
        // notifying, is seen. The loop ends only once `finished` is set and the queue is empty.
        std::unique_lock lock(mutex_);
        while (!finished || !jobs_.empty()) {
            if (jobs_.empty()) {
                changed_.wait_for(lock, std::chrono::milliseconds(5));
                continue;
            }
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            job();
            // Wakes the runSync caller waiting for its `done` flag.
            changed_.notify_all();
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // Wrapped jobs are kept in arrival order and run first in, first out.
    std::deque<std::function<void()>> jobs_;
};

// The reference fit runs directly on this thread. The list fit runs on a worker, with this thread
// as owner, draining the queue. Two regions give two starting and two done calls, and all four
// must run on the owner. No step callback may run there, which shows the fit iterations themselves
// stayed off the owner thread.
TEST_F(FitRegions, WithAnOwnerOnlyTheRunsLeaveItsThread) {
    TXPSRegion& a = openRegion();
    TXPSRegion& b = openRegion();
    TXPSRegion& aAlone = openRegion();
    TFitRequest request;
    request.method = &levenbergMarquardtFitMethod();
    ws().fitRegion(aAlone, request);

    const std::thread::id owner = std::this_thread::get_id();
    QueuedOwner queue;
    std::atomic<int> onOwner{0}, elsewhere{0}, stepsOnOwner{0};
    TRegionsFitWatch watch;
    watch.owner = &queue;
    // Adds one to `onOwner` or to `elsewhere`, depending on which thread runs the callback.
    const auto count = [&] { ++(std::this_thread::get_id() == owner ? onOwner : elsewhere); };
    watch.starting = [&](std::size_t, TXPSRegion&) { count(); };
    watch.done = [&](std::size_t, const TRegionsFitReport::Region&) { count(); };
    watch.step = [&](const TFit&, const TMultiPeakCurve&) {
        if (std::this_thread::get_id() == owner)
            ++stepsOnOwner;
    };
    std::atomic<bool> finished{false};
    TRegionsFitReport report;
    std::thread worker([&] {
        report = ws().fitRegions({&a, &b}, lm(), watch);
        finished = true;
    });
    // Returns once the worker has set `finished` and every job handed over has run, so joining
    // afterwards does not block on a pending job.
    queue.loop(finished);
    worker.join();
    EXPECT_EQ(onOwner, 4);
    EXPECT_EQ(elsewhere, 0);
    EXPECT_EQ(stepsOnOwner, 0);
    ASSERT_EQ(report.regions.size(), 2u);
    EXPECT_TRUE(report.regions[0].fitted);
    EXPECT_EQ(fitBits(a), fitBits(aAlone));
    EXPECT_EQ(ws().historyOf(b).count(), 1u);
    EXPECT_FALSE(ws().isLocked(a));
}

} // namespace
} // namespace ordexa
