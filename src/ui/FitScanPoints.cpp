/*
 * Drives the fit window over a scan's point spectra. The constructor builds a hidden bar of
 * buttons and arrows, and assign() shows it and binds the point at the scan's cursor to the
 * FitView. step() moves through polar rows and azimuth points, clamped to the grid, and emits
 * pointChosen so the scan views can follow. The copy actions wrap copyRegSettings in the view's
 * beginChange/endChange. fitPoints runs the workspace's scan fit in one blocking call, sets
 * fitting_ and the STOP captions around it, and then shows the saved cursor point again.
 */
#include "ui/FitScanPoints.h"

#include "data/ScanRegion.h"
#include "data/XPD.h"
#include "data/XPDFitAll.h"
#include "data/XPSRegion.h"
#include "fitting/FitMethod.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/Progress.h"
#include "ui/FitView.h"
#include "ui/RegionViewHost.h"
#include "workspace/Workspace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace ordexa {

namespace {

// The window's progress display for a fit of every point, which the fit window's STOP breaks off too.
class ScanFitProgress : public IProgress {
public:
    // Holds references to the display and to the view's stop flag, not copies, so a STOP set
    // during the run is seen at the next progress event; fitPoints keeps this object on its stack
    // for the whole call.
    ScanFitProgress(IProgress& display, const bool& stop) : display_(display), stop_(stop) {}
    ProgressAnswer FitEvent(double percent) override {
        const ProgressAnswer answer = display_.FitEvent(percent);
        // The display is always updated first; a set stop flag then overrides whatever it
        // answered.
        return stop_ ? ProgressAnswer::UserBreak : answer;
    }
    void ProgressCaption(const std::string& text) override { display_.ProgressCaption(text); }

private:
    IProgress& display_;
    const bool& stop_;
};

} // namespace

FitScanPoints::FitScanPoints(FitView& view, IRegionViewHost& host)
    : QObject(&view), view_(view), host_(host) {
    // Parented to the view so Qt deletes it with the view; it stays hidden until assign().
    bar_ = new QWidget(&view);
    auto* bar = new QHBoxLayout(bar_);
    bar->setContentsMargins(0, 0, 0, 0);
    // Makes a tool button wired to slot and returns it, so the caller can keep it in fitDisabled_
    // or a member.
    auto button = [&](const QString& text, const QString& hint, auto slot) {
        auto* b = new QToolButton(bar_);
        b->setText(text);
        b->setToolTip(hint);
        connect(b, &QToolButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    fitDisabled_.push_back(
        button(QStringLiteral("Copy prm"),
               QStringLiteral("Copy the selected coefficient to every point of the region"),
               [this] { copyPrmToPoints(); }));
    fitDisabled_.push_back(
        button(QStringLiteral("Copy to all"),
               QStringLiteral("Store the model's coefficients into every point of the region"),
               [this] { copyFitToPoints(); }));
    // Not in fitDisabled_: while a fit of points runs it reads STOP and stays clickable, sending
    // the click to the view's stopFit instead of starting another fit.
    fitPointsButton_ =
        button(QStringLiteral("Fit All"), QStringLiteral("Fit every point of the region"), [this] {
            if (fitting_)
                view_.stopFit();
            else
                fitPoints(false);
        });
    fitCursorButton_ =
        button(QStringLiteral("Fit cursor"),
               QStringLiteral("Fit the points on the cursor's polar row and azimuth column"), [this] {
                   if (fitting_)
                       view_.stopFit();
                   else
                       fitPoints(true);
               });
    polLabel_ = new QLabel(bar_);
    azLabel_ = new QLabel(bar_);
    // Arrows beside each label step through the scan here; the scan views' cursor comes along.
    auto arrow = [&](Qt::ArrowType type, const QString& hint, int dPol, int dAz) {
        auto* b = new QToolButton(bar_);
        b->setArrowType(type);
        b->setToolTip(hint);
        // A held arrow keeps stepping; step() ignores clicks while a fit runs and at the grid's
        // edges.
        b->setAutoRepeat(true);
        connect(b, &QToolButton::clicked, this, [this, dPol, dAz] { step(dPol, dAz); });
        fitDisabled_.push_back(b);
        bar->addWidget(b);
    };
    arrow(Qt::LeftArrow, QStringLiteral("Previous polar row"), -1, 0);
    bar->addWidget(polLabel_);
    arrow(Qt::RightArrow, QStringLiteral("Next polar row"), 1, 0);
    arrow(Qt::LeftArrow, QStringLiteral("Previous azimuth point"), 0, -1);
    bar->addWidget(azLabel_);
    arrow(Qt::RightArrow, QStringLiteral("Next azimuth point"), 0, 1);
    bar->addStretch(1);
    bar_->hide();
}

void FitScanPoints::setButtonsEnabled(bool enabled) {
    for (QWidget* w : fitDisabled_)
        w->setEnabled(enabled);
}

void FitScanPoints::assign(TXPD& scan) {
    xpd_ = &scan;
    bar_->show();
    // Starts at the scan's own cursor indices.
    showPoint(scan.az, scan.pol);
}

void FitScanPoints::release() {
    // Clearing fitting_ here means FitView::fitting() no longer counts this bar as fitting.
    fitting_ = false;
    xpd_ = nullptr;
    bar_->hide();
}

void FitScanPoints::showPoint(int az, int pol) {
    if (!xpd_)
        return;
    // The indices are kept even when no point exists there, so step() moves on from them and the
    // labels still show the angles.
    az_ = az;
    pol_ = pol;
    TXPSRegion* region = xpd_->getRegion(xpd_->reg);
    TWave* point = xpd_->getWaveByIndex(az, pol, xpd_->reg);
    // A missing region or point leaves the view with nothing bound.
    if (!region || !point) {
        view_.bind(nullptr);
    } else {
        // The point's wave becomes the fit's spectrum in place of the region's display data.
        view_.bind(region, point);
        view_.setWindowTitle(QStringLiteral("Fit - ") +
                             QString::fromStdString(xpd_->Title + " / " + region->Title));
    }
    polLabel_->setText(
        QString::fromStdString(xpd_->PolTitle + " = " + formatGeneral(xpd_->getPolAngle(pol), 6)));
    azLabel_->setText(QString::fromStdString(xpd_->AzTitle + " = " + formatGeneral(xpd_->getAzAngle(az), 6)));
}

void FitScanPoints::step(int dPol, int dAz) {
    if (!xpd_ || view_.fitting() || xpd_->getWaveCount() == 0)
        return;
    // The azimuth limit is read from the new row, since rows may differ in length; max(0, …) keeps
    // the upper bound from falling below 0 for an empty row. Example: with 3 rows and row 2
    // holding 5 points, step(1, 1) from pol 2, az 4 stays at pol 2, az 4.
    const int pol = std::clamp(pol_ + dPol, 0, xpd_->getWaveCount() - 1);
    const int az = std::clamp(az_ + dAz, 0, std::max(0, xpd_->getWaveCount(pol) - 1));
    // An arrow pressed at an edge changes nothing and emits nothing.
    if (pol == pol_ && az == az_)
        return;
    showPoint(az, pol);
    emit pointChosen(xpd_, pol, az);
}

QString FitScanPoints::labels() const {
    return polLabel_->text() + QStringLiteral("; ") + azLabel_->text();
}

void FitScanPoints::copyPrmToPoints() {
    TFitLogic& logic = view_.logic();
    const int row = view_.selectedRow();
    // The coefficient index is row − 1, so selected row 3 copies coefficient 2; no selection or
    // row 0 does nothing.
    if (!xpd_ || !view_.region() || !logic.source() || row < 1 || view_.fitting())
        return;
    // With a scan bound, beginChange also captures every point's fit, so endChange records the
    // copy into all points as one step.
    view_.beginChange();
    xpd_->copyRegSettings(*logic.source(), false, false, row - 1);
    view_.endChange("Fit: copy " + logic.cell(row, TFitLogic::colCoefName) + " to every point");
}

void FitScanPoints::copyFitToPoints() {
    TFitLogic& logic = view_.logic();
    if (!xpd_ || !view_.region() || !logic.source() || view_.fitting())
        return;
    view_.beginChange();
    // Same undo wrapping as copyPrmToPoints, but with the third flag set and -1 in place of a
    // single coefficient index.
    xpd_->copyRegSettings(*logic.source(), false, true, -1);
    view_.endChange("Fit: copy the model to every point");
}

void FitScanPoints::fitPoints(bool cursorOnly) {
    if (!xpd_ || !view_.region() || view_.fitting())
        return;
    // The method is looked up by the combo box's text; an unknown name does nothing.
    const IFitMethod* m = findFitMethod(view_.method().toStdString());
    if (!m)
        return;
    TXPD& scan = *xpd_;
    // The cursor is saved so that the same point can be shown again after the run.
    const int curAz = scan.az, curPol = scan.pol;
    // The fit of ordexa-cli fit-scan: every point from its fitted neighbour, on every core.
    TScanFitOptions options;
    options.region = scan.reg;
    options.method = m;
    options.stopExponent = view_.logic().stopExponent();
    options.reduction = view_.logic().reduction();
    options.quickPosition = view_.quickSearch();
    options.start = TScanFitStart::neighbour;
    // The polar and azimuth ranges collapse onto the cursor's angles, and cross takes the row and
    // column through them.
    if (cursorOnly) {
        // The cursor's polar row and azimuth column.
        options.polFrom = options.polTo = scan.getPolAngle(curPol);
        options.azFrom = options.azTo = scan.getAzAngle(curAz);
        options.cross = true;
    }
    // Set before updateEnabled so that FitView::fitting() reports the run and the other controls
    // go off.
    fitting_ = true;
    view_.clearStop();
    view_.updateEnabled();
    fitPointsButton_->setText(QStringLiteral("STOP"));
    fitCursorButton_->setText(QStringLiteral("STOP"));
    // The view's stop flag was cleared just above, so only a STOP pressed during this run breaks
    // it off.
    ScanFitProgress progress(currentProgress(), view_.stopRequested());
    TScanFitReport report;
    std::string failure;
    try {
        // Blocks until the fit ends or the wrapper answers UserBreak; an EOrdexaError becomes a
        // message instead of a report.
        report = host_.workspace().fitScan(scan, options, {}, &progress);
    } catch (const EOrdexaError& e) {
        failure = e.message();
    }
    // Reset before showPoint and updateEnabled below so they see no run in progress.
    fitting_ = false;
    fitPointsButton_->setText(QStringLiteral("Fit All"));
    fitCursorButton_->setText(QStringLiteral("Fit cursor"));
    // Fitted is the point count minus the failed ones: 120 points with 3 failed logs "117 points
    // fitted, 3 failed", plus ", stopped" if the run was broken off.
    if (!failure.empty())
        host_.viewPrompter().showMessage(failure, PromptKind::Error);
    else
        view_.logLine(QStringLiteral("%1 (%2): %3 points fitted, %4 failed%5")
                          .arg(cursorOnly ? QStringLiteral("Fit cursor") : QStringLiteral("Fit all points"),
                               view_.method())
                          .arg(qsizetype(report.points.size()) - report.failed)
                          .arg(report.failed)
                          .arg(report.stopped ? QStringLiteral(", stopped") : QString()));
    // Rebinding the saved point loads its newly fitted model into the view.
    showPoint(curAz, curPol);
    // Sent after a failure or a stop too.
    emit sourceChanged(view_.region());
    view_.updateEnabled();
}

} // namespace ordexa
