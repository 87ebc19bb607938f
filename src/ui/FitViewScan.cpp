// The fit view over the point spectra of a scan: the spectrum at the scan's cursor with its region's
// model, copying coefficients to every point, and fitting every point (or the cursor's row and
// column) in turn as one step of undo.
#include "ui/FitView.h"

#include "data/ScanRegion.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "fitting/MultiPeakCurve.h"
#include "support/NumberText.h"
#include "ui/RegionViewHost.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ordexa {

void FitView::buildScanBar(QVBoxLayout* layout) {
    scanBar_ = new QWidget(this);
    auto* bar = new QHBoxLayout(scanBar_);
    bar->setContentsMargins(0, 0, 0, 0);
    auto button = [&](const QString& text, const QString& hint, auto slot) {
        auto* b = new QToolButton(scanBar_);
        b->setText(text);
        b->setToolTip(hint);
        connect(b, &QToolButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    fitDisabled_.push_back(button(QStringLiteral("Copy prm"),
                                  QStringLiteral("Copy the selected coefficient to every point of the region"),
                                  [this] { copyPrmToPoints(); }));
    fitDisabled_.push_back(button(QStringLiteral("Copy to all"),
                                  QStringLiteral("Store the model's coefficients into every point of the region"),
                                  [this] { copyFitToPoints(); }));
    fitPointsButton_ = button(QStringLiteral("Fit All"), QStringLiteral("Fit every point of the region"), [this] {
        if (massFit_)
            stopFit();
        else
            fitPoints(false);
    });
    fitCursorButton_ = button(QStringLiteral("Fit cursor"),
                              QStringLiteral("Fit the points on the cursor's polar row and azimuth column"), [this] {
                                  if (massFit_)
                                      stopFit();
                                  else
                                      fitPoints(true);
                              });
    polLabel_ = new QLabel(scanBar_);
    azLabel_ = new QLabel(scanBar_);
    bar->addWidget(polLabel_);
    bar->addWidget(azLabel_);
    bar->addStretch(1);
    layout->addWidget(scanBar_);
    scanBar_->hide();
}

void FitView::assignXPD(TXPD& scan) {
    if (fitting())
        return;
    releaseRegions();
    regionBar_->hide();
    xpd_ = &scan;
    scanBar_->show();
    bindScanPoint(scan.az, scan.pol);
}

void FitView::bindScanPoint(int az, int pol) {
    if (!xpd_)
        return;
    scanAz_ = az;
    scanPol_ = pol;
    TXPSRegion* region = xpd_->getRegion(xpd_->reg);
    TWave* point = xpd_->getWaveByIndex(az, pol, xpd_->reg);
    if (!region || !point) {
        bind(nullptr);
    } else {
        bind(region, point);
        setWindowTitle(QStringLiteral("Fit - ") + QString::fromStdString(xpd_->Title + " / " + region->Title));
    }
    polLabel_->setText(QString::fromStdString(xpd_->PolTitle + " = " + formatGeneral(xpd_->getPolAngle(pol), 6)));
    azLabel_->setText(QString::fromStdString(xpd_->AzTitle + " = " + formatGeneral(xpd_->getAzAngle(az), 6)));
}

QString FitView::scanLabels() const {
    return polLabel_->text() + QStringLiteral("; ") + azLabel_->text();
}

void FitView::copyPrmToPoints() {
    const int row = selectedRow();
    if (!xpd_ || !region_ || !logic_.source() || row < 1 || fitting())
        return;
    beginChange();
    xpd_->copyRegSettings(*logic_.source(), false, false, row - 1);
    endChange("Fit: copy " + logic_.cell(row, TFitLogic::colCoefName) + " to every point");
}

void FitView::copyFitToPoints() {
    if (!xpd_ || !region_ || !logic_.source() || fitting())
        return;
    beginChange();
    xpd_->copyRegSettings(*logic_.source(), false, true, -1);
    endChange("Fit: copy the model to every point");
}

void FitView::fitPoints(bool cursorOnly) {
    if (!xpd_ || !region_ || fitting())
        return;
    TXPD& scan = *xpd_;
    const int curAz = scan.az, curPol = scan.pol;
    beginChange();
    massFit_ = true;
    stopAll_ = false;
    updateEnabled();
    fitPointsButton_->setText(QStringLiteral("STOP"));
    fitCursorButton_->setText(QStringLiteral("STOP"));
    const unsigned generation = generation_;
    const int polCount = scan.getWaveCount();
    for (int p = 0; p < polCount && !stopAll_ && generation == generation_; ++p) {
        const int azCount = scan.getWaveCount(p);
        for (int a = 0; a < azCount && !stopAll_ && generation == generation_; ++a) {
            if (cursorOnly && p != curPol && a != curAz)
                continue;
            if (!scan.getWaveByIndex(a, p, scan.reg))
                continue;
            bindScanPoint(a, p);
            scan.loadPointVars(a, p, scan.reg);
            if (!startFit())
                continue;
            while (fitPending_ && generation == generation_)
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 200);
        }
    }
    if (generation != generation_)
        return; // the view let go of the scan meanwhile
    massFit_ = false;
    fitPointsButton_->setText(QStringLiteral("Fit All"));
    fitCursorButton_->setText(QStringLiteral("Fit cursor"));
    bindScanPoint(curAz, curPol);
    // bindScanPoint started a new view history; the loop is one step of the document's.
    endChange(cursorOnly ? "Fit cursor" : "Fit all points");
    updateEnabled();
}

} // namespace ordexa
