/*
 * Plots one fitted quantity of a scan along the scan: the whole fit or one peak, with one of its
 * parameters, its area or a compiled expression, for the current region or for all regions. The
 * controls are tied to the scan's form data slots frScanTyp..frFitExp through binder_. Each change
 * of choice is written into the scan's fitpeak, fitprm and fitExp, after which the cached values
 * are cleared and scanCurves computes the curves again. While the host reports the scan locked,
 * computing and drawing retry every 100 ms. dontupdate_ stops redraws while the lists are
 * refilled, and rebinding_ lets a rebind keep values already computed.
 */
#include "ui/ScanCurveView.h"

#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "fitting/ExpressionManager.h"
#include "fitting/MultiPeakCurve.h"
#include "support/NumberText.h"
#include "ui/BoundControls.h"
#include "ui/RegionViewHost.h"
#include "ui/WaveExport.h"
#include "ui/WavePlot.h"
#include "ui/logic/ScanCurves.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ordexa {

namespace {

// The controls' tags: frScanTyp .. frFitExp in the binder's slots 0 .. 5.
int curveTag(int field) {
    // frScanTyp gets tag 1, so every tag is its binder slot plus one.
    return field - frScanTyp + 1;
}

QStringList qtList(const std::vector<std::string>& items) {
    QStringList out;
    for (const auto& s : items)
        out << QString::fromStdString(s);
    return out;
}

} // namespace

// The widgets must exist before bind fills and reads them.
ScanCurveView::ScanCurveView(TXPD& scan, IRegionViewHost& host, QWidget* parent)
    : QWidget(parent), xpd_(scan), host_(host) {
    build();
    bind();
}

ScanCurveView::~ScanCurveView() = default;

void ScanCurveView::build() {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* side = new QWidget(this);
    auto* controls = new QVBoxLayout(side);
    controls->setContentsMargins(0, 0, 0, 0);
    // MC scans name their two scan types PG and PM; every other scan uses its own axis titles.
    const bool mc = xpd_.typ == rtMC;
    scanType_ = new TRadioGroupBox(QStringLiteral("Scan"),
                                   {QString::fromStdString(mc ? std::string("PG") : xpd_.AzTitle),
                                    QString::fromStdString(mc ? std::string("PM") : xpd_.PolTitle)},
                                   side);
    setBoundTag(scanType_, curveTag(frScanTyp));
    controls->addWidget(scanType_);
    allRegions_ = new QCheckBox(QStringLiteral("View all regions"), side);
    setBoundTag(allRegions_, curveTag(frAllReg));
    controls->addWidget(allRegions_);
    // Not bound to the scan's data: options() reads it straight from the widget, and it redraws
    // through its toggled signal.
    normalize_ = new QCheckBox(QStringLiteral("Normalize scans"), side);
    controls->addWidget(normalize_);
    auto* compRow = new QHBoxLayout;
    auto* compLabel = new QLabel(QStringLiteral("y=y*cos(pol)^value:"), side);
    polComp_ = new QLineEdit(QStringLiteral("0"), side);
    setBoundTag(polComp_, curveTag(frPolComp));
    compRow->addWidget(compLabel);
    compRow->addWidget(polComp_);
    controls->addLayout(compRow);
    peaks_ = new QComboBox(side);
    setBoundTag(peaks_, curveTag(frPeak));
    quantities_ = new QComboBox(side);
    setBoundTag(quantities_, curveTag(frPeakPrm));
    controls->addWidget(peaks_);
    controls->addWidget(quantities_);
    controls->addWidget(new QLabel(QStringLiteral("Expression:"), side));
    expression_ = new QLineEdit(side);
    setBoundTag(expression_, curveTag(frFitExp));
    controls->addWidget(expression_);
    status_ = new QLabel(side);
    status_->setWordWrap(true);
    controls->addWidget(status_);
    auto* buttons = new QHBoxLayout;
    auto* exportButton = new QPushButton(QStringLiteral("Export..."), side);
    auto* exportFitButton = new QPushButton(QStringLiteral("Export Fit..."), side);
    connect(exportButton, &QPushButton::clicked, this, &ScanCurveView::exportCurves);
    connect(exportFitButton, &QPushButton::clicked, this, &ScanCurveView::exportFit);
    buttons->addWidget(exportButton);
    buttons->addWidget(exportFitButton);
    controls->addLayout(buttons);
    position_ = new QLabel(side);
    controls->addWidget(position_);
    controls->addStretch(1);
    // CIS, MC1D and TS scans offer no choice of scan type and no polar compensation, so those
    // controls are hidden.
    if (xpd_.typ == rtCIS || xpd_.typ == rtMC1D || xpd_.typ == rtTS) {
        scanType_->hide();
        compLabel->hide();
        polComp_->hide();
    }
    layout->addWidget(side);

    chart_ = new QCustomPlot(this);
    chart_->setMinimumHeight(240);
    chart_->legend->setVisible(true);
    chart_->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignHCenter);
    chart_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    // One polyline per curve instead of segment by segment, as the other scan charts: drawn again after
    // every point of a measured scan, and with the 1.2 px smoothed pen that is many times faster.
    chart_->setPlottingHints(chart_->plottingHints() | QCP::phFastPolylines);
    layout->addWidget(chart_, 1);
    connect(chart_, &QCustomPlot::mouseMove, this, [this](QMouseEvent* e) {
        const double x = chart_->xAxis->pixelToCoord(e->position().x());
        const double y = chart_->yAxis->pixelToCoord(e->position().y());
        position_->setText(QStringLiteral("X=%1  Y=%2")
                               .arg(QString::fromStdString(formatGeneral(x, 6)), QString::fromStdString(formatGeneral(y, 6))));
    });
    // A finished edit in either line edit recomputes the values; the expression also has its bound
    // handler, set in bind, which compiles it.
    connect(expression_, &QLineEdit::editingFinished, this, &ScanCurveView::valuesEdited);
    connect(polComp_, &QLineEdit::editingFinished, this, &ScanCurveView::valuesEdited);
    connect(normalize_, &QCheckBox::toggled, this, &ScanCurveView::redraw);
}

// A control with no bound counterpart in controls_ gets no handler.
void ScanCurveView::setHandler(QWidget* control, std::function<void()> handler) {
    if (IBoundControl* c = boundControlOf(controls_, control))
        binder_.setHandler(c, std::move(handler));
}

void ScanCurveView::bind() {
    // dontupdate_ stays set while the peaks are listed, the controls loaded and slots
    // frScanTyp..frFitExp of the scan assigned, so none of that redraws. binder_'s own flag is
    // raised only around assignPartVA.
    dontupdate_ = true;
    fillPeaks();
    controls_ = loadControls(this, binder_, true);
    binder_.dontupdate = true;
    binder_.assignPartVA(0, xpd_.frmData, frFitExp, frScanTyp);
    binder_.dontupdate = false;
    setHandler(scanType_, [this] { redraw(); });
    setHandler(allRegions_, [this] { redraw(); });
    setHandler(peaks_, [this] { peakChosen(); });
    setHandler(quantities_, [this] { quantityChosen(); });
    setHandler(expression_, [this] {
        compileExpression();
        // The cached values are those of the previous expression: the chart would show them.
        xpd_.clearArea();
        redraw();
    });
    compileExpression();
    dontupdate_ = false;
    // peakChosen runs last, after the handlers are set and the expression is compiled; rebinding_
    // lets quantityChosen keep values the scan already holds.
    rebinding_ = true;
    peakChosen();
    rebinding_ = false;
}

void ScanCurveView::reload() {
    bind();
}

void ScanCurveView::fillPeaks() {
    // Blocking signals keeps clear and addItems from running the peak handler in the middle of a
    // rebuild.
    const QSignalBlocker block(peaks_);
    peaks_->clear();
    peaks_->addItems(qtList(scanPeakEntries(xpd_, xpd_.reg)));
    // The previous choice while it is still in range, else the first entry.
    const int entry = xpd_.getFrmInt(frPeak);
    peaks_->setCurrentIndex(entry >= 0 && entry < peaks_->count() ? entry : 0);
}

void ScanCurveView::peakChosen() {
    // Entry 0 is the whole fit (fitpeak -1) and entry k is peak k-1, so the third entry selects
    // peak 1; an empty list counts as entry 0.
    xpd_.fitpeak = std::max(0, peaks_->currentIndex()) - 1;
    const QSignalBlocker block(quantities_);
    quantities_->clear();
    quantities_->addItems(qtList(scanQuantityEntries(xpd_, xpd_.reg, xpd_.fitpeak)));
    int entry = xpd_.getFrmInt(frPeakPrm);
    // A stored entry of 0 or less, or one past the end of the list, falls back to the first entry.
    if (entry <= 0 || entry >= quantities_->count())
        entry = 0;
    quantities_->setCurrentIndex(entry);
    quantityChosen();
}

void ScanCurveView::quantityChosen() {
    const int entry = std::max(0, quantities_->currentIndex());
    // For the whole fit the parameter is entry - 5, so entry 5 gives 0, the total area. For a
    // single peak it is entry - 1, so entry 0 gives -1, the peak's area, as exportFit requests
    // them.
    const int prm = xpd_.fitpeak == -1 ? entry - 5 : entry - 1;
    // valuesPeak_ is the peak whose values were last chosen, so a new peak with the same parameter
    // number still counts as a change.
    const bool same = prm == xpd_.fitprm && xpd_.fitpeak == valuesPeak_;
    xpd_.fitprm = prm;
    valuesPeak_ = xpd_.fitpeak;
    // During a refill only the choice is recorded.
    if (dontupdate_)
        return;
    // Showing the view again with the same choice keeps the values the scan holds (a fit of every
    // point has just stored them); another choice computes them anew.
    if (rebinding_ && same) {
        redraw();
        return;
    }
    valuesEdited();
}

void ScanCurveView::compileExpression() {
    try {
        xpd_.setPointExpression(expression_->text().toStdString(), xpd_.reg);
        status_->setText(QStringLiteral("OK"));
    } catch (const EExpressionError& e) {
        // Without fitExp, options() leaves the expression out, and the status line shows the
        // error.
        xpd_.fitExp.reset();
        status_->setText(QString::fromStdString(e.message()));
    }
}

void ScanCurveView::valuesEdited() {
    if (dontupdate_)
        return;
    // The values are being written (measured, or fitted by Fit All): computed when that is done.
    if (host_.isLocked(xpd_)) {
        // Each call made while the scan is locked queues one retry 100 ms later.
        QTimer::singleShot(100, this, &ScanCurveView::valuesEdited);
        return;
    }
    // Dropping the cached values makes the redraw compute them from the current choice;
    // valuesChanged then tells listeners.
    xpd_.clearArea();
    redraw();
    emit valuesChanged();
}

void ScanCurveView::cursorChanged() {
    // The lists and the expression depend on xpd_.reg, so all three are rebuilt. The previous peak
    // and quantity positions are restored where the new lists are still long enough.
    const int entry = peaks_->currentIndex();
    dontupdate_ = true;
    fillPeaks();
    if (entry >= 0 && entry < peaks_->count())
        peaks_->setCurrentIndex(entry);
    compileExpression();
    dontupdate_ = false;
    const int before = quantities_->currentIndex();
    peakChosen();
    if (before >= 0 && before < quantities_->count())
        quantities_->setCurrentIndex(before);
}

TScanCurveOptions ScanCurveView::options() const {
    TScanCurveOptions o;
    // The scan type and the polar compensation come from the scan's form data, the rest from the
    // widgets; the expression goes in only when it compiled.
    o.scanType = xpd_.getFrmInt(frScanTyp, 0);
    o.allRegions = allRegions_->isChecked();
    o.normalize = normalize_->isChecked();
    o.polComp = xpd_.getFrmFloat(frPolComp, 0);
    o.peakEntry = peaks_->currentText().toStdString();
    o.quantityEntry = quantities_->currentText().toStdString();
    if (xpd_.fitExp)
        o.expression = expression_->text().toStdString();
    return o;
}

void ScanCurveView::redraw() {
    if (dontupdate_)
        return;
    if (host_.isLocked(xpd_)) {
        // Waits for the lock to end, retrying every 100 ms.
        QTimer::singleShot(100, this, &ScanCurveView::redraw);
        return;
    }
    drawCurves();
}

// Draws at once, without the lock check that redraw() makes; only dontupdate_ stops it.
void ScanCurveView::drawMeasured() {
    if (!dontupdate_)
        drawCurves();
}

void ScanCurveView::drawCurves() {
    chart_->clearGraphs();
    const TScanCurveOptions o = options();
    for (const TScanCurve& c : scanCurves(xpd_, o)) {
        // Each curve takes the component colour of its region.
        QCPGraph* g = displayWave(c.wave, *chart_, nullptr, TMultiPeakCurve::componentColor(c.region), true);
        g->setName(QString::fromStdString(c.title));
    }
    rescaleToData(*chart_);
    // A queued replot lets several draws in one pass of the event loop paint once.
    chart_->replot(QCustomPlot::rpQueuedReplot);
}

void ScanCurveView::exportCurves() {
    const TScanCurveOptions o = options();
    const TXPSRegion* region = xpd_.getRegion(xpd_.reg);
    // The region's title is a prefix only when one region is shown. Except for CIS scans, the
    // fixed angle is a suffix: scan type 1 appends "_", AzTitle and azA.
    std::string prefix = !o.allRegions && region ? region->Title + "_" : std::string();
    std::string suffix;
    if (xpd_.typ != rtCIS)
        suffix = o.scanType == 1 ? "_" + xpd_.AzTitle + formatGeneral(xpd_.azA) : "_" + xpd_.PolTitle + formatGeneral(xpd_.polA);
    std::vector<TScanCurve> curves = scanCurves(xpd_, o);
    std::vector<ExportCurve> out;
    for (const TScanCurve& c : curves)
        out.push_back({&c.wave, prefix + c.title + suffix});
    if (!out.empty())
        ordexa::exportCurves(this, out, false);
}

void ScanCurveView::exportFit() {
    const TXPSRegion* region = xpd_.getRegion(xpd_.reg);
    if (!region || region->fitcurve.peakCount() == 0)
        return;
    // Each quantity is computed by setting fitpeak and fitprm and clearing the cache. The
    // expression is moved out so that getScan gives the plain fit quantity; the choice and the
    // expression are restored afterwards, and the cache is cleared again so the chart recomputes
    // what it showed.
    const int peakBefore = xpd_.fitpeak, prmBefore = xpd_.fitprm;
    auto expression = std::move(xpd_.fitExp);
    std::vector<TWave> waves;
    std::vector<std::string> names;
    auto add = [&](int peak, int prm, const std::string& name) {
        xpd_.fitpeak = peak;
        xpd_.fitprm = prm;
        xpd_.clearArea();
        // A quantity that getScan cannot give is skipped together with its name, so `waves` and
        // `names` stay in step.
        if (auto scan = xpd_.getScan(xpd_.getFrmInt(frScanTyp, 0), xpd_.az, xpd_.pol, xpd_.reg)) {
            waves.push_back(std::move(*scan));
            names.push_back(region->Title + "_" + name);
        }
    };
    const TMultiPeakCurve& model = region->fitcurve;
    // The total area is exported only when there are several peaks; then each peak gives its area
    // and each named coefficient, labelled like "2_<name>_Area" for the second peak.
    if (model.peakCount() > 1)
        add(-1, 0, "Area");
    for (int k = 0; k < model.peakCount(); ++k) {
        const TCurve* peak = model.getPeak(k);
        const std::string label = formatInt(k + 1) + "_" + peak->name;
        add(k, -1, label + "_Area");
        for (int i = 0; i < peak->coefCount && i < int(peak->coefNames.size()); ++i)
            add(k, i, label + "_" + peak->coefNames[std::size_t(i)]);
    }
    xpd_.fitpeak = peakBefore;
    xpd_.fitprm = prmBefore;
    xpd_.fitExp = std::move(expression);
    xpd_.clearArea();
    std::vector<ExportCurve> out;
    for (std::size_t i = 0; i < waves.size(); ++i)
        out.push_back({&waves[i], names[i]});
    if (!out.empty())
        ordexa::exportCurves(this, out, false);
}

} // namespace ordexa
