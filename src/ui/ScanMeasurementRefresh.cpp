/*
 * Turns the worker's per-point notices into redraws of the shown scan's views. pointMeasured
 * records which views are asked for and, on the first point the image lacks, starts the one-shot
 * image timer; imageTimeUp then marks the image as due. refresh runs whatever is due only while
 * holding the worker's acqLock, taken with tryBeginWrite, and re-arms retryTimer_ when the lock is
 * busy. dropPending clears every flag and stops both timers whenever the scan changes, stops being
 * measured or shown, or a refresh throws.
 */
#include "ui/ScanMeasurementRefresh.h"

#include "acquisition/AcqThread.h"
#include "data/XPD.h"
#include "ui/AcquisitionControl.h"

#include <QString>
#include <QTimer>

#include <exception>

namespace ordexa {

ScanMeasurementRefresh::ScanMeasurementRefresh(IAcquisitionHost& host, QObject* parent)
    : QObject(parent), host_(host) {
    imageTimer_ = new QTimer(this);
    imageTimer_->setSingleShot(true);
    imageTimer_->setInterval(kImageDelayMs);
    connect(imageTimer_, &QTimer::timeout, this, [this] { imageTimeUp(); });
    retryTimer_ = new QTimer(this);
    retryTimer_->setSingleShot(true);
    retryTimer_->setInterval(kRetryMs);
    connect(retryTimer_, &QTimer::timeout, this, [this] { refresh(); });
}

void ScanMeasurementRefresh::attach(TAcqThread* thread) {
    // A new run starts with nothing pending and failed_ cleared, so each run reports its own first
    // failure.
    dropPending();
    thread_ = thread;
    failed_ = false;
}

void ScanMeasurementRefresh::pointMeasured(TXPD& scan, bool scans, bool image) {
    if (!thread_ || failed_)
        return;
    if (scan_ != &scan)
        dropPending();
    scan_ = &scan;
    scansPending_ = scansPending_ || scans;
    // A pending image does not restart the timer: with points every 300 ms the image is still
    // computed 1000 ms after the first of them.
    if (image && !imagePending_) {
        imagePending_ = true;
        imageTimer_->start();
    }
    refresh();
}

void ScanMeasurementRefresh::imageTimeUp() {
    if (!imagePending_)
        return;
    imagePending_ = false;
    imageDue_ = true;
    refresh();
}

void ScanMeasurementRefresh::dropPending() {
    scan_ = nullptr;
    scansPending_ = imagePending_ = imageDue_ = false;
    imageTimer_->stop();
    retryTimer_->stop();
}

TXPD* ScanMeasurementRefresh::followedScan() const {
    // The pending work is kept only while the worker's Task and the host's shown item are both
    // still this scan.
    if (!thread_ || !scan_ || thread_->Task.load() != scan_ || host_.shownItem() != scan_)
        return nullptr;
    return scan_;
}

void ScanMeasurementRefresh::refresh() {
    if (!scansPending_ && !imageDue_)
        return;
    TXPD* scan = followedScan();
    if (!scan) {
        dropPending();
        return;
    }
    TSimpleLock& lock = thread_->acqLock;
    if (!lock.tryBeginWrite()) {
        retryTimer_->start();
        return;
    }
    QString error;
    try {
        if (scansPending_) {
            scansPending_ = false;
            host_.refreshScanViews(*scan);
        }
        if (imageDue_) {
            imageDue_ = false;
            host_.refreshScanImage(*scan);
        }
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("Unknown error");
    }
    // endWrite sits after the try block, so the lock is released whether the refresh threw or not.
    lock.endWrite();
    if (!error.isEmpty()) {
        // Once a run: the next point would fail the same way.
        dropPending();
        failed_ = true;
        host_.reportError(QStringLiteral("The scan's views cannot follow the measurement: ") + error);
    }
}

} // namespace ordexa
