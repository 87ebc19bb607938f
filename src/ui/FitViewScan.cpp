// The fit view over the point spectra of a scan: the spectrum at the scan's cursor with its region's
// model, copying coefficients to every point, and fitting every point (or the cursor's row and
// column) on every core as one step of undo, as ordexa-cli fit-scan does.
#include "ui/FitView.h"

#include "data/ScanRegion.h"
#include "data/XPD.h"
#include "data/XPDFitAll.h"
#include "data/XPSRegion.h"
#include "fitting/FitMethod.h"
#include "fitting/MultiPeakCurve.h"
#include "support/Progress.h"
#include "support/NumberText.h"
#include "ui/RegionViewHost.h"
#include "workspace/Workspace.h"

#include <QHBoxLayout>

#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ordexa {

// Builds the scan strip, hidden until assignXPD shows it. The copy buttons and every arrow go into
// fitDisabled_; the two fit buttons stay out of it, and while massFit_ is set a click on either
// calls stopFit instead of fitting.
void FitView::buildScanBar(QVBoxLayout* layout) {
    scanBar_ = new QWidget(this);
    auto* bar = new QHBoxLayout(scanBar_);
    bar->setContentsMargins(0, 0, 0, 0);
    // Makes one tool button on the strip, connected with this view as the context object, and
    // returns it so the caller can keep it or add it to a list.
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
    // During fitPoints massFit_ is set and the caption reads STOP, so a click then stops the fit
    // rather than starting a second one.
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
    // Arrows beside each label step through the scan here; the scan views' cursor comes along.
    auto arrow = [&](Qt::ArrowType type, const QString& hint, int dPol, int dAz) {
        auto* b = new QToolButton(scanBar_);
        b->setArrowType(type);
        b->setToolTip(hint);
        // Holding an arrow walks through several points; every step goes through stepScanPoint,
        // which clamps at the edges of the scan.
        b->setAutoRepeat(true);
        connect(b, &QToolButton::clicked, this, [this, dPol, dAz] { stepScanPoint(dPol, dAz); });
        fitDisabled_.push_back(b);
        bar->addWidget(b);
    };
    // Each label sits between its own pair of arrows: the polar pair changes the row, the azimuth
    // pair the point within that row.
    arrow(Qt::LeftArrow, QStringLiteral("Previous polar row"), -1, 0);
    bar->addWidget(polLabel_);
    arrow(Qt::RightArrow, QStringLiteral("Next polar row"), 1, 0);
    arrow(Qt::LeftArrow, QStringLiteral("Previous azimuth point"), 0, -1);
    bar->addWidget(azLabel_);
    arrow(Qt::RightArrow, QStringLiteral("Next azimuth point"), 0, 1);
    bar->addStretch(1);
    layout->addWidget(scanBar_);
    scanBar_->hide();
}

// Ignored while a fit runs. The view drops any regions it held, swaps the region bar for the scan
// bar and opens at the point the scan itself stores as its cursor.
void FitView::assignXPD(TXPD& scan) {
    if (fitting())
        return;
    releaseRegions();
    regionBar_->hide();
    xpd_ = &scan;
    scanBar_->show();
    bindScanPoint(scan.az, scan.pol);
}

// Takes the azimuth before the polar index, the reverse of scanPointChosen. The stored indices and
// both labels change even when the region or point is missing; the view is then bound to nothing
// instead of keeping the previous spectrum.
void FitView::bindScanPoint(int az, int pol) {
    if (!xpd_)
        return;
    scanAz_ = az;
    scanPol_ = pol;
    // The scan's current region and the spectrum of that region at this point; binding needs both.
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

void FitView::stepScanPoint(int dPol, int dAz) {
    if (!xpd_ || fitting() || xpd_->getWaveCount() == 0)
        return;
    const int pol = std::clamp(scanPol_ + dPol, 0, xpd_->getWaveCount() - 1);
    // getWaveCount() counts polar rows and getWaveCount(pol) the points of one row, so the azimuth
    // is clamped against the new row. Example: at azimuth 9 of a 10-point row, stepping to a
    // 6-point row lands on azimuth 5.
    const int az = std::clamp(scanAz_ + dAz, 0, std::max(0, xpd_->getWaveCount(pol) - 1));
    // A step the clamp cancels, such as the left arrow on row 0, neither rebinds nor tells the
    // scan views.
    if (pol == scanPol_ && az == scanAz_)
        return;
    bindScanPoint(az, pol);
    emit scanPointChosen(xpd_, pol, az);
}

QString FitView::scanLabels() const {
    return polLabel_->text() + QStringLiteral("; ") + azLabel_->text();
}

// Rows below 1 are refused and row - 1 is passed as the coefficient index, so table row 1 is
// coefficient 0. beginChange and endChange make the copy one undo step named after the
// coefficient.
void FitView::copyPrmToPoints() {
    const int row = selectedRow();
    if (!xpd_ || !region_ || !logic_.source() || row < 1 || fitting())
        return;
    beginChange();
    xpd_->copyRegSettings(*logic_.source(), false, false, row - 1);
    endChange("Fit: copy " + logic_.cell(row, TFitLogic::colCoefName) + " to every point");
}

// The whole-model form of copyPrmToPoints: the same copy with its third flag set and index -1,
// again as one undo step.
void FitView::copyFitToPoints() {
    if (!xpd_ || !region_ || !logic_.source() || fitting())
        return;
    beginChange();
    xpd_->copyRegSettings(*logic_.source(), false, true, -1);
    endChange("Fit: copy the model to every point");
}

namespace {

// The window's progress display for a fit of every point, which the fit window's STOP breaks off too.
class ScanFitProgress : public IProgress {
public:
    ScanFitProgress(IProgress& display, const bool& stop) : display_(display), stop_(stop) {}
    // The percentage is always forwarded so the display keeps moving, but once the referenced flag
    // is true the answer is 200 instead of the display's. The flag is read at each event, so a
    // STOP set during the fit takes effect at the next one.
    int FitEvent(double percent) override {
        const int answer = display_.FitEvent(percent);
        return stop_ ? 200 : answer;
    }
    void ProgressCaption(const std::string& text) override { display_.ProgressCaption(text); }

private:
    IProgress& display_;
    // A reference: the flag must outlive this object, as stopAll_ does for the local object in
    // fitPoints.
    const bool& stop_;
};

} // namespace

// Runs synchronously. Options come from the view's own controls, the workspace fits the scan, then
// the fit state and captions are restored on both the success and the error path before the cursor
// point is bound again to show its new fit.
void FitView::fitPoints(bool cursorOnly) {
    if (!xpd_ || !region_ || fitting())
        return;
    // An unknown method name ends the call quietly, before any state has changed.
    const IFitMethod* m = findFitMethod(method().toStdString());
    if (!m)
        return;
    TXPD& scan = *xpd_;
    // The cursor is read from the scan itself, and this same point is bound again after the fit.
    const int curAz = scan.az, curPol = scan.pol;
    // The fit of ordexa-cli fit-scan: every point from its fitted neighbour, on every core.
    TScanFitOptions options;
    options.region = scan.reg;
    options.method = m;
    options.stopExponent = logic_.stopExponent();
    options.reduction = logic_.reduction();
    options.quickPosition = quickSearch_->isChecked();
    options.start = TScanFitStart::neighbour;
    // The ranges are angles, so the cursor's indices go through the scan's angle lookups; each
    // range then holds a single angle.
    if (cursorOnly) {
        // The cursor's polar row and azimuth column.
        options.polFrom = options.polTo = scan.getPolAngle(curPol);
        options.azFrom = options.azTo = scan.getAzAngle(curAz);
        options.cross = true;
    }
    // massFit_ is set before updateEnabled runs, and stopAll_ is cleared so a STOP pressed during
    // an earlier fit does not end this one at once.
    massFit_ = true;
    stopAll_ = false;
    updateEnabled();
    fitPointsButton_->setText(QStringLiteral("STOP"));
    fitCursorButton_->setText(QStringLiteral("STOP"));
    ScanFitProgress progress(currentProgress(), stopAll_);
    TScanFitReport report;
    std::string failure;
    try {
        // Only EOrdexaError is caught; its message is shown in place of the summary line.
        report = host_.workspace().fitScan(scan, options, {}, &progress);
    } catch (const EOrdexaError& e) {
        failure = e.message();
    }
    massFit_ = false;
    fitPointsButton_->setText(QStringLiteral("Fit All"));
    fitCursorButton_->setText(QStringLiteral("Fit cursor"));
    // Example: 40 points with 3 failures log "37 points fitted, 3 failed", with ", stopped"
    // appended when the run was broken off.
    if (!failure.empty())
        host_.viewPrompter().showMessage(failure, PromptKind::Error);
    else
        logLine(QStringLiteral("%1 (%2): %3 points fitted, %4 failed%5")
                    .arg(cursorOnly ? QStringLiteral("Fit cursor") : QStringLiteral("Fit all points"), method())
                    .arg(qsizetype(report.points.size()) - report.failed)
                    .arg(report.failed)
                    .arg(report.stopped ? QStringLiteral(", stopped") : QString()));
    // Rebinding shows the refitted spectrum; sourceChanged then tells the listeners the region's
    // data changed.
    bindScanPoint(curAz, curPol);
    emit sourceChanged(region_);
    updateEnabled();
}

} // namespace ordexa
