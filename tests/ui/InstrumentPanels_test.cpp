// The manipulator and monochromator panels on the offscreen platform, against simulated instruments:
// set-only values, moves on the helper thread, the status colours, the console and its cyclic
// queries, the history boxes, and the lock while a measurement moves an instrument.
#include "acquisition/Instruments.h"
#include "acquisition/MSBManipulator.h"
#include "acquisition/Manipulator.h"
#include "acquisition/Monochromator.h"
#include "support/Config.h"
#include "context/CoreContext.h"
#include "data/Startup.h"
#include "data/XPD.h"
#include "data/XPS.h"
#include "data/XPSRegion.h"
#include "data/ExperimentFolder.h"
#include "support/Config.h"
#include "support/TextLines.h"
#include "ui/AcquisitionControl.h"
#include "ui/InstrumentControl.h"
#include "ui/InstrumentJobs.h"
#include "ui/ManipulatorPanel.h"
#include "ui/MonochromatorPanel.h"
#include "ui/logic/HistoryList.h"
#include "ui/logic/InstrumentUse.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "ui/QtTestApp.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

using namespace ordexa;
using namespace ordexa::test;

namespace {

// Looks up a control by its object name. A control that is missing throws an error naming it, so
// the test fails with that name rather than crashing on a null pointer.
template <class T>
T* child(QWidget& w, const char* name) {
    T* found = w.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        throw std::runtime_error(std::string("no control ") + name);
    return found;
}

// Waits until the panel's job thread is idle, then runs the pending events so that results posted
// to the GUI thread reach the widgets.
void settle(InstrumentJobs& jobs) {
    jobs.waitIdle();
    QCoreApplication::processEvents();
}

// Members are initialised before the constructor body runs, so the test core is built before
// qtApp() is called. errors collects every message the panel under test reports.
struct PanelTest : ::testing::Test {
    PanelTest() { qtApp(); }
    TestCore core{"panels"};
    std::vector<QString> errors;
};

// A started program whose settings file held `lines` before it started.
class ConfiguredCore {
public:
    // Writes the given lines as defaults.ini into a temporary folder. It then points both the
    // config and the common folder at that folder, and only after that builds the core context, so
    // the context starts from those settings.
    explicit ConfiguredCore(const StringList& lines) : folder_("instruments") {
        writeTextFileLines(folder_ / "defaults.ini", lines);
        AppFolders folders = appFolders();
        folders.configDir = withTrailingSeparator(folder_.path());
        folders.commonDir = withTrailingSeparator(folder_.path());
        folders.configResolved = folders.commonResolved = true;
        core_ = std::make_unique<CoreContext>(folders);
    }
    // The core is destroyed first, while its folder still exists.
    ~ConfiguredCore() { core_.reset(); }
    const std::filesystem::path& folder() const { return folder_.path(); }

private:
    TempFolder folder_;
    std::unique_ptr<CoreContext> core_;
};

TEST_F(PanelTest, ManipulatorPanelMovesOnItsHelperThreadAndFollowsOtherMoves) {
    TManipulator manipulator;
    manipulator.simulation = true;
    ManipulatorPanel panel(manipulator);
    panel.setErrorReporter([this](const QString& e) { errors.push_back(e); });
    auto* editAz = child<QLineEdit>(panel, "EditAz");
    auto* barAz = child<QScrollBar>(panel, "ScrollBarAz");
    // The azimuth scroll bar spans -100 to 100, and polar starts at -60.
    EXPECT_EQ(barAz->minimum(), -100);
    EXPECT_EQ(barAz->maximum(), 100);
    EXPECT_EQ(child<QScrollBar>(panel, "ScrollBarPol")->minimum(), -60);

    editAz->setText(QStringLiteral("12.5"));
    panel.goAz();
    settle(panel.jobs());
    EXPECT_DOUBLE_EQ(manipulator.AzPos.load(), 12.5);
    // The scroll bar holds integers, and 12.5 becomes 12, rounding half to even. The edit box
    // keeps the exact value.
    EXPECT_EQ(barAz->value(), 12); // rounded to even
    EXPECT_EQ(editAz->text(), QStringLiteral("12.5"));
    EXPECT_FALSE(child<QLineEdit>(panel, "ELog")->text().isEmpty());

    editAz->setText(QStringLiteral("twelve"));
    panel.goAz();
    // A text that is not a number starts no move. The edit box is refilled from the scroll bar
    // position, which is why it shows "12" and not "12.5".
    EXPECT_EQ(editAz->text(), QStringLiteral("12")); // the scroll position comes back
    EXPECT_FALSE(panel.busy());

    editAz->setText(QStringLiteral("150"));
    panel.goAz();
    settle(panel.jobs());
    // An azimuth of 150 lies outside -100 to 100: exactly one error is reported, and the edit box
    // goes back to the current position, 12.5.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], QStringLiteral("Az angle =150.00 is out of range -100.00 to 100.00"));
    EXPECT_EQ(editAz->text(), QStringLiteral("12.5"));

    // A move of another thread (a scan) reaches the panel through the GUI thread.
    std::thread([&] { manipulator.MovePol(-7.25); }).join();
    // The move from the other thread reaches the panel only through the GUI thread's event loop,
    // so the test waits briefly before reading the edit box.
    QTest::qWait(20);
    EXPECT_EQ(child<QLineEdit>(panel, "EditPol")->text(), QStringLiteral("-7.25"));

    // The home move sets both azimuth and polar to 0.
    panel.goHome();
    settle(panel.jobs());
    EXPECT_DOUBLE_EQ(manipulator.AzPos.load(), 0);
    EXPECT_DOUBLE_EQ(manipulator.PolPos.load(), 0);
}

// The manipulator the program starts with by default asks a motor program; simulated (after
// Connect with the simulated analyzer) its moves show in the panel and in its log as real ones do.
TEST_F(PanelTest, ASimulatedMotorProgramManipulatorShowsAndLogsItsMoves) {
    TMSBManipulator manipulator;
    manipulator.simulation = true;
    ManipulatorPanel panel(manipulator);
    panel.setErrorReporter([this](const QString& e) { errors.push_back(e); });
    auto* editAz = child<QLineEdit>(panel, "EditAz");
    editAz->setText(QStringLiteral("10"));
    panel.goAz();
    settle(panel.jobs());
    QTest::qWait(20);
    EXPECT_TRUE(errors.empty());
    EXPECT_DOUBLE_EQ(manipulator.AzPos.load(), 10);
    EXPECT_EQ(child<QScrollBar>(panel, "ScrollBarAz")->value(), 10);
    EXPECT_EQ(editAz->text(), QStringLiteral("10"));
    // The log line ends with the position after the move. Exactly one log entry is written for the
    // one move.
    EXPECT_TRUE(child<QLineEdit>(panel, "ELog")->text().endsWith(QStringLiteral("(Pol=0,Az=10) > ")))
        << child<QLineEdit>(panel, "ELog")->text().toStdString();
    EXPECT_EQ(manipulator.log.count(), 1u);
}

TEST_F(PanelTest, AsteriskStoresTheEnergyWithoutSendingAnything) {
    TMonochromator mono;
    mono.simulation = true;
    MonochromatorPanel panel(mono);
    settle(panel.jobs());
    const std::size_t logged = mono.log.count();
    auto* value = child<QComboBox>(panel, "EEnergy");
    // A leading asterisk stores the energy without sending anything. The log count stays the same,
    // no job runs, and both labels show the stored value.
    value->setEditText(QStringLiteral("*1486.7"));
    panel.go();
    EXPECT_DOUBLE_EQ(mono.energy.load(), 1486.7);
    EXPECT_EQ(mono.log.count(), logged);
    EXPECT_FALSE(panel.busy());
    EXPECT_EQ(child<QLabel>(panel, "LStatus")->text(), QStringLiteral("(E = 1486.7)"));
    EXPECT_EQ(child<QLabel>(panel, "LNomEnergy")->text(), QStringLiteral("Nominal energy = 1486.7 eV"));

    value->setEditText(QStringLiteral("*abc"));
    // An asterisk followed by text that is not a number puts "error" in the box. Plain text that
    // is not a number puts the stored energy back.
    panel.go();
    EXPECT_EQ(value->currentText(), QStringLiteral("error"));
    value->setEditText(QStringLiteral("abc"));
    panel.go();
    EXPECT_EQ(value->currentText(), QStringLiteral("1486.7"));
}

TEST_F(PanelTest, GoMovesTheChosenAxisAndKeepsAHistoryPerAxis) {
    // The limits are set before the panel is built, so PG_Max = 100 applies to the move of 250
    // below.
    setDefault("Monochromator", "PG_Max", 100.0);
    setDefault("Monochromator", "E_Max", 2000.0);
    TMonochromator mono;
    mono.simulation = true;
    MonochromatorPanel panel(mono);
    settle(panel.jobs());
    panel.setErrorReporter([this](const QString& e) { errors.push_back(e); });
    auto* command = child<QComboBox>(panel, "CBcommand");
    auto* value = child<QComboBox>(panel, "EEnergy");
    // Entry 2 of the command box chooses the PG axis. The move runs as a job, so the panel stays
    // busy until the job is settled.
    command->setCurrentIndex(2);
    value->setEditText(QStringLiteral("10"));
    panel.go();
    EXPECT_TRUE(panel.busy());
    settle(panel.jobs());
    EXPECT_TRUE(errors.empty());
    EXPECT_DOUBLE_EQ(mono.pg.load(), 10);
    EXPECT_EQ(mono.lastAxis.load(), TMonoAxis::axisPG);

    value->setEditText(QStringLiteral("250"));
    panel.go(); // out of range: the error box
    settle(panel.jobs());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Monochromator error: PG out of range: 250 (allowed ")))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral("; set by PG_Min and PG_Max in [Monochromator] of defaults.ini)")));

    // Each axis has its own history. The energy entry shows an empty list, and going back to PG
    // restores 250 and 10, newest first. The out-of-range 250 is kept in the history as well.
    command->setCurrentIndex(0); // the energy's own history; the PG one was saved
    EXPECT_EQ(value->count(), 0);
    command->setCurrentIndex(2);
    ASSERT_EQ(value->count(), 2);
    EXPECT_EQ(value->itemText(0), QStringLiteral("250"));
    EXPECT_EQ(value->itemText(1), QStringLiteral("10"));
    // The PG history is stored in the [MonoHistory_PG] section of the core's defaults.ini, with
    // the newest entry on the first line.
    const StringList lines = readTextFileLines(core.folder() / "defaults.ini");
    const auto section = std::find(lines.begin(), lines.end(), "[MonoHistory_PG]");
    ASSERT_NE(section, lines.end());
    EXPECT_EQ(*std::next(section), "250");
}

TEST_F(PanelTest, TheTopStripIsYellowFromStartToEnd) {
    TMonochromator mono;
    mono.simulation = true;
    MonochromatorPanel panel(mono);
    settle(panel.jobs());
    QWidget* strip = child<QWidget>(panel, "TopStrip");
    const QColor normal = strip->palette().color(QPalette::Window);
    // Statuses from "Start" onward, such as waiting for a value, turn the top strip yellow once
    // onMoved has been raised and the events have run.
    mono.setStatus("Start");
    mono.onMoved.raise();
    QCoreApplication::processEvents();
    EXPECT_EQ(strip->palette().color(QPalette::Window), QColor(Qt::yellow));
    mono.setStatus("Waiting for E=3 (1)");
    mono.onMoved.raise();
    QCoreApplication::processEvents();
    EXPECT_EQ(strip->palette().color(QPalette::Window), QColor(Qt::yellow));
    EXPECT_EQ(child<QLabel>(panel, "LStatus")->text(), QStringLiteral("Waiting for E=3 (1)"));
    // The end of a move is seen even when the status has moved on before the GUI thread looks.
    mono.setStatus("End");
    mono.onMoved.raise();
    mono.setStatus("E = 3");
    QCoreApplication::processEvents();
    EXPECT_EQ(strip->palette().color(QPalette::Window), normal);
}

TEST_F(PanelTest, TheConsoleSendsRawCommandsAndCyclesThroughItsRows) {
    TMonochromator mono;
    mono.simulation = true;
    mono.energy = 400;
    MonochromatorPanel panel(mono);
    settle(panel.jobs());
    // Opening the console raises the wanted panel height from 66 to 330.
    EXPECT_EQ(panel.wantedHeight(), 66);
    panel.toggleConsole();
    EXPECT_EQ(panel.wantedHeight(), 330);

    // A console command's reply goes to Edit2, and an unknown command shows the error reply. Every
    // exchange is written to Memo1 as "-> command" followed by "<- reply".
    child<QComboBox>(panel, "Edit1")->setEditText(QStringLiteral("getEnergy"));
    panel.consoleGo();
    settle(panel.jobs());
    EXPECT_EQ(child<QLineEdit>(panel, "Edit2")->text(), QStringLiteral("energy: 400 eV"));
    child<QComboBox>(panel, "Edit1")->setEditText(QStringLiteral("whatever"));
    panel.consoleGo();
    settle(panel.jobs());
    EXPECT_EQ(child<QLineEdit>(panel, "Edit2")->text(), QStringLiteral("[err] (error: unknown command)"));
    const QString memo = child<QPlainTextEdit>(panel, "Memo1")->toPlainText();
    EXPECT_TRUE(memo.contains(QStringLiteral("-> getEnergy\n<- energy: 400 eV"))) << memo.toStdString();

    // An interval that is not a number runs every second; the first tick sends row 2.
    child<QLineEdit>(panel, "EInterval")->setText(QStringLiteral("fast"));
    panel.startStopCycle();
    auto* timer = panel.findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_EQ(child<QPushButton>(panel, "ButtonCycle")->text(), QStringLiteral("Stop"));
    panel.tick();
    settle(panel.jobs());
    // The first tick sends row 2 and counts one reload. Row 1 stays empty until the cycle comes
    // round to it.
    EXPECT_EQ(panel.reloadCnt(), 1);
    EXPECT_EQ(child<QLineEdit>(panel, "a2")->text(), QStringLiteral("cff: 0"));
    EXPECT_TRUE(child<QLineEdit>(panel, "a1")->text().isEmpty());
    // Row 8 is empty: its tick sends nothing. Row 7 (GetTime) fails in no way; row 1 is next.
    for (int i = 0; i < 7; ++i) {
        panel.tick();
        settle(panel.jobs());
    }
    EXPECT_EQ(child<QLineEdit>(panel, "a1")->text(), QStringLiteral("energy: 400 eV"));
    EXPECT_TRUE(child<QLineEdit>(panel, "a8")->text().isEmpty());
    // An error stops the cycle.
    child<QLineEdit>(panel, "q3")->setText(QStringLiteral("bogus"));
    panel.tick(); // row 2
    settle(panel.jobs());
    EXPECT_TRUE(timer->isActive());
    panel.tick(); // row 3
    settle(panel.jobs());
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(child<QPushButton>(panel, "ButtonCycle")->text(), QStringLiteral("Start"));
    // Clearing the console empties the answer boxes.
    panel.clearConsole();
    EXPECT_TRUE(child<QLineEdit>(panel, "a1")->text().isEmpty());
}

TEST(HistoryListTest, KeepsTwentyNewestFirstAndReplacesOnlyItsSection) {
    TempFolder folder("history");
    const auto file = folder / "defaults.ini";
    // The file has a section before and a section after the history, to show that save rewrites
    // only its own section.
    writeTextFileLines(file, {"[Monochromator]", "E_Max=2000", "[MonoHistory_E]", "1", "2", "[Other]", "x=1"});
    HistoryList history(file, "MonoHistory_E");
    history.load();
    EXPECT_EQ(history.entries(), (std::vector<std::string>{"1", "2"}));
    history.add("2");
    // After 26 additions only the 20 newest entries are kept, with the newest first.
    for (int i = 0; i < 25; ++i)
        history.add("v" + std::to_string(i));
    EXPECT_EQ(history.entries().size(), 20u);
    EXPECT_EQ(history.entries().front(), "v24");
    // The history section keeps its place: 3 lines before it plus 20 entries put [Other] at index
    // 23, unchanged in content.
    history.save();
    const StringList lines = readTextFileLines(file);
    EXPECT_EQ(lines[0], "[Monochromator]");
    EXPECT_EQ(lines[1], "E_Max=2000");
    EXPECT_EQ(lines[2], "[MonoHistory_E]");
    EXPECT_EQ(lines[3], "v24");
    EXPECT_EQ(lines[23], "[Other]");
    EXPECT_EQ(lines[24], "x=1");
    // A history whose section is not in the file yet saves it and reads it back.
    HistoryList other(file, "MonoHistory_CMD");
    other.add("GetState");
    other.save();
    other.load();
    EXPECT_EQ(other.entries(), (std::vector<std::string>{"GetState"}));
}

TEST(InstrumentUseTest, ScansAndMonochromatorRegionsLockTheirInstruments) {
    TExperimentFolder folder;
    // A plain folder moves no instrument. A region with UseMono locks only the monochromator.
    EXPECT_FALSE(instrumentsMovedBy(folder).manipulator);
    auto region = std::make_unique<TXPSRegion>();
    region->UseMono = true;
    EXPECT_TRUE(instrumentsMovedBy(*region).monochromator);
    EXPECT_FALSE(instrumentsMovedBy(*region).manipulator);
    struct Case {
        TXPDTyp typ;
        bool manipulator, monochromator;
    } cases[] = {{rtAcq, true, false}, {rtCIS, false, true}, {rtMC, false, true}, {rtMC1D, false, true},
                 {rtTS, false, false}};
    for (const Case& c : cases) {
        auto scan = TXPD::createNew(c.typ);
        const InstrumentUse use = instrumentsMovedBy(*scan);
        EXPECT_EQ(use.manipulator, c.manipulator) << xpdTypName(c.typ);
        EXPECT_EQ(use.monochromator, c.monochromator) << xpdTypName(c.typ);
    }
}

TEST(InstrumentControlTest, TheToggleOpensToolWindowsThatFollowTheConfiguredManipulator) {
    qtApp();
    // The settings name a serial manipulator in simulation and a stored monochromator energy of
    // 812.5. A serial manipulator reports no manual axis.
    ConfiguredCore instruments({"[Manipulator]", "Type=serial", "Simulation=true", "[Monochromator]", "energy=812.5"});
    ASSERT_NE(manipulator(), nullptr);
    EXPECT_FALSE(manipulator()->manualAxis());
    EXPECT_DOUBLE_EQ(monochromator()->energy.load(), 812.5); // the last run's value

    QWidget window;
    ScriptedPrompter prompter;
    InstrumentControl control(&window, prompter);
    // Opening the panel creates the tool window with its caption, checks the toggle action, and
    // registers the panel as the manipulator's frame.
    control.toggleManipulatorPanel(true);
    ASSERT_NE(control.manipulatorWindow(), nullptr);
    EXPECT_EQ(control.manipulatorWindow()->windowTitle(), QStringLiteral("Manipulator"));
    EXPECT_TRUE(control.manipulatorAction()->isChecked());
    EXPECT_EQ(manipulator()->frame.load(), control.manipulatorPanel());
    control.toggleMonochromatorPanel(true);
    ASSERT_NE(control.monochromatorPanel(), nullptr);

    // A running angle map locks the manipulator panel; the monochromator panel stays usable.
    auto scan = TXPD::createNew(rtAcq);
    // A running angle map disables only the manipulator panel, and passing nullptr enables it
    // again.
    control.acquisitionRuns(scan.get());
    EXPECT_FALSE(control.manipulatorPanel()->isEnabled());
    EXPECT_TRUE(control.monochromatorPanel()->isEnabled());
    control.acquisitionRuns(nullptr);
    EXPECT_TRUE(control.manipulatorPanel()->isEnabled());

    // Closing the panel removes the window once the events have run, clears the manipulator's
    // frame and unchecks the action. The window's width is stored under "Window-Manipulator".
    control.toggleManipulatorPanel(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(control.manipulatorWindow(), nullptr);
    EXPECT_EQ(manipulator()->frame.load(), nullptr);
    EXPECT_FALSE(control.manipulatorAction()->isChecked());
    control.toggleMonochromatorPanel(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(getDefault("Window-Manipulator", "Width", -1) > 0, true);
}

TEST(InstrumentControlTest, TheManualAxisManipulatorSaysSoInTheCaption) {
    qtApp();
    // The MSB type reports a manual axis, and the window caption names the type.
    ConfiguredCore instruments({"[Manipulator]", "Type=MSB", "Simulation=true"});
    QWidget window;
    ScriptedPrompter prompter;
    InstrumentControl control(&window, prompter);
    control.toggleManipulatorPanel(true);
    ASSERT_NE(control.manipulatorWindow(), nullptr);
    EXPECT_EQ(control.manipulatorWindow()->windowTitle(), QStringLiteral("Manipulator MSB"));
    // Waits for the panel's jobs to finish before the panel and the core are destroyed.
    settle(control.manipulatorPanel()->jobs());
}

// A host with nothing selected and nothing shown. It collects the error messages it is given and
// ignores every other call.
class QuietHost : public IAcquisitionHost {
public:
    QStringList errors;
    TExperimentItem* selectedItem() const override { return nullptr; }
    TExperimentItem* shownItem() const override { return nullptr; }
    void setShownViewEnabled(bool) override {}
    void redrawShownRegion(TXPSRegion&) override {}
    void refreshShownView() override {}
    void repaintTree() override {}
    void reportError(const QString& message) override { errors << message; }
};

TEST(InstrumentControlTest, TheAnalyzerConnectionDecidesWhatSimulatesAndTheHeatingToggleReportsAFailedDriver) {
    qtApp();
    ConfiguredCore instruments({"[Manipulator]", "Type=serial", "[XantrexControl]", "Use=true"});
    // A port nobody listens on: bound, never listening.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    setDefault("XantrexControl", "host", "127.0.0.1");
    setDefault("XantrexControl", "port", static_cast<int>(ntohs(addr.sin_port)));

    QWidget window;
    QuietHost host;
    AcquisitionControl control(&window, host);
    auto* toolBar = new QToolBar(&window);
    control.addToToolBar(toolBar);

    // Connecting the simulated analyzer puts the manipulator and the monochromator into
    // simulation, and disconnecting takes both out of it. Setting Simulation explicitly gives the
    // same result for the monochromator.
    control.connectAnalyzer(QStringLiteral("Simulation"));
    EXPECT_TRUE(manipulator()->simulation.load());
    EXPECT_TRUE(monochromator()->simulation.load()); // [Monochromator] Simulation defaults to true here
    control.disconnectAnalyzer();
    EXPECT_FALSE(manipulator()->simulation.load());
    EXPECT_FALSE(monochromator()->simulation.load());
    setDefault("Monochromator", "Simulation", true);
    control.connectAnalyzer(QStringLiteral("Simulation"));
    EXPECT_TRUE(monochromator()->simulation.load());
    control.disconnectAnalyzer();

    // The heating action is shown because Use=true in [XantrexControl]. Triggering it fails to
    // connect, leaves the action unchecked, and reports one error naming the host and port.
    auto* heating = control.findChild<QAction*>(QStringLiteral("acqXantrex"));
    ASSERT_NE(heating, nullptr);
    EXPECT_TRUE(heating->isVisible());
    heating->trigger();
    EXPECT_FALSE(heating->isChecked());
    ASSERT_EQ(host.errors.size(), 1);
    EXPECT_EQ(host.errors[0], QStringLiteral("Can't to connect to Xantrex Control Driver\r\nat 127.0.0.1:") +
                                  QString::number(ntohs(addr.sin_port)));
    ::close(fd);
}

} // namespace
