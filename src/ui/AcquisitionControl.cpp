/*
 * Drives measurements from the main window. The connect action and its menu of analyzer kinds open
 * and close the analyzer. The start, stop and pause actions run a TMeasurement, whose TAcqThread
 * worker measures the host's selected item, and a 50 ms timer polls that worker. Worker callbacks
 * only set a flag or post queued calls. The end of a run is handled inside the timer tick, which
 * may free the worker. updateControls sets the actions' enabled and checked states from AcqState
 * and from whether the analyzer is open.
 */
#include "ui/AcquisitionControl.h"

#include "acquisition/AcqThread.h"
#include "acquisition/Measurement.h"
#include "acquisition/AnalSimulator.h"
#include "acquisition/Analyzer.h"
#include "acquisition/Instruments.h"
#include "acquisition/Monochromator.h"
#include "acquisition/Xantrex.h"
#include "acquisition/PhoibosAnalyzer.h"
#include "support/AppFolders.h"
#include "support/Config.h"
#include "support/Progress.h"
#include "data/Startup.h"
#include "data/XPS.h"
#include "data/XPSRegion.h"
#include "support/DateTime.h"
#include "ui/AcquisitionPanel.h"
#include "ui/AcquisitionScans.h"
#include "ui/AcquisitionStatusShape.h"
#include "ui/GuiPrompter.h"
#include "ui/QtGuiThread.h"
#include "ui/QtScanAlert.h"
#include "ui/logic/Autosave.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QGroupBox>
#include <QMenu>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <exception>
#include <unordered_set>

namespace ordexa {

namespace {

// Interval in milliseconds of the timer that calls the worker's updateTimerTick and handles
// pending state changes.
constexpr int kTimerInterval = 50;

// The default factory maps the captions, without '&', to analyzer types. Any other text throws;
// openAnalyzer catches that, reports it and falls back to a closed simulator.
std::unique_ptr<TAnalyzer> createAnalyzer(const QString& kind) {
    if (kind == QLatin1String("Simulation"))
        return std::make_unique<TAnalSimulator>();
    if (kind == QLatin1String("Phoibos"))
        return std::make_unique<TPhoibos>();
    throw EAnalyzerException("Unknown analyzer \"" + kind.toStdString() + "\"");
}

QString withoutAmpersand(QString text) {
    return text.remove(QLatin1Char('&'));
}

// Turns a captured exception into a message: what() for standard exceptions, a fixed text for
// anything else.
std::string errorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

// Whether `inner` is `outer` or lies below it (a region of a spectrum set counts as below the set).
bool liesIn(const TExperimentItem& inner, const TExperimentItem& outer) {
    if (&inner == &outer || inner.isParent(&outer))
        return true;
    // Regions of a spectrum set are reachable only through its Regions list, so they are compared
    // one by one.
    if (outer.kind() == ItemKind::XPS)
        for (const auto& region : static_cast<const TXPS&>(outer).Regions)
            if (region.get() == &inner)
                return true;
    return false;
}

// The regions of spectrum sets at or below `item`: they carry no link to their set.
void collectSetRegions(const TExperimentItem& item, std::unordered_set<const TExperimentItem*>& out) {
    if (item.kind() == ItemKind::XPS)
        for (const auto& region : static_cast<const TXPS&>(item).Regions)
            out.insert(region.get());
    for (const auto& child : item.children()) {
        // The child list is read up to the first null entry; entries after it are not visited.
        if (!child)
            break;
        collectSetRegions(*child, out);
    }
}

} // namespace

// Holds all the control's state behind d_. self lets members emit the owner's signal and call its
// public methods.
struct AcquisitionControl::Impl {
    Impl(AcquisitionControl& owner, QWidget* window, IAcquisitionHost& host)
        : self(owner), window(window), host(host), gui(std::make_unique<QtGuiThread>(window)),
          windowPrompter(window) {}

    AcquisitionControl& self;
    QWidget* window;
    IAcquisitionHost& host;
    std::unique_ptr<QtGuiThread> gui;
    QtScanAlert alert;
    // The running measurement and its worker; null between runs.
    std::unique_ptr<TMeasurement> measurement;
    TAcqThread* thread = nullptr;
    AcquisitionScans* scans = nullptr;
    // Filled at start with the regions of spectrum sets inside the measured item, so
    // isInMeasuredTask also finds them. It is cleared whenever the worker is freed or fails to
    // start.
    std::unordered_set<const TExperimentItem*> setRegions;

    AcqState state = AcqState::Disconnected;
    // Set when the end of a run disconnected the analyzer, so that disconnect leaves the panel
    // visible; the next open clears it.
    bool autoDisconnected = false;
    // Time of the last autosave as given by clock; reset to 0 at each start.
    double lastAutosave = 0;
    // Guards timerTick against re-entry through an event loop run inside it.
    bool inTick = false;
    // Set by the worker's state callback and handled at the end of the next tick, outside the
    // worker's own tick call.
    bool stateChangePending = false;
    // Limits tick and state-handler errors to one message per run.
    bool tickErrorReported = false;

    QTimer timer;
    QAction* connectAction = nullptr;
    QMenu* analyzerMenu = nullptr;
    QActionGroup* kinds = nullptr;
    QAction* startAction = nullptr;
    QAction* stopAction = nullptr;
    QAction* pauseAction = nullptr;
    QAction* autosaveAction = nullptr;
    QAction* autoDisconnectAction = nullptr;
    QAction* panelAction = nullptr;
    QAction* xantrexAction = nullptr;
    std::unique_ptr<TXantrex> xantrex;
    QToolButton* connectButton = nullptr;
    AcquisitionStatusShape* shape = nullptr;
    AcquisitionPanel* panel = nullptr;

    // setAnalyzerFactory and setClock replace these; a null argument restores them.
    AnalyzerFactory factory = createAnalyzer;
    std::function<double()> clock = nowDateTime;
    GuiPrompter windowPrompter;
    // When set, confirmations go to it instead of windowPrompter.
    IPrompter* prompter = nullptr;

    // Emits acqStateChanged only on a real change, so repeated calls with the same value are
    // silent.
    void setState(AcqState value) {
        if (state == value)
            return;
        state = value;
        emit self.acqStateChanged(state);
    }

    void setPanelVisible(bool visible) { panelAction->setChecked(visible); }
    // thread points into the measurement, so both are dropped together and no dangling pointer
    // remains.
    void freeThread() {
        measurement.reset();
        thread = nullptr;
    }

    void updateControls();
    void connectButtonClick(bool down);
    void openAnalyzer(const QString& kind, std::string& message);
    void closeAnalyzer(std::string& message);
    bool confirmDiscard(const TExperimentItem& item);
    void startInAcqThread(TExperimentItem& item);
    void timerTick();
    void acqStateChanged();
    void acqNewData(TXPSRegion* region);
    void regDone(TXPSRegion& region);
    void reportTickError(std::exception_ptr error);
    void xantrexToggled(bool down);
};

// --- construction -----------------------------------------------------------------------------------

AcquisitionControl::AcquisitionControl(QWidget* window, IAcquisitionHost& host)
    : QObject(window), d_(std::make_unique<Impl>(*this, window, host)) {
    Impl& d = *d_;
    // Without a window, the application's style supplies the icons.
    QStyle* style = window ? window->style() : QApplication::style();

    d.connectAction = new QAction(QStringLiteral("Connect"), this);
    d.connectAction->setObjectName(QStringLiteral("acqConnect"));
    d.connectAction->setCheckable(true);
    d.analyzerMenu = new QMenu(window);
    d.kinds = new QActionGroup(this);
    d.kinds->setExclusive(true);
    const std::pair<const char*, const char*> kinds[] = {{"&Simulation", "Simulation of analyzer"},
                                                         {"&Phoibos", "Phoibos analyzer"}};
    // The stored kind is compared case-insensitively with each caption stripped of '&'; for
    // example, "phoibos" checks the Phoibos entry.
    const QString stored = QString::fromStdString(getDefault("Ordexa", "Analyzer", "Simulation"));
    for (const auto& [caption, hint] : kinds) {
        auto* kind = new QAction(QString::fromLatin1(caption), this);
        d.analyzerMenu->addAction(kind);
        kind->setObjectName(QStringLiteral("acqKind") + withoutAmpersand(QString::fromLatin1(caption)));
        kind->setToolTip(QString::fromLatin1(hint));
        kind->setStatusTip(QString::fromLatin1(hint));
        kind->setCheckable(true);
        d.kinds->addAction(kind);
        // A caption stored that matches no kind leaves none chosen: Connect then only beeps.
        if (withoutAmpersand(kind->text()).compare(stored, Qt::CaseInsensitive) == 0)
            kind->setChecked(true);
    }
    d.analyzerMenu->setToolTipsVisible(true);
    // down is the new checked state: true asks to open the chosen kind, false to close the
    // analyzer.
    connect(d.connectAction, &QAction::triggered, this, [this](bool down) { d_->connectButtonClick(down); });

    auto makeAction = [this](const QString& text, const QString& hint, QStyle::StandardPixmap icon,
                             QStyle* st, const char* name) {
        auto* action = new QAction(st->standardIcon(icon), text, this);
        action->setToolTip(hint);
        action->setStatusTip(hint);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    d.startAction =
        makeAction(QStringLiteral("Start"), QStringLiteral("Start"), QStyle::SP_MediaPlay, style, "acqStart");
    d.stopAction =
        makeAction(QStringLiteral("Stop"), QStringLiteral("Stop"), QStyle::SP_MediaStop, style, "acqStop");
    d.pauseAction = makeAction(QStringLiteral("Pause"), QStringLiteral("Pause"), QStyle::SP_MediaPause, style,
                               "acqPause");
    d.pauseAction->setCheckable(true);
    d.autosaveAction = makeAction(QStringLiteral("Autosave"), QStringLiteral("Autosave to 'AutoSave.xpd'"),
                                  QStyle::SP_DialogSaveButton, style, "acqAutosave");
    d.autosaveAction->setCheckable(true);
    d.autosaveAction->setChecked(true);
    // A change during a run goes straight to the measurement; otherwise the checked state is read
    // at the next start.
    connect(d.autosaveAction, &QAction::toggled, this, [this](bool on) {
        if (d_->measurement)
            d_->measurement->setSaveEnabled(on);
    });
    d.autoDisconnectAction =
        makeAction(QStringLiteral("Auto-disconnect"), QStringLiteral("Auto-disconnect analyzer"),
                   QStyle::SP_BrowserStop, style, "acqAutoDisconnect");
    d.autoDisconnectAction->setCheckable(true);
    connect(d.startAction, &QAction::triggered, this, &AcquisitionControl::start);
    connect(d.stopAction, &QAction::triggered, this, &AcquisitionControl::stop);
    connect(d.pauseAction, &QAction::triggered, this, &AcquisitionControl::togglePause);

    d.xantrexAction = makeAction(QStringLiteral("Xantrex Control"),
                                 QStringLiteral("Enable chopping of heating current during acquisition by Xantrex "
                                                "Control interface"),
                                 QStyle::SP_DialogApplyButton, style, "acqXantrex");
    d.xantrexAction->setCheckable(true);
    // The action is shown only when the XantrexControl "Use" setting is true, which defaults to
    // false.
    d.xantrexAction->setVisible(getDefault("XantrexControl", "Use", false));
    connect(d.xantrexAction, &QAction::triggered, this, [this](bool down) { d_->xantrexToggled(down); });

    d.panel = new AcquisitionPanel(window);
    d.panel->hide();
    d.scans = new AcquisitionScans(*d.panel, host, this);
    d.panelAction = new QAction(QStringLiteral("Acquisition panel"), this);
    d.panelAction->setObjectName(QStringLiteral("acqPanelAction"));
    d.panelAction->setToolTip(QStringLiteral("Analyzer control panel"));
    d.panelAction->setStatusTip(QStringLiteral("Analyzer control panel"));
    d.panelAction->setCheckable(true);
    // The panel's visibility follows this action, so setPanelVisible only needs to check or
    // uncheck it.
    connect(d.panelAction, &QAction::toggled, d.panel, &QWidget::setVisible);

    d.timer.setInterval(kTimerInterval);
    connect(&d.timer, &QTimer::timeout, this, [this] { d_->timerTick(); });

    // No toolbar exists yet, so shape is still null and updateControls skips it.
    d.updateControls();
}

AcquisitionControl::~AcquisitionControl() {
    Impl& d = *d_;
    // The timer is stopped first so that no tick runs against a worker that is being freed.
    d.timer.stop();
    if (d.thread) {
        // The window is going away: the worker is stopped and its hand-overs are served here, without
        // the event loop, until it has ended; only then can its object be freed.
        d.gui->detachWindow();
        d.thread->stop();
        // The hand-overs are served here: pending jobs run, then waitForJob waits up to 20 ms for
        // the next one, until the worker is no longer active.
        while (d.thread->active.load()) {
            d.gui->runPendingJobs();
            d.gui->waitForJob(std::chrono::milliseconds(20));
        }
        // Jobs queued just before the worker ended are run before the measurement is destroyed.
        d.gui->runPendingJobs();
        d.freeThread();
    }
}

void AcquisitionControl::addToToolBar(QToolBar* toolBar) {
    Impl& d = *d_;
    // The button shows the connect action and opens the kind menu from its arrow.
    d.connectButton = new QToolButton(toolBar);
    d.connectButton->setObjectName(QStringLiteral("acqConnectButton"));
    d.connectButton->setDefaultAction(d.connectAction);
    d.connectButton->setMenu(d.analyzerMenu);
    d.connectButton->setPopupMode(QToolButton::MenuButtonPopup);
    d.connectButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolBar->addWidget(d.connectButton);
    toolBar->addAction(d.xantrexAction);
    d.shape = new AcquisitionStatusShape(toolBar);
    toolBar->addWidget(d.shape);
    toolBar->addAction(d.startAction);
    toolBar->addAction(d.stopAction);
    toolBar->addAction(d.pauseAction);
    toolBar->addAction(d.autosaveAction);
    toolBar->addAction(d.autoDisconnectAction);
    // Called again now that shape exists, so it shows the current analyzer.
    d.updateControls();
}

QWidget* AcquisitionControl::panel() const {
    return d_->panel;
}

QAction* AcquisitionControl::panelAction() const {
    return d_->panelAction;
}

AcqState AcquisitionControl::acqState() const {
    return d_->state;
}

bool AcquisitionControl::analyzerConnected() const {
    const TAnalyzer* a = analyzer();
    return a && a->isOpened.load();
}

TExperimentItem* AcquisitionControl::measuredItem() const {
    // The item the worker is measuring now, read atomically; null when no run exists.
    return d_->thread ? d_->thread->Task.load() : nullptr;
}

TExperimentItem* AcquisitionControl::measuredRoot() const {
    return d_->thread ? &d_->thread->RootTask() : nullptr;
}

bool AcquisitionControl::isInMeasuredTask(const TExperimentItem& item) const {
    if (!d_->thread)
        return false;
    // The item counts as measured when it lies in the root task, or when it is a set region
    // collected at start.
    return liesIn(item, d_->thread->RootTask()) || d_->setRegions.count(&item) != 0;
}

bool AcquisitionControl::isUsedByAcquisition(const TExperimentItem& item) const {
    if (!d_->thread)
        return false;
    // Freeing the task, anything above it or anything inside it pulls items from under the worker.
    return isInMeasuredTask(item) || liesIn(d_->thread->RootTask(), item);
}

void AcquisitionControl::setAnalyzerFactory(AnalyzerFactory factory) {
    d_->factory = factory ? std::move(factory) : AnalyzerFactory(createAnalyzer);
}

void AcquisitionControl::setClock(std::function<double()> now) {
    d_->clock = now ? std::move(now) : std::function<double()>(nowDateTime);
}

void AcquisitionControl::setPrompter(IPrompter* prompter) {
    d_->prompter = prompter;
}

TAcqThread* AcquisitionControl::acqThread() const {
    return d_->thread;
}

// --- control states ---------------------------------------------------------------------------------

void AcquisitionControl::Impl::updateControls() {
    // Start works only when idle, and Stop only while running. Pause is also enabled while paused,
    // so that it can resume.
    startAction->setEnabled(state == AcqState::Idle);
    stopAction->setEnabled(state == AcqState::Running);
    pauseAction->setEnabled(state == AcqState::Running || state == AcqState::Paused);
    {
        // Signals are blocked so that matching the checked state to the state does not reach
        // connected slots.
        const QSignalBlocker block(pauseAction);
        pauseAction->setChecked(state == AcqState::Paused);
    }
    autosaveAction->setEnabled(state != AcqState::Disconnected);
    autoDisconnectAction->setEnabled(state != AcqState::Disconnected);
    // The analyzer kind can be changed only while disconnected.
    for (QAction* kind : kinds->actions())
        kind->setEnabled(state == AcqState::Disconnected);

    const TAnalyzer* current = analyzer();
    const bool open = current && current->isOpened.load();
    {
        const QSignalBlocker block(connectAction);
        connectAction->setText(open ? QStringLiteral("Disconnect") : QStringLiteral("Connect"));
        connectAction->setChecked(open);
    }
    // Connect and Xantrex are enabled only below Running, the same test that connectButtonClick
    // and xantrexToggled apply.
    connectAction->setEnabled(state < AcqState::Running);
    xantrexAction->setEnabled(state < AcqState::Running);
    {
        const QSignalBlocker block(xantrexAction);
        xantrexAction->setChecked(xantrex != nullptr);
    }
    if (shape)
        shape->showAnalyzer(current);
}

// --- connect and disconnect -------------------------------------------------------------------------

void AcquisitionControl::connectAnalyzer(const QString& kind) {
    // Same rule as in connectButtonClick: the analyzer is not changed from Running on.
    if (d_->state >= AcqState::Running)
        return;
    QAction* chosen = nullptr;
    // The caption without '&' must match exactly; an unknown kind only beeps and changes nothing.
    for (QAction* action : d_->kinds->actions())
        if (withoutAmpersand(action->text()) == kind)
            chosen = action;
    if (!chosen) {
        QApplication::beep();
        return;
    }
    chosen->setChecked(true);
    d_->connectButtonClick(true);
}

void AcquisitionControl::disconnectAnalyzer() {
    if (d_->state >= AcqState::Running)
        return;
    d_->connectButtonClick(false);
}

void AcquisitionControl::Impl::connectButtonClick(bool down) {
    // The analyzer is never replaced under a running worker.
    if (state >= AcqState::Running) {
        updateControls();
        return;
    }
    QAction* kind = kinds->checkedAction();
    if (down && !kind) {
        QApplication::beep();
        updateControls();
        return;
    }
    std::string message;
    // The wait cursor covers the blocking open or close and is restored before any message is
    // shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (down)
        openAnalyzer(withoutAmpersand(kind->text()), message);
    else
        closeAnalyzer(message);
    QApplication::restoreOverrideCursor();

    // The new state depends on whether an analyzer is open afterwards, not on success. A failed
    // open leaves a closed simulator and ends in Disconnected.
    const TAnalyzer* current = analyzer();
    if (current && current->isOpened.load()) {
        setState(AcqState::Idle);
        setPanelVisible(true);
    } else {
        setState(AcqState::Disconnected);
        // After a disconnect made by the end of a run, the panel keeps its current visibility.
        if (!autoDisconnected)
            setPanelVisible(false);
    }
    updateControls();
    if (!message.empty())
        host.reportError(QString::fromStdString(message));
}

void AcquisitionControl::Impl::openAnalyzer(const QString& kind, std::string& message) {
    autoDisconnected = false;
    try {
        // An open analyzer is closed before it is replaced, and setAnalyzer(nullptr) drops the old
        // one before the factory builds the new one.
        if (TAnalyzer* current = analyzer(); current && current->isOpened.load())
            current->close();
        setAnalyzer(nullptr);
        setAnalyzer(factory(kind));
        // Any kind other than "Simulation" counts as a real analyzer.
        followAnalyzer(kind == QLatin1String("Simulation") ? AnalyzerKind::Simulation : AnalyzerKind::Real);
        // Stored before open, so the choice is remembered even when opening fails.
        setDefault("Ordexa", "Analyzer", kind.toStdString());
        setPanelVisible(true);
        panel->setStatusText(QStringLiteral(" Connecting ..."));
        // repaint draws at once, so "Connecting" is visible during the blocking open.
        panel->repaint();
        analyzer()->open();
        panel->setStatusText(QStringLiteral(" Analyzer connected"));
    } catch (...) {
        message = errorText(std::current_exception());
        // Whatever failed, the program goes on with a closed simulator, as after a disconnect.
        if (TAnalyzer* current = analyzer(); !current || !current->isOpened.load())
            setAnalyzer(std::make_unique<TAnalSimulator>());
    }
}

void AcquisitionControl::Impl::closeAnalyzer(std::string& message) {
    try {
        panel->setStatusText(QStringLiteral(" Disconnecting ..."));
        if (TAnalyzer* current = analyzer())
            current->close();
        panel->setStatusText(QStringLiteral(" Analyzer disconnected"));
        panel->clearItemAndEnergy();
        panel->setErrorText("OK");
        // A closed simulator replaces the analyzer, the same fallback as after a failed open.
        setAnalyzer(std::make_unique<TAnalSimulator>());
        followAnalyzer(AnalyzerKind::None);
        // Disconnecting the analyzer also drops the Xantrex client.
        if (xantrex)
            xantrexToggled(false);
    } catch (...) {
        message = errorText(std::current_exception());
    }
}

void AcquisitionControl::Impl::xantrexToggled(bool down) {
    // Never under a running worker: it may be inside one of the client's calls.
    if (state >= AcqState::Running) {
        updateControls();
        return;
    }
    // An existing client is always dropped first; a click with down then connects a fresh one.
    if (xantrex) {
        xantrex->Disconnect();
        xantrex.reset();
    }
    if (down) {
        // The host, port and timeout come from the settings, with 21710 and 2000 as defaults; the
        // timeout is passed to Connect as it stands.
        const std::string driverHost = getDefault("XantrexControl", "host", loopbackHostName);
        const int port = getDefault("XantrexControl", "port", 21710);
        const int timeout = getDefault("XantrexControl", "timeout", 2000);
        auto client = std::make_unique<TXantrex>();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool ok = client->Connect(driverHost, port, timeout);
        QApplication::restoreOverrideCursor();
        // Only a connected client is kept. On failure, xantrex stays null and updateControls
        // unchecks the action.
        if (ok)
            xantrex = std::move(client);
        else
            host.reportError(QString::fromStdString("Can't to connect to Xantrex Control Driver\r\nat " + driverHost + ":" +
                                                    std::to_string(port)));
    }
    updateControls();
}

// --- start, stop, pause -----------------------------------------------------------------------------

bool AcquisitionControl::Impl::confirmDiscard(const TExperimentItem& item) {
    // Counts the regions holding data at or below the item; with none, nothing is lost and no
    // question is asked. Example: a set with 3 measured regions asks about "3 regions".
    const int count = regionsHoldingData(item);
    if (count == 0)
        return true;
    std::string text;
    if (item.kind() == ItemKind::Region)
        text = "The region \"" + item.Title + "\" holds measured data.\n\nMeasure it again and discard them?";
    else
        text = "\"" + item.Title + "\" holds " + std::to_string(count) +
               (count == 1 ? " region" : " regions") +
               " with measured data.\n\nMeasure again and discard those data?";
    IPrompter& ask = prompter ? *prompter : windowPrompter;
    return ask.askYesNo(text, PromptKind::Confirmation);
}

void AcquisitionControl::start() {
    Impl& d = *d_;
    // Start runs only from Idle, and only with a selected item.
    if (d.state != AcqState::Idle)
        return;
    TExperimentItem* item = d.host.selectedItem();
    if (!item)
        return;
    // An invalid item only beeps.
    if (!item->valid) {
        QApplication::beep();
        return;
    }
    // The host may refuse, and the user may decline to discard data; either way the state stays
    // Idle.
    if (d.host.refuseAcquisition(*item) || !d.confirmDiscard(*item))
        return;
    // Released only after both checks have passed.
    d.host.releaseForAcquisition(*item);
    // The state is Running before the worker exists. startInAcqThread sets it back to Idle on
    // failure, which the test below sees.
    d.setState(AcqState::Running);
    d.updateControls();
    d.startInAcqThread(*item);
    if (d.state == AcqState::Running) {
        d.setPanelVisible(true);
        d.host.repaintTree();
    }
}

void AcquisitionControl::Impl::startInAcqThread(TExperimentItem& item) {
    // Anything left from an earlier run is freed before the new measurement is built.
    freeThread();
    setRegions.clear();
    try {
        // The worker gets the analyzer and the GUI hand-over object.
        TAcqThread::Instruments instruments(analyzer(), gui.get());
        if (TMonochromator* mono = monochromator())
            instruments.readMeshCurrent = [mono] {
                mono->logMesh();
                return mono->mesh.load();
            };
        // The heating client stays while the worker runs: its toggle is locked until the end.
        instruments.xantrex = xantrex.get();
        instruments.alert = &alert;
        // Saved after every scan point to the autosave file while the autosave is on.
        measurement = std::make_unique<TMeasurement>(item, instruments, autosaveFile());
        // The action's state at start; later changes follow through its toggled connection.
        measurement->setSaveEnabled(autosaveAction->isChecked());
        // A failed autosave is told once and the measurement goes on; the message waits until the
        // worker's hand-over has returned.
        measurement->setSaveErrorHandler([this](const std::string& message) {
            QMetaObject::invokeMethod(
                &self,
                [this, text = QString::fromStdString(message)] {
                    host.reportError(QStringLiteral("Autosave failed: ") + text);
                },
                Qt::QueuedConnection);
        });
        // thread points into measurement and lives exactly as long as it.
        thread = &measurement->thread();
        collectSetRegions(item, setRegions);
        timer.start();
        // Per-run values are reset: the autosave time, the once-per-run error report and any stale
        // state flag.
        lastAutosave = 0;
        tickErrorReported = false;
        stateChangePending = false;
        // Runs on the worker and only sets a flag, which the next timer tick handles.
        thread->onStateChange = [this](TAcqThread&) { stateChangePending = true; };
        thread->onNewData = [this](TXPSRegion* region) { acqNewData(region); };
        thread->onRegDone = [this](TXPSRegion& region) { regDone(region); };
        // Raised on the worker: only a request to repaint, carried over by the event loop.
        thread->onItemStart = [this](TExperimentItem&) {
            QMetaObject::invokeMethod(
                &self, [this] { host.repaintTree(); }, Qt::QueuedConnection);
        };
        scans->attach(thread);
        // Started last, after every callback and the scans view are in place.
        thread->start();
    } catch (...) {
        // On any failure, everything set above is undone and the state returns to Idle before the
        // message is shown.
        const std::string message = errorText(std::current_exception());
        freeThread();
        scans->attach(nullptr);
        setRegions.clear();
        timer.stop();
        setState(AcqState::Idle);
        updateControls();
        host.reportError(QString::fromStdString(message));
    }
}

void AcquisitionControl::stop() {
    Impl& d = *d_;
    if (!d.thread)
        return;
    // Only a request: the state becomes Stopping now, and Idle later when a tick finds the worker
    // inactive.
    d.thread->stop();
    d.setState(AcqState::Stopping);
    d.updateControls();
}

void AcquisitionControl::togglePause() {
    Impl& d = *d_;
    // Outside a run, or in another state, only the controls are resynced.
    if (!d.thread || (d.state != AcqState::Running && d.state != AcqState::Paused)) {
        d.updateControls();
        return;
    }
    // The worker's own suspended flag decides the direction, so the action cannot get out of step
    // with it.
    if (d.thread->suspended()) {
        d.thread->setSuspend(false);
        d.setState(AcqState::Running);
    } else {
        d.thread->setSuspend(true);
        d.setState(AcqState::Paused);
    }
    d.updateControls();
}

// --- the timer and the worker's events --------------------------------------------------------------

void AcquisitionControl::Impl::timerTick() {
    // A handler that runs an event loop (a message box) must not see the next tick inside it.
    if (inTick || !thread)
        return;
    inTick = true;
    try {
        thread->updateTimerTick();
    } catch (...) {
        reportTickError(std::current_exception());
    }
    // The state handler may free the thread, which must not happen inside its own tick.
    if (stateChangePending) {
        // Cleared before the handler runs, so a change raised during it is handled on the next
        // tick.
        stateChangePending = false;
        try {
            acqStateChanged();
        } catch (...) {
            reportTickError(std::current_exception());
        }
    }
    inTick = false;
}

void AcquisitionControl::Impl::reportTickError(std::exception_ptr error) {
    // Once per run: the same failure would otherwise come back every few ticks.
    if (tickErrorReported)
        return;
    tickErrorReported = true;
    host.reportError(QString::fromStdString(errorText(error)));
}

void AcquisitionControl::Impl::acqStateChanged() {
    // Called only from timerTick, which has already checked that thread is non-null.
    TAcqThread& t = *thread;
    TExperimentItem* shown = host.shownItem();
    // A shown view that displays part of the task is disabled during the run and re-enabled once
    // the worker is freed.
    const bool shownInTask = shown && self.isInMeasuredTask(*shown);
    if (shownInTask)
        host.setShownViewEnabled(false);
    updateControls();

    std::string error, status, status2;
    double energy = 0;
    t.getState(error, status, status2, energy);
    panel->showState(error, status, status2, energy);
    // While the worker is active, only the panel is updated; the rest handles the end of a run.
    if (t.active.load())
        return;

    std::string autosaveError;
    try {
        // A final save without the time check; its error is held and reported after everything
        // else.
        self.autosave(&t.RootTask(), false);
    } catch (...) {
        autosaveError = errorText(std::current_exception());
    }
    // Read before the worker may be freed below.
    const bool stoppedByButton = t.stopByButton.load();
    // While wait is set, the worker and timer are kept and the state does not return to Idle.
    if (!t.wait.load()) {
        freeThread();
        setRegions.clear();
        timer.stop();
        scans->runEnded();
        setState(AcqState::Idle);
    }
    // After the thread is gone, so that the rebuilt view no longer counts as measured.
    if (shownInTask) {
        host.setShownViewEnabled(true);
        host.refreshShownView();
    }
    // Auto-disconnect happens only after a run that ended on its own, not through Stop, and only
    // when Idle and still connected.
    if (state == AcqState::Idle && autoDisconnectAction->isChecked() && !stoppedByButton &&
        self.analyzerConnected()) {
        autoDisconnected = true;
        connectButtonClick(false);
    }
    host.repaintTree();
    updateControls();
    if (!autosaveError.empty())
        host.reportError(QStringLiteral("Autosave failed: ") + QString::fromStdString(autosaveError));
}

void AcquisitionControl::Impl::acqNewData(TXPSRegion* region) {
    // Every data event reaches the scans view; the display wave is rebuilt only for the region
    // shown.
    scans->newData(region, *analyzer());
    if (!region || host.shownItem() != region)
        return;
    {
        // The worker writes the region's window and channels under the lock: the display is built
        // from them as they stand between two steps.
        TSimpleLock::WriteGuard guard(thread->acqLock);
        region->computeDispWave(*analyzer(), nullptr);
    }
    host.redrawShownRegion(*region);
}

void AcquisitionControl::Impl::regDone(TXPSRegion& region) {
    // A finished region is redrawn only when it is the shown item.
    if (host.shownItem() == &region)
        host.redrawShownRegion(region);
}

// --- autosave ---------------------------------------------------------------------------------------

bool AcquisitionControl::autosave(TExperimentItem* exp, bool checkTime) {
    Impl& d = *d_;
    // With autosave off or no item, nothing is saved and the result is false.
    if (!d.autosaveAction->isChecked() || !exp)
        return false;
    const double now = d.clock();
    // With checkTime, the save happens only when autosaveDue accepts lastAutosave and now.
    if (checkTime && !autosaveDue(d.lastAutosave, now))
        return false;
    // The time is recorded, and true returned, even when no measurement exists to save.
    d.lastAutosave = now;
    if (d.measurement)
        d.measurement->saveFinal();
    return true;
}

} // namespace ordexa
