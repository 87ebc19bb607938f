/*
 * Shows several spectra in one QCustomPlot chart, fed either by regions or by plain waves. redraw
 * refills the GraphModel from whichever source was last assigned, colours the tree nodes of the
 * items shown, and calls draw, which clears every graph and item and builds them again from the
 * model's results. Options are read from the chart item's "key=value" lines, falling back to the
 * settings section, and are written back the same way. optionsChanged reruns the model's pipeline,
 * stores the options, syncs the tool bar and draws. Mouse events on the chart arrive through the
 * event filter, which looks up curves through mainGraphOf_; that map holds only until the next
 * draw.
 */
#include "ui/GraphFrame.h"

#include "data/ExperimentChart.h"
#include "data/XPSRegion.h"
#include "formats/DataExporter.h"
#include "support/Config.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "ui/ChartTools.h"
#include "ui/ExportDialogs.h"
#include "ui/ExporterChart.h"
#include "ui/GraphToolBar.h"
#include "ui/WavePlot.h"

#include <QBuffer>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSvgGenerator>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <cmath>

namespace ordexa {

namespace {

// The settings section used when the view has no chart item: the fallback of loadOptions and the
// target of saveOptions.
constexpr const char* kSection = "GraphFrame";

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// The spectrum's colour mixed 30 % with white: fills and label backgrounds.
QColor light(std::uint32_t color) {
    // Each channel is c*0.3 + 255*0.7, truncated: a red of 200 gives 60 + 178.5 = 238, and black
    // gives 178 in every channel.
    const QColor c = colorFromRgbLow(color);
    return QColor(int(c.red() * 0.3 + 255 * 0.7), int(c.green() * 0.3 + 255 * 0.7), int(c.blue() * 0.3 + 255 * 0.7));
}

Qt::PenStyle penStyle(int index) {
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine};
    // Style indices wrap every five: index 6 gives DashLine, the same as index 1.
    return styles[index % 5];
}

// Copies the wave's points into a new chart graph. Curves built with inLegend false are left out
// of the legend, so only the main curves appear there.
QCPGraph* addCurve(QCustomPlot& chart, const TWave& w, const QPen& pen, const QString& name, bool inLegend) {
    QCPGraph* g = chart.addGraph();
    QVector<double> x(w.N()), y(w.N());
    for (int i = 0; i < w.N(); ++i) {
        x[i] = w.X[std::size_t(i)];
        y[i] = w.Y[std::size_t(i)];
    }
    // Sorted keys would reorder a curve whose X falls; the data keep the wave's order.
    g->setData(x, y, true);
    g->setPen(pen);
    g->setName(name);
    if (!inLegend)
        g->removeFromLegend();
    return g;
}

} // namespace

// markX_ and markY_ start as NaN, which means relative measuring is off.
GraphFrame::GraphFrame(GraphFrameHost host, QWidget* parent, TExperimentChart* chartItem)
    : QWidget(parent), host_(std::move(host)), chartItem_(chartItem), markX_(std::nan("")), markY_(std::nan("")) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The tool bar joins the layout before the chart, so it sits above it.
    toolBar_ = new GraphToolBar(*this, model_, host_, *layout);
    chart_ = new QCustomPlot(this);
    chart_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    layout->addWidget(chart_, 1);
    tools_ = new ChartTools(*chart_, [this] { showAll(); }, QStringLiteral("Graph"));
    chart_->installEventFilter(this);
    // A click on the X axis flips its direction only until the next draw, which sets the direction
    // from model_.inverted() again.
    connect(chart_, &QCustomPlot::axisClick, this, [this](QCPAxis* axis, QCPAxis::SelectablePart, QMouseEvent*) {
        if (axis == chart_->xAxis) {
            chart_->xAxis->setRangeReversed(!chart_->xAxis->rangeReversed());
            chart_->replot();
        }
    });
    const double quantAngle = getDefault("Quant", "Angle", 45.0);
    model_.quantAngle = quantAngle;
    // Options are loaded before the tool bar is built and synced, so its controls start with the
    // stored values.
    loadOptions();
    toolBar_->build(*chart_);
    toolBar_->syncControls();
}

GraphFrame::~GraphFrame() = default;

// --- options ---------------------------------------------------------------------------------------

void GraphFrame::loadOptions() {
    // A key is looked up as the prefix "key=" among the chart item's lines, and the first match
    // wins. For key "grid", the line "grid=1" gives "1", while "gridX=0" does not match because
    // the "=" is part of the prefix. The settings store is asked only when no line matches.
    model_.options.load([this](std::string_view key) -> std::optional<std::string> {
        if (chartItem_) {
            const std::string prefix = std::string(key) + "=";
            for (const std::string& line : chartItem_->graphOptions)
                if (line.size() >= prefix.size() && line.compare(0, prefix.size(), prefix) == 0)
                    return line.substr(prefix.size());
        }
        return settingsStore().find(kSection, key);
    });
}

void GraphFrame::saveOptions() {
    // While dontUpdate_ is set, nothing is stored.
    if (dontUpdate_)
        return;
    const auto values = model_.options.save();
    // With a chart item, the options replace all of the item's lines and the settings file is left
    // alone.
    if (chartItem_) {
        StringList lines;
        for (const auto& [key, value] : values)
            lines.push_back(key + "=" + value);
        chartItem_->graphOptions = lines;
        return;
    }
    try {
        for (const auto& [key, value] : values)
            setDefault(kSection, key, value);
    } catch (const EOrdexaError&) {
        // A settings file that cannot be written loses the options, not the view.
    }
}

void GraphFrame::optionsChanged(bool backgrounds) {
    if (dontUpdate_)
        return;
    GraphOptions& o = model_.options;
    // At least one curve kind stays visible.
    if (!o.showFit && !o.bckShow)
        o.showWave = true;
    // Areas are recomputed only when backgrounds may have changed; displayWaves runs every time.
    if (backgrounds)
        model_.computeAreas();
    model_.displayWaves();
    saveOptions();
    toolBar_->syncControls();
    draw(true);
}

// --- spectra ---------------------------------------------------------------------------------------

void GraphFrame::assignRegions(std::vector<TXPSRegion*> regions, std::vector<std::string> legend) {
    // plainWaves_ tells redraw which source to hand to the model.
    regions_ = std::move(regions);
    legend_ = std::move(legend);
    plainWaves_ = false;
    redraw(true);
}

void GraphFrame::assignWaves(const std::vector<TWave>& waves, const std::vector<std::string>& captions) {
    waves_ = waves;
    captions_ = captions;
    plainWaves_ = true;
    redraw(true);
}

void GraphFrame::redraw(bool rescale) {
    // The range is taken before the model is refilled. It is kept only if the model already held
    // spectra, so the first assignment uses the model's own range.
    const double x1 = model_.x1, x2 = model_.x2;
    const bool keepRange = model_.count() > 0;
    if (plainWaves_)
        model_.assignWaves(waves_, captions_);
    else
        model_.assignRegions(regions_, legend_);
    if (keepRange && model_.options.showRange) {
        // The common range outlives a reload.
        model_.x1 = x1;
        model_.x2 = x2;
        // The restored range must be pushed through the model before markNodes and draw read its
        // results.
        model_.update();
    }
    markNodes();
    draw(rescale);
}

void GraphFrame::markNodes() {
    // Old marks go first, so items no longer shown lose their colour.
    clearNodeColors();
    for (int i = 0; i < model_.count(); ++i) {
        const GraphWaveInfo& wi = model_.info(i);
        if (!wi.item)
            continue;
        wi.item->nodeColor = TColor(wi.color);
        marked_.push_back(wi.item);
        // With more than one group, the parent is coloured as well. When several children share a
        // parent, the one processed last decides its colour. The parent may be pushed more than
        // once, which clearNodeColors tolerates.
        if (model_.groupCount() > 1 && wi.item->parent()) {
            wi.item->parent()->nodeColor = TColor(wi.color);
            marked_.push_back(wi.item->parent());
        }
    }
    if (host_.repaintTree)
        host_.repaintTree();
}

void GraphFrame::clearNodeColors() {
    for (TExperimentItem* item : marked_)
        item->nodeColor = clNone;
    marked_.clear();
}

// --- drawing ---------------------------------------------------------------------------------------

void GraphFrame::draw(bool rescale) {
    const GraphOptions& o = model_.options;
    // clearItems also deletes the crosshair lines, so their pointers are reset here and the lines
    // are created again on the next mouse move.
    chart_->clearGraphs();
    chart_->clearItems();
    crossV_ = crossH_ = nullptr;
    // -1 marks a spectrum that gets no main curve in this draw.
    mainGraphOf_.assign(std::size_t(model_.count()), -1);
    std::vector<QCPGraph*> mains(std::size_t(model_.count()), nullptr);
    for (int i = 0; i < model_.count(); ++i) {
        const GraphWaveInfo& wi = model_.info(i);
        const bool fitShown = o.showFit && !wi.peaks2.empty();
        // A left-out spectrum still gets a main curve, hidden but in the legend, so it keeps a
        // graph index. spectrumAt skips it because it is invisible.
        if (!o.showWave && wi.leftOut.empty())
            continue;
        // While the fit is shown, the measured curve is dotted, so the fit result (width 2) stands
        // out.
        QPen pen(colorFromRgbLow(wi.color), 1, fitShown ? Qt::DotLine : penStyle(GraphModel::lineStyle(wi)));
        QCPGraph* g = addCurve(*chart_, wi.wave2, pen, qs(wi.title), true);
        g->setVisible(wi.leftOut.empty());
        mains[std::size_t(i)] = g;
        mainGraphOf_[std::size_t(i)] = chart_->graphCount() - 1;
    }
    // Backgrounds, fills and peaks are added only after all main curves, so mainGraphOf_ holds the
    // lowest graph indices.
    for (int i = 0; i < model_.count(); ++i) {
        const GraphWaveInfo& wi = model_.info(i);
        if (!wi.leftOut.empty())
            continue;
        const QColor color = colorFromRgbLow(wi.color);
        // A fill needs the global option, the spectrum's own bckFill and a non-empty background.
        const bool fill = o.fill && wi.bckFill && wi.bck2.N() > 0;
        if (o.bckShow || fill) {
            // With the background hidden but the fill on, the background curve is still added,
            // without a pen, as the lower bound of the fill.
            QPen pen = o.bckShow ? QPen(color) : QPen(Qt::NoPen);
            QCPGraph* b = addCurve(*chart_, wi.bck2, pen, qs(wi.title + " bck"), false);
            QCPGraph* upper = mains[std::size_t(i)];
            // When there is no main curve (waves hidden), or when the fit is shown, an extra curve
            // without a pen becomes the upper bound.
            if (fill && (!upper || (o.showFit && !wi.peaks2.empty()))) {
                // The fit result bounds the area when it is shown.
                upper = addCurve(*chart_, o.showFit && !wi.peaks2.empty() ? wi.peaks2[0] : wi.wave2,
                                 QPen(Qt::NoPen), {}, false);
            }
            if (fill && upper) {
                upper->setBrush(light(wi.color));
                // The area between the upper curve and the background is filled with the light
                // colour.
                upper->setChannelFillGraph(b);
            }
        }
        if (o.showFit && !wi.peaks2.empty()) {
            // The sum of the fit is drawn only beside the measured curve; without it, only the
            // single peaks are drawn.
            if (o.showWave)
                addCurve(*chart_, wi.peaks2[0], QPen(color, 2), qs(wi.title + " fitresult"), false);
            for (std::size_t k = 1; k < wi.peaks2.size(); ++k) {
                // Peak k takes peakColors[k-1], or the spectrum colour when the list is too short.
                // With three peak curves and one peak colour, peak 1 gets that colour and peak 2
                // the spectrum colour.
                const QPen pen = o.showWave ? QPen(colorFromRgbLow(k - 1 < wi.peakColors.size() ? wi.peakColors[k - 1]
                                                                                              : wi.color))
                                            : QPen(color, 1, penStyle(GraphModel::lineStyle(wi)));
                addCurve(*chart_, wi.peaks2[k], pen, qs(wi.title) + QStringLiteral(" peak %1").arg(k), false);
            }
        }
    }
    // The energy caption appears only while regions are held.
    chart_->xAxis->setLabel(regions_.empty() ? QString()
                            : model_.inverted() ? QStringLiteral("Binding energy (eV)")
                                                : QStringLiteral("Kinetic energy (eV)"));
    chart_->xAxis->setRangeReversed(model_.inverted());
    chart_->yAxis->setLabel(qs(yAxisCaption(o)));
    chart_->xAxis->grid()->setVisible(o.grid);
    chart_->yAxis->grid()->setVisible(o.grid);
    // A legend is shown only with two or more spectra.
    chart_->legend->setVisible(model_.count() > 1);
    // Range marks and labels are drawn after rescaling because they depend on the axes as
    // rescaled.
    if (rescale)
        showAll();
    drawRangeMarks();
    drawLabels();
    chart_->replot();
}

void GraphFrame::drawRangeMarks() {
    QPen hatchPen(QColor(0x80, 0x80, 0x80));
    const QBrush hatch(QColor(0x80, 0x80, 0x80), Qt::BDiagPattern);
    // The two hatched boxes run from -1e300 to the lower border and from the upper border to
    // 1e300, over the full height (axis-rect ratio 0 to 1 in Y).
    if (model_.options.showRange) {
        // The plot outside the common range is hatched.
        const double lo = std::min(model_.x1, model_.x2), hi = std::max(model_.x1, model_.x2);
        for (auto [from, to] : {std::pair{-1e300, lo}, std::pair{hi, 1e300}}) {
            auto* rect = new QCPItemRect(chart_);
            rect->setClipToAxisRect(true);
            rect->topLeft->setTypeY(QCPItemPosition::ptAxisRectRatio);
            rect->bottomRight->setTypeY(QCPItemPosition::ptAxisRectRatio);
            rect->topLeft->setCoords(from, 0);
            rect->bottomRight->setCoords(to, 1);
            rect->setPen(Qt::NoPen);
            rect->setBrush(hatch);
        }
        return;
    }
    // Each spectrum's own range ends: a short line on its curve and a hatched box outside.
    for (int i = 0; i < model_.count(); ++i) {
        const GraphWaveInfo& wi = model_.info(i);
        // Spectra without points or without both range ends get no marks.
        if (wi.wave2.N() == 0 || std::isnan(wi.wave.x1) || std::isnan(wi.wave.x2))
            continue;
        const double lo = std::min(wi.wave.x1, wi.wave.x2), hi = std::max(wi.wave.x1, wi.wave.x2);
        // No marks are drawn when the range covers the whole displayed curve.
        if (lo <= wi.wave2.getMinX() && hi >= wi.wave2.getMaxX())
            continue;
        for (double x : {lo, hi}) {
            const double y = wi.wave2.interpolateByX(x);
            auto* line = new QCPItemLine(chart_);
            line->setPen(QPen(colorFromRgbLow(wi.color)));
            line->start->setCoords(x, y);
            line->end->setParentAnchor(line->start);
            line->end->setCoords(0, -40);
            auto* box = new QCPItemRect(chart_);
            box->topLeft->setParentAnchor(line->start);
            box->bottomRight->setParentAnchor(line->start);
            // The box goes on the outer side of each border. On a reversed axis that side flips:
            // the lower border with a reversed axis gives outsideLeft false, so the box sits to
            // the right.
            const bool outsideLeft = (x == lo) != chart_->xAxis->rangeReversed();
            box->topLeft->setCoords(outsideLeft ? -15 : 0, -40);
            box->bottomRight->setCoords(outsideLeft ? 0 : 15, 0);
            box->setPen(QPen(colorFromRgbLow(wi.color)));
            box->setBrush(QBrush(colorFromRgbLow(wi.color), Qt::BDiagPattern));
        }
    }
}

void GraphFrame::drawLabels() {
    const GraphOptions& o = model_.options;
    labels_.clear();
    // Without any caption, name or folder to show, labels_ stays empty.
    const bool any = (o.captionShow && o.captionType > 0) || o.showName || o.showFolder;
    if (!any)
        return;
    for (int i = 0; i < model_.count(); ++i)
        labels_.push_back(qs(model_.labelText(model_.info(i))));
    // An immediate replot lays out the axis rect so its width can be tested.
    chart_->replot(QCustomPlot::rpImmediateRefresh);
    // In narrow plots (250 pixels or less) the texts are kept in labels_ but not drawn.
    if (chart_->axisRect()->width() <= 250)
        return;
    QFont bold = font();
    bold.setBold(true);
    std::vector<QCPItemText*> texts;
    for (int i = 0; i < model_.count(); ++i) {
        const GraphWaveInfo& wi = model_.info(i);
        const std::optional<std::pair<double, double>> at = model_.labelAnchor(wi);
        // labels_ still holds an entry for every spectrum, so labels_[i] stays aligned with
        // spectrum i even when a label is skipped.
        if (!at || !wi.leftOut.empty())
            continue;
        // An invisible tracer holds the anchor in plot coordinates, and the text is offset from
        // it.
        auto* anchor = new QCPItemTracer(chart_);
        anchor->setStyle(QCPItemTracer::tsNone);
        anchor->position->setCoords(at->first, at->second);
        auto* text = new QCPItemText(chart_);
        text->position->setParentAnchor(anchor->position);
        text->setText(labels_[i]);
        text->setFont(bold);
        if (o.labelAlign) {
            text->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
            text->position->setCoords(5, 5);
        } else {
            text->setPositionAlignment(Qt::AlignRight | Qt::AlignTop);
            text->position->setCoords(-5, 5);
        }
        if (o.labelBckFill) {
            text->setBrush(light(wi.color));
            text->setColor(Qt::black);
            text->setPadding(QMargins(2, 1, 2, 1));
        } else {
            text->setColor(colorFromRgbLow(wi.color));
        }
        texts.push_back(text);
    }
    keepInsidePlot(texts);
}

void GraphFrame::keepInsidePlot(const std::vector<QCPItemText*>& texts) {
    if (texts.empty())
        return;
    // A label at a peak near the plot's edge is moved in by as much as it sticks out.
    chart_->replot(QCustomPlot::rpImmediateRefresh);
    const QRectF plot = chart_->axisRect()->rect();
    for (QCPItemText* text : texts) {
        const QRectF box = QRectF(text->topLeft->pixelPosition(), text->bottomRight->pixelPosition()).normalized();
        double dx = 0, dy = 0;
        // Labels are moved only when they fit inside the plot. A box whose left edge is at 10 in a
        // plot starting at 40 moves right by 30, while a label wider than the plot stays where it
        // is.
        if (box.width() < plot.width()) {
            if (box.left() < plot.left())
                dx = plot.left() - box.left();
            else if (box.right() > plot.right())
                dx = plot.right() - box.right();
        }
        if (box.height() < plot.height()) {
            if (box.top() < plot.top())
                dy = plot.top() - box.top();
            else if (box.bottom() > plot.bottom())
                dy = plot.bottom() - box.bottom();
        }
        if (dx != 0 || dy != 0)
            text->position->setPixelPosition(text->position->pixelPosition() + QPointF(dx, dy));
    }
}

void GraphFrame::showAll() {
    rescaleToData(*chart_);
}

QStringList GraphFrame::labelTexts() const {
    return labels_;
}


// --- mouse -----------------------------------------------------------------------------------------

int GraphFrame::spectrumAt(const QPointF& pos) const {
    // Returns the first spectrum, by index, whose visible main curve lies within 5 pixels; a
    // negative distance from selectTest means no hit.
    for (int i = 0; i < int(mainGraphOf_.size()); ++i) {
        const int g = mainGraphOf_[std::size_t(i)];
        if (g < 0 || g >= chart_->graphCount() || !chart_->graph(g)->visible())
            continue;
        const double d = chart_->graph(g)->selectTest(pos, false);
        if (d >= 0 && d < 5)
            return i;
    }
    return -1;
}

bool GraphFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched != chart_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ContextMenu: {
        auto* e = static_cast<QContextMenuEvent*>(event);
        const int spectrum = spectrumAt(QPointF(e->pos()));
        // The curve menu opens only for a spectrum with an item; otherwise the event goes on to
        // the default handling.
        if (spectrum >= 0 && model_.info(spectrum).item) {
            curveMenu(e->globalPos(), spectrum);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPointF p = e->position();
        if (e->button() == Qt::MiddleButton ||
            (e->buttons() & Qt::LeftButton && e->buttons() & Qt::RightButton)) {
            // Relative measuring from the pointed position, or back to absolute.
            if (std::isnan(markX_)) {
                // The first press fixes the reference point at the pointer; the next press clears
                // it.
                markX_ = chart_->xAxis->pixelToCoord(p.x());
                markY_ = chart_->yAxis->pixelToCoord(p.y());
            } else {
                markX_ = markY_ = std::nan("");
            }
            updateReadout(chart_->xAxis->pixelToCoord(p.x()), chart_->yAxis->pixelToCoord(p.y()));
            return true;
        }
        if (e->button() == Qt::LeftButton && (e->modifiers() & Qt::ControlModifier) && model_.options.showRange) {
            const double p1 = chart_->xAxis->coordToPixel(model_.x1), p2 = chart_->xAxis->coordToPixel(model_.x2);
            // A Ctrl-click within 10 pixels of a border starts dragging it, and the second border
            // is tested first. With borders at pixels 100 and 106, a click at 103 drags the second
            // one.
            drag_ = std::fabs(p.x() - p2) <= 10 ? 2 : std::fabs(p.x() - p1) <= 10 ? 1 : 0;
            if (drag_)
                return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        const double x = chart_->xAxis->pixelToCoord(e->position().x());
        const double y = chart_->yAxis->pixelToCoord(e->position().y());
        updateReadout(x, y);
        if (drag_) {
            // The first border only while below the second, the second only while above the first.
            if (drag_ == 1 && x < model_.x2)
                model_.x1 = x;
            else if (drag_ == 2 && x > model_.x1)
                model_.x2 = x;
            // Each move redraws without rescaling; options are stored only on release.
            draw(false);
            return true;
        }
        // The crosshair is created lazily, because every draw deletes it.
        if (!crossV_) {
            crossV_ = new QCPItemStraightLine(chart_);
            crossH_ = new QCPItemStraightLine(chart_);
            for (QCPItemStraightLine* l : {crossV_, crossH_})
                l->setPen(QPen(Qt::gray, 1, Qt::DotLine));
        }
        // Two points on a straight-line item span the whole plot, so (x,0) and (x,1) give a
        // vertical line at x.
        crossV_->point1->setCoords(x, 0);
        crossV_->point2->setCoords(x, 1);
        crossH_->point1->setCoords(0, y);
        crossH_->point2->setCoords(1, y);
        // A queued replot merges the replots of fast moves into one.
        chart_->replot(QCustomPlot::rpQueuedReplot);
        break;
    }
    case QEvent::MouseButtonRelease:
        if (drag_) {
            drag_ = 0;
            // The new range needs new areas, a stored option and a redraw, all of which
            // optionsChanged(true) does.
            optionsChanged(true);
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void GraphFrame::curveMenu(const QPoint& pos, int spectrum) {
    TExperimentItem* item = model_.info(spectrum).item;
    QMenu menu(this);
    // The title entry is disabled and only names the item: its path when the host gives one,
    // otherwise its Title.
    menu.addAction(host_.itemPath ? qs(host_.itemPath(*item)) : qs(item->Title))->setEnabled(false);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Select Region"), this, [this, item] {
        if (host_.selectItem)
            host_.selectItem(item, true);
    });
    menu.addAction(QStringLiteral("Deselect Region"), this, [this, item] {
        if (host_.selectItem)
            host_.selectItem(item, false);
    });
    menu.exec(pos);
}

// --- menu commands ---------------------------------------------------------------------------------

bool GraphFrame::exportData() {
    TDataExporter exporter;
    addWavesFromChart(exporter, *chart_);
    // The axis direction is taken from the chart as it stands, including a flip made by an axis
    // click.
    exporter.reverseAxis = chart_->xAxis->rangeReversed();
    // Labels are exported only for spectra with an anchor, and only as far as the texts from the
    // last draw reach.
    for (int i = 0; i < model_.count() && i < labels_.size(); ++i) {
        const std::optional<std::pair<double, double>> at = model_.labelAnchor(model_.info(i));
        if (!at)
            continue;
        exporter.labels.push_back(
            TLabelInfo{labels_[i].toStdString(), std::int32_t(model_.info(i).color), at->first, at->second});
    }
    // Returns false without opening a dialog when the chart has nothing to export.
    if (exporter.count() == 0)
        return false;
    return exportInteractively(exporter, this);
}

QAction* GraphFrame::action(const QString& name) const {
    return toolBar_->action(name);
}

QComboBox* GraphFrame::captionSelector() const {
    return toolBar_->captionSelector();
}

QComboBox* GraphFrame::relativeSelector() const {
    return toolBar_->relativeSelector();
}

void GraphFrame::updateReadout(double x, double y) {
    // The reference point goes along with the position; NaN means relative measuring is off.
    toolBar_->showReadout(x, y, markX_, markY_);
}

void GraphFrame::setToolBarsVisible(bool on) {
    toolBar_->setVisible(on);
}

bool GraphFrame::toolBarsVisible() const {
    return toolBar_->isVisible();
}

} // namespace ordexa
