#include "ui/ScanRegionView.h"

#include "data/ScanSpectraCommand.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "fitting/MultiPeakCurve.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/Progress.h"
#include "ui/BoundControls.h"
#include "ui/ChartTools.h"
#include "ui/ModelPlot.h"
#include "ui/ProgressDisplay.h"
#include "ui/RegionViewHost.h"
#include "ui/WavePlot.h"

#include <qcustomplot.h>

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ordexa {

namespace {

constexpr std::uint32_t kSpectrumColor = 0x0000FF; // red, red in the lowest byte

// The evaluation range of the spectrum at the cursor: a line at each border, hatched outside.
class RangeMarks : public QCPLayerable {
public:
    RangeMarks(QCustomPlot* plot, std::function<const TWave*()> shown)
        : QCPLayerable(plot, QStringLiteral("main")), shown_(std::move(shown)) {}

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override { painter->setAntialiasing(false); }
    QRect clipRect() const override { return parentPlot()->axisRect()->rect(); }
    void draw(QCPPainter* p) override {
        const TWave* w = shown_();
        if (!w || w->N() == 0 || std::isnan(w->x1) || std::isnan(w->x2))
            return;
        QCPAxis* x = parentPlot()->xAxis;
        const QRect plot = clipRect();
        const double px1 = x->coordToPixel(w->x1), px2 = x->coordToPixel(w->x2);
        for (const auto& [border, other] : {std::pair{px1, px2}, std::pair{px2, px1}}) {
            const bool left = border <= other;
            p->fillRect(QRectF(left ? border - 20 : border, plot.top(), 20, plot.height()),
                        QBrush(QColor(64, 64, 64), Qt::BDiagPattern));
            p->setPen(QPen(Qt::black, 1));
            p->drawLine(QPointF(border, plot.top()), QPointF(border, plot.bottom()));
        }
    }

private:
    std::function<const TWave*()> shown_;
};

QString angleText(const TXPD& x, double angle) {
    QString t = QString::fromStdString(formatGeneral(angle, 10));
    if (x.typ == rtAcq)
        t += QStringLiteral("°");
    return t;
}

} // namespace

ScanRegionView::ScanRegionView(TXPD& scan, IRegionViewHost& host, QWidget* parent)
    : QWidget(parent), xpd_(scan), host_(host) {
    build();
    bind();
}

ScanRegionView::~ScanRegionView() {
    if (shownModel_ && chart_)
        clearModelDisplay(*shownModel_, *chart_);
}

void ScanRegionView::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* cursor = new QGridLayout;
    regions_ = new QComboBox(this);
    setBoundTag(regions_, frReg + 1);
    cursor->addWidget(new QLabel(QStringLiteral("Region:"), this), 0, 0);
    cursor->addWidget(regions_, 0, 1, 1, 2);
    polCaption_ = new QLabel(this);
    polValue_ = new QLineEdit(this);
    polValue_->setReadOnly(true);
    polValue_->setMaximumWidth(110);
    polBar_ = new QScrollBar(Qt::Horizontal, this);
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

    auto* buttons = new QHBoxLayout;
    auto* operations = new QPushButton(QStringLiteral("Operations"), this);
    auto* operationsMenu = new QMenu(operations);
    const char* const names[] = {"Reinterpolate",          "Gaussian smooth",          "Offset mesh current",
                                 "Offset spectra to zero", "Offset selected spectrum", "Divide by mesh current"};
    for (int i = 0; i < 6; ++i)
        operationsMenu->addAction(QString::fromLatin1(names[i]), this, [this, i] { operationAsked(i); });
    operations->setMenu(operationsMenu);
    auto* exportButton = new QPushButton(QStringLiteral("Copy/Export"), this);
    auto* exportMenu = new QMenu(exportButton);
    exportMenu->addAction(QStringLiteral("Copy graph into clipboard as bitmap"), this,
                          [this] { copyChartImage(*chart_); });
    exportMenu->addAction(QStringLiteral("Save graph into a file ..."), this, &ScanRegionView::saveChartAsked);
    exportMenu->addAction(QStringLiteral("Export spectra of selected region as Igor 3D Wave..."), this,
                          &ScanRegionView::exportRegion3DAsked);
    exportButton->setMenu(exportMenu);
    auto* fit = new QPushButton(QStringLiteral("Fit"), this);
    connect(fit, &QPushButton::clicked, this, &ScanRegionView::fitClicked);
    buttons->addWidget(operations);
    buttons->addWidget(exportButton);
    buttons->addWidget(fit);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    chart_ = new QCustomPlot(this);
    chart_->setMinimumHeight(240);
    chart_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    new RangeMarks(chart_, [this]() -> const TWave* { return xpd_.getWaveByIndex(xpd_.az, xpd_.pol, xpd_.reg); });
    layout->addWidget(chart_);
    position_ = new QLabel(this);
    layout->addWidget(position_);
    connect(chart_, &QCustomPlot::mouseMove, this, [this](QMouseEvent* e) {
        const double x = chart_->xAxis->pixelToCoord(e->position().x());
        const double y = chart_->yAxis->pixelToCoord(e->position().y());
        position_->setText(QStringLiteral("X=%1  Y=%2")
                               .arg(QString::fromStdString(formatGeneral(x, 6)), QString::fromStdString(formatGeneral(y, 6))));
    });
}

void ScanRegionView::setHandler(QWidget* control, std::function<void()> handler) {
    if (IBoundControl* c = boundControlOf(controls_, control))
        binder_.setHandler(c, std::move(handler));
}

void ScanRegionView::bind() {
    dontupdate_ = true;
    polCaption_->setText(QString::fromStdString(xpd_.PolTitle) + QLatin1Char(':'));
    azCaption_->setText(QString::fromStdString(xpd_.AzTitle) + QLatin1Char(':'));
    regions_->blockSignals(true);
    regions_->clear();
    for (int r = 0; r < xpd_.regionCount(); ++r)
        regions_->addItem(QString::fromStdString(xpd_.getRegion(r)->Title));
    regions_->blockSignals(false);
    polBar_->setMaximum(std::max(0, xpd_.getWaveCount() - 1));
    azBar_->setMaximum(std::max(0, xpd_.getWaveCount(std::max(0, xpd_.getFrmInt(frPol))) - 1));
    controls_ = loadControls(this, binder_, true);
    binder_.dontupdate = true;
    binder_.assignPartVA(0, xpd_.frmData, frLinpnt, frReg);
    binder_.dontupdate = false;
    setHandler(regions_, [this] { regionChanged(); });
    setHandler(polBar_, [this] { polarStep(); });
    setHandler(azBar_, [this] { azimuthStep(); });

    // A region out of the list's range is the last one.
    int reg = xpd_.getFrmInt(frReg);
    if (reg < 0 || reg >= xpd_.regionCount())
        reg = std::max(0, xpd_.regionCount() - 1);
    // Only a real correction is written, so that opening the view is no edit of the scan.
    if (reg != xpd_.getFrmInt(frReg))
        binder_.setValue(frReg, TFrmValue(reg));
    xpd_.reg = reg;
    polarStep();
    azimuthStep();
    dontupdate_ = false;
    redraw();
}

void ScanRegionView::reload() {
    bind();
}

void ScanRegionView::regionChanged() {
    if (shownModel_)
        clearModelDisplay(*shownModel_, *chart_);
    shownModel_.reset();
    xpd_.reg = std::clamp(regions_->currentIndex(), 0, std::max(0, xpd_.regionCount() - 1));
    if (const TXPSRegion* r = xpd_.getRegion(xpd_.reg))
        chart_->xAxis->setRangeReversed(r->AxisBind);
    if (dontupdate_)
        return;
    xpd_.applyPointValueSettings();
    xpd_.clearArea();
    redraw();
    emit cursorMoved();
}

void ScanRegionView::polarStep() {
    xpd_.pol = std::clamp(polBar_->value(), 0, std::max(0, xpd_.getWaveCount() - 1));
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
    xpd_.polA = w && !std::isnan(w->Pol) ? w->Pol : polA;
    xpd_.azA = xpd_.getAzAngle(xpd_.az);
    polValue_->setText(angleText(xpd_, xpd_.polA));
    azValue_->setText(angleText(xpd_, xpd_.azA));
}

void ScanRegionView::setCursor(int polIndex, int azIndex) {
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
    if (xpd_.angleToIndex(azimuth, polar, a, p))
        setCursor(p, a);
}

void ScanRegionView::redraw() {
    if (dontupdate_)
        return;
    // The spectra are being written by a long operation: drawn when it is done.
    if (longOperationRunning()) {
        QTimer::singleShot(100, this, &ScanRegionView::redraw);
        return;
    }
    if (shownModel_)
        clearModelDisplay(*shownModel_, *chart_);
    shownModel_.reset();
    const TXPSRegion* region = xpd_.getRegion(xpd_.reg);
    const TWave* w = region ? xpd_.getWaveByIndex(xpd_.az, xpd_.pol, xpd_.reg) : nullptr;
    if (w && w->N() > 0) {
        spectrum_ = displayWave(*w, *chart_, spectrum_, kSpectrumColor, true);
        if (region->fitcurve.peakCount() > 0) {
            // The region's model on a copy: the point's coefficients, bound to the point's data.
            shownModel_ = std::make_unique<TMultiPeakCurve>();
            shownModel_->copyComponentsFrom(region->fitcurve);
            shownModel_->assignWave(w);
            displayModel(*shownModel_, *chart_);
        }
    } else if (spectrum_) {
        spectrum_->data()->clear();
    }
    rescaleToData(*chart_);
    chart_->replot(QCustomPlot::rpQueuedReplot);
}

int ScanRegionView::spectrumPointCount() const {
    return spectrum_ ? spectrum_->dataCount() : 0;
}

int ScanRegionView::fitLineCount() const {
    return shownModel_ ? modelLineCount(*shownModel_, *chart_) : 0;
}

double ScanRegionView::fitValueAt(double x) const {
    return shownModel_ ? shownModel_->getY(x) : TWave::NaN;
}

bool ScanRegionView::runOperation(const TScanSpectraOperation& operation) {
    emit aboutToChange();
    IProgress& progress = currentProgress();
    const bool done = host_.runCommand(xpd_, std::make_unique<TScanSpectraCommand>(xpd_, operation, &progress));
    // The progress bar's run ends however the operation ended.
    progress.FitEvent(100);
    if (!done)
        return false;
    redraw();
    emit spectraChanged();
    return true;
}

void ScanRegionView::operationAsked(int which) {
    TScanSpectraOperation op;
    op.region = xpd_.reg;
    op.az = xpd_.az;
    op.pol = xpd_.pol;
    auto ask = [this](const QString& title, const QString& prompt, const QString& preset, double fallback,
                      double& value) {
        bool ok = false;
        const QString text = QInputDialog::getText(this, title, prompt, QLineEdit::Normal, preset, &ok);
        if (!ok)
            return false;
        bool number = false;
        value = text.trimmed().toDouble(&number);
        if (!number)
            value = fallback;
        return true;
    };
    switch (which) {
    case 0:
        op.op = TScanSpectraOp::reinterpolate;
        break;
    case 1:
        op.op = TScanSpectraOp::gaussSmooth;
        if (!ask(QStringLiteral("Gaussian smooth"), QStringLiteral("Gauss width"), QString(), 1, op.value))
            return;
        break;
    case 2:
        op.op = TScanSpectraOp::offsetMeshCurrent;
        if (!ask(QStringLiteral("Mesh current offset"), QStringLiteral("Subtract this value from mesh record:"),
                 QString(), 0, op.value))
            return;
        break;
    case 3:
        op.op = TScanSpectraOp::offsetToZero;
        break;
    case 4:
        op.op = TScanSpectraOp::offsetSpectrum;
        if (!ask(QStringLiteral("Offset this spectrum"), QStringLiteral("Add to Y data of this spectrum a value of:"),
                 QStringLiteral("0"), 0, op.value))
            return;
        break;
    default:
        op.op = TScanSpectraOp::divideByMesh;
        break;
    }
    runOperation(op);
}

void ScanRegionView::saveChart(const std::filesystem::path& file) const {
    if (!saveChartImage(*chart_, QString::fromStdString(file.string()), QString()))
        throw EOrdexaError("Cannot write the chart to " + file.string());
}

void ScanRegionView::exportRegion3D(const std::filesystem::path& file) const {
    xpd_.saveRegionToItx3D(xpd_.reg, file);
}

void ScanRegionView::saveChartAsked() {
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Save graph"), {},
                                                      QStringLiteral("PNG image (*.png);;SVG (*.svg);;PDF (*.pdf)"));
    if (file.isEmpty())
        return;
    try {
        saveChart(file.toStdString());
    } catch (const EOrdexaError& e) {
        QMessageBox::warning(this, QStringLiteral("Save graph"), QString::fromStdString(e.message()));
    }
}

void ScanRegionView::exportRegion3DAsked() {
    const TXPSRegion* region = xpd_.getRegion(xpd_.reg);
    if (!region)
        return;
    QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Export region"),
                                                QString::fromStdString(region->Title),
                                                QStringLiteral("Igor ITX files (*.itx)"));
    if (file.isEmpty())
        return;
    if (!file.endsWith(QStringLiteral(".itx"), Qt::CaseInsensitive))
        file += QStringLiteral(".itx");
    try {
        exportRegion3D(file.toStdString());
    } catch (const EOrdexaError& e) {
        QMessageBox::warning(this, QStringLiteral("Export region"), QString::fromStdString(e.message()));
    }
}

void ScanRegionView::fitClicked() {
    if (TXPSRegion* region = xpd_.getRegion(xpd_.reg))
        host_.openFitView(*region);
}

} // namespace ordexa
