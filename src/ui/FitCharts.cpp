/*
 * Draws the fit model of a TFitLogic in two QCustomPlot charts: the data, fit, background and
 * components go in the main chart, and the residual bars go in the second. draw clears both charts
 * and rebuilds every plottable from logic_.model(). A change to either chart's X range is copied
 * to the other by syncRanges. Component graphs carry the peakProperty tag, which is how clicks and
 * highlighting tell them apart from the data, fit and background. A Ctrl-left-drag on the main
 * chart turns its interactions off, emits drawn on each move, and on release turns them back on
 * and emits drawingEnded.
 */
#include "ui/FitCharts.h"

#include "fitting/CurveVar.h"
#include "fitting/MultiPeakCurve.h"
#include "formats/DataExporter.h"
#include "support/NumberText.h"
#include "ui/ChartTools.h"
#include "ui/ExportDialogs.h"
#include "ui/logic/FitComponents.h"
#include "ui/logic/FitLogic.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace ordexa {

namespace {

constexpr const char* peakProperty = "fitPeak";

// Unpacks a component colour that keeps red in the low byte and blue in the third.
QColor colorOf(int peak) {
    const std::uint32_t c = TMultiPeakCurve::componentColor(peak);
    return QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff));
}

// Only TCurveVar curves of the two Fermi-edge kinds count; drawComponents scales these to the
// data's height.
bool isFermiEdge(TCurve& c) {
    auto* v = dynamic_cast<TCurveVar*>(&c);
    return v && (v->typ == curvekind::fermiEdgeB || v->typ == curvekind::fermiEdgeK);
}

QVector<double> toQ(const std::vector<double>& v) {
    return QVector<double>(v.begin(), v.end());
}

// The data points as a stamped picture of one red disc: two thousand antialiased ellipses cost more
// than all the curves of a twenty-line model, and the chart is redrawn many times during a fit.
QCPScatterStyle dataPointStyle() {
    // Static, so the disc is painted once and every later draw reuses the pixmap: a radius-2 disc
    // centred in 6x6 pixels.
    static const QPixmap disc = [] {
        QPixmap pm(6, 6);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(Qt::red), 1));
        p.setBrush(QColor(Qt::red));
        p.drawEllipse(QPointF(3, 3), 2, 2);
        return pm;
    }();
    return QCPScatterStyle(disc);
}

} // namespace

FitCharts::FitCharts(TFitLogic& logic, QWidget* parent) : QObject(parent), logic_(logic) {
    chart_ = new QCustomPlot(parent);
    residual_ = new QCustomPlot(parent);
    // Both charts drag and zoom along X only, so each keeps its own Y scale.
    for (QCustomPlot* c : {chart_, residual_}) {
        c->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iSelectPlottables);
        c->axisRect()->setRangeDrag(Qt::Horizontal);
        c->axisRect()->setRangeZoom(Qt::Horizontal);
        c->setMinimumHeight(80);
        // Any X range change in either chart, including one made in code, is passed to the other
        // through syncRanges.
        connect(c->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
                [this, c](const QCPRange&) { syncRanges(c); });
        // The callback given to ChartTools rescales this chart, copies its X range to the other
        // chart and replots.
        new ChartTools(*c, [this, c] {
            c->rescaleAxes();
            syncRanges(c);
            c->replot();
        });
    }
    // Polylines instead of joined segments: the curves are thin, and this is what keeps a redraw of
    // a many-line model short enough to run between the steps of a fit.
    for (QCustomPlot* c : {chart_, residual_})
        c->setPlottingHint(QCP::phFastPolylines, true);
    chart_->setMinimumHeight(200);
    // Only the main chart takes part in drawing with the mouse; the residual chart has no
    // handlers.
    connect(chart_, &QCustomPlot::mousePress, this, &FitCharts::pressed);
    connect(chart_, &QCustomPlot::mouseMove, this, &FitCharts::moved);
    connect(chart_, &QCustomPlot::mouseRelease, this, &FitCharts::released);
    connect(chart_, &QCustomPlot::plottableClick, this, [this](QCPAbstractPlottable* p, int, QMouseEvent*) {
        // Only component graphs carry the property, so clicks on the data, fit, background or
        // residual emit nothing.
        const QVariant peak = p->property(peakProperty);
        if (peak.isValid())
            emit componentClicked(peak.toInt());
    });
}

void FitCharts::setReversed(bool reversed) {
    chart_->xAxis->setRangeReversed(reversed);
    residual_->xAxis->setRangeReversed(reversed);
}

void FitCharts::showAll() {
    chart_->rescaleAxes();
    residual_->rescaleAxes();
    syncRanges(chart_);
    chart_->replot();
    residual_->replot();
}

void FitCharts::syncRanges(QCustomPlot* from) {
    // Setting the other chart's range fires its rangeChanged, which calls back in here; the flag
    // stops that echo from bouncing between the two charts.
    if (syncing_)
        return;
    syncing_ = true;
    QCustomPlot* other = from == chart_ ? residual_ : chart_;
    other->xAxis->setRange(from->xAxis->range());
    other->replot(QCustomPlot::rpQueuedReplot);
    syncing_ = false;
}

void FitCharts::draw(bool showBackgrounds, bool smoothResidual, int selectedPeak) {
    // Each draw starts from empty charts, so every graph, tag and pen below is made fresh.
    chart_->clearPlottables();
    residual_->clearPlottables();
    TMultiPeakCurve* model = logic_.model();
    // With no model, no wave or no points, both charts are just left blank.
    if (!model || !model->wave || model->wave->N() == 0) {
        chart_->replot();
        residual_->replot();
        return;
    }
    const TWave& data = *model->wave;
    const QVector<double> X = toQ(data.X);
    auto* points = chart_->addGraph();
    points->setName(QStringLiteral("Data"));
    points->setLineStyle(QCPGraph::lsNone);
    points->setScatterStyle(dataPointStyle());
    points->setData(X, toQ(data.Y), true);

    // The fit, background, components and residual exist only once the model has at least one
    // peak; otherwise only the data points are drawn.
    if (model->peakCount() > 0) {
        std::vector<double> fit(std::size_t(data.N()));
        for (int i = 0; i < data.N(); ++i)
            fit[std::size_t(i)] = model->getYbyIndex(i);
        auto* fitGraph = chart_->addGraph();
        fitGraph->setName(QStringLiteral("Fit"));
        fitGraph->setPen(QPen(Qt::black, 2));
        fitGraph->setData(X, toQ(fit), true);

        // A wave of the data's length and X values, whose Y the model fills with its background.
        TWave bck(data.N());
        bck.X = data.X;
        model->fillWaveByBck(bck);
        auto* bckGraph = chart_->addGraph();
        bckGraph->setName(QStringLiteral("Background"));
        bckGraph->setPen(QPen(Qt::black, 1));
        bckGraph->setData(X, toQ(bck.Y), true);

        drawComponents(showBackgrounds);

        // The residual, and what peak search looks at: the residual smoothed.
        std::vector<double> res(std::size_t(data.N()));
        for (int i = 0; i < data.N(); ++i)
            res[std::size_t(i)] = data.Y[std::size_t(i)] - fit[std::size_t(i)];
        auto* bars = new QCPBars(residual_->xAxis, residual_->yAxis);
        bars->setName(QStringLiteral("Residual"));
        bars->setPen(QPen(QColor(90, 90, 200)));
        bars->setBrush(QColor(150, 150, 230));
        if (data.N() > 1)
            bars->setWidth(std::fabs(data.X.back() - data.X.front()) / (data.N() - 1) * 0.8);
        bars->setData(X, toQ(res), true);
        // The smoothed residual is computed only when asked for, and a null result simply adds no
        // line.
        if (auto smooth = smoothResidual ? smoothedResidual(*model) : nullptr) {
            auto* line = residual_->addGraph();
            line->setName(QStringLiteral("Smoothed residual"));
            line->setPen(QPen(Qt::darkRed, 1));
            line->setData(toQ(smooth->X), toQ(smooth->Y), true);
        }
    }
    // Y is always rescaled, but X only when its range is empty or does not contain the first data
    // X, so a user's zoom survives redraws during a fit.
    chart_->yAxis->rescale();
    residual_->yAxis->rescale();
    if (chart_->xAxis->range().size() <= 0 || !chart_->xAxis->range().contains(data.X.front())) {
        chart_->xAxis->rescale();
        syncRanges(chart_);
    }
    applyHighlight(selectedPeak);
    // Queued: the range and highlight changes above already asked for replots, and each chart is
    // drawn once for all of them.
    chart_->replot(QCustomPlot::rpQueuedReplot);
    residual_->replot(QCustomPlot::rpQueuedReplot);
}

void FitCharts::drawComponents(bool showBackgrounds) {
    TMultiPeakCurve& model = *logic_.model();
    const TWave& data = *model.wave;
    // The data is never empty here, because drawComponents is called only from draw after its
    // empty-wave return.
    const double maxY = *std::max_element(data.Y.begin(), data.Y.end());
    // With backgrounds hidden, peaks are raised by the model's peak offset; with them shown, peaks
    // are drawn unshifted.
    const double offset = showBackgrounds ? 0 : model.peakOffset();
    for (int p = 0; p < model.peakCount(); ++p) {
        TCurve& c = *model.getPeak(p);
        // Components for which isPrm is true get no curve, and backgrounds are drawn only when
        // showBackgrounds is set.
        if (c.isPrm() || (c.isBck() && !showBackgrounds))
            continue;
        std::vector<double> y(std::size_t(data.N()));
        const bool fermi = isFermiEdge(c);
        for (int i = 0; i < data.N(); ++i) {
            double v = c.getY(data.X[std::size_t(i)]);
            // A Fermi edge is scaled by half the data maximum and never offset: with a maximum of
            // 1000, a getY of 1 is drawn at 500.
            if (fermi)
                v *= maxY / 2;
            else if (!c.isBck())
                v += offset;
            y[std::size_t(i)] = v;
        }
        auto* g = chart_->addGraph();
        // The graph is named with the 1-based component number, so peak 2 named Gauss becomes
        // "3_Gauss".
        g->setName(QString::number(p + 1) + QStringLiteral("_") + QString::fromStdString(c.name));
        // Colours repeat every 15 components: peak 15 is drawn in peak 0's colour.
        g->setPen(QPen(colorOf(p % 15), 1));
        // This tag is what the click handler and applyHighlight look for.
        g->setProperty(peakProperty, p);
        g->setData(toQ(data.X), toQ(y), true);
    }
}

void FitCharts::highlight(int peak) {
    applyHighlight(peak);
    chart_->replot(QCustomPlot::rpQueuedReplot);
}

void FitCharts::applyHighlight(int peak) {
    for (int i = 0; i < chart_->graphCount(); ++i) {
        QCPGraph* g = chart_->graph(i);
        const QVariant p = g->property(peakProperty);
        if (!p.isValid())
            continue;
        QPen pen = g->pen();
        // The chosen peak gets width 2 and all the others width 1; a peak of -1 matches none, so
        // none is thick.
        pen.setWidth(p.toInt() == peak ? 2 : 1);
        g->setPen(pen);
    }
}

// Exports the main chart's graphs as they are drawn, point by point and in graph order; the
// residual chart is not included.
void FitCharts::exportCurves(QWidget* parent) const {
    TDataExporter exporter;
    exporter.prefix = "Fit_";
    exporter.reverseAxis = chart_->xAxis->rangeReversed();
    for (int i = 0; i < chart_->graphCount(); ++i) {
        QCPGraph* g = chart_->graph(i);
        TWave w;
        for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it)
            w.add(it->key, it->value);
        const int k = exporter.addWave(&w, g->name().toStdString());
        // Every curve after the first two (Data and Fit, in the order draw adds them) is given
        // width 1.
        if (k >= 2)
            exporter.formats[std::size_t(k)].width = 1;
    }
    exportInteractively(exporter, parent);
}

// --- drawing with the mouse ------------------------------------------------------------------------------

void FitCharts::pressed(QMouseEvent* event) {
    // The gesture needs the left button with Ctrl held, and canDraw must be set and return true;
    // any other press is left to the chart's own pan and zoom.
    if (event->button() != Qt::LeftButton || !(event->modifiers() & Qt::ControlModifier) || !canDraw ||
        !canDraw())
        return;
    drag_ = true;
    // The start point is stored in chart coordinates so that each move can be reported from it.
    dragX_ = chart_->xAxis->pixelToCoord(event->position().x());
    dragY_ = chart_->yAxis->pixelToCoord(event->position().y());
    // The chart must not pan or zoom under the gesture.
    chart_->setInteractions(QCP::Interactions());
}

void FitCharts::moved(QMouseEvent* event) {
    const double x = chart_->xAxis->pixelToCoord(event->position().x());
    const double y = chart_->yAxis->pixelToCoord(event->position().y());
    emit pointerMoved(x, y);
    // pointerMoved is sent on every move, but drawn is held back while either coordinate equals
    // the start, so a zero-width or zero-height shape is never sent.
    if (!drag_ || x == dragX_ || y == dragY_)
        return;
    emit drawn(dragX_, dragY_, x, y);
}

void FitCharts::released(QMouseEvent*) {
    if (!drag_)
        return;
    drag_ = false;
    // The same interaction flags the constructor sets, so the chart pans, zooms and selects again.
    chart_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iSelectPlottables);
    emit drawingEnded();
}

} // namespace ordexa
