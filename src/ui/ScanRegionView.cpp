/*
 * Builds the scan region view's widgets and keeps its cursor. The region box and the polar and
 * azimuth scroll bars are bound to the scan's form through binder_, and each handler copies its
 * control's value into the scan's reg, pol or az before redrawing and emitting cursorMoved. bind()
 * must follow build(): it fills the lists, loads the bound controls, attaches the handlers and
 * steps through region, polar and azimuth with dontupdate_ set, so the whole chain draws once at
 * its end. Every change to the spectra runs through host_.runAction, and afterChange then
 * refreshes the area, the Show box, the chart and the other views.
 */
#include "ui/ScanRegionView.h"

#include "data/ScanSpectraCommand.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/NumberText.h"
#include "support/Progress.h"
#include "ui/BoundControls.h"
#include "ui/ProgressDisplay.h"
#include "ui/RegionViewHost.h"
#include "ui/ScanRegionChart.h"
#include "ui/ScanRegionExport.h"
#include "ui/ScanRegionOperations.h"
#include "workspace/Workspace.h"

#include <qcustomplot.h>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ordexa {

namespace {

// Formats the angle with formatGeneral at 10; only scans of kind rtAcq get a degree sign, and
// every other kind shows the number alone.
QString angleText(const TXPD& x, double angle) {
    QString t = QString::fromStdString(formatGeneral(angle, 10));
    if (x.typ == rtAcq)
        t += QStringLiteral("°");
    return t;
}

} // namespace

// build() comes first because bind() reads and binds the widgets it creates (regions_, the bars,
// showBox_, chart_).
ScanRegionView::ScanRegionView(TXPD& scan, IRegionViewHost& host, QWidget* parent)
    : QWidget(parent), xpd_(scan), host_(host) {
    build();
    bind();
}

ScanRegionView::~ScanRegionView() = default;

void ScanRegionView::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* cursor = new QGridLayout;
    regions_ = new QComboBox(this);
    // The tag ties the box to the frReg entry of the scan's form when bind() loads the controls;
    // the bars and the Show box are tagged the same way.
    setBoundTag(regions_, frReg + 1);
    cursor->addWidget(new QLabel(QStringLiteral("Region:"), this), 0, 0);
    cursor->addWidget(regions_, 0, 1, 1, 2);
    polCaption_ = new QLabel(this);
    polValue_ = new QLineEdit(this);
    polValue_->setReadOnly(true);
    polValue_->setMaximumWidth(110);
    polBar_ = new QScrollBar(Qt::Horizontal, this);
    // A page click moves the polar row by ten rows.
    polBar_->setPageStep(10);
    setBoundTag(polBar_, frPol + 1);
    azCaption_ = new QLabel(this);
    azValue_ = new QLineEdit(this);
    azValue_->setReadOnly(true);
    azValue_->setMaximumWidth(110);
    azBar_ = new QScrollBar(Qt::Horizontal, this);
    setBoundTag(azBar_, frAz + 1);
    cursor->addWidget(polCaption_, 1, 0);
    cursor->addWidget(polValue_, 1, 1);
    cursor->addWidget(polBar_, 1, 2);
    cursor->addWidget(azCaption_, 2, 0);
    cursor->addWidget(azValue_, 2, 1);
    cursor->addWidget(azBar_, 2, 2);
    cursor->setColumnStretch(2, 1);
    layout->addLayout(cursor);

    polRename_ = new QToolButton(this);
    polRename_->setText(QStringLiteral(". . ."));
    polRename_->setToolTip(QStringLiteral("Change axis title"));
    connect(polRename_, &QToolButton::clicked, this, [this] { renameAxisAsked(true); });
    azRename_ = new QToolButton(this);
    azRename_->setText(QStringLiteral(". . ."));
    azRename_->setToolTip(QStringLiteral("Change axis title"));
    connect(azRename_, &QToolButton::clicked, this, [this] { renameAxisAsked(false); });
    cursor->addWidget(polRename_, 1, 3);
    cursor->addWidget(azRename_, 2, 3);

    tools_ = new QWidget(this);
    auto* buttons = new QHBoxLayout(tools_);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto* setRangeButton = new QToolButton(this);
    setRangeButton->setText(QStringLiteral(" Set range"));
    setRangeButton->setPopupMode(QToolButton::InstantPopup);
    setRangeMenu_ = new QMenu(setRangeButton);
    setRangeButton->setMenu(setRangeMenu_);
    connect(setRangeMenu_, &QMenu::aboutToShow, this, &ScanRegionView::rebuildSetRangeMenu);
    buttons->addWidget(setRangeButton);
    // The horizontal up-down: both borders one point spacing to the left or right.
    const QString shiftHint = QStringLiteral("Shift both borders of range in all spectra of this region");
    // Makes the left (-1) and right (+1) buttons. With auto-repeat, holding a button calls
    // shiftRange again and again, and each call is a step of its own.
    for (const auto& [arrow, direction] : {std::pair{Qt::LeftArrow, -1}, std::pair{Qt::RightArrow, 1}}) {
        auto* b = new QToolButton(this);
        b->setArrowType(arrow);
        b->setToolTip(shiftHint);
        b->setAutoRepeat(true);
        // The init-capture copies the direction, because a structured binding taken from the
        // loop's temporary list cannot be captured directly before C++20.
        connect(b, &QToolButton::clicked, this, [this, d = direction] { shiftRange(d); });
        buttons->addWidget(b);
    }
    auto* operations = new QToolButton(this);
    operations->setText(QStringLiteral("Operations"));
    operations->setPopupMode(QToolButton::InstantPopup);
    auto* exportButton = new QToolButton(this);
    exportButton->setText(QStringLiteral("Copy/Export"));
    exportButton->setPopupMode(QToolButton::InstantPopup);
    auto* fit = new QPushButton(QStringLiteral("Fit"), this);
    connect(fit, &QPushButton::clicked, this, &ScanRegionView::fitClicked);
    buttons->addWidget(operations);
    buttons->addWidget(exportButton);
    buttons->addWidget(fit);
    showBox_ = new TRadioGroupBox(QStringLiteral("Show"),
                                  {QStringLiteral("Data [pol,az]"), QStringLiteral("Calib. wave [pol]"),
                                   QStringLiteral("Average of calib. waves")},
                                  this);
    setBoundTag(showBox_, frShow + 1);
    buttons->addWidget(showBox_);
    buttons->addStretch(1);
    layout->addWidget(tools_);

    chart_ = new ScanRegionChart(xpd_, this);
    // A border can be dragged only while the chart shows the point at the cursor, not a
    // calibration spectrum or their mean, and while the host does not lock the scan; a dropped
    // range becomes one setRange step, and its result goes back to the chart.
    chart_->canDrag = [this] { return pointShown() && !host_.isLocked(xpd_); };
    chart_->rangeDropped = [this](double x1, double x2) { return setRange(x1, x2); };
    layout->addWidget(chart_->plot());
    layout->addWidget(chart_->position());
    // The operations and the exporter put their menus on the buttons made above; rangesRestored is
    // passed on as spectraChanged, so views that follow the ranges update after a picture sequence
    // gives them back.
    operations_ = new ScanRegionOperations(*this, *chart_, host_, *operations);
    connect(operations_, &ScanRegionOperations::rangesRestored, this, &ScanRegionView::spectraChanged);
    export_ = new ScanRegionExport(xpd_, *chart_, host_, *exportButton, *this);
}

// Only widgets that loadControls found get a handler; any other widget is skipped without notice.
void ScanRegionView::setHandler(QWidget* control, std::function<void()> handler) {
    if (IBoundControl* c = boundControlOf(controls_, control))
        binder_.setHandler(c, std::move(handler));
}

void ScanRegionView::bind() {
    // While dontupdate_ is set, regionChanged, polarStep and azimuthStep neither draw nor emit;
    // the single redraw at the end replaces all of them.
    dontupdate_ = true;
    polCaption_->setText(QString::fromStdString(xpd_.PolTitle) + QLatin1Char(':'));
    azCaption_->setText(QString::fromStdString(xpd_.AzTitle) + QLatin1Char(':'));
    // Signals are blocked so that clearing and refilling the box does not run the region handler
    // while the list is half built.
    regions_->blockSignals(true);
    regions_->clear();
    for (int r = 0; r < xpd_.regionCount(); ++r)
        regions_->addItem(QString::fromStdString(xpd_.getRegion(r)->Title));
    regions_->blockSignals(false);
    polBar_->setMaximum(std::max(0, xpd_.getWaveCount() - 1));
    // The azimuth range comes from the row stored in frPol; a negative value there is read as row
    // 0.
    azBar_->setMaximum(std::max(0, xpd_.getWaveCount(std::max(0, xpd_.getFrmInt(frPol))) - 1));
    controls_ = loadControls(this, binder_, true);
    // binder_.dontupdate is set while the form's values from frLinpnt to frReg go into the
    // controls, so filling them is not taken back as edits.
    binder_.dontupdate = true;
    binder_.assignPartVA(0, xpd_.frmData, frLinpnt, frReg);
    binder_.dontupdate = false;
    // The handlers are attached after the values are assigned, so loading the values does not run
    // them.
    setHandler(regions_, [this] { regionChanged(); });
    setHandler(polBar_, [this] { polarStep(); });
    setHandler(azBar_, [this] { azimuthStep(); });
    setHandler(showBox_, [this] { showChanged(); });
    // One-row kinds have no polar axis to move or name.
    const bool oneRow = xpd_.typ == rtCIS || xpd_.typ == rtMC1D || xpd_.typ == rtTS;
    for (QWidget* w : {static_cast<QWidget*>(polCaption_), static_cast<QWidget*>(polValue_),
                       static_cast<QWidget*>(polBar_), static_cast<QWidget*>(polRename_)})
        w->setVisible(!oneRow);
    updateShowVisible();
    // The regions of an EDAC item are energies of a simulation: only the cursor is of use there.
    for (QWidget* w : {tools_, static_cast<QWidget*>(chart_->plot()), static_cast<QWidget*>(chart_->position())})
        w->setVisible(xpd_.typ != rtEdac);

    // A region out of the list's range is the last one.
    int reg = xpd_.getFrmInt(frReg);
    if (reg < 0 || reg >= xpd_.regionCount())
        reg = std::max(0, xpd_.regionCount() - 1);
    // Only a real correction is written, so that opening the view is no edit of the scan.
    if (reg != xpd_.getFrmInt(frReg))
        binder_.setValue(frReg, TFrmValue(reg));
    // The region is set directly because regionChanged is not called here; the two steps below
    // then read the bars.
    xpd_.reg = reg;
    // The polar step must come first: it sets the azimuth bar's maximum for the new row and may
    // lower frAz.
    polarStep();
    azimuthStep();
    dontupdate_ = false;
    redraw();
}

// Everything is bound again, because after an undo the region list, the captions and the bar
// ranges may all differ.
void ScanRegionView::reload() {
    bind();
}

void ScanRegionView::regionChanged() {
    // An empty box reports index -1, which the clamp turns into region 0.
    xpd_.reg = std::clamp(regions_->currentIndex(), 0, std::max(0, xpd_.regionCount() - 1));
    const TXPSRegion* r = xpd_.getRegion(xpd_.reg);
    // The chart takes the region's AxisBind, or keeps its present direction when there is no
    // region.
    chart_->regionChosen(r ? r->AxisBind : chart_->reversed());
    if (dontupdate_)
        return;
    // Only a change the user makes refreshes the point values and the area; during bind() the
    // steps above are enough.
    xpd_.applyPointValueSettings();
    xpd_.clearArea();
    redraw();
    emit cursorMoved();
}

void ScanRegionView::polarStep() {
    xpd_.pol = std::clamp(polBar_->value(), 0, std::max(0, xpd_.getWaveCount() - 1));
    // Example: if row 3 has 5 spectra, the azimuth bar ends at 4; a form value of 7 in frAz is
    // then written as 4 and az becomes 4.
    const int rowMax = std::max(0, xpd_.getWaveCount(xpd_.pol) - 1);
    azBar_->setMaximum(rowMax);
    if (xpd_.getFrmInt(frAz) > rowMax) {
        // Kept within the new row without counting as a move of its own.
        const bool was = binder_.dontupdate;
        binder_.dontupdate = true;
        binder_.setValue(frAz, TFrmValue(rowMax));
        binder_.dontupdate = was;
        xpd_.az = rowMax;
    }
    showAngles();
    if (dontupdate_)
        return;
    redraw();
    emit cursorMoved();
}

void ScanRegionView::azimuthStep() {
    xpd_.az = std::clamp(azBar_->value(), 0, std::max(0, xpd_.getWaveCount(xpd_.pol) - 1));
    showAngles();
    if (dontupdate_)
        return;
    redraw();
    emit cursorMoved();
}

void ScanRegionView::showAngles() {
    const TWave* w = xpd_.getWaveByIndex(xpd_.az, xpd_.pol, xpd_.reg);
    double azA = 0, polA = 0;
    xpd_.indexToAngle(xpd_.az, xpd_.pol, azA, polA);
    // The polar angle is the spectrum's own Pol when it has one that is not NaN; otherwise it
    // comes from the grid index. The azimuth always comes from getAzAngle.
    xpd_.polA = w && !std::isnan(w->Pol) ? w->Pol : polA;
    xpd_.azA = xpd_.getAzAngle(xpd_.az);
    polValue_->setText(angleText(xpd_, xpd_.polA));
    azValue_->setText(angleText(xpd_, xpd_.azA));
    // A monochromator optimisation's steps are told apart by what each found, kept in its note.
    if (xpd_.typ == rtMC1D) {
        const QString info = w && !w->note.empty() ? QString::fromStdString(w->note) : QStringLiteral("[peak info]");
        azCaption_->setText(info);
        azCaption_->setToolTip(info);
    }
}

void ScanRegionView::setCursor(int polIndex, int azIndex) {
    // dontupdate_ stops each step from drawing on its own. Polar is set before azimuth so the
    // azimuth clamp uses the new row's maximum, and after the flag is restored one redraw follows,
    // unless an outer caller still holds the flag.
    const bool was = dontupdate_;
    dontupdate_ = true;
    binder_.setValue(frPol, TFrmValue(std::clamp(polIndex, 0, polBar_->maximum())));
    polarStep();
    binder_.setValue(frAz, TFrmValue(std::clamp(azIndex, 0, azBar_->maximum())));
    azimuthStep();
    dontupdate_ = was;
    if (dontupdate_)
        return;
    redraw();
    emit cursorMoved();
}

void ScanRegionView::setCursorAngles(double polar, double azimuth) {
    int a = 0, p = 0;
    // When angleToIndex finds no grid point, the cursor stays where it is.
    if (xpd_.angleToIndex(azimuth, polar, a, p))
        setCursor(p, a);
}

void ScanRegionView::updateShowVisible() {
    bool any = false;
    // The Show box is needed only if some region has a calibration mean with points; the loop
    // stops at the first one it finds.
    for (int r = 0; r < xpd_.regionCount() && !any; ++r) {
        const auto mean = xpd_.avgCalibWaves(r);
        any = mean && mean->N() > 0;
    }
    showBox_->setVisible(any);
}

void ScanRegionView::showChanged() {
    if (dontupdate_)
        return;
    redraw();
}

const TWave* ScanRegionView::shownSpectrum() const {
    return chart_->shownSpectrum();
}

bool ScanRegionView::pointShown() const {
    return TScanShow(xpd_.getFrmInt(frShow)) == TScanShow::data;
}

QCustomPlot* ScanRegionView::chart() const {
    return chart_->plot();
}

int ScanRegionView::spectrumPointCount() const {
    return chart_->spectrumPointCount();
}

void ScanRegionView::setImageView(ScanImageView* image) {
    operations_->setImageView(image);
}

void ScanRegionView::redraw() {
    if (dontupdate_ || xpd_.typ == rtEdac)
        return;
    // The spectra are being written (measured, or fitted by Fit All): drawn when that is done.
    if (host_.isLocked(xpd_)) {
        // While the scan is locked, the redraw is retried every 100 ms. The timer is bound to this
        // view, so Qt drops the retry if the view is destroyed first.
        QTimer::singleShot(100, this, &ScanRegionView::redraw);
        return;
    }
    chart_->draw();
}

void ScanRegionView::drawMeasured() {
    if (dontupdate_ || xpd_.typ == rtEdac)
        return;
    // Asked after every point of a map, most of which leave the cursor's spectrum as it was: drawn
    // only when it changed, or the window would spend its time drawing the same curve. A spectrum in
    // the grid is not changed while the scan is measured, only replaced (and only on this thread).
    if (chart_->changedSinceDrawn())
        chart_->draw();
}

bool ScanRegionView::runOperation(const TScanSpectraOperation& operation) {
    // aboutToChange comes first, so text typed elsewhere becomes its own step before the
    // operation's step.
    emit aboutToChange();
    IProgress& progress = currentProgress();
    const bool done = host_.runAction(xpd_, [&] {
        host_.workspace().processScan(xpd_, operation, &progress);
        return true;
    });
    // The progress bar's run ends however the operation ended.
    progress.FitEvent(100);
    // A refused or failed run skips afterChange: the scan is as it was, and nothing needs
    // redrawing.
    if (!done)
        return false;
    afterChange();
    return true;
}

bool ScanRegionView::loadFits(const std::filesystem::path& file) {
    emit aboutToChange();
    // read separates a run the host refused, where the lambda never ran, from a file that was read
    // but changed nothing; only the second case gets a status message.
    bool read = false;
    // The region is taken before the run, so the fits go to the region that was current when the
    // load was asked.
    const int region = xpd_.reg;
    const bool changed = host_.runAction(xpd_, [&] {
        const bool c = host_.workspace().loadScanFits(xpd_, region, file);
        read = true;
        return c;
    });
    if (!changed) {
        if (read)
            host_.showStatus("Load fit coefs: \"" + file.string() + "\" changes nothing of this region");
        return false;
    }
    xpd_.applyPointValueSettings();
    afterChange();
    return true;
}

void ScanRegionView::afterChange() {
    // The area is cleared before drawing, and the Show box is checked again because the
    // calibration means may have changed.
    xpd_.clearArea();
    updateShowVisible();
    redraw();
    emit spectraChanged();
    // An open fit view takes the changed spectrum at the cursor.
    emit cursorMoved();
}

void ScanRegionView::fitClicked() {
    if (TXPSRegion* region = xpd_.getRegion(xpd_.reg))
        host_.openFitView(*region);
}

bool ScanRegionView::renameAxis(bool polar, const std::string& title) {
    emit aboutToChange();
    // captionsChanged is emitted only when the rename went through as a step.
    if (!host_.runAction(xpd_, [&] { return host_.workspace().setScanAxisTitle(xpd_, polar, title); }))
        return false;
    emit captionsChanged();
    return true;
}

void ScanRegionView::renameAxisAsked(bool polar) {
    // The dialog offers the current caption; the axis is renamed only when the user confirms.
    std::string title = polar ? xpd_.PolTitle : xpd_.AzTitle;
    if (host_.viewPrompter().askText("Change axis title", "Type new axis title", title))
        renameAxis(polar, title);
}

} // namespace ordexa
