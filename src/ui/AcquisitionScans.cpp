#include "ui/AcquisitionScans.h"

#include "acquisition/AcqThread.h"
#include "acquisition/Analyzer.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/NumberText.h"
#include "ui/AcquisitionControl.h"
#include "ui/AcquisitionPanel.h"

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

namespace ordexa {

AcquisitionScans::AcquisitionScans(AcquisitionPanel& panel, IAcquisitionHost& host, QObject* parent)
    : QObject(parent), panel_(panel), host_(host), refresh_(host) {
    connect(panel_.sequencePause(), &QToolButton::clicked, this, [this] { pauseClicked(); });
    connect(panel_.sequenceSpinner(), &QSpinBox::valueChanged, this, [this](int v) { pointChosen(v); });
    connect(panel_.showNewData(), &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            return;
        if (TExperimentItem* shown = host_.shownItem(); shown && shown->kind() == ItemKind::XPD)
            host_.showLiveSpectrum(static_cast<TXPD&>(*shown), nullptr);
    });
}

void AcquisitionScans::attach(TAcqThread* thread) {
    thread_ = thread;
    refresh_.attach(thread);
    if (!thread_)
        return;
    // The sequence's pause as the button stands, so that a scan can start paused.
    thread_->setPause(panel_.sequencePause()->isChecked());
    thread_->onAngleDone = [this](TExperimentItem* scan, double pol, double az, int iPol, int iAz) {
        angleDone(scan, pol, az, iPol, iAz);
    };
}

void AcquisitionScans::runEnded() {
    thread_ = nullptr;
    refresh_.attach(nullptr);
    panel_.sequencePause()->setChecked(false);
    panel_.sequenceSpinner()->setEnabled(false);
}

TXPD* AcquisitionScans::measuredScan() const {
    if (!thread_)
        return nullptr;
    TExperimentItem* task = thread_->Task.load();
    return task && task->kind() == ItemKind::XPD ? static_cast<TXPD*>(task) : nullptr;
}

TXPD* AcquisitionScans::shownMeasuredScan() const {
    TXPD* scan = measuredScan();
    return scan && host_.shownItem() == scan ? scan : nullptr;
}

void AcquisitionScans::angleDone(TExperimentItem* item, double, double, int iPol, int iAz) {
    if (!thread_)
        return;
    // A worker that waits for its points (the hand-shake) waits while the views follow.
    thread_->wait = true;
    if (item && item->kind() == ItemKind::XPD && host_.shownItem() == item) {
        auto& scan = static_cast<TXPD&>(*item);
        if (panel_.refreshRegions()->isChecked()) {
            // A new row: the point view passes the row before first.
            if (iPol > 0 && iAz == 0)
                host_.showScanPoint(scan, iPol - 1, 0);
            host_.showScanPoint(scan, iPol, iAz);
        }
        refresh_.pointMeasured(scan, panel_.refreshScans()->isChecked(), panel_.refreshImage()->isChecked());
    }
    thread_->wait = false;
    if (!measuredScan())
        return;
    {
        const QSignalBlocker block(panel_.sequenceSpinner());
        panel_.sequenceSpinner()->setValue(thread_->ia.load());
    }
    showPosition();
    if (thread_->paused()) {
        panel_.sequencePause()->setChecked(true);
        panel_.sequenceSpinner()->setEnabled(true);
    }
}

void AcquisitionScans::pauseClicked() {
    QToolButton* button = panel_.sequencePause();
    // The click has toggled the button already: checked now means it was up.
    const bool wasUp = button->isChecked();
    if (!thread_)
        return; // before a run the button says how the next one starts
    if (wasUp) {
        // The pause is asked for; the button goes down when the scan reports that it waits.
        button->setChecked(false);
        if (TXPD* scan = measuredScan())
            panel_.sequenceSpinner()->setMaximum(std::max(0, scan->getWaveCount(0) - 1));
        thread_->setPause(true);
    } else {
        panel_.sequenceSpinner()->setEnabled(false);
        thread_->setPause(false);
    }
}

void AcquisitionScans::pointChosen(int index) {
    if (!thread_ || !thread_->paused() || !panel_.sequenceSpinner()->isEnabled())
        return;
    thread_->ia = index;
    showPosition();
}

void AcquisitionScans::showPosition() {
    TXPD* scan = measuredScan();
    if (!scan)
        return;
    const int index = thread_->ia.load();
    const TWave* w = scan->getWaveByIndex(index, thread_->iPol.load(), std::max(scan->reg, 0));
    panel_.positionLabel()->setText(
        w ? QString::fromStdString(formatGeneral(w->Az, 8))
          : QStringLiteral("?") + QString::fromStdString(formatGeneral(index * scan->azStep + scan->azStart, 8)));
}

void AcquisitionScans::newData(TXPSRegion* region, TAnalyzer& analyzer) {
    TXPD* scan = shownMeasuredScan();
    if (!scan || !panel_.showNewData()->isChecked())
        return;
    if (!region) {
        host_.showLiveSpectrum(*scan, nullptr);
        return;
    }
    if (scan->getRegion(std::max(scan->reg, 0)) != region)
        return;
    // The worker writes the region's fields and channels under the lock: the display is built from
    // them as they stand between two steps.
    {
        TSimpleLock::WriteGuard guard(thread_->acqLock);
        region->computeDispWave(analyzer, nullptr);
    }
    host_.showLiveSpectrum(*scan, &region->DispData);
}

} // namespace ordexa
