/*
 * Runs the acquisition worker. start() launches a jthread whose body, Execute, switches the
 * analyzer on and walks the experiment tree through AcqItem, which hands spectrum sets, scans and
 * regions to their own methods. The analyzer goes back to stand-by whether the run ends normally
 * or with an error. The worker shares state with the GUI only through atomics, the status object
 * and the mutex-guarded caption, and updateTimerTick turns the raised flags into events on the GUI
 * thread. Stops go through stop_, and pauseChanged_ wakes the waits for suspension, pause and scan
 * handshakes.
 */
#include "acquisition/AcqThread.h"

#include "acquisition/AcqDebugLog.h"
#include "acquisition/Analyzer.h"
#include "acquisition/GuiThread.h"
#include "acquisition/HeatingControl.h"
#include "acquisition/Monochromator.h"
#include "data/ExperimentFolder.h"
#include "data/XPD.h"
#include "data/RegionInstruments.h"
#include "data/XPS.h"
#include "data/XPSRegion.h"
#include "support/DateTime.h"
#include "support/NumberText.h"

namespace ordexa {

namespace {

// The error text the abort checks here set, so the GUI shows the same message whichever check
// caught the stop.
constexpr const char* kAborted = "Aborted by user";

} // namespace

TAcqThread::TAcqThread(TExperimentItem& rootTask, const Instruments& instruments,
                       std::chrono::milliseconds acqLockWaitLimit)
    : acqLock(acqLockWaitLimit), rootTask_(rootTask), instruments_(instruments) {
    if (!instruments_.analyzer)
        throw ERangeError("The acquisition needs an analyzer");
    if (!instruments_.gui)
        throw ERangeError("The acquisition needs a GUI hand-over");
    // A scan monochromator given without a region monochromator gets a link owned here, so regions
    // use the scans' device; ownMonoLink_ must outlive the pointer stored in instruments_.
    if (instruments_.scanMonochromator && !instruments_.monochromator) {
        ownMonoLink_ = std::make_unique<TRegionMonochromatorLink>(*instruments_.scanMonochromator);
        instruments_.monochromator = ownMonoLink_.get();
    }
}

TAcqThread::~TAcqThread() {
    // The stop request comes before the join, so the body leaves its loops at the next check and
    // the pause waits wake instead of blocking the join.
    terminate();
    if (thread_.joinable())
        thread_.join();
}

void TAcqThread::start() {
    if (thread_.joinable())
        throw ERangeError("The acquisition thread runs already");
    // `active` is true from here, so that a GUI that polls it right after start() does not take
    // the worker for finished before its body has begun.
    active = true;
    try {
        thread_ = std::jthread([this](std::stop_token own) {
            // The jthread's own stop token is forwarded into stop_, so a stop requested through
            // the jthread reaches every check that reads stop_.
            std::stop_callback forward(own, [this] { stop_.request_stop(); });
            Execute();
        });
    } catch (...) {
        // If the thread cannot be created, `active` drops back, so the GUI does not wait for a
        // body that never ran.
        active = false;
        throw;
    }
}

void TAcqThread::terminate() {
    stop_.request_stop();
    pauseChanged_.notify_all();
}

void TAcqThread::stop() {
    stopByButton = true;
    terminate();
}

bool TAcqThread::terminated() const {
    // Once requested, a stop stays requested: a stop_source cannot be reset.
    return stop_.stop_requested();
}

void TAcqThread::waitFor() {
    if (thread_.joinable())
        thread_.join();
}

void TAcqThread::setSuspend(bool value) {
    {
        // The flag is written under pauseMutex_, so a waiter cannot test it, miss the change and
        // then sleep through the notify.
        std::lock_guard<std::mutex> lock(pauseMutex_);
        suspend_ = value;
    }
    pauseChanged_.notify_all();
}

void TAcqThread::setPause(bool value) {
    {
        std::lock_guard<std::mutex> lock(pauseMutex_);
        pause_ = value;
    }
    pauseChanged_.notify_all();
}

void TAcqThread::getState(std::string& error, std::string& status, std::string& status2,
                          double& currentEnergy) const {
    // One copy of all texts, so the four values returned belong to the same moment.
    const TAcqStatusTexts t = status_.get();
    error = t.errorMsg;
    status = t.statusMsg;
    status2 = t.status2Msg;
    currentEnergy = t.energyMsg;
}

std::string TAcqThread::caption() const {
    std::lock_guard<std::mutex> lock(captionMutex_);
    return caption_;
}

void TAcqThread::setCaption(const std::string& text) {
    std::lock_guard<std::mutex> lock(captionMutex_);
    caption_ = text;
}

void TAcqThread::showCaption() {
    const std::string text = caption();
    // Capturing `text` by reference is sound because runSync returns only after the job has run.
    gui().runSync([this, &text] { gui().showMainCaption(text); });
}

// --- GUI side ---------------------------------------------------------------------------------------

void TAcqThread::updateTimerTick() {
    const int count = ++updateTimerCNT;
    // New data is reported on every third tick only: counts 1 and 2 skip and count 3 raises
    // onNewData, so with a 50 ms timer the views redraw at most every 150 ms.
    if (newData.load() && count % 3 == 0) {
        newData = false;
        if (onNewData)
            onNewData(newDataReg.load());
    }
    // exchange consumes the flag, so each published point raises onAngleDone once.
    if (angleDone.exchange(false)) {
        TExperimentItem* scan = angleTask.load();
        // The start of a photon-energy scan comes without its scan: no point of it is there yet.
        if (scan && scan->kind() == ItemKind::XPD && ia.load() <= 0 && dynamic_cast<TXPD*>(scan) &&
            static_cast<TXPD*>(scan)->typ == rtCIS)
            scan = nullptr;
        if (onAngleDone)
            onAngleDone(scan, aPol.load(), aAz.load(), iPol.load(), iAz.load());
    }
    if (TXPSRegion* done = regDone.exchange(nullptr)) {
        if (onRegDone)
            onRegDone(*done);
    }
    if (status_.takeChanged() && onStateChange)
        onStateChange(*this);
    // Cleared only after the events have run: this releases the worker waiting in
    // scanPointHandshake, which then goes on knowing the GUI has handled the point.
    waitForUpdateTimer = false;
}

// --- worker -----------------------------------------------------------------------------------------

void TAcqThread::Execute() {
    active = true;
    try {
        setState("Switching analyzer on");
        setState2("");
        setEnergyMsg(0);
        setErrState("OK");
        setCaption(" - Acquiring: " + rootTask_.Title);
        showCaption();
        setErrState("OK");
        analyzer().resumeStandBy();
        setState("Analyzer on");
        AcqItem(rootTask_);
        setState2("");
        setState("Finished, going stand by");
        analyzer().standBy();
        setState("Finished");
    } catch (...) {
        // The stack of the worker where it caught the error; the throwing frames are gone by now.
        const std::vector<std::string> stack = captureCallStack();
        std::string message = "Unknown error";
        std::string className = "unknown";
        try {
            // Rethrowing inside a nested try recovers the message and class name of whatever was
            // caught.
            throw;
        } catch (const std::exception& e) {
            message = e.what();
            className = exceptionClassName(&e);
        } catch (...) {
        }
        // Stand-by in its own try, so a failure there does not replace the original error.
        try {
            analyzer().standBy();
        } catch (...) {
        }
        setErrState(message);
        setState("Finished with error");
        appendAcqDebugLog(className, message, stack);
    }
    // The caption is cleared on both the normal and the error path.
    setCaption("");
    try {
        showCaption();
    } catch (...) {
    }
    active = false;
    // The same status again: only the change flag, so that the GUI notices the end.
    status_.touch();
}

void TAcqThread::AcqItem(TExperimentItem& item) {
    Task = &item;
    status_.setState2Quiet(item.Title);
    // Items below the root show the root's title in brackets before their path; the root itself
    // shows only its path.
    const std::string prefix = &item == &rootTask_ ? std::string() : "[" + rootTask_.Title + "]\\";
    setCaption(" - Acquiring: " + prefix + item.path(&rootTask_));
    showCaption();
    setState("Starting");
    item.TimeStart = nowDateTime();
    item.TimeEnd = 0;
    if (onItemStart)
        onItemStart(item);

    switch (item.kind()) {
    case ItemKind::XPS:
        AcqXPS(static_cast<TXPS&>(item));
        break;
    case ItemKind::XPD:
        AcqXPD(item);
        break;
    case ItemKind::Region:
        AcqRegion(static_cast<TXPSRegion&>(item));
        break;
    case ItemKind::Folder:
    case ItemKind::File:
        for (const auto& child : item.children()) {
            // A null child ends the loop, so the children after it are not measured.
            if (!child)
                break;
            AcqItem(*child);
        }
        break;
    default:
        break;
    }

    // TimeEnd is set even when the item was aborted or measured nothing.
    item.TimeEnd = nowDateTime();
    setCaption("");
    showCaption();
}

void TAcqThread::AcqXPS(TXPS& set) {
    for (const auto& region : set.Regions) {
        // One dot per region, so the secondary line shows how far the set has got.
        setState2(status_.status2Msg() + ".");
        AcqRegion(*region);
        // Checked after each region, so a stop leaves the remaining regions of the set untouched.
        if (terminated()) {
            setErrState(kAborted);
            return;
        }
    }
}

bool TAcqThread::AcqRegion(TXPSRegion& region) {
    TaskReg = &region;
    const int channelCount = analyzer().channelCount;
    int enabled = 0;
    for (int c = 0; c < channelCount; ++c)
        if (region.isChannelEnabled(c))
            ++enabled;
    // With no enabled channel, nothing is measured and TaskReg is cleared again.
    if (enabled == 0) {
        TaskReg = nullptr;
        return false;
    }
    // A stop counts as handled (true); the caller notices it through its own termination check.
    if (terminated()) {
        setErrState(kAborted);
        TaskReg = nullptr;
        return true;
    }
    measureRegion(region, channelCount);
    return true;
}

namespace {

// Waits on `changed` while `flag` is set and no stop is requested, with "paused" as the status and
// `waiting` raised meanwhile; the status before comes back after.
void waitWhileSet(std::atomic<bool>& flag, std::atomic<bool>& waiting, TAcqStatus& status, std::mutex& mutex,
                  std::condition_variable_any& changed, std::stop_source& stop) {
    // Nothing changes when the flag is not set, so the status is only replaced during a real wait.
    if (!flag.load() || stop.stop_requested())
        return;
    const std::string before = status.statusMsg();
    waiting = true;
    status.setState("paused");
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Returns when the flag is cleared or a stop is requested, whichever comes first.
        changed.wait(lock, stop.get_token(), [&flag] { return !flag.load(); });
    }
    waiting = false;
    status.setState(before);
}

} // namespace

void TAcqThread::waitWhileSuspended() {
    waitWhileSet(suspend_, inSuspend_, status_, pauseMutex_, pauseChanged_, stop_);
}

void TAcqThread::waitWhilePaused() {
    waitWhileSet(pause_, inPause_, status_, pauseMutex_, pauseChanged_, stop_);
}

void TAcqThread::copyDispWave(TXPSRegion& region) {
    reg = &region;
    // `w` is written only on the GUI thread, which owns the display wave.
    gui().runSync([this, &region] { w = region.DispData; });
}

void TAcqThread::scanPointHandshake(TExperimentItem* scan, double pol, double az, int indexPol, int indexAz,
                                    int indexReg) {
    // The point's data is stored before angleDone is raised, so a tick that sees the flag reads
    // complete values.
    aPol = pol;
    aAz = az;
    iPol = indexPol;
    iAz = indexAz;
    iReg = indexReg;
    angleTask = scan;
    // The point first, then the wait for a tick: a tick that falls between the two has raised the
    // point, and the worker still waits for the next one.
    angleDone = true;
    waitForUpdateTimer = true;
    bool shown = false;
    // The GUI keeps the worker here by setting `wait` as well; "waiting" is set once, not on every
    // pass.
    while ((waitForUpdateTimer.load() || wait.load()) && !terminated()) {
        if (!shown) {
            setState("waiting");
            shown = true;
        }
        std::unique_lock<std::mutex> lock(pauseMutex_);
        // With a predicate that is always false, notifications do not end the wait; each pass
        // lasts 100 ms unless a stop comes first.
        pauseChanged_.wait_for(lock, stop_.get_token(), std::chrono::milliseconds(100), [] { return false; });
    }
    // Only after the GUI has let go of the point is the pause of a sequence honoured.
    waitWhilePaused();
}

} // namespace ordexa
