#pragma once
// TAcqThread: the one worker thread that measures an item of the experiment tree: a region, a spectrum
// set, or a folder with everything measurable below it. It switches the analyzer on, measures every
// region sweep by sweep and step by step, and leaves the analyzer in stand-by whatever happens.
//
// Results do not travel through messages: the worker writes the counts straight into the region under
// acqLock and then raises plain flags (atomics) that the GUI polls from its 50 ms timer through
// updateTimerTick, which raises the events on the GUI thread. Three small jobs run on the GUI thread by
// synchronous hand-over (IGuiThread): the title, the display-wave rebuild, the display-wave copy. The
// worker never holds acqLock or the status lock while it waits for the GUI thread.
//
// Stop is a stop request honoured before every region, sweep and step. Two waits: the suspension (the
// tool bar's Pause) is a cooperative wait at the same step boundaries, since a thread cannot be
// suspended from outside; the pause of a sequence (`pause`, the acquisition panel's Pause) is honoured
// by the scans at their points, where the GUI may choose the point the scan goes on with (`ia`).
//
// Scan measurements (AcqScan.cpp and one file per scan procedure) walk the grid of a TXPD. The scan's
// grid belongs to the GUI thread, which reads it for its views and its autosave: the worker hands every
// change of it (sizing, each stored spectrum) to the GUI thread, and after every point it lets the GUI
// thread save the measurement while it waits (Instruments::onPointStored), so no reader ever sees a
// spectrum half written and a crash loses at most the point in progress.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "acquisition/AcqStatus.h"
#include "waves/Wave.h"
#include "support/Errors.h"
#include "support/SimpleLock.h"

namespace ordexa {

class IGuiThread;
class IHeatingControl;
class IInstrumentClock;
class IRegionMonochromator;
class IScanAlert;
class TAnalyzer;
class TExperimentItem;
class TMSBManipulator;
class TManipulator;
class TMonochromator;
class TWave;
class TXPD;
class TXPS;
class TXPSRegion;

// A measurement that cannot go on: the monochromator did not move, the analyzer returned too few
// values, a region's window cannot be measured. The message is for the user.
class EAcquisitionError : public EOrdexaError {
public:
    using EOrdexaError::EOrdexaError;
};

class TAcqThread {
public:
    // Everything the worker needs besides the item. The analyzer and the GUI hand-over are required;
    // the monochromator defaults to the one regions use (regionMonochromator()).
    struct Instruments {
        Instruments(TAnalyzer* anAnalyzer = nullptr, IGuiThread* aGui = nullptr)
            : analyzer(anAnalyzer), gui(aGui) {}
        TAnalyzer* analyzer = nullptr;
        IGuiThread* gui = nullptr;
        IRegionMonochromator* monochromator = nullptr;
        // Reads and logs the monochromator's mesh current (regions that use the monochromator).
        std::function<double()> readMeshCurrent;
        // The heating-current control, when the user switched it on.
        IHeatingControl* xantrex = nullptr;
        // What the scans move: the program's manipulator and monochromator (Instruments.h) unless
        // given. A monochromator given here also sets the regions' excitation energies.
        TManipulator* manipulator = nullptr;
        TMonochromator* scanMonochromator = nullptr;
        // The clock of the scans' fixed waits; the real one unless given.
        IInstrumentClock* clock = nullptr;
        // Runs on the GUI thread after every finished scan point while the worker waits, with the
        // scan measured: the point's spectra are stored and nothing of the measurement changes until
        // it returns (the autosave). An exception ends the run with its message.
        std::function<void(TExperimentItem& scan)> onPointStored;
        // The sound for a scan spectrum that starts with zero counts (the window's beep); none
        // headless, where the status line says it.
        IScanAlert* alert = nullptr;
    };

    // Set before start(); onItemStart runs on the worker, the others on the GUI thread from
    // updateTimerTick.
    std::function<void(TAcqThread&)> onStateChange;
    std::function<void(TXPSRegion*)> onNewData;
    std::function<void(TExperimentItem*, double pol, double az, int iPol, int iAz)> onAngleDone;
    std::function<void(TXPSRegion&)> onRegDone;
    std::function<void(TExperimentItem&)> onItemStart;

    // --- flags shared with the GUI: data first, then the flag ---------------------------------------
    std::atomic<double> energy{0};
    std::atomic<TXPSRegion*> newDataReg{nullptr};
    std::atomic<bool> newData{false};
    std::atomic<bool> angleDone{false};
    std::atomic<TExperimentItem*> angleTask{nullptr};
    std::atomic<TXPSRegion*> regDone{nullptr};
    std::atomic<double> aPol{0}, aAz{0};
    std::atomic<int> iPol{0}, iAz{0}, iReg{0};
    std::atomic<bool> active{false};
    std::atomic<int> ia{0};
    std::atomic<bool> wait{false};
    std::atomic<bool> waitForUpdateTimer{false};
    std::atomic<bool> stopByButton{false};
    std::atomic<TExperimentItem*> Task{nullptr};
    std::atomic<TXPSRegion*> TaskReg{nullptr};
    std::atomic<int> updateTimerCNT{0};

    // Guards the channel waves, the acquisition record and the current step of the region being
    // filled. Waits fail after the limit and never take the lock.
    TSimpleLock acqLock;

    // The display wave copied on the GUI thread for the scan views (copyDispWave).
    TWave w;
    TXPSRegion* reg = nullptr;

    // Created idle; start() runs the body on a new thread.
    TAcqThread(TExperimentItem& rootTask, const Instruments& instruments,
               std::chrono::milliseconds acqLockWaitLimit = TSimpleLock::defaultWaitLimit);
    // Requests termination and waits for the body to end. Destroy it when `active` is false (the GUI
    // thread must not be waited for while the worker hands it a job).
    virtual ~TAcqThread();
    TAcqThread(const TAcqThread&) = delete;
    TAcqThread& operator=(const TAcqThread&) = delete;

    TExperimentItem& RootTask() const { return rootTask_; }

    void start();
    // A termination request; honoured at the next region, sweep or step.
    void terminate();
    // The Stop button: a termination request remembered as the user's.
    void stop();
    bool terminated() const;
    // Waits for the body to end (the headless callers' way to wait).
    void waitFor();

    // Suspension (the tool bar's Pause): the worker waits at the next step boundary until it is
    // lifted or the worker is stopped.
    void setSuspend(bool value);
    bool suspended() const { return suspend_.load(); }
    // True while the worker waits in a suspension.
    bool isWaitingInSuspend() const { return inSuspend_.load(); }

    // The pause of a sequence: the scans that honour it wait at their next point until it is lifted
    // or the worker is stopped; meanwhile the GUI may set `ia` to the point to go on with.
    void setPause(bool value);
    bool paused() const { return pause_.load(); }
    // True while a scan waits at a point for the pause to be lifted.
    bool isWaitingInPause() const { return inPause_.load(); }

    // The status texts (the GUI reads them from onStateChange).
    void getState(std::string& error, std::string& status, std::string& status2, double& currentEnergy) const;
    TAcqStatus& status() { return status_; }
    const TAcqStatus& status() const { return status_; }
    std::string caption() const;

    // The GUI's timer tick (every 50 ms, on the GUI thread): raises the events for what the worker
    // flagged since the last tick.
    void updateTimerTick();

protected:
    // The thread body.
    void Execute();
    void AcqItem(TExperimentItem& item);
    void AcqXPS(TXPS& set);
    // Scan measurements are the business of the scan procedures, which derive from this class.
    virtual void AcqXPD(TExperimentItem& scan);
    // Measures one region; false when it has no enabled channel (nothing was done).
    bool AcqRegion(TXPSRegion& region);

    // After a scan point: publishes it, waits until the GUI has taken it and finished with it, then
    // waits while paused.
    void scanPointHandshake(TExperimentItem* scan, double pol, double az, int indexPol, int indexAz,
                            int indexReg);
    // Copies `region`'s display wave into `w` on the GUI thread.
    void copyDispWave(TXPSRegion& region);
    // Waits while suspended (and not terminated), with status "paused".
    void waitWhileSuspended();
    // Waits while the sequence is paused (and not terminated), with status "paused".
    void waitWhilePaused();

    // --- scans (AcqScan.cpp, AcqXPDAngle.cpp, AcqXPDAngleMSB.cpp, AcqXPDCIS.cpp) --------------------
    void AcqXPDAngle(TXPD& scan);
    void AcqXPDAngleMSB(TXPD& scan, TMSBManipulator& manipulator);
    void AcqXPDCIS(TXPD& scan);

    // --- peak-following scans (AcqXPDMonoCalib2D.cpp, AcqXPDMonoCalib1D.cpp, AcqXPDTimeScan.cpp,
    // SearchPeak.cpp, AcqFollowScan.cpp) ------------------------------------------------------------
    void AcqXPDMonoCalib2D(TXPD& scan);
    void AcqXPDMonoCalib1D(TXPD& scan);
    void AcqXPDTimeScan(TXPD& scan);
    // Moves the region's window onto its line, found in a quick widened spectrum (PeakSearch.h).
    // Nothing found: the window stays and the status line says so. A stop meanwhile gives "Aborted
    // by user" with the window unchanged.
    void SearchPeak(TXPD& scan, TXPSRegion& region);
    // Stores a copy of the region's display spectrum as the point's, on the GUI thread: `fill` sets
    // its fields and places it. An empty display spectrum ends the run; one that starts with zero
    // counts is told to the user (the alert and the status line).
    void storeFollowedSpectrum(TXPSRegion& region, const std::string& where,
                               const std::function<void(std::unique_ptr<TWave> spectrum)>& fill);
    // The same as point `index` of a sequence's row 0 (lengthened to it), with Az = Pol = index + 1.
    void storeSequenceSpectrum(TXPD& scan, TXPSRegion& region, int r, int index, const std::string& label,
                               const std::string& where);
    // After a point of the sequences: the save, then the point published and the wait for the GUI
    // and while paused (scanPointHandshake).
    void finishSequencePoint(TXPD& scan, double pol, double az, int indexAz, int indexReg);
    // Runs a peak-following scan; its regions get their windows and excitation energies back
    // whatever ends it (FollowedRegions.h).
    void followRegions(TXPD& scan, const std::function<void()>& body);

    TManipulator& scanManipulator() const;
    TMonochromator& scanMonochromatorDevice() const;
    IInstrumentClock& clock() const;
    // A termination request: the error text "Aborted by user" and true.
    bool abortRequested();
    // The secondary status line gains a dot (before each region of a point).
    void addDot();
    // Runs `change` of the scan on the GUI thread (the grid is the GUI thread's).
    void changeScan(const std::function<void()>& change);
    // A copy of the region's display spectrum, made on the GUI thread, handed to `place` there, which
    // sets its fields and stores it in the scan.
    void storeSpectrum(TXPSRegion& region, const std::function<void(std::unique_ptr<TWave> spectrum)>& place);
    // Measures every smart region once with Smart switched off and hands the copy of its display
    // spectrum to `store` (on the GUI thread) with the region's index; with `keepExcit` the region's
    // excitation energy is put back after. False when the scan was stopped meanwhile.
    bool calibrateSmartRegions(TXPD& scan, bool keepExcit,
                               const std::function<void(int region, std::unique_ptr<TWave>)>& store);
    // A fixed wait of the scans on the instruments' clock; a stop ends it early.
    void scanWait(std::chrono::milliseconds duration);
    // Region settings the scans change for a while, under acqLock: the GUI draws the region meanwhile.
    void setRegionSmart(TXPSRegion& region, bool smart);
    void setRegionExcit(TXPSRegion& region, double excit);
    // After every point: the GUI thread saves (onPointStored), then the point is published.
    void savePoint(TXPD& scan);
    void finishPoint(TXPD& scan, double pol, double az, int indexPol, int indexAz, int indexReg);

    void setState(const std::string& text) { status_.setState(text); }
    void setState2(const std::string& text) { status_.setState2(text); }
    void setErrState(const std::string& text) { status_.setErrState(text); }
    void setEnergyMsg(double value) { status_.setEnergyMsg(value); }

    TAnalyzer& analyzer() const { return *instruments_.analyzer; }
    IGuiThread& gui() const { return *instruments_.gui; }

private:
    void setCaption(const std::string& text);
    void showCaption();
    // The region's acquisition: everything after the checks of AcqRegion.
    void measureRegion(TXPSRegion& region, int channelCount);

    TExperimentItem& rootTask_;
    Instruments instruments_;
    TAcqStatus status_;
    mutable std::mutex captionMutex_;
    std::string caption_;

    std::atomic<bool> suspend_{false};
    std::atomic<bool> inSuspend_{false};
    std::atomic<bool> pause_{false};
    std::atomic<bool> inPause_{false};
    // The monochromator link made for a monochromator given in Instruments.
    std::unique_ptr<IRegionMonochromator> ownMonoLink_;
    std::mutex pauseMutex_;
    std::condition_variable_any pauseChanged_;

    std::stop_source stop_;
    std::jthread thread_;
};

} // namespace ordexa
