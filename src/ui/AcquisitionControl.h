#pragma once
// The main window's acquisition control: the Connect button with its choice of analyzer, Start, Stop,
// Pause, the autosave and auto-disconnect toggles, the analyzer status shape and the acquisition panel
// under the tool bar. It owns the acquisition thread and polls it from a 50 ms timer; the main window
// tells it what is selected and shown through IAcquisitionHost and asks it what is being measured when
// it paints the tree.
#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QToolBar;
class QWidget;

namespace ordexa {

class IPrompter;
class TAcqThread;
class TAnalyzer;
class TExperimentItem;
class TWave;
class TXPD;
class TXPSRegion;

// What the acquisition control needs from the main window.
class IAcquisitionHost {
public:
    virtual ~IAcquisitionHost() = default;
    // The item Start measures (the focused tree item); null when nothing is selected.
    virtual TExperimentItem* selectedItem() const = 0;
    // The item whose view is shown (dispItem); null for none or a combined view.
    virtual TExperimentItem* shownItem() const = 0;
    // Enables or disables the view of the shown item (disabled while it is measured).
    virtual void setShownViewEnabled(bool enabled) = 0;
    // The shown region's display wave changed: redraw it.
    virtual void redrawShownRegion(TXPSRegion& region) = 0;
    // Rebuilds the view of the selected item.
    virtual void refreshShownView() = 0;
    // Repaints the tree (the measured item's highlighting changed). Safe to call from any thread.
    virtual void repaintTree() = 0;
    // Shows an error the way the main window reports errors; the program goes on.
    virtual void reportError(const QString& message) = 0;
    // Asked before Start measures `item`: true refuses it (the host has said why).
    virtual bool refuseAcquisition(const TExperimentItem& item) {
        (void)item;
        return false;
    }
    // Called once the measurement of `item` is decided, before it begins: the host's views let go of
    // the spectra it will overwrite.
    virtual void releaseForAcquisition(const TExperimentItem& item) { (void)item; }

    // --- the shown scan while it is measured (AcquisitionScans.h) ------------------------------------
    // A point was measured: the views of points move to it ("Refresh Regions").
    virtual void showScanPoint(TXPD& scan, int polIndex, int azIndex) {
        (void)scan, (void)polIndex, (void)azIndex;
    }
    // The scan views follow the new point ("Refresh Scans") and the image is computed again ("Refresh
    // Image"): the views of the scan the window has open. Called under the worker's acqLock
    // (ScanMeasurementRefresh), with the scan shown and being measured.
    virtual void refreshScanViews(TXPD& scan) { (void)scan; }
    virtual void refreshScanImage(TXPD& scan) { (void)scan; }
    // The spectrum of the running point as it grows ("Show New Data"); null removes it.
    virtual void showLiveSpectrum(TXPD& scan, const TWave* live) { (void)scan, (void)live; }
};

// The acquisition as its controls show it. Running, Paused and Stopping (and only they) hold the
// analyzer for a measurement, so "state >= AcqState::Running" asks whether one is under way.
enum class AcqState { Disconnected, Idle, Running, Paused, Stopping };

class AcquisitionControl : public QObject {
    Q_OBJECT
public:
    AcquisitionControl(QWidget* window, IAcquisitionHost& host);
    ~AcquisitionControl() override;

    // Appends the acquisition entries of the tool bar (Connect with its drop-down, the heating-control
    // toggle, the status shape, Start, Stop, Pause, Autosave, Auto-disconnect), left to right.
    void addToToolBar(QToolBar* toolBar);
    // The acquisition panel shown under the tool bar (hidden at start).
    QWidget* panel() const;
    // The checkable "Acquisition panel" action shared by the tool bar and the Tools menu.
    QAction* panelAction() const;

    AcqState acqState() const;
    bool analyzerConnected() const;
    // The item being measured now and the root of the running task; null when nothing runs.
    TExperimentItem* measuredItem() const;
    TExperimentItem* measuredRoot() const;
    // True when `item` is the measured root or lies below it (for the tree highlighting).
    bool isInMeasuredTask(const TExperimentItem& item) const;

    // Commands, also reachable from the tool bar.
    void connectAnalyzer(const QString& kind); // "Simulation" or "Phoibos"
    void disconnectAnalyzer();
    void start();
    void stop();
    void togglePause();

    // The autosave of a running acquisition; true when the time test passed. It writes the measured
    // document to "autosave.exp" in the settings folder (a region or set measured on its own with the
    // document that holds it) and leaves every fileName alone. Call it while the worker writes
    // nothing: at the end of a run, or at a scan point the worker waits at. Write errors are thrown.
    bool autosave(TExperimentItem* exp, bool checkTime);

    // Asked before an item is deleted or a document closed: true when `item` or anything below it
    // is used by the running acquisition (the caller then refuses or asks).
    bool isUsedByAcquisition(const TExperimentItem& item) const;

    // --- for the program's start and for tests -------------------------------------------------------

    // Creates the analyzer of a kind ("Simulation", "Phoibos"); throws when it cannot. The default
    // creates the simulator or the vendor-library driver.
    using AnalyzerFactory = std::function<std::unique_ptr<TAnalyzer>(const QString& kind)>;
    void setAnalyzerFactory(AnalyzerFactory factory);
    // The clock of the autosave's minute test (date-time in days); the local time by default.
    void setClock(std::function<double()> now);
    // Asks before a Start discards measured data; a message box on the window by default. Not owned.
    void setPrompter(IPrompter* prompter);
    // The running (or ended, not yet freed) acquisition thread; null when there is none.
    TAcqThread* acqThread() const;

signals:
    void acqStateChanged(AcqState state);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace ordexa
