// The scan set-up view and its binder: per-region lists, values shown in every bound control, the
// Points of a grid with their sign fixes, Accept and Clear as steps of undo; and an angle map set up,
// accepted and measured in the window with the simulators, every point seen and autosaved, its curve,
// region and image views showing the points measured so far.
#include "acquisition/AcqThread.h"
#include "acquisition/Instruments.h"
#include "acquisition/Monochromator.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "formats/FormatRegistry.h"
#include "support/Config.h"
#include "ui/AcquisitionPanel.h"
#include "ui/BoundControls.h"
#include "ui/MainWindow.h"
#include "ui/TreeActions.h"
#include "ui/ScanCurveView.h"
#include "ui/ScanImageView.h"
#include "ui/ScanPointView.h"
#include "ui/ScanRegionView.h"
#include "ui/ScanSetupView.h"
#include "ui/ScanView.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "ui/logic/ScanSetupRules.h"
#include "ui/logic/VokData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "Screenshot.h"
#include "ui/QtTestApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <qcustomplot.h>

#include <cmath>
#include <functional>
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
        window->treeActions().insertNew(entry("Experiment File"));
        auto* scan = dynamic_cast<TXPD*>(window->treeActions().insertNew(entry(caption)));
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
    // Types a grid into the set-up, rows first (polar fields) then points (azimuth fields), each as
    // From, To, Step.
    struct Axis {
        const char* from;
        const char* to;
        const char* step;
    };
    void typeGrid(Axis rows, Axis points) {
        type(frPolFrom, rows.from);
        type(frPolTo, rows.to);
        type(frPolStep, rows.step);
        type(frAzFrom, points.from);
        type(frAzTo, points.to);
        type(frAzStep, points.step);
    }
    // Clicks the item `text` of a radio group, as the user does.
    static void choose(TRadioGroupBox* group, const char* text) {
        for (QRadioButton* b : group->findChildren<QRadioButton*>())
            if (b->text() == QLatin1String(text)) {
                b->click();
                return;
            }
        ADD_FAILURE() << "no item " << text;
    }
    // Monochromator limits as a beamline sets them, and moves that take no time.
    static void setMonochromatorLimits() {
        setDefault("Monochromator", "E_Min", 0.0);
        setDefault("Monochromator", "E_Max", 2000.0);
        setDefault("Monochromator", "PM_Min", -100.0);
        setDefault("Monochromator", "PM_Max", 25.0);
        setDefault("Monochromator", "PG_Min", -50.0);
        setDefault("Monochromator", "PG_Max", 50.0);
        setDefault("Monochromator", "SimulationSettle", 0);
        setDefault("Monochromator", "MoveWait", 0);
    }
    // Measures the selected scan with the simulators; true when it ran to its end.
    bool measure(const std::function<void()>& whileRunning = {}) {
        AcquisitionControl& acq = window->acquisition();
        acq.connectAnalyzer("Simulation");
        if (acq.acqState() != AcqState::Idle)
            return false;
        acq.start();
        if (acq.acqState() != AcqState::Running)
            return false;
        return QTest::qWaitFor(
            [&] {
                if (whileRunning)
                    whileRunning();
                return acq.acqState() == AcqState::Idle;
            },
            60000);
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

TEST(ScanSetupView, EveryKindShowsItsOwnGroupsAndCaptions) {
    struct Case {
        const char* entry;
        const char* header;
        QStringList groups;
        const char* captions; // azimuth column | polar column | delay; "" where not shown
    };
    const Case cases[] = {
        {"XPD angle diffraction", "type: XPD measurement", {"angles", "adaptive"}, "Azimuth|Polar|"},
        {"CIS / CFS / NEXAFS / RESPES", "type: E(excit) scan", {"photon range"}, ""},
        // The map's rows (polar fields) are PG positions, its points (azimuth fields) PM positions.
        {"Monochromator PG+PAM scan", "type: PG+PM scan", {"angles", "sequence"}, "PM|PG|Delay for PG return (ms) "},
        {"Monochromator PG+PAM optimization", "type: PG+PM optimalization routine",
         {"sequence", "max sequence", "monochromator"}, "||Extra delay"},
        {"Time sequence scan", "type: time sequence scan", {"sequence", "max sequence"}, "||Sequence delay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        ScanWindow w;
        w.insertScan(c.entry);
        ASSERT_NE(w.view(), nullptr);
        EXPECT_EQ(w.setup().headerText(), c.header);
        EXPECT_EQ(w.setup().shownGroups(), c.groups);
        const QStringList shown = w.setup().captionsText().split(QLatin1Char('|'));
        const QStringList expected = QString::fromLatin1(c.captions).split(QLatin1Char('|'));
        if (c.groups.contains(QStringLiteral("angles"))) {
            EXPECT_EQ(shown[0], expected[0]);
            EXPECT_EQ(shown[1], expected[1]);
        }
        if (c.groups.contains(QStringLiteral("sequence"))) {
            EXPECT_EQ(shown[2], expected[2]);
        }
        EXPECT_TRUE(w.setup().acceptButton()->isEnabled());
        EXPECT_FALSE(w.setup().clearButton()->isEnabled());
    }
}

TEST(ScanSetupView, AMonochromatorMapIsClampedIntoTheMonochromatorsLimitsFrozenAndFreed) {
    ScanWindow w;
    TXPD& map = w.insertScan("Monochromator PG+PAM scan");
    w.typeGrid({"0", "10", "5"}, {"0", "30", "10"});
    w.type(frAzB, "-5");
    EXPECT_EQ(w.setup().pointsText(), "4 x 3 = 12");
    w.type(frPrm1, "20000");

    // Before the beamline's limits are set the monochromator moves nowhere: refused, naming the key.
    w.setup().acceptButton()->click();
    EXPECT_FALSE(map.valid);
    ASSERT_EQ(w.prompter.messages.size(), 1u);
    EXPECT_EQ(w.prompter.messages[0], "The scan's PG 10 is above [Monochromator] PG_Max = 0");
    EXPECT_EQ(map.getFrmVar(frAzTo).toText(), "30");

    // With them, PM is clamped into PM's and PG into PG's (PM_Max 25).
    ScanWindow::setMonochromatorLimits();
    w.setup().acceptButton()->click();
    ASSERT_TRUE(map.valid);
    EXPECT_EQ(w.prompter.messages.size(), 1u);
    EXPECT_EQ(w.setup().edit(frAzTo)->text(), "25");
    EXPECT_EQ(w.setup().edit(frPrm1)->text(), "10000");
    EXPECT_EQ(map.azEnd, 25);
    EXPECT_EQ(map.polEnd, 10);
    EXPECT_EQ(map.azB, -5);
    EXPECT_EQ(w.setup().pointsText(), "3 x 3 = 9");
    for (int field : {frAzFrom, frPolTo, frPrm1, frPrm2, frPrm5})
        EXPECT_TRUE(w.setup().edit(field)->isReadOnly()) << field;
    EXPECT_FALSE(w.setup().searchBox()->isEnabled());
    EXPECT_FALSE(w.setup().acceptButton()->isEnabled());

    w.setup().clearButton()->click();
    EXPECT_FALSE(map.valid);
    for (int field : {frAzFrom, frPolTo, frPrm1, frPrm2, frPrm5})
        EXPECT_FALSE(w.setup().edit(field)->isReadOnly()) << field;
    EXPECT_TRUE(w.setup().searchBox()->isEnabled());
}

TEST(ScanSetupView, TheMonochromatorSequencesFromIsJudgedByTheMonochromatorsOwnLimits) {
    ScanWindow w;
    TXPD& seq = w.insertScan("Monochromator PG+PAM optimization");
    QLineEdit* from = w.setup().edit(frAzFrom);
    ASSERT_NE(from, nullptr);
    const auto yellow = [from] { return from->palette().color(QPalette::Base) == QColor(Qt::yellow); };
    // A new sequence moves the photon energy from 50; without limits the monochromator would refuse it.
    EXPECT_EQ(from->text(), "50");
    EXPECT_TRUE(yellow());

    ScanWindow::setMonochromatorLimits();
    TMonochromator* mono = monochromator();
    ASSERT_NE(mono, nullptr);
    mono->pm = 12.5;
    // "Move with" PM: From takes the monochromator's PM, which lies within PM's limits.
    ScanWindow::choose(w.setup().moveWithBox(), "PM");
    EXPECT_EQ(from->text(), "12.5");
    EXPECT_FALSE(yellow());
    EXPECT_EQ(seq.azStart, 12.5);
    EXPECT_EQ(seq.azEnd, 1);
    // Beyond PM_Max 25: yellow, and the sequence keeps the last From that was in range (typed a key
    // at a time: "4").
    w.type(frAzFrom, "40");
    EXPECT_TRUE(yellow());
    EXPECT_EQ(seq.azStart, 4);
    w.type(frAzStep, "-2");
    EXPECT_EQ(seq.azStep, -2);
    w.type(frPolB, "30");
    EXPECT_EQ(seq.polB, 30);

    // Accept brings From into the same limits: 40 becomes 25; 30 steps of -2 from there stay in range.
    w.setup().acceptButton()->click();
    ASSERT_TRUE(seq.valid) << (w.prompter.messages.empty() ? "" : w.prompter.messages[0]);
    EXPECT_EQ(from->text(), "25");
    EXPECT_FALSE(yellow());
    EXPECT_EQ(seq.azStart, 25);
    EXPECT_EQ(seq.polB, 30);
    EXPECT_TRUE(w.setup().edit(frPrm2)->isReadOnly());
    EXPECT_TRUE(w.setup().edit(frPolB)->isReadOnly());
    EXPECT_FALSE(w.setup().searchBox()->isEnabled());
    EXPECT_EQ(w.setup().pointsText(), "?"); // a sequence has no grid to count
    w.window->resize(1400, 900);
    shot(w.window.get(), "scan-setup-mc1d");
}

TEST(ScanMeasurementWindow, AMonochromatorMapIsMeasuredWithTheSimulatorsRowsAtPGAndPointsAtPM) {
    ScanWindow w;
    ScanWindow::setMonochromatorLimits();
    TXPD& map = w.insertScan("Monochromator PG+PAM scan");
    w.typeGrid({"0", "5", "5"}, {"0", "20", "10"});
    w.type(frAzB, "-5");
    w.type(frPrm2, "0.3"); // a narrow search around the 1 eV window
    EXPECT_EQ(w.setup().pointsText(), "3 x 2 = 6");
    w.setup().acceptButton()->click();
    ASSERT_TRUE(map.valid);
    w.window->resize(1400, 900);
    shot(w.window.get(), "scan-setup-mc");

    QStringList captions; // of the points the point view followed
    bool halfShot = false;
    ASSERT_TRUE(w.measure([&] {
        if (ScanView* v = w.view(); v && v->pointView()) {
            if (captions.isEmpty() || captions.back() != v->pointView()->caption())
                captions << v->pointView()->caption();
            if (!halfShot && v->pointView()->polIndex() == 1) {
                halfShot = true;
                shot(w.window.get(), "scan-running-mc");
            }
        }
    }));
    EXPECT_TRUE(w.prompter.messages.empty()) << w.prompter.messages[0];
    for (int p = 0; p < 2; ++p)
        for (int a = 0; a < 3; ++a) {
            const TWave* point = map.getWaveByIndex(a, p, 0);
            ASSERT_NE(point, nullptr) << p << " " << a;
            EXPECT_EQ(point->Pol, 5 * p);  // PG
            EXPECT_EQ(point->Az, 10 * a); // PM
        }
    EXPECT_TRUE(captions.contains(QStringLiteral("Row 2, point 3: Untitled Region (PG 5, PM 20)"))) << captions.join(
        QLatin1Char('\n')).toStdString();
    EXPECT_EQ(monochromator()->pg.load(), 5);
    EXPECT_EQ(monochromator()->pm.load(), 20);
}

TEST(ScanMeasurementWindow, ATimeSequenceMeasuresItsLengthWithTheSimulatorsEachPointTimed) {
    ScanWindow w;
    TXPD& seq = w.insertScan("Time sequence scan");
    w.type(frPolB, "3");
    w.setup().acceptButton()->click();
    ASSERT_TRUE(seq.valid);
    EXPECT_EQ(seq.polB, 3);
    EXPECT_TRUE(w.setup().edit(frPrm1)->isReadOnly());
    w.window->resize(1400, 900);
    shot(w.window.get(), "scan-setup-ts");

    QStringList captions;
    ASSERT_TRUE(w.measure([&] {
        if (ScanView* v = w.view(); v && v->pointView())
            if (captions.isEmpty() || captions.back() != v->pointView()->caption())
                captions << v->pointView()->caption();
    }));
    EXPECT_TRUE(w.prompter.messages.empty()) << w.prompter.messages[0];
    ASSERT_EQ(seq.getWaveCount(0), 3);
    for (int a = 0; a < 3; ++a) {
        const TWave* point = seq.getWaveByIndex(a, 0, 0);
        ASSERT_NE(point, nullptr) << a;
        EXPECT_THAT(point->note, testing::StartsWith("#" + std::to_string(a + 1) + ": t=")) << a;
    }
    EXPECT_TRUE(captions.contains(QStringLiteral("Point 3: Untitled Region (Sequence position 3)")))
        << captions.join(QLatin1Char('\n')).toStdString();
    shot(w.window.get(), "scan-done-ts");
}

TEST(ScanMeasurementWindow, AnAngleMapIsSetUpAcceptedMeasuredShownAndAutosavedPointByPoint) {
    ScanWindow w;
    TXPD& scan = w.insertScan("XPD angle diffraction");
    w.typeGrid({"0", "10", "5"}, {"0", "30", "10"});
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
                    // Below the set-up, out of the window's first screen: the point and its live curve.
                    shot(v->pointView(), "scan-running-point");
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

// The values of the image of the current region that show a point (the others are NaN).
int filledPixels(const TXPD& scan) {
    if (scan.reg < 0 || std::size_t(scan.reg) >= scan.ImgData.size())
        return 0;
    int n = 0;
    for (const auto& row : scan.ImgData[std::size_t(scan.reg)])
        for (float v : row)
            n += std::isfinite(v);
    return n;
}

int storedPoints(const TXPD& scan, int rows, int points) {
    int n = 0;
    for (int p = 0; p < rows; ++p)
        for (int a = 0; a < points; ++a)
            n += scan.getWaveByIndex(a, p, 0) != nullptr;
    return n;
}

TEST(ScanMeasurementWindow, WhileAMapIsMeasuredItsCurveRegionAndImageViewsShowThePointsSoFar) {
    ScanWindow w;
    TXPD& scan = w.insertScan("XPD angle diffraction");
    w.typeGrid({"0", "30", "5"}, {"0", "80", "10"});
    EXPECT_EQ(w.setup().pointsText(), "9 x 7 = 63");
    w.setup().acceptButton()->click();
    ASSERT_TRUE(scan.valid);
    w.window->resize(1400, 900);

    // Sampled while points arrive: what the views show against what is stored.
    std::vector<int> pixels;      // the image's filled values, each time they changed
    std::set<int> curvePoints;    // the points of the curve through the cursor
    bool imagePartial = false;    // some measured points shown, and not all of the map
    bool regionShown = false;     // the cursor's spectrum drawn while running
    bool halfShot = false;
    AcquisitionControl& acq = w.window->acquisition();
    ASSERT_TRUE(w.measure([&] {
        ScanView* v = w.view();
        if (acq.acqState() != AcqState::Running || !v || !v->imageView())
            return;
        const int filled = filledPixels(scan);
        if (pixels.empty() || pixels.back() != filled)
            pixels.push_back(filled);
        const int stored = storedPoints(scan, 7, 9);
        if (filled > 0 && stored < 63)
            imagePartial = true;
        if (QCustomPlot* chart = v->curveView()->chart(); chart->graphCount() > 0)
            curvePoints.insert(chart->graph(0)->dataCount());
        regionShown = regionShown || v->regionView()->spectrumPointCount() > 0;
        if (!halfShot && filled > 0 && stored >= 28 && stored <= 40) {
            halfShot = true;
            shot(v->imageView(), "scan-running-image");
            shot(v->curveView(), "scan-running-curves");
            shot(v->regionView(), "scan-running-region");
        }
    }));
    EXPECT_TRUE(w.prompter.messages.empty()) << w.prompter.messages[0];
    EXPECT_EQ(storedPoints(scan, 7, 9), 63);
    EXPECT_TRUE(imagePartial);
    // The image grew with the map: several pictures while running, each showing more.
    EXPECT_GE(pixels.size(), 3u);
    EXPECT_TRUE(std::is_sorted(pixels.begin(), pixels.end()));
    EXPECT_GT(pixels.back(), pixels.size() > 1 ? pixels[1] : 0);
    // The curve along the cursor's row took its points one by one (not only its nine at the end).
    EXPECT_GE(curvePoints.size(), 3u);
    EXPECT_TRUE(regionShown);
    EXPECT_TRUE(halfShot);
}

} // namespace
