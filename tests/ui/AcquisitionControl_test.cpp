// The acquisition control of the main window with a scripted host, on the offscreen platform: connect
// and disconnect, the control states of every acquisition state, a measurement from Start to its end,
// Stop, Pause, auto-disconnect, the autosave and the questions before data are discarded, and the
// control going away while the worker runs.
#include "acquisition/AcqThread.h"
#include "acquisition/AnalSimulator.h"
#include "support/Config.h"
#include "data/ExperimentFolder.h"
#include "formats/FormatRegistry.h"
#include "support/Progress.h"
#include "data/XPSRegion.h"
#include "ui/AcquisitionControl.h"
#include "ui/AcquisitionPanel.h"
#include "ui/AcquisitionStatusShape.h"
#include "ui/QtGuiThread.h"

#include <gtest/gtest.h>

#include "acquisition/AcqTestDoubles.h"
#include "ui/QtTestApp.h"

#include <QAction>
#include <QLabel>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace ordexa;
using namespace ordexa::test;
using namespace std::chrono_literals;

namespace {

// Records what the control asks of the main window: each enabling or disabling of the shown view
// in order, redraws, refreshes, tree repaints and error messages. It answers the selection queries
// from fields a test sets.
class FakeHost : public IAcquisitionHost {
public:
    TExperimentItem* selected = nullptr;
    TExperimentItem* shown = nullptr;
    std::vector<bool> viewEnabled;
    int redraws = 0;
    int refreshes = 0;
    std::atomic<int> repaints{0};
    QStringList errors;

    TExperimentItem* selectedItem() const override { return selected; }
    TExperimentItem* shownItem() const override { return shown; }
    void setShownViewEnabled(bool enabled) override { viewEnabled.push_back(enabled); }
    void redrawShownRegion(TXPSRegion&) override { ++redraws; }
    void refreshShownView() override {
        ++refreshes;
        if (onRefresh)
            onRefresh();
    }
    // Called at the end of each refresh, so a test can look at the control's state at that moment.
    std::function<void()> onRefresh;
    void repaintTree() override { ++repaints; }
    void reportError(const QString& message) override { errors << message; }
};

// Answers every question with `answer` and remembers the questions.
class ScriptedPrompter : public IPrompter {
public:
    bool answer = false;
    std::vector<std::string> questions;
    bool askYesNo(const std::string& text, PromptKind) override {
        questions.push_back(text);
        return answer;
    }
    void showMessage(const std::string&, PromptKind) override {}
};

// A scripted analyzer whose exposures wait while the gate is closed, so that a test can hold the
// worker in the middle of a measurement.
class GatedAnalyzer : public TScriptedAnalyzer {
public:
    // Each exposure counts itself as waiting, wakes anyone watching, and then blocks until
    // openGate. The wait lasts at most 20 s, so a test that never opens the gate still ends.
    explicit GatedAnalyzer(bool closed) : closed_(closed) {
        onAcquire = [this](int) {
            std::unique_lock<std::mutex> lock(m_);
            ++waiting_;
            cv_.notify_all();
            cv_.wait_for(lock, 20s, [this] { return !closed_; });
            --waiting_;
        };
    }
    void openGate() {
        std::lock_guard<std::mutex> lock(m_);
        closed_ = false;
        cv_.notify_all();
    }
    // Tells a test that the worker is blocked inside an exposure, so the run is known to be under
    // way.
    bool someoneWaiting() {
        std::lock_guard<std::mutex> lock(m_);
        return waiting_ > 0;
    }
    // With failOpen set, opening throws that message as an analyzer error before the scripted open
    // runs.
    void open() override {
        if (failOpen)
            throw EAnalyzerException(failOpen);
        TScriptedAnalyzer::open();
    }
    const char* failOpen = nullptr;

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool closed_;
    int waiting_ = 0;
};

class AcquisitionControlTest : public ::testing::Test {
protected:
    // A simulator is installed as the current analyzer before the control exists. The document
    // gets a file name so tests can check that autosave leaves it unchanged.
    AcquisitionControlTest() {
        qtApp();
        setAnalyzer(std::make_unique<TAnalSimulator>());
        doc = std::make_unique<TExperimentFile>();
        doc->Title = "Sample";
        doc->fileName = "/data/sample.exp";
        region = static_cast<TXPSRegion*>(doc->addChild(region14(2)));
        window = std::make_unique<QWidget>();
        toolBar = new QToolBar(window.get());
        makeControl();
    }
    ~AcquisitionControlTest() override {
        // The control is destroyed first, while the analyzer it may still call on is installed.
        control.reset();
        setAnalyzer(nullptr);
    }

    // Every analyzer the control creates comes from this factory, which records the requested
    // kind. In gated mode the newest GatedAnalyzer is kept in gate and gets the current gateClosed
    // and failOpen, so a test sets those before connecting. Otherwise a simulator with a time
    // scale of 0.002 is returned.
    void makeControl() {
        control = std::make_unique<AcquisitionControl>(window.get(), host);
        control->addToToolBar(toolBar);
        control->setPrompter(&prompter);
        control->setAnalyzerFactory([this](const QString& kind) -> std::unique_ptr<TAnalyzer> {
            kinds << kind;
            if (useGated) {
                auto gated = std::make_unique<GatedAnalyzer>(gateClosed);
                gated->failOpen = failOpen;
                gate = gated.get();
                return gated;
            }
            auto sim = std::make_unique<TAnalSimulator>();
            sim->setTimeScale(0.002);
            return sim;
        });
    }

    QAction* action(const char* name) const {
        return control->findChild<QAction*>(QString::fromLatin1(name));
    }
    AcquisitionPanel* panel() const { return static_cast<AcquisitionPanel*>(control->panel()); }
    AcquisitionStatusShape* shape() const { return toolBar->findChild<AcquisitionStatusShape*>(); }
    // qWaitFor processes Qt events while it polls, so work queued to the GUI thread can run. It
    // gives up after ms milliseconds.
    bool waitForState(AcqState state, int ms = 20000) {
        return QTest::qWaitFor([&] { return control->acqState() == state; }, ms);
    }
    // The ASSERTs here end only this helper, not the calling test.
    void connectAndStart(TExperimentItem& item) {
        control->connectAnalyzer("Simulation");
        ASSERT_EQ(control->acqState(), AcqState::Idle);
        host.selected = &item;
        control->start();
        ASSERT_EQ(control->acqState(), AcqState::Running);
    }

    AcqFoldersScope folders;
    FakeHost host;
    ScriptedPrompter prompter;
    std::unique_ptr<TExperimentFile> doc;
    TXPSRegion* region = nullptr;
    std::unique_ptr<QWidget> window;
    QToolBar* toolBar = nullptr;
    std::unique_ptr<AcquisitionControl> control;
    QStringList kinds;
    bool useGated = false;
    bool gateClosed = true;
    const char* failOpen = nullptr;
    GatedAnalyzer* gate = nullptr;
};

// Expected control states: toggles covers both autosave and auto-disconnect, kinds covers both
// analyzer kinds, and fill is the status shape's colour.
struct ControlsExpected {
    AcqState state;
    bool start, stop, pause, pauseDown, toggles, kinds, connectEnabled, connectDown;
    const char* connectText;
    QColor fill;
};

void expectControls(const AcquisitionControl& control, const AcquisitionStatusShape& shape,
                    const ControlsExpected& e) {
    SCOPED_TRACE("acqState " + std::to_string(int(e.state)));
    auto act = [&](const char* name) { return control.findChild<QAction*>(QString::fromLatin1(name)); };
    EXPECT_EQ(control.acqState(), e.state);
    EXPECT_EQ(act("acqStart")->isEnabled(), e.start);
    EXPECT_EQ(act("acqStop")->isEnabled(), e.stop);
    EXPECT_EQ(act("acqPause")->isEnabled(), e.pause);
    EXPECT_EQ(act("acqPause")->isChecked(), e.pauseDown);
    EXPECT_EQ(act("acqAutosave")->isEnabled(), e.toggles);
    EXPECT_EQ(act("acqAutoDisconnect")->isEnabled(), e.toggles);
    EXPECT_EQ(act("acqKindSimulation")->isEnabled(), e.kinds);
    EXPECT_EQ(act("acqKindPhoibos")->isEnabled(), e.kinds);
    EXPECT_EQ(act("acqConnect")->isEnabled(), e.connectEnabled);
    EXPECT_EQ(act("acqConnect")->isChecked(), e.connectDown);
    EXPECT_EQ(act("acqConnect")->text(), QString::fromLatin1(e.connectText));
    EXPECT_EQ(shape.fill(), e.fill);
}

const QColor grey(0x80, 0x80, 0x80), lime(0x00, 0xFF, 0x00), yellow(0xFF, 0xFF, 0x00);

} // namespace

TEST_F(AcquisitionControlTest, ControlsFollowEveryStateOfAMeasurement) {
    // The gated analyzer holds the worker inside an exposure, so Running, Paused and Stopping can
    // be observed before the run ends.
    useGated = true;
    EXPECT_FALSE(panel()->isVisible() || action("acqPanelAction")->isChecked());
    EXPECT_EQ(shape()->toolTip(), "Analyzer is disconnected");
    EXPECT_EQ(shape()->outline(), grey);
    //                state start  stop   pause  down   toggle kinds  conn   connDown text          fill
    expectControls(
        *control, *shape(),
        {AcqState::Disconnected, false, false, false, false, false, true, true, false, "Connect", grey});

    control->connectAnalyzer("Simulation");
    EXPECT_TRUE(action("acqPanelAction")->isChecked());
    EXPECT_EQ(shape()->outline(), QColor(Qt::black));
    expectControls(*control, *shape(),
                   {AcqState::Idle, true, false, false, false, true, false, true, true, "Disconnect", lime});

    host.selected = region;
    control->start();
    // Waiting until an exposure blocks makes sure the worker has reached the analyzer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->someoneWaiting(); }, 10000));
    expectControls(
        *control, *shape(),
        {AcqState::Running, false, true, true, false, true, false, false, true, "Disconnect", lime});

    // While paused, Stop is disabled but Pause stays enabled and checked.
    control->togglePause();
    expectControls(
        *control, *shape(),
        {AcqState::Paused, false, false, true, true, true, false, false, true, "Disconnect", lime});
    control->togglePause();
    expectControls(
        *control, *shape(),
        {AcqState::Running, false, true, true, false, true, false, false, true, "Disconnect", lime});

    // The run is resumed before Stop, since Stop is disabled while paused. It then stays in
    // Stopping until the gate releases the blocked exposure.
    control->togglePause();
    control->stop();
    expectControls(
        *control, *shape(),
        {AcqState::Stopping, false, false, false, false, true, false, false, true, "Disconnect", lime});
    gate->openGate();
    ASSERT_TRUE(waitForState(AcqState::Idle));
    // The worker leaves the analyzer in stand-by.
    expectControls(
        *control, *shape(),
        {AcqState::Idle, true, false, false, false, true, false, true, true, "Disconnect", yellow});
    EXPECT_EQ(shape()->toolTip(), "Analyzer is in Stand-By mode");

    // Disconnecting returns every control to its first state and unchecks the panel action again.
    control->disconnectAnalyzer();
    expectControls(
        *control, *shape(),
        {AcqState::Disconnected, false, false, false, false, false, true, true, false, "Connect", grey});
    EXPECT_FALSE(action("acqPanelAction")->isChecked());
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join("; ").toStdString();
}

TEST_F(AcquisitionControlTest, ConnectButtonTogglesTheConnectionAndRemembersTheKind) {
    QToolButton* button = toolBar->findChild<QToolButton*>("acqConnectButton");
    ASSERT_NE(button, nullptr);
    // Checking Phoibos and then triggering Simulation shows that the kind actions only choose. The
    // connect button then uses the chosen kind and stores it as the default.
    action("acqKindPhoibos")->setChecked(true);
    action("acqKindSimulation")->trigger(); // choosing a kind does not connect
    EXPECT_EQ(control->acqState(), AcqState::Disconnected);
    button->click();
    EXPECT_EQ(kinds, QStringList{"Simulation"});
    EXPECT_EQ(control->acqState(), AcqState::Idle);
    EXPECT_TRUE(control->analyzerConnected());
    EXPECT_EQ(getDefault("Ordexa", "Analyzer", "none"), "Simulation");
    EXPECT_EQ(panel()->statusLabel()->text(), " Analyzer connected");
    // The same button disconnects.
    button->click();
    EXPECT_EQ(control->acqState(), AcqState::Disconnected);
    EXPECT_FALSE(control->analyzerConnected());
    EXPECT_EQ(panel()->statusLabel()->text(), " Analyzer disconnected");
    EXPECT_EQ(panel()->errorLabel()->text(), " OK ");
    // What is left is a fresh, closed simulator.
    ASSERT_NE(analyzer(), nullptr);
    EXPECT_EQ(analyzer()->className(), "TAnalSimulator");
    EXPECT_FALSE(analyzer()->isOpened.load());
}

TEST_F(AcquisitionControlTest, ConnectFailuresAreReportedAndLeaveTheStateDisconnected) {
    useGated = true;
    failOpen = "Can't find analyzer.";
    // GatedAnalyzer::open throws the failOpen text. The control reports it through the host and
    // stays disconnected.
    control->connectAnalyzer("Phoibos");
    EXPECT_EQ(control->acqState(), AcqState::Disconnected);
    EXPECT_FALSE(action("acqConnect")->isChecked());
    EXPECT_FALSE(action("acqPanelAction")->isChecked());
    EXPECT_EQ(host.errors, QStringList{"Can't find analyzer."});
    // The driver that failed is gone; a closed simulator takes its place.
    ASSERT_NE(analyzer(), nullptr);
    EXPECT_EQ(analyzer()->className(), "TAnalSimulator");
    EXPECT_EQ(shape()->toolTip(), "Analyzer is disconnected");

    // A driver that cannot even be created.
    host.errors.clear();
    // This factory fails before any analyzer exists. The error still reaches the host, and a
    // simulator is still installed.
    control->setAnalyzerFactory([](const QString&) -> std::unique_ptr<TAnalyzer> {
        throw EAnalyzerException("Analyzer library \"SL2_AD.so\" not found");
    });
    control->connectAnalyzer("Phoibos");
    EXPECT_EQ(control->acqState(), AcqState::Disconnected);
    EXPECT_EQ(host.errors, QStringList{"Analyzer library \"SL2_AD.so\" not found"});
    ASSERT_NE(analyzer(), nullptr);
    EXPECT_EQ(analyzer()->className(), "TAnalSimulator");

    // An unknown kind only beeps.
    host.errors.clear();
    // No action matches this kind, so nothing is reported to the host.
    control->connectAnalyzer("Spectrometer");
    EXPECT_EQ(control->acqState(), AcqState::Disconnected);
    EXPECT_TRUE(host.errors.isEmpty());
}

TEST_F(AcquisitionControlTest, AStoredKindThatMatchesNoEntryLeavesConnectSilent) {
    // The control reads the stored kind when it is built, hence the rebuild after each setDefault.
    setDefault("Ordexa", "Analyzer", "Spectrometer");
    control.reset();
    makeControl();
    EXPECT_EQ(action("acqKindSimulation")->isChecked(), false);
    EXPECT_EQ(action("acqKindPhoibos")->isChecked(), false);
    // With no kind chosen, Connect stays unchecked and the factory is never asked for an analyzer.
    action("acqConnect")->trigger();
    EXPECT_EQ(control->acqState(), AcqState::Disconnected);
    EXPECT_FALSE(action("acqConnect")->isChecked());
    EXPECT_TRUE(kinds.isEmpty());

    // The stored kind matches "Phoibos" whatever the letter case.
    setDefault("Ordexa", "Analyzer", "phoibos");
    control.reset();
    makeControl();
    EXPECT_TRUE(action("acqKindPhoibos")->isChecked());
}

TEST_F(AcquisitionControlTest, ARegionIsMeasuredDrawnAutosavedAndTheTitleRestored) {
    // The host shows the measured region, so the control disables and redraws that view during the
    // run.
    host.shown = region;
    // The view is rebuilt once the region no longer counts as measured, or it would come back disabled.
    bool measuredAtRefresh = true;
    host.onRefresh = [&] { measuredAtRefresh = control->measuredItem() != nullptr; };
    std::vector<QString> titles;
    QObject::connect(window.get(), &QWidget::windowTitleChanged,
                     [&](const QString& t) { titles.push_back(t); });
    connectAndStart(*region);
    EXPECT_EQ(control->measuredRoot(), region);
    ASSERT_TRUE(waitForState(AcqState::Idle));

    // The counts of the acquisition record are summed, and a positive total shows the simulator
    // delivered data.
    ASSERT_NE(region->AcqRec, nullptr);
    std::uint64_t total = 0;
    for (auto c : region->AcqRec->Counts)
        total += c;
    EXPECT_GT(total, 0u);
    EXPECT_GT(region->DispData.N(), 1);
    EXPECT_GE(host.redraws, 1);
    ASSERT_FALSE(host.viewEnabled.empty());
    // The first call disabled the view for the run, and the last one enabled it again.
    EXPECT_FALSE(host.viewEnabled.front());
    EXPECT_TRUE(host.viewEnabled.back());
    EXPECT_GE(host.refreshes, 1);
    EXPECT_FALSE(measuredAtRefresh);
    EXPECT_GE(host.repaints.load(), 2);

    EXPECT_EQ(panel()->statusLabel()->text(), " Finished");
    EXPECT_EQ(panel()->errorLabel()->text(), " OK ");
    EXPECT_EQ(panel()->errorColor(), lime);
    EXPECT_TRUE(panel()->energyLabel()->text().startsWith("E="));
    EXPECT_TRUE(panel()->energyLabel()->text().endsWith("eV"));

    ASSERT_FALSE(titles.empty());
    // During the run the title named the region "R". Afterwards it is the plain main caption
    // again.
    EXPECT_TRUE(std::any_of(titles.begin(), titles.end(),
                            [](const QString& t) { return t.contains(" - Acquiring: R"); }));
    EXPECT_EQ(window->windowTitle(), QtGuiThread::mainCaption(""));

    // The region was measured on its own; its document is what the autosave wrote.
    EXPECT_EQ(doc->fileName, "/data/sample.exp");
    auto saved = loadFromFile(folders.folder() / "autosave.exp");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Title, "Sample");
    ASSERT_EQ(saved->childCount(), 1u);
    auto* savedRegion = dynamic_cast<TXPSRegion*>(saved->child(0));
    ASSERT_NE(savedRegion, nullptr);
    ASSERT_NE(savedRegion->AcqRec, nullptr);
    // The saved counts equal the final ones, so the file holds the data as they stood when the run
    // ended.
    EXPECT_EQ(savedRegion->AcqRec->Counts, region->AcqRec->Counts);
    // After the run the control has released its worker and names no measured item.
    EXPECT_EQ(control->acqThread(), nullptr);
    EXPECT_EQ(control->measuredItem(), nullptr);
}

TEST_F(AcquisitionControlTest, StopEndsTheRunWithoutAutoDisconnectAndARunEndingByItselfDisconnects) {
    useGated = true;
    // Auto-disconnect applies only to a run that ends by itself. Stop leaves the analyzer
    // connected.
    action("acqAutoDisconnect")->setChecked(true);
    control->connectAnalyzer("Simulation");
    host.selected = region;
    control->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->someoneWaiting(); }, 10000));
    control->stop();
    EXPECT_EQ(control->acqState(), AcqState::Stopping);
    gate->openGate();
    ASSERT_TRUE(waitForState(AcqState::Idle));
    EXPECT_TRUE(control->analyzerConnected());
    EXPECT_EQ(panel()->errorLabel()->text(), " Aborted by user ");
    EXPECT_EQ(panel()->errorColor(), QColor(0xFF, 0x00, 0x00));
    EXPECT_EQ(panel()->errorLabel()->toolTip(), "Aborted by user");

    // The same measurement left to end by itself.
    gateClosed = false;
    control->disconnectAnalyzer();
    control->connectAnalyzer("Simulation");
    // Answering yes lets Start go ahead if it asks about discarding the stopped run's data.
    prompter.answer = true;
    control->start();
    ASSERT_EQ(control->acqState(), AcqState::Running);
    ASSERT_TRUE(waitForState(AcqState::Disconnected));
    EXPECT_FALSE(control->analyzerConnected());
    EXPECT_EQ(analyzer()->className(), "TAnalSimulator");
    // The panel stays to show how the run ended.
    EXPECT_TRUE(action("acqPanelAction")->isChecked());
    EXPECT_EQ(panel()->statusLabel()->text(), " Analyzer disconnected");
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join("; ").toStdString();
}

TEST_F(AcquisitionControlTest, PauseHoldsTheWorkerAtAStepAndStopEndsAPausedRun) {
    // A plain scripted analyzer, reached through analyzer() after connecting, lets the test count
    // acquire, standBy and resume calls and slow each exposure to 1 ms.
    control->setAnalyzerFactory([](const QString&) { return std::make_unique<TScriptedAnalyzer>(); });
    control->connectAnalyzer("Simulation");
    auto* scripted = static_cast<TScriptedAnalyzer*>(analyzer());
    // 200 sweeps keep the run far from its end while it is paused and stopped.
    region->Sweeps = 200;
    scripted->onAcquire = [&](int) { std::this_thread::sleep_for(1ms); };
    host.selected = region;
    control->start();
    control->togglePause();
    ASSERT_EQ(control->acqState(), AcqState::Paused);
    // The pause is settled only once the worker waits at its suspend point. From then on the
    // acquire count must not move, which is checked over the status text and 100 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->acqThread()->isWaitingInSuspend(); }, 10000));
    const int calls = scripted->acquireCalls.load();
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel()->statusLabel()->text() == " paused"; }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(scripted->acquireCalls.load(), calls);
    control->stop();
    ASSERT_TRUE(waitForState(AcqState::Idle));
    // A run stopped while paused still puts the analyzer in stand-by exactly once, and it ends
    // before all its sweeps.
    EXPECT_EQ(scripted->standByCalls.load(), 1);
    EXPECT_LT(scripted->acquireCalls.load(), 200 * 14);
}

TEST_F(AcquisitionControlTest, StartAsksBeforeDiscardingDataAndBeepsForAnInvalidItem) {
    control->connectAnalyzer("Simulation");
    // Two points make the region count as holding data, so Start must ask before discarding them.
    region->DispData.add(1, 2);
    region->DispData.add(2, 3);
    host.selected = region;
    prompter.answer = false;
    control->start();
    EXPECT_EQ(control->acqState(), AcqState::Idle);
    EXPECT_EQ(control->acqThread(), nullptr);
    ASSERT_EQ(prompter.questions.size(), 1u);
    EXPECT_NE(prompter.questions[0].find("\"R\" holds measured data"), std::string::npos);
    EXPECT_EQ(region->DispData.N(), 2);

    // A folder counts the regions below it.
    auto* second = static_cast<TXPSRegion*>(doc->addChild(region14(1)));
    second->DispData = region->DispData;
    host.selected = doc.get();
    control->start();
    ASSERT_EQ(prompter.questions.size(), 2u);
    // With the region and its copy, the document counts 2 regions holding data, and the question
    // says so.
    EXPECT_NE(prompter.questions[1].find("holds 2 regions with measured data"), std::string::npos);
    EXPECT_EQ(control->acqState(), AcqState::Idle);

    // An invalid item is refused without a question, and so is an empty selection.
    doc->valid = false;
    control->start();
    EXPECT_EQ(prompter.questions.size(), 2u);
    EXPECT_EQ(control->acqState(), AcqState::Idle);

    host.selected = nullptr;
    control->start();
    EXPECT_EQ(control->acqState(), AcqState::Idle);

    // Answering yes starts the run, and the measured data replace the two points.
    prompter.answer = true;
    host.selected = region;
    control->start();
    EXPECT_EQ(control->acqState(), AcqState::Running);
    ASSERT_TRUE(waitForState(AcqState::Idle));
    EXPECT_GT(region->DispData.N(), 2);
}

TEST_F(AcquisitionControlTest, TheMeasuredTaskIsKnownAndProtectedWhileTheWorkerRuns) {
    useGated = true;
    // The folder's own region, inner, is what the run measures; region stays outside the folder.
    auto* folder = doc->addChild(std::make_unique<TExperimentFolder>());
    folder->Title = "F";
    auto* inner = static_cast<TXPSRegion*>(folder->addChild(region14(1)));
    TExperimentFile other;
    control->connectAnalyzer("Simulation");
    host.selected = folder;
    control->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->someoneWaiting(); }, 10000));

    EXPECT_EQ(control->measuredRoot(), folder);
    EXPECT_EQ(control->measuredItem(), inner);
    // doc holds the task, so the acquisition uses it, but it is not part of the task. region is a
    // sibling of the folder and counts as neither, and other is an unrelated document.
    struct Case {
        const TExperimentItem* item;
        bool inTask, used;
    } cases[] = {{doc.get(), false, true},
                 {folder, true, true},
                 {inner, true, true},
                 {region, false, false},
                 {&other, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item->Title);
        EXPECT_EQ(control->isInMeasuredTask(*c.item), c.inTask);
        EXPECT_EQ(control->isUsedByAcquisition(*c.item), c.used);
    }
    gate->openGate();
    ASSERT_TRUE(waitForState(AcqState::Idle));
    EXPECT_FALSE(control->isUsedByAcquisition(*doc));
    EXPECT_FALSE(control->isInMeasuredTask(*inner));
    EXPECT_EQ(control->measuredItem(), nullptr);
    // A folder is autosaved as itself.
    auto saved = loadFromFile(folders.folder() / "autosave.exp");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Title, "F");
}

TEST_F(AcquisitionControlTest, AutosaveWithTheTimeTestRunsAtMostOnceAMinute) {
    useGated = true;
    // The clock counts days, so a minute is 1/1440. The injected value lets the test move time by
    // hand.
    double now = 46000.0;
    control->setClock([&] { return now; });
    control->connectAnalyzer("Simulation");
    host.selected = region;
    control->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->someoneWaiting(); }, 10000));

    const auto file = folders.folder() / "autosave.exp";
    const double minute = 1.0 / 1440;
    // Each step sets the time relative to the first save. After the save at 1.01 minutes, the step
    // at 1.5 comes only 0.49 minutes later and is skipped. The step at 2.02 comes 1.01 minutes
    // later and saves.
    struct Step {
        double offset; // from the first autosave
        bool saved;
    } steps[] = {{0, true},
                 {0.5 * minute, false},
                 {minute * 0.999, false},
                 {minute * 1.01, true},
                 {minute * 1.5, false},
                 {minute * 2.02, true}};
    const double start = now;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.offset / minute);
        // The file is removed before each call, so its existence shows whether that call wrote it.
        std::filesystem::remove(file);
        now = start + s.offset;
        EXPECT_EQ(control->autosave(doc.get(), true), s.saved);
        EXPECT_EQ(std::filesystem::exists(file), s.saved);
    }
    // Without the time test the minute does not count.
    EXPECT_TRUE(control->autosave(doc.get(), false));
    // Autosave writes the autosave file without renaming the document.
    EXPECT_EQ(doc->fileName, "/data/sample.exp");
    EXPECT_FALSE(control->autosave(nullptr, false));
    // With the autosave option off, neither a timed call nor the end of the run writes the file.
    action("acqAutosave")->setChecked(false);
    std::filesystem::remove(file);
    now += 1;
    EXPECT_FALSE(control->autosave(doc.get(), true));
    EXPECT_FALSE(std::filesystem::exists(file));

    gate->openGate();
    ASSERT_TRUE(waitForState(AcqState::Idle));
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(AcquisitionControlTest, GoingAwayDuringARunStopsTheWorkerServesItsHandOverAndReturns) {
    // No event is processed after Start: the worker's first hand-over (the title) is still waiting
    // when the control goes away, and only the control can serve it.
    control->setAnalyzerFactory([](const QString&) { return std::make_unique<TScriptedAnalyzer>(); });
    control->connectAnalyzer("Simulation");
    auto* scripted = static_cast<TScriptedAnalyzer*>(analyzer());
    region->Sweeps = 1000;
    host.selected = region;
    control->start();
    ASSERT_EQ(control->acqState(), AcqState::Running);
    // The sleep gives the worker time to post its hand-over while the GUI thread processes no
    // events.
    std::this_thread::sleep_for(50ms);
    const auto t0 = std::chrono::steady_clock::now();
    // Destroying the control must stop the worker, answer its pending hand-over and return; 10 s
    // bounds the wait.
    control.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 10s);
    // The run got as far as resuming the analyzer once, was put in stand-by once, and stopped well
    // short of its length.
    EXPECT_EQ(scripted->resumeCalls.load(), 1);
    EXPECT_EQ(scripted->standByCalls.load(), 1);
    EXPECT_LT(scripted->acquireCalls.load(), 1000 * 14);
}

TEST_F(AcquisitionControlTest, GoingAwayWhileTheWorkerMeasuresWaitsForItsEnd) {
    control->setAnalyzerFactory([](const QString&) { return std::make_unique<TScriptedAnalyzer>(); });
    control->connectAnalyzer("Simulation");
    auto* scripted = static_cast<TScriptedAnalyzer*>(analyzer());
    // Exposures of 1 ms and 1000 sweeps keep the worker measuring when the control is destroyed.
    scripted->onAcquire = [](int) { std::this_thread::sleep_for(1ms); };
    region->Sweeps = 1000;
    host.selected = region;
    control->start();
    // More than 20 acquires show that the worker is inside the measurement.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scripted->acquireCalls.load() > 20; }, 10000));
    control.reset();
    EXPECT_EQ(scripted->standByCalls.load(), 1);
    // Nothing the worker queued for the control arrives after it has gone.
    QTest::qWait(50);
}

// --- the hand-over to the GUI thread ----------------------------------------------------------------

TEST(QtGuiThread, JobsFromAWorkerRunOnTheGuiThreadAndTheirErrorsComeBack) {
    // runSync called on a worker thread runs the job on the thread that owns the application and
    // waits for it. An exception the job throws is thrown again in the worker.
    qtApp();
    QWidget window;
    QtGuiThread gui(&window);
    const QThread* guiThread = QThread::currentThread();
    const QThread* ranOn = nullptr;
    std::string error;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        gui.runSync([&] { ranOn = QThread::currentThread(); });
        try {
            gui.runSync([] { throw EAnalyzerException("Detector not responding"); });
        } catch (const EAnalyzerException& e) {
            error = e.what();
        }
        // The caption set from the worker still ends up as the window title.
        gui.showMainCaption(" - Acquiring: C 1s");
        done = true;
    });
    // qWaitFor processes events, which is what lets the worker's jobs run on this thread.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
    worker.join();
    EXPECT_EQ(ranOn, guiThread);
    EXPECT_EQ(error, "Detector not responding");
    EXPECT_EQ(window.windowTitle(), QtGuiThread::mainCaption(" - Acquiring: C 1s"));
    EXPECT_TRUE(window.windowTitle().startsWith("Ordexa "));

    // On the GUI thread itself the job runs at once.
    bool direct = false;
    gui.runSync([&] { direct = true; });
    EXPECT_TRUE(direct);
}

TEST(QtGuiThread, AJobLeftWaitingWhenTheHandOverGoesAwayFailsInsteadOfHanging) {
    qtApp();
    // There is no window this time; only the hand-over is under test.
    auto gui = std::make_unique<QtGuiThread>(nullptr);
    std::string error;
    bool ran = false;
    std::thread worker([&] {
        try {
            gui->runSync([&] { ran = true; });
        } catch (const std::exception& e) {
            error = e.what();
        }
    });
    // The test waits until the worker's job is queued, so the reset happens while the worker is
    // blocked on it.
    gui->waitForJob(10s);
    // Destroying the hand-over fails the waiting job with "The program is closing" instead of
    // leaving the worker blocked.
    gui.reset();
    worker.join();
    // Processing events after the reset shows that the job does not run later either.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_EQ(error, "The program is closing");
}
