// The scan set-up view and its binder: per-region lists, values shown in every bound control, the
// Points of a grid with their sign fixes, Accept and Clear as steps of undo; and an angle map set up,
// accepted and measured in the window with the simulators, every point seen and autosaved.
#include "acquisition/AcqThread.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "formats/FormatRegistry.h"
#include "support/Config.h"
#include "ui/AcquisitionPanel.h"
#include "ui/MainWindow.h"
#include "ui/ScanPointView.h"
#include "ui/ScanSetupView.h"
#include "ui/ScanView.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "ui/logic/ScanSetupRules.h"
#include "ui/logic/VokData.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "Screenshot.h"
#include "ui/QtTestApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <set>

using namespace ordexa;
using namespace ordexa::test;

namespace {

// A control as the binder sees it: what it was shown last, and a value to hand over.
class FakeControl : public IBoundControl {
public:
    explicit FakeControl(int tag) : tag_(tag) {}
    int tag() const override { return tag_; }
    void show(const TShownValue& v) override {
        shown = v.text;
        ++shows;
    }
    TFrmValue value() const override {
        if (fail)
            throw EOrdexaError("cannot read");
        return held;
    }
    std::string shown;
    int shows = 0;
    TFrmValue held;
    bool fail = false;

private:
    int tag_;
};

TEST(VokData, APerRegionListIsLengthenedFromItsDefaultAndFollowsItsSelector) {
    std::vector<TFrmValue> data(3);
    data[0] = TFrmValue(3); // the selector
    data[1] = TFrmValue::makeList({TFrmValue(0), TFrmValue("dflt"), TFrmValue("r0"), TFrmValue("r1")});
    data[2] = TFrmValue(7.5);
    FakeControl selector(1), list(2), plain(3), plainToo(3);
    TVokData binder;
    binder.setControls({&selector, &list, &plain, &plainToo});
    int onChange = 0;
    binder.OnChange = [&] { ++onChange; };
    binder.assignPartVA(0, data, 2, 0);
    EXPECT_EQ(onChange, 1);
    // Selector at 3: element 5 of a list of four; lengthened to six, element 4 empty.
    EXPECT_EQ(list.shown, "dflt");
    ASSERT_EQ(data[1].items().size(), 6u);
    EXPECT_TRUE(data[1].items()[4].isEmpty());
    EXPECT_EQ(data[1].items()[5].toText(), "dflt");
    EXPECT_EQ(plain.shown, "7.5");
    EXPECT_EQ(plainToo.shown, "7.5");

    // A new selector value shows every list again.
    binder.setValue(0, TFrmValue(1));
    EXPECT_EQ(list.shown, "r1");
    binder.setValue(1, TFrmValue("changed"));
    EXPECT_EQ(data[1].items()[3].toText(), "changed");
    // A selector that is no whole number takes the default.
    binder.setValue(0, TFrmValue("x"));
    EXPECT_EQ(list.shown, "dflt");
    EXPECT_THROW(binder.getValue(9), ERangeError);
}

TEST(VokData, AControlsChangeIsStoredShownElsewhereAndThenHandled) {
    std::vector<TFrmValue> data(1, TFrmValue(1));
    FakeControl edit(1), mirror(1);
    TVokData binder;
    binder.setControls({&edit, &mirror});
    binder.assignPartVA(0, data, 0, 0);
    std::string seenByHandler;
    binder.setHandler(&edit, [&] { seenByHandler = data[0].toText(); });
    const int editShows = edit.shows;
    edit.held = TFrmValue("42");
    binder.controlChanged(edit);
    EXPECT_EQ(data[0].toText(), "42");
    EXPECT_EQ(seenByHandler, "42"); // the handler sees the new value stored
    EXPECT_EQ(mirror.shown, "42");
    EXPECT_EQ(edit.shows, editShows); // the control being read is not written back
    // A value that cannot be read keeps the old one; the handler still runs.
    edit.fail = true;
    seenByHandler.clear();
    binder.controlChanged(edit);
    EXPECT_EQ(data[0].toText(), "42");
    EXPECT_EQ(seenByHandler, "42");
    // Clamped as Accept clamps.
    binder.setValue(0, TFrmValue(123.456789012345678));
    EXPECT_EQ(binder.ensureRange(0, 0, 1000).toText(), "123.456789012");
    EXPECT_EQ(mirror.shown, "123.456789012");
}

// --- the view in the window ---------------------------------------------------------------------------

struct ScanWindow {
    ScanWindow() {
        qtApp();
        // New regions small and quick; no settling waits.
        setDefault("XPSRegion", "Start", 100.0);
        setDefault("XPSRegion", "End", 101.0);
        setDefault("XPSRegion", "Step", 0.1);
        setDefault("XPSRegion", "Bind", false);
        setDefault("XPSRegion", "Dwell", 1.0);
        setDefault("Manipulator", "SimulationWait", 0);
        window = std::make_unique<MainWindow>(folders.workspace());
        window->setPrompter(&prompter);
    }
    ~ScanWindow() {
        window->setPrompter(nullptr);
        window.reset();
    }
    TXPD& insertScan(const char* caption) {
        window->insertNew(entry("Experiment File"));
        auto* scan = dynamic_cast<TXPD*>(window->insertNew(entry(caption)));
        if (!scan)
            throw std::runtime_error("no scan inserted");
        window->selectItem(scan);
        window->updateViews();
        return *scan;
    }
    ScanView* view() const { return qobject_cast<ScanView*>(window->currentView()); }
    TFrameXPD& setup() const { return *view()->setupView(); }
    // Types `text` into the set-up field, as the user does.
    void type(int field, const char* text) {
        QLineEdit* edit = setup().edit(field);
        ASSERT_NE(edit, nullptr) << field;
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    TestCore folders;
    ScriptedPrompter prompter;
    std::unique_ptr<MainWindow> window;
};

TEST(ScanSetupView, PointsFixTheSignOfTheStepOrSwapTheRangeAsTheEditSays) {
    ScanWindow w;
    TXPD& scan = w.insertScan("XPD angle diffraction");
    ASSERT_NE(w.view(), nullptr);
    EXPECT_EQ(w.setup().headerText(), "type: XPD measurement");
    w.type(frPolFrom, "0");
    w.type(frPolTo, "0");
    w.type(frAzFrom, "0");
    w.type(frAzTo, "10");
    w.type(frAzStep, "2");
    EXPECT_EQ(w.setup().pointsText(), "6 x 1 = 6");
    // From 0, To 10, Step -2: changing To makes the step positive.
    w.setup().binder().setValue(setupSlot(frAzStep), TFrmValue(-2));
    w.type(frAzTo, "10");
    EXPECT_EQ(w.setup().pointsText(), "6 x 1 = 6");
    EXPECT_EQ(scan.getFrmVar(frAzStep).toText(), "2");
    EXPECT_EQ(w.setup().edit(frAzStep)->text(), "2");
    // Changing Step to -2 instead swaps From and To.
    w.type(frAzStep, "-2");
    EXPECT_EQ(w.setup().pointsText(), "6 x 1 = 6");
    EXPECT_EQ(scan.getFrmVar(frAzFrom).toText(), "10");
    EXPECT_EQ(scan.getFrmVar(frAzTo).toText(), "0");
    w.type(frAzStep, "0");
    EXPECT_EQ(w.setup().pointsText(), "?");
    w.type(frAzFrom, "0");
    w.type(frAzTo, "10");
    w.type(frAzStep, "3");
    EXPECT_EQ(w.setup().pointsText(), "4 x 1 = 4");
}

TEST(ScanSetupView, AcceptFreezesTheSetUpClearFreesItAndBothAreStepsOfUndo) {
    ScanWindow w;
    TXPD& scan = w.insertScan("XPD angle diffraction");
    w.type(frAzTo, "20");
    w.type(frAzStep, "10");
    w.type(frPolTo, "4");
    w.setup().acceptButton()->click();
    EXPECT_TRUE(scan.valid);
    EXPECT_EQ(scan.getWaveCount(), 3);
    EXPECT_EQ(scan.getWaveCount(0), 3);
    EXPECT_TRUE(w.setup().edit(frAzTo)->isReadOnly());
    EXPECT_FALSE(w.setup().acceptButton()->isEnabled());

    w.window->undo(); // the Accept
    EXPECT_FALSE(scan.valid);
    ASSERT_NE(w.view(), nullptr);
    EXPECT_FALSE(w.setup().edit(frAzTo)->isReadOnly());
    w.window->undo(); // the typed values
    EXPECT_EQ(scan.getFrmVar(frAzTo).toText(), "100");
    w.window->redo();
    w.window->redo();
    EXPECT_TRUE(scan.valid);

    w.setup().clearButton()->click();
    EXPECT_FALSE(scan.valid);
    EXPECT_FALSE(w.setup().edit(frAzTo)->isReadOnly());
    EXPECT_TRUE(w.prompter.messages.empty());
}

TEST(ScanSetupView, APhotonEnergyScanShowsItsRangeAndAGridBeyondTheLimitsIsRefused) {
    ScanWindow w;
    TXPD& scan = w.insertScan("CIS / CFS / NEXAFS / RESPES");
    EXPECT_EQ(w.setup().headerText(), "type: E(excit) scan");
    w.type(frAzFrom, "600");
    w.type(frAzTo, "400");
    w.type(frAzStep, "5");
    EXPECT_EQ(w.setup().pointsText(), "-39");
    w.setup().acceptButton()->click();
    EXPECT_TRUE(scan.valid);
    EXPECT_EQ(scan.getFrmVar(frAzStep).toText(), "-5");
    EXPECT_EQ(w.setup().pointsText(), "41");
    EXPECT_FALSE(w.setup().quantityBox()->isEnabled());
    w.window->resize(1400, 900);
    shot(w.window.get(), "scan-setup-cis");

    // An angle map the manipulator cannot reach: the set-up takes polar angles up to 100, the motor
    // program's manipulator 90. The message names the setting.
    TXPD& map = w.insertScan("XPD angle diffraction");
    w.type(frPolTo, "95");
    w.setup().acceptButton()->click();
    EXPECT_FALSE(map.valid);
    ASSERT_EQ(w.prompter.messages.size(), 1u);
    EXPECT_EQ(w.prompter.messages[0], "The scan's polar angle 94 is above [Manipulator] Pol_Max = 90");
}

TEST(ScanMeasurementWindow, AnAngleMapIsSetUpAcceptedMeasuredShownAndAutosavedPointByPoint) {
    ScanWindow w;
    TXPD& scan = w.insertScan("XPD angle diffraction");
    w.type(frPolFrom, "0");
    w.type(frPolTo, "10");
    w.type(frPolStep, "5");
    w.type(frAzFrom, "0");
    w.type(frAzTo, "30");
    w.type(frAzStep, "10");
    EXPECT_EQ(w.setup().pointsText(), "4 x 3 = 12");
    w.setup().acceptButton()->click();
    ASSERT_TRUE(scan.valid);
    w.window->resize(1400, 900);
    shot(w.window.get(), "scan-setup-map");

    AcquisitionControl& acq = w.window->acquisition();
    acq.connectAnalyzer("Simulation");
    ASSERT_EQ(acq.acqState(), AcqState::Idle);
    w.window->selectItem(&scan);
    w.window->updateViews();
    ASSERT_NE(w.view(), nullptr);
    ScanPointView* points = w.view()->pointView();
    ASSERT_NE(points, nullptr);
    acq.start();
    ASSERT_EQ(acq.acqState(), AcqState::Running);

    // While it runs: the point view follows the points and the running point's spectrum grows.
    std::set<std::pair<int, int>> visited;
    bool liveSeen = false;
    bool halfShot = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (ScanView* v = w.view(); v && v->pointView()) {
                visited.emplace(v->pointView()->polIndex(), v->pointView()->azIndex());
                liveSeen = liveSeen || v->pointView()->liveCount() > 0;
                if (visited.size() == 6 && !halfShot) {
                    halfShot = true;
                    shot(w.window.get(), "scan-running");
                }
            }
            return acq.acqState() == AcqState::Idle;
        },
        60000));
    int stored = 0;
    for (int p = 0; p < 3; ++p)
        for (int a = 0; a < 4; ++a)
            stored += scan.getWaveByIndex(a, p, 0) != nullptr;
    EXPECT_EQ(stored, 12);
    EXPECT_GE(visited.size(), 4u);
    EXPECT_TRUE(liveSeen);
    EXPECT_EQ(w.window->acquisition().panelAction()->isChecked(), true);

    auto saved = loadFromFile(w.folders.folder() / "autosave.exp");
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->childCount(), 1u);
    auto* savedScan = dynamic_cast<TXPD*>(saved->child(0));
    ASSERT_NE(savedScan, nullptr);
    int savedPoints = 0;
    for (int p = 0; p < 3; ++p)
        for (int a = 0; a < 4; ++a)
            savedPoints += savedScan->getWaveByIndex(a, p, 0) != nullptr;
    EXPECT_EQ(savedPoints, 12);
    EXPECT_TRUE(w.prompter.messages.empty());
}

} // namespace
