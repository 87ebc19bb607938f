#pragma once
// Running a scan procedure in the tests: an accepted scan of copies of the 14-step region, and a
// worker with a "window" of its own that ticks the worker's timer and reads every spectrum between
// the hand-overs, as the window's views do.
#include "acquisition/AcqThread.h"
#include "acquisition/Monochromator.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AcqTestDoubles.h"
#include "ScanTestDoubles.h"

namespace ordexa::test {

// An accepted scan of `kind` with `regions` copies of the 14-step region.
inline std::unique_ptr<TXPD> makeScan(TXPDTyp kind, int regions = 1) {
    auto scan = std::make_unique<TXPD>();
    scan->Title = "Scan";
    scan->typ = kind;
    for (int r = 0; r < regions; ++r) {
        auto region = region14(1);
        region->Title = "R" + std::to_string(r);
        scan->addChild(std::move(region));
    }
    scan->valid = true;
    return scan;
}

// The spectra stored in the scan, counted.
inline int storedSpectra(const TXPD& scan) {
    int n = 0;
    for (const auto& row : scan.Waves)
        for (const auto& point : row)
            for (const auto& w : point)
                n += w != nullptr;
    return n;
}

// A worker for the scan with a GUI thread of its own that ticks the worker's timer and reads every
// spectrum of the scan between the hand-overs, as the window's views do. The spectra in the scan at
// every point's save are counted; `onPoint` runs after that count.
struct ScanRun {
    // What the "window" touches is there before its loop starts and after it ends.
    TXPD& scan;
    std::unique_ptr<TAcqThread> worker;
    std::atomic<TAcqThread*> ticked{nullptr};
    std::vector<int> savedCounts; // GUI thread only
    std::function<void()> onPoint;
    // The worker's main status texts as they come (on the worker's thread).
    std::function<void(const std::string&)> onStatus;
    TGuiLoop gui;
    TAcqThread::Instruments instruments;

    ScanRun(TXPD& s, TAnalyzer& analyzer, TManipulator* manipulator = nullptr,
            IInstrumentClock* clock = nullptr, TMonochromator* mono = nullptr)
        : scan(s), gui([this] { tick(); }), instruments(&analyzer, &gui) {
        instruments.manipulator = manipulator;
        instruments.clock = clock;
        instruments.scanMonochromator = mono;
        instruments.onPointStored = [this](TExperimentItem& item) {
            EXPECT_EQ(&item, &scan);
            savedCounts.push_back(storedSpectra(scan));
            if (onPoint)
                onPoint();
        };
    }
    // The "window" ends before the worker it ticks.
    ~ScanRun() {
        ticked = nullptr;
        gui.stop();
    }
    TAcqThread& thread() { return *worker; }
    void start() {
        worker = std::make_unique<TAcqThread>(scan, instruments);
        if (onStatus)
            worker->status().onStatusText = onStatus;
        ticked = worker.get();
        worker->start();
    }
    void run() {
        start();
        worker->waitFor();
        ticked = nullptr;
    }

private:
    void tick() {
        TAcqThread* t = ticked.load();
        if (!t)
            return;
        t->updateTimerTick();
        double sum = 0;
        for (const auto& row : scan.Waves)
            for (const auto& point : row)
                for (const auto& w : point)
                    if (w)
                        for (double y : w->Y)
                            sum += y;
        (void)sum;
    }
};

} // namespace ordexa::test
