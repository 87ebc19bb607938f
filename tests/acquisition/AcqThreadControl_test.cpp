// Stop, pause, the GUI side (timer tick, hand-over) and the failures of a measurement: each ends as a
// failure with its own message, stand-by is called, the data measured so far stay and can be saved,
// and the next measurement works.
#include "acquisition/AcqDebugLog.h"
#include "acquisition/AcqThread.h"
#include "acquisition/GuiThread.h"
#include "data/ExperimentFolder.h"
#include "data/XPSRegion.h"
#include "support/TextLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "AcqTestDoubles.h"

using namespace ordexa;
using namespace ordexa::test;
using namespace std::chrono_literals;

namespace {

// Reads the whole log as raw bytes, so the "\r\n" line ends checked below arrive unchanged. The
// file sits in the temporary settings folder the scope set up, and a missing file reads as an
// empty string.
std::string readLog(const AcqFoldersScope& folders) {
    std::ifstream in(folders.folder() / "acqdebug.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A one-shot signal between the worker and the test.
class Latch {
public:
    // Sets the flag under the mutex before waking waiters, so a waiter that checks the predicate
    // just before this call still sees it. Once open, it stays open and every later wait returns
    // at once.
    void open() {
        std::lock_guard<std::mutex> l(m_);
        open_ = true;
        cv_.notify_all();
    }
    // Returns false when the limit passes and the latch is still closed, so a stuck worker fails
    // the test after ten seconds instead of hanging it.
    bool waitOpen(std::chrono::milliseconds limit = 10s) {
        std::unique_lock<std::mutex> l(m_);
        return cv_.wait_for(l, limit, [this] { return open_; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
};

} // namespace

// Three sweeps of 14 steps. Exposure n of channel c counts 10 * (c + 1) + n, so channel 1 reads 20
// + j in sweep 0 and 34 + j in sweep 1, whose mean is 20 + j + 7.
TEST(AcqThreadControl, StopInTheSecondSweepKeepsTheMeanOfWhatWasMeasured) {
    AcqFoldersScope folders;
    auto region = region14(3);
    TScriptedAnalyzer analyzer;
    TDirectGuiThread gui;
    TAcqThread thread(*region, {&analyzer, &gui});
    Latch reached, stopped;
    // Exposure 18 is step 4 of the second sweep; the GUI presses Stop while it counts.
    analyzer.onAcquire = [&](int n) {
        // 18 = 14 + 4, the fifth step of the second sweep. The worker blocks here until the test
        // has called stop, so the request always lands while that exposure is running.
        if (n == 18) {
            reached.open();
            stopped.waitOpen();
        }
    };
    thread.start();
    ASSERT_TRUE(reached.waitOpen());
    thread.stop();
    stopped.open();
    thread.waitFor();

    // acquireCalls grows only after an exposure returns, so 19 counts exposures 0 through 18,
    // including the one the stop came during.
    EXPECT_EQ(analyzer.acquireCalls, 19); // the step in progress completes, no further one starts
    Outcome o = outcome(thread);
    EXPECT_EQ(o.error, "Aborted by user");
    EXPECT_EQ(o.status, "Finished");
    EXPECT_TRUE(thread.stopByButton);
    EXPECT_EQ(analyzer.standByCalls, 1);
    // Steps 0..4 hold the mean of both sweeps, the others the first sweep's counts.
    const TWave& w = region->AcqData[1];
    for (int j = 0; j < 14; ++j)
        EXPECT_DOUBLE_EQ(w.Y[std::size_t(j)], j <= 4 ? 20 + j + 7 : 20 + j) << j;
    // The second sweep's counts up to the stop, nothing in the third.
    const TAcqRecord& rec = *region->AcqRec;
    // Read as channel, step, sweep: channel 1 at step 4 of sweep 1 is exposure 18 and holds 20 +
    // 18, while slots never measured keep 0.
    EXPECT_EQ(rec.Counts[rec.countIndex(1, 4, 1)], 20u + 18u);
    EXPECT_EQ(rec.Counts[rec.countIndex(1, 5, 1)], 0u);
    EXPECT_EQ(rec.Counts[rec.countIndex(1, 0, 2)], 0u);
    // The display keeps its five points, round(1 / 0.25) + 1, after a stop as well.
    EXPECT_EQ(region->DispData.N(), 5);
}

TEST(AcqThreadControl, SuspendWaitsAtTheNextStepAndStopEndsIt) {
    AcqFoldersScope folders;
    auto region = region14(1);
    TScriptedAnalyzer analyzer;
    TDirectGuiThread gui;
    TAcqThread thread(*region, {&analyzer, &gui});
    Latch reached, paused;
    analyzer.onAcquire = [&](int n) {
        // The worker waits inside exposure 3 until the pause has been requested, so the request
        // arrives mid-step and takes effect before exposure 4.
        if (n == 3) {
            reached.open();
            paused.waitOpen();
        }
    };
    thread.start();
    ASSERT_TRUE(reached.waitOpen());
    thread.setSuspend(true);
    paused.open();
    // The worker finishes exposure 3 and waits before exposure 4.
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (!thread.isWaitingInSuspend() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(thread.isWaitingInSuspend());
    // A further 100 ms with the count still at 4 shows the worker is held, not just slow.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(analyzer.acquireCalls, 4);
    EXPECT_EQ(outcome(thread).status, "paused");

    // Lifting the pause goes on with the next step.
    analyzer.onAcquire = nullptr;
    // The remaining ten exposures run, 14 in all, and the run ends as a success.
    thread.setSuspend(false);
    thread.waitFor();
    EXPECT_EQ(analyzer.acquireCalls, 14);
    EXPECT_EQ(outcome(thread).error, "OK");

    // A stop request ends a pause at once.
    auto again = region14(1);
    TScriptedAnalyzer second;
    TAcqThread t2(*again, {&second, &gui});
    // Suspended before start, the worker waits before its first exposure. Stop then ends it with
    // no exposure and still one stand-by.
    t2.setSuspend(true);
    t2.start();
    // The earlier deadline may be nearly used up, hence ten more seconds.
    while (!t2.isWaitingInSuspend() && std::chrono::steady_clock::now() < limit + 10s)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(t2.isWaitingInSuspend());
    t2.stop();
    t2.waitFor();
    EXPECT_EQ(second.acquireCalls, 0);
    EXPECT_EQ(outcome(t2).error, "Aborted by user");
    EXPECT_EQ(second.standByCalls, 1);
}

TEST(AcqThreadControl, AnalyzerFailuresEndAsFailuresAndKeepTheData) {
    struct Case {
        const char* name;
        TScriptedAnalyzer::FailAt at;
        int call;
        int measuredSteps; // exposures that delivered counts
        int standByCalls;
    };
    // In the connect case, resuming from stand-by throws before any exposure. In mid-sweep,
    // exposure 19 (step 5 of the second sweep) throws after 19 have delivered. In stand-by, all 2
    // x 14 exposures finish and the closing stand-by throws, which the count shows was reached
    // twice.
    const Case cases[] = {
        {"connect", TScriptedAnalyzer::FailAt::ResumeStandBy, 0, 0, 1},
        {"mid-sweep", TScriptedAnalyzer::FailAt::Acquire, 19, 19, 1},
        {"stand-by", TScriptedAnalyzer::FailAt::StandBy, 0, 28, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own settings folder, so its log holds only that case's entries.
        AcqFoldersScope folders;
        TExperimentFile doc;
        doc.Title = "Doc";
        // The region lives in a document so that the partial data can be saved and read back
        // below.
        auto* region = static_cast<TXPSRegion*>(doc.addChild(region14(2)));
        TScriptedAnalyzer analyzer;
        analyzer.failAt = c.at;
        analyzer.failAtCall = c.call;
        analyzer.failMessage = std::string("Device failed at ") + c.name;
        TDirectGuiThread gui;
        std::vector<std::string> captions;
        gui.onCaption = [&](const std::string& s) { captions.push_back(s); };
        {
            // The worker goes at the closing brace, before the log is read.
            TAcqThread thread(*region, {&analyzer, &gui});
            thread.start();
            thread.waitFor();
            // The GUI learns of the region measured so far, and of the end.
            std::vector<TXPSRegion*> done;
            // These handlers are attached after the worker has ended. They still fire because the
            // tick on this thread raises them.
            thread.onRegDone = [&](TXPSRegion& r) { done.push_back(&r); };
            bool stateSeen = false;
            thread.onStateChange = [&](TAcqThread&) { stateSeen = true; };
            thread.updateTimerTick();
            EXPECT_TRUE(stateSeen);
            // The region-done event comes only when something was measured, so not in the connect
            // case.
            EXPECT_EQ(done.size(), c.measuredSteps > 0 ? 1u : 0u);

            Outcome o = outcome(thread);
            EXPECT_EQ(o.error, analyzer.failMessage);
            EXPECT_EQ(o.status, "Finished with error");
            EXPECT_EQ(analyzer.standByCalls, c.standByCalls);
            // The title is cleared on failure just as on success.
            EXPECT_EQ(captions.back(), "");
        }
        const std::string log = readLog(folders);
        // Each entry opens with "[" and names the exception type, quoting its message with a
        // "\r\n" ending. It closes with a separator line between blank lines.
        EXPECT_THAT(log, testing::StartsWith("["));
        EXPECT_THAT(log, testing::HasSubstr("] EAnalyzerException: \"" + analyzer.failMessage + "\"\r\n"));
        EXPECT_THAT(log, testing::EndsWith("\r\n\r\n~~~~~~~~~~\r\n\r\n"));

        // Everything measured is in the region, shown, and saved.
        EXPECT_EQ(analyzer.acquireCalls, c.measuredSteps);
        // Failing before the first exposure creates no record and leaves the display empty.
        if (c.measuredSteps == 0) {
            EXPECT_FALSE(region->AcqRec);
            EXPECT_EQ(region->DispData.N(), 0);
        } else {
            const TAcqRecord& rec = *region->AcqRec;
            // The record is laid out as exposure * 3 + channel, so channel 2 of exposure n holds
            // 30 + n.
            for (int n = 0; n < c.measuredSteps; ++n)
                EXPECT_EQ(rec.Counts[std::size_t(n * 3 + 2)], std::uint32_t(30 + n)) << n;
            ASSERT_EQ(region->DispData.N(), 5);
            EXPECT_GT(region->DispData.Y[0], 0);
            // The partial record and display come back unchanged from a save and load.
            doc.saveToTxtFile(folders.folder() / "kept.exp");
            auto loaded = std::make_unique<TExperimentFile>();
            loaded->loadFromTxtFile(folders.folder() / "kept.exp");
            auto* back = dynamic_cast<TXPSRegion*>(loaded->children().at(0).get());
            ASSERT_TRUE(back && back->AcqRec);
            EXPECT_EQ(back->AcqRec->Counts, rec.Counts);
            EXPECT_EQ(back->DispData.Y, region->DispData.Y);
        }

        // The program can measure again.
        analyzer.failAt = TScriptedAnalyzer::FailAt::Nothing;
        // A fresh worker runs on the same region and analyzer. 84 = 14 steps x 3 channels x 2
        // sweeps shows the record is rebuilt in full, not appended to the partial one.
        TAcqThread next(*region, {&analyzer, &gui});
        next.start();
        next.waitFor();
        EXPECT_EQ(outcome(next).error, "OK");
        EXPECT_EQ(outcome(next).status, "Finished");
        EXPECT_EQ(region->AcqRec->Counts.size(), 84u);
    }
}

TEST(AcqThreadControl, MonochromatorThatDoesNotMoveFailsAndLeavesTheOldData) {
    AcqFoldersScope folders;
    auto region = region14(1);
    TScriptedAnalyzer analyzer;
    TDirectGuiThread gui;
    {
        // A first, successful run gives the region data to compare against.
        TAcqThread first(*region, {&analyzer, &gui});
        first.start();
        first.waitFor();
    }
    const std::vector<std::uint32_t> before = region->AcqRec->Counts;
    const std::vector<double> shown = region->DispData.Y;
    region->UseMono = true;
    TStuckMonochromator mono;
    TAcqThread::Instruments instruments{&analyzer, &gui};
    instruments.monochromator = &mono;
    // UseMono is on, and the monochromator sits at 400 eV and refuses every move, far from the
    // region's 1000 eV excitation energy.
    TAcqThread thread(*region, instruments);
    thread.start();
    thread.waitFor();
    Outcome o = outcome(thread);
    EXPECT_EQ(o.error, "Monochromator not responding");
    EXPECT_EQ(o.status, "Finished with error");
    // There is one stand-by from each run, and the failed run leaves the earlier record and
    // display as they were.
    EXPECT_EQ(analyzer.standByCalls, 2);
    EXPECT_EQ(region->AcqRec->Counts, before);
    EXPECT_EQ(region->DispData.Y, shown);
    EXPECT_THAT(readLog(folders), testing::HasSubstr("EAcquisitionError: \"Monochromator not responding\""));
}

TEST(AcqThreadControl, ALockHeldTooLongFailsTheMeasurementWithoutTakingIt) {
    AcqFoldersScope folders;
    auto region = region14(1);
    TScriptedAnalyzer analyzer;
    TDirectGuiThread gui;
    // With 50 ms passed to the worker, a lock that is never released ends the measurement as a
    // failure.
    TAcqThread thread(*region, {&analyzer, &gui}, 50ms);
    // A view holds the lock (and never lets go) while the worker wants to store the first step.
    analyzer.onAcquire = [&](int n) {
        // This runs on the worker thread during exposure 0, so the lock is taken before the worker
        // stores that step and is never let go.
        if (n == 0)
            thread.acqLock.beginWrite();
    };
    thread.start();
    thread.waitFor();
    EXPECT_EQ(outcome(thread).status, "Finished with error");
    EXPECT_TRUE(thread.acqLock.isLocked());
    EXPECT_EQ(analyzer.acquireCalls, 1);
    EXPECT_EQ(region->AcqRec->Counts[0], 0u); // the worker never wrote under someone else's lock
    // Releasing the lock leaves nothing held when the worker goes.
    thread.acqLock.endWrite();
}

// A GUI thread of its own: jobs are queued and run there while the worker waits.
class QueuedGui : public IGuiThread {
public:
    TAcqThread* thread = nullptr;
    std::atomic<int> jobs{0};
    std::atomic<int> lockedDuringJob{0};
    std::atomic<int> statusBlocked{0};

    // Called on the worker, it queues the job and blocks on the future until pump has run the job
    // on the GUI thread. An exception from the job travels back through the promise and is
    // rethrown here. Capturing job and done by reference holds because this frame waits until the
    // job has run.
    void runSync(const std::function<void()>& job) override {
        std::promise<void> done;
        auto finished = done.get_future();
        {
            std::lock_guard<std::mutex> l(m_);
            queue_.push_back([&] {
                try {
                    job();
                    done.set_value();
                } catch (...) {
                    done.set_exception(std::current_exception());
                }
            });
        }
        finished.get();
    }
    void showMainCaption(const std::string&) override {}
    // On the GUI thread: runs the waiting jobs, checking that the worker holds no lock meanwhile.
    void pump() {
        // Takes the queue under the mutex and runs the jobs outside it.
        std::vector<std::function<void()>> jobsNow;
        {
            std::lock_guard<std::mutex> l(m_);
            jobsNow.swap(queue_);
        }
        for (auto& j : jobsNow) {
            ++jobs;
            // A job that starts while the worker holds the lock is counted, since a view taking
            // the lock in that job would wait on a worker that is itself waiting for the job.
            if (thread && thread->acqLock.isLocked())
                ++lockedDuringJob;
            if (thread) {
                // Reads the status from a third thread with a two-second limit. A read that cannot
                // finish while the worker waits for this job is counted as blocked.
                auto state = std::async(std::launch::async, [this] { return thread->status().get(); });
                if (state.wait_for(2s) != std::future_status::ready)
                    ++statusBlocked;
            }
            j();
        }
    }

private:
    std::mutex m_;
    std::vector<std::function<void()>> queue_;
};

TEST(AcqThreadControl, TheGuiThreadRunsTheHandOversAndTheTickRaisesTheEvents) {
    AcqFoldersScope folders;
    auto region = region14(2);
    TScriptedAnalyzer analyzer;
    QueuedGui gui;
    TAcqThread thread(*region, {&analyzer, &gui});
    gui.thread = &thread;
    int newDataEvents = 0, regDoneEvents = 0;
    std::string lastStatus;
    double drawn = 0;
    // Data events are raised by the tick on this thread, and a null region carries no data to
    // draw.
    thread.onNewData = [&](TXPSRegion* r) {
        ++newDataEvents;
        if (!r)
            return;
        // Drawing reads the channel waves under the lock, as the views do.
        TSimpleLock::WriteGuard guard(thread.acqLock);
        for (const TWave& w : r->AcqData)
            for (double y : w.Y)
                drawn += y;
    };
    thread.onRegDone = [&](TXPSRegion& r) {
        EXPECT_EQ(&r, region.get());
        ++regDoneEvents;
    };
    thread.onStateChange = [&](TAcqThread& t) {
        std::string e, s2;
        double en;
        t.getState(e, lastStatus, s2, en);
    };
    // A 1 ms exposure leaves room for ticks between steps, so data events arrive while the run
    // goes on.
    analyzer.onAcquire = [](int) { std::this_thread::sleep_for(1ms); };
    thread.start();
    // Pumps the hand-overs and ticks until the worker ends. Without pumping, the worker would stay
    // blocked in runSync.
    while (thread.active.load()) {
        gui.pump();
        thread.updateTimerTick();
        std::this_thread::sleep_for(2ms);
    }
    thread.waitFor();
    // One more pump runs the jobs queued at the end, then the ticks raise the events still
    // pending.
    gui.pump();
    thread.updateTimerTick();
    thread.updateTimerTick();
    thread.updateTimerTick();

    EXPECT_EQ(lastStatus, "Finished");
    EXPECT_EQ(regDoneEvents, 1);
    EXPECT_GE(newDataEvents, 1);
    EXPECT_GE(gui.jobs, 5); // titles and the display rebuild
    EXPECT_EQ(gui.lockedDuringJob, 0);
    EXPECT_EQ(gui.statusBlocked, 0);
    EXPECT_EQ(region->DispData.N(), 5);
    // The ticks have taken the new-data flag back to false.
    EXPECT_FALSE(thread.newData.load());
}

TEST(AcqThreadControl, HeatingToleratesIsolatedFailuresOnly) {
    struct Case {
        std::vector<int> results;
        const char* error; // "" when the penalty never reaches the limit
    };
    // A wait result of 0 is a failed command, 11 ends in the bad-mode error, and 1 is success. The
    // trailing numbers show the penalty: each failure adds 10 and each success takes 1 off. The
    // cases pin the limit above 20 and no higher than 27.
    const Case cases[] = {
        {{0}, ""},                                              // 10
        {{0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0}, ""},          // 10 .. 0 after ten successes, 10, 20
        {{0, 1, 1, 0, 1, 0}, "Xantrex Control command failed"}, // 10, 9, 8, 18, 17, 27
        {{0, 0, 0}, "Xantrex Control command failed"},
        {{11, 1, 11, 11}, "Bad mode of Xantrex Control"},
    };
    // The penalty alone.
    THeatPenalty p;
    // Three failures in a row: 10 and 20 pass, and 30 throws.
    EXPECT_NO_THROW(p.check(0));
    EXPECT_NO_THROW(p.check(0));
    EXPECT_THROW(p.check(0), EXantrexException);

    for (const Case& c : cases) {
        AcqFoldersScope folders;
        auto region = region14(1);
        TScriptedAnalyzer analyzer;
        TDirectGuiThread gui;
        TScriptedHeating heating;
        heating.waitResults = c.results;
        TAcqThread::Instruments instruments{&analyzer, &gui};
        instruments.xantrex = &heating;
        TAcqThread thread(*region, instruments);
        thread.start();
        thread.waitFor();
        // Isolated failures cost nothing here: all 14 exposures run and the run succeeds.
        if (std::string(c.error).empty()) {
            EXPECT_EQ(outcome(thread).error, "OK");
            EXPECT_EQ(analyzer.acquireCalls, 14);
            ASSERT_GE(heating.calls.size(), 4u);
            EXPECT_THAT(std::vector<std::string>(heating.calls.begin(), heating.calls.begin() + 4),
                        testing::ElementsAre("StartMan", "HeatStart", "HeatWaitEnd", "HeatStart"));
            EXPECT_EQ(heating.calls.back(), "StartAuto");
        } else {
            EXPECT_EQ(outcome(thread).error, c.error);
            EXPECT_EQ(outcome(thread).status, "Finished with error");
        }
    }
}

namespace {

// A scan item as the scan procedures see it, and a worker whose scan procedure measures two points.
class TScanItem : public TExperimentItem {
public:
    // With this kind, the worker measures the item through AcqXPD, which the worker class below
    // overrides.
    ItemKind kind() const override { return ItemKind::XPD; }
};

class TTwoPointScan : public TAcqThread {
public:
    using TAcqThread::TAcqThread;
    std::atomic<int> pointsDone{0};

protected:
    void AcqXPD(TExperimentItem& scan) override {
        // Measures two points, at polar 0 and 10. A stop request ends the loop between points.
        for (int p = 0; p < 2 && !terminated(); ++p) {
            scanPointHandshake(&scan, 10.0 * p, 5, p, 0, 0);
            ++pointsDone;
        }
    }
};

} // namespace

TEST(AcqThreadControl, AScanPointWaitsForTheTickAndForTheGuiToFinish) {
    AcqFoldersScope folders;
    TScanItem scan;
    scan.Title = "Scan";
    TScriptedAnalyzer analyzer;
    TDirectGuiThread gui;
    TTwoPointScan thread(scan, {&analyzer, &gui});
    std::vector<double> polars;
    // The handler runs on this thread during a tick and sets wait, as a GUI point handler does
    // while it refreshes.
    thread.onAngleDone = [&](TExperimentItem* item, double pol, double, int, int) {
        EXPECT_EQ(item, &scan);
        polars.push_back(pol);
        // The GUI's point handler keeps the worker waiting while it refreshes its views.
        thread.wait = true;
    };
    thread.start();
    const auto limit = std::chrono::steady_clock::now() + 10s;
    // The worker sets angleDone when it hands a point over.
    while (!thread.angleDone.load() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(thread.angleDone.load());
    // This leaves time enough for the worker to go on if it did not wait for the tick.
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(thread.pointsDone, 0); // no tick yet
    thread.updateTimerTick();
    // The tick raised the handler, which set wait, so the worker stays in the handshake and
    // reports "waiting".
    std::this_thread::sleep_for(250ms);
    EXPECT_EQ(thread.pointsDone, 0); // the GUI still works on the point
    EXPECT_EQ(outcome(thread).status, "waiting");
    thread.wait = false;
    // Ticks until the worker ends, clearing the wait the handler sets again at the second point.
    while (thread.active.load() && std::chrono::steady_clock::now() < limit) {
        thread.updateTimerTick();
        if (thread.wait.load())
            thread.wait = false;
        std::this_thread::sleep_for(5ms);
    }
    thread.waitFor();
    EXPECT_EQ(thread.pointsDone, 2);
    EXPECT_THAT(polars, testing::ElementsAre(0, 10));
    EXPECT_EQ(outcome(thread).error, "OK");
}
