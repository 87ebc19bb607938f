#pragma once
// The scan views of the window following a scan while it is measured, as the acquisition panel's
// "Refresh Scans" and "Refresh Image" ask: after every point the curves through the cursor and the
// spectrum at the cursor are drawn again with the points measured so far, and the image is computed
// again a second after the first point it does not show yet. Computing it a second after the *last*
// point, as the image view does for the changes of its parameters, would never show a map whose points
// come faster than that until the run ends; this way it follows at most once a second.
//
// The grid scans do not wait for the window: while the views read, the worker is measuring the next
// point. The scan's grid changes only on the GUI thread (the worker hands every spectrum over), but
// the worker writes the fields of the region it measures (its window, excitation energy and counts)
// under its acqLock, and the point values and the image read them. So the views read only while this
// class holds acqLock. It never waits for the lock: when the worker holds it, the refresh is tried
// again a moment later, and the GUI thread goes on meanwhile.
#include <QObject>

class QTimer;

namespace ordexa {

class IAcquisitionHost;
class TAcqThread;
class TXPD;

class ScanMeasurementRefresh : public QObject {
public:
    // How long after the first point it does not show the image is computed again, and how soon a
    // refresh that found the lock held is tried again.
    static constexpr int kImageDelayMs = 1000;
    static constexpr int kRetryMs = 20;

    explicit ScanMeasurementRefresh(IAcquisitionHost& host, QObject* parent = nullptr);

    // The running worker; null when the run has ended, which drops whatever was pending (the scan's
    // views are built anew then and read the finished scan themselves).
    void attach(TAcqThread* thread);
    // A point of `scan` was measured and the window shows the scan: the views follow it as asked.
    void pointMeasured(TXPD& scan, bool scans, bool image);

    // For tests: whether a refresh waits (for the lock, or the image for its second).
    bool pending() const { return scansPending_ || imagePending_ || imageDue_; }

private:
    // Runs what is due, under the lock; tried again later when the worker holds it.
    void refresh();
    void imageTimeUp();
    void dropPending();
    // The scan the refreshes are for, while it is still the one measured and shown; else null.
    TXPD* followedScan() const;

    IAcquisitionHost& host_;
    TAcqThread* thread_ = nullptr;
    TXPD* scan_ = nullptr;
    bool scansPending_ = false;
    bool imagePending_ = false; // a point arrived that the image does not show yet
    bool imageDue_ = false;     // ... and its second is over
    bool failed_ = false;       // a refresh failed this run (reported once)
    QTimer* imageTimer_ = nullptr;
    QTimer* retryTimer_ = nullptr;
};

} // namespace ordexa
