// The scan views following a measured scan, with a scripted host and a worker that is never started:
// the views read only while the refresh holds the worker's lock, a held lock delays the refresh
// instead of blocking the window, the image follows at most once a second, and nothing is drawn for
// a scan that is no longer measured or shown.
#include "acquisition/AcqThread.h"
#include "acquisition/AnalSimulator.h"
#include "acquisition/GuiThread.h"
#include "data/XPD.h"
#include "ui/AcquisitionControl.h"
#include "ui/ScanMeasurementRefresh.h"

#include <gtest/gtest.h>

#include "ui/QtTestApp.h"

#include <QElapsedTimer>
#include <QTest>

#include <stdexcept>

using namespace ordexa;
using namespace ordexa::test;

namespace {

class ScriptedHost : public IAcquisitionHost {
public:
    TExperimentItem* shown = nullptr;
    TSimpleLock* lock = nullptr;
    int scans = 0, images = 0;
    bool readWithoutLock = false;
    bool fail = false;
    QStringList errors;

    TExperimentItem* selectedItem() const override { return nullptr; }
    TExperimentItem* shownItem() const override { return shown; }
    void setShownViewEnabled(bool) override {}
    void redrawShownRegion(TXPSRegion&) override {}
    void refreshShownView() override {}
    void repaintTree() override {}
    void reportError(const QString& message) override { errors << message; }
    void refreshScanViews(TXPD&) override {
        read();
        ++scans;
    }
    void refreshScanImage(TXPD&) override {
        read();
        ++images;
    }

private:
    void read() {
        readWithoutLock = readWithoutLock || !lock->isLocked();
        if (fail)
            throw std::runtime_error("no picture");
    }
};

struct Measured {
    Measured() {
        qtApp();
        scan.typ = rtAcq;
        thread.Task = &scan;
        host.shown = &scan;
        host.lock = &thread.acqLock;
        refresh.attach(&thread);
    }
    TXPD scan;
    TAnalSimulator analyzer;
    TDirectGuiThread gui;
    TAcqThread thread{scan, {&analyzer, &gui}};
    ScriptedHost host;
    ScanMeasurementRefresh refresh{host};
};

TEST(ScanMeasurementRefresh, TheViewsFollowEveryPointUnderTheLockAndTheImageAtMostOnceASecond) {
    Measured m;
    QElapsedTimer clock;
    clock.start();
    m.refresh.pointMeasured(m.scan, true, true);
    // The curves at once, the image not yet.
    EXPECT_EQ(m.host.scans, 1);
    EXPECT_EQ(m.host.images, 0);
    // Points faster than a second: the curves follow each, the image waits for the first one's second.
    for (int i = 0; i < 4; ++i) {
        QTest::qWait(150);
        m.refresh.pointMeasured(m.scan, true, true);
    }
    EXPECT_EQ(m.host.scans, 5);
    EXPECT_EQ(m.host.images, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.host.images == 1; }, 3000));
    EXPECT_GE(clock.elapsed(), ScanMeasurementRefresh::kImageDelayMs - 50);
    EXPECT_LT(clock.elapsed(), 2 * ScanMeasurementRefresh::kImageDelayMs);
    // No point since: no other image.
    QTest::qWait(ScanMeasurementRefresh::kImageDelayMs + 200);
    EXPECT_EQ(m.host.images, 1);
    EXPECT_FALSE(m.refresh.pending());
    // Only what the acquisition panel asks for.
    m.refresh.pointMeasured(m.scan, false, false);
    QTest::qWait(ScanMeasurementRefresh::kImageDelayMs + 200);
    EXPECT_EQ(m.host.scans, 5);
    EXPECT_EQ(m.host.images, 1);
    EXPECT_FALSE(m.host.readWithoutLock);
    EXPECT_FALSE(m.thread.acqLock.isLocked());
}

TEST(ScanMeasurementRefresh, WhileTheWorkerHoldsItsLockTheViewsWaitAndTheWindowGoesOn) {
    Measured m;
    m.thread.acqLock.beginWrite(); // the worker writes a region
    m.refresh.pointMeasured(m.scan, true, true);
    // Returned at once, nothing read; the window's events go on meanwhile.
    EXPECT_EQ(m.host.scans, 0);
    QTest::qWait(ScanMeasurementRefresh::kImageDelayMs + 300);
    EXPECT_EQ(m.host.scans, 0);
    EXPECT_EQ(m.host.images, 0);
    EXPECT_TRUE(m.refresh.pending());
    m.thread.acqLock.endWrite();
    // Both as soon as the lock is free, and once each.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.host.scans == 1 && m.host.images == 1; }, 1000));
    QTest::qWait(100);
    EXPECT_EQ(m.host.scans, 1);
    EXPECT_EQ(m.host.images, 1);
    EXPECT_FALSE(m.host.readWithoutLock);
    EXPECT_FALSE(m.thread.acqLock.isLocked());
}

TEST(ScanMeasurementRefresh, NothingIsDrawnForAScanNoLongerShownOrMeasuredOrAfterTheRun) {
    struct Case {
        const char* what;
        std::function<void(Measured&)> change;
    };
    const Case cases[] = {
        {"another item shown", [](Measured& m) { m.host.shown = nullptr; }},
        {"the worker went on to another item", [](Measured& m) { m.thread.Task = nullptr; }},
        {"the run ended", [](Measured& m) { m.refresh.attach(nullptr); }},
    };
    for (const Case& c : cases) {
        Measured m;
        m.refresh.pointMeasured(m.scan, true, true);
        ASSERT_EQ(m.host.scans, 1) << c.what;
        c.change(m);
        // The image pending from the point before, and a point that still arrives.
        m.refresh.pointMeasured(m.scan, true, true);
        QTest::qWait(ScanMeasurementRefresh::kImageDelayMs + 200);
        EXPECT_EQ(m.host.scans, 1) << c.what;
        EXPECT_EQ(m.host.images, 0) << c.what;
        EXPECT_FALSE(m.refresh.pending()) << c.what;
    }
}

TEST(ScanMeasurementRefresh, AFailingViewIsReportedOnceARunAndReleasesTheLock) {
    Measured m;
    m.host.fail = true;
    for (int i = 0; i < 3; ++i)
        m.refresh.pointMeasured(m.scan, true, true);
    QTest::qWait(ScanMeasurementRefresh::kImageDelayMs + 200);
    ASSERT_EQ(m.host.errors.size(), 1);
    EXPECT_EQ(m.host.errors[0], "The scan's views cannot follow the measurement: no picture");
    EXPECT_EQ(m.host.scans, 0);
    EXPECT_FALSE(m.thread.acqLock.isLocked());
    // The next run follows again.
    m.host.fail = false;
    m.refresh.attach(&m.thread);
    m.refresh.pointMeasured(m.scan, true, false);
    EXPECT_EQ(m.host.scans, 1);
}

} // namespace
