/*
 * Builds and runs the region view's chart: a QCustomPlot with the spectrum, the border marks and
 * the fit model, a point table beside it and a wrapping strip of readouts and buttons below.
 * drawData draws the display data, thinned, and stores it in pW_; drawFrame then places the border
 * marks from pW_, so drawData must run first for the marks to match. Ctrl+dragging near a
 * working-range border moves it live through RangeDragger, and the Set range menu and typed
 * borders report new ranges through rangeChosen. The table and points toggles are saved to and
 * loaded from the configuration.
 */
#include "ui/RegionChart.h"

#include "acquisition/Analyzer.h"
#include "data/AcqData.h"
#include "data/ExperimentItem.h"
#include "data/XPSRegion.h"
#include "support/Config.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/Progress.h"
#include "ui/ControlValues.h"
#include "ui/ModelPlot.h"
#include "ui/PointTableModel.h"
#include "ui/RegionViewHost.h"
#include "ui/ChartTools.h"
#include "ui/FlowLayout.h"
#include "ui/WavePlot.h"
#include "ui/logic/PointTable.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QInputDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace ordexa {

namespace {

// Configuration section under which both view toggles are saved and loaded.
const char* const section = "XPSRegion";

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Averages each channel with 255, e.g. red (255, 0, 0) becomes (255, 127, 127).
QColor mixedWithWhite(TColor stored) {
    const QColor c = colorFromRgbLow(std::uint32_t(stored));
    return QColor((c.red() + 255) / 2, (c.green() + 255) / 2, (c.blue() + 255) / 2);
}

// Ctrl+C in the table copies the selected cells as text.
class PointTableView : public QTableView {
public:
    // When unset, Ctrl+C falls through to the table's own handling.
    std::function<void()> copy;
    using QTableView::QTableView;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Copy) && copy) {
            copy();
            return;
        }
        QTableView::keyPressEvent(event);
    }
};

} // namespace

// Drawing of the view's own on the chart: below the curves the hatched working range, above them
// the snapshot pattern of smart mode and the note of the display data.
class RegionChartDecor : public QCPLayerable {
public:
    // `above` chooses what draw paints: the snapshots and the note, or the range bands.
    RegionChartDecor(RegionChart& chart, IRegionViewHost& host, const QString& layer, bool above)
        : QCPLayerable(chart.plot(), layer), chart_(chart), host_(host), above_(above) {}

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override { painter->setAntialiasing(false); }
    // Painting is limited to the axis rectangle, so bands and text stay off the axes.
    QRect clipRect() const override { return parentPlot()->axisRect()->rect(); }
    void draw(QCPPainter* painter) override {
        if (above_) {
            drawSnapshots(*painter);
            drawNote(*painter);
        } else {
            drawRange(*painter);
        }
    }

private:
    void drawRange(QCPPainter& p) {
        const TWave& d = chart_.region().DispData;
        // Nothing is drawn while either border is NaN (no range set) or the data are empty.
        if (std::isnan(d.x1) || std::isnan(d.x2) || d.N() == 0)
            return;
        QCPAxis* x = parentPlot()->xAxis;
        const QRect plot = clipRect();
        const double px1 = x->coordToPixel(d.x1);
        const double px2 = x->coordToPixel(d.x2);
        // Each border gets a 20-pixel hatched band on its outer side, e.g. px1 = 100, px2 = 300:
        // the band for 100 spans 80..100 and the band for 300 spans 300..320.
        for (const auto& [border, other] : {std::pair{px1, px2}, std::pair{px2, px1}}) {
            // The band lies outside the range, away from the other border.
            const double outward = border <= other ? -1 : 1;
            const QRectF band(outward < 0 ? border - 20 : border, plot.top(), 20, plot.height());
            p.fillRect(band, QBrush(QColor(64, 64, 64), Qt::BDiagPattern));
            p.setPen(QPen(Qt::black, 1));
            p.drawLine(QPointF(border, plot.top()), QPointF(border, plot.bottom()));
        }
    }

    void drawSnapshots(QCPPainter& p) {
        TXPSRegion& r = chart_.region();
        // Drawn only in smart mode and while the host does not report the region locked.
        if (!r.Smart || host_.isLocked(r))
            return;
        // The channel count comes from the acquisition data and falls back to the analyzer's when
        // that is zero or there is no acquisition.
        int channels = r.Acq ? r.Acq->FChannelCount : 0;
        if (channels == 0)
            if (TAnalyzer* a = analyzer())
                channels = a->getChannelCount();
        const QRect plot = clipRect();
        QCPAxis* x = parentPlot()->xAxis;
        for (const SnapshotSquare& s : snapshotPattern(r, channels, plot.height())) {
            const double px = x->coordToPixel(s.x);
            const double py = plot.bottom() - s.pixelsAboveBottom;
            // A 3×3 pixel square centred on the point, in the snapshot's colour paled halfway to
            // white.
            p.fillRect(QRectF(px - 1, py - 1, 3, 3), mixedWithWhite(colorizeColor(s.snapshot)));
        }
    }

    void drawNote(QCPPainter& p) {
        const std::string& note = chart_.region().DispData.note;
        if (note.empty())
            return;
        const QRect plot = clipRect();
        QFont font = p.font();
        font.setBold(true);
        font.setPointSize(8);
        p.setFont(font);
        const QString text = qs(note);
        // The note is drawn twice, green and then blue shifted one pixel up and left, which gives
        // the blue text a green edge.
        const QPointF at(plot.left() + 4, plot.top() + QFontMetrics(font).ascent() + 2);
        p.setPen(QColor(0, 255, 0));
        p.drawText(at, text);
        p.setPen(QColor(0, 0, 255));
        p.drawText(at - QPointF(1, 1), text);
    }

    RegionChart& chart_;
    IRegionViewHost& host_;
    bool above_;
};

// --- building
// ------------------------------------------------------------------------------------------------

RegionChart::RegionChart(TXPSRegion& region, IRegionViewHost& host, QWidget* parent)
    : QObject(parent), region_(&region), host_(host) {
    // Chart and table share the upper row, with the chart taking the stretch; the strip sits
    // below.
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* body = new QWidget(parent);
    auto* bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    buildChart(body);
    bodyLayout->addWidget(plot_, 1);
    buildTable(body);
    bodyLayout->addWidget(table_);
    layout->addWidget(body, 1);
    auto* stripHost = new QWidget(parent);
    buildStrip(stripHost);
    layout->addWidget(stripHost);
}

void RegionChart::setRegion(TXPSRegion& region) {
    region_ = &region;
    // Only the title follows here; the table model keeps its old wave until loadGrid hands it the
    // new one.
    chartTools_->setTitle(qs(region.Title));
}

void RegionChart::buildTable(QWidget* parent) {
    auto* table = new PointTableView(parent);
    table_ = table;
    // The model reads DispData through a pointer and passes each cell edit out as the pointEdited
    // signal.
    tableModel_ = new PointTableModel(
        &region_->DispData, [this](int row, int column, const QString& text) { emit pointEdited(row, column, text); },
        table_);
    table_->setModel(tableModel_);
    table_->verticalHeader()->setVisible(false);
    table_->verticalHeader()->setDefaultSectionSize(18);
    table_->setEditTriggers(QAbstractItemView::DoubleClicked);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setMinimumWidth(200);
    // Copies the bounding rectangle of the selection, e.g. cells (2,1) and (5,2) give rows 2..5
    // and columns 1..2.
    table->copy = [this] {
        const QModelIndexList selected = table_->selectionModel()->selectedIndexes();
        if (selected.isEmpty())
            return;
        int r1 = INT_MAX, r2 = -1, c1 = INT_MAX, c2 = -1;
        for (const QModelIndex& i : selected) {
            r1 = std::min(r1, i.row());
            r2 = std::max(r2, i.row());
            c1 = std::min(c1, i.column());
            c2 = std::max(c2, i.column());
        }
        QApplication::clipboard()->setText(qs(PointTable::copyText(region_->DispData, r1, r2, c1, c2)));
    };
    // The index column heads the rows: a click there selects its row, on its header all data cells.
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        // A click in the index column selects the whole row.
        if (i.column() == 0)
            table_->selectRow(i.row());
    });
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int s) {
        if (s == 0)
            table_->selectAll();
    });
}

void RegionChart::buildStrip(QWidget* stripHost) {
    // The readouts and the buttons wrap to a second row on a narrow window rather than cutting the
    // texts or pushing the window wider.
    auto* strip = new FlowLayout(stripHost);
    positionLabel_ = new QLabel(QStringLiteral(" X =  Y = "), stripHost);
    // The minimum width stops the label from shrinking and growing as the readout changes.
    positionLabel_->setMinimumWidth(180);
    areaLabel_ = new QLabel(stripHost);
    rangeLabel_ = new QLabel(stripHost);
    setRangeButton_ = new QToolButton(stripHost);
    setRangeButton_->setText(QStringLiteral(" Set range"));
    setRangeButton_->setPopupMode(QToolButton::InstantPopup);
    setRangeMenu_ = new QMenu(setRangeButton_);
    setRangeButton_->setMenu(setRangeMenu_);
    // The menu is rebuilt each time it opens, so its texts follow the current data and zoom.
    connect(setRangeMenu_, &QMenu::aboutToShow, this, &RegionChart::rebuildSetRangeMenu);
    viewTable_ = new QToolButton(stripHost);
    viewTable_->setText(QStringLiteral("View table"));
    viewTable_->setCheckable(true);
    viewPoints_ = new QToolButton(stripHost);
    viewPoints_->setText(QStringLiteral("View points"));
    viewPoints_->setCheckable(true);
    connect(viewTable_, &QToolButton::clicked, this, &RegionChart::tableToggled);
    connect(viewPoints_, &QToolButton::clicked, this, [this] {
        // SaveCtrl can throw EOrdexaError; the toggle and the signal still take effect.
        try {
            SaveCtrl(section, "ViewPoints", viewPoints_);
        } catch (const EOrdexaError&) {
            // The points show; only remembering it failed.
        }
        emit pointsToggled();
    });
    for (QLabel* label : {positionLabel_, areaLabel_, rangeLabel_}) {
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        strip->addWidget(label);
    }
    strip->addWidget(setRangeButton_);
    strip->addWidget(viewTable_);
    strip->addWidget(viewPoints_);
}

void RegionChart::buildChart(QWidget* parent) {
    plot_ = new QCustomPlot(parent);
    // What every chart does: double-click and Home show all, the right-click menu copies and saves.
    chartTools_ = new ChartTools(*plot_, [this] { showAllData(); }, qs(region_->Title));
    // Clicking the chart must not take the focus from a field that waits for a picked value: the
    // chart takes it itself only when no field waits (pressed).
    plot_->setFocusPolicy(Qt::NoFocus);
    plot_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    plot_->axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    plot_->axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);
    // The new layer lies above "main", so the overlay paints over the curves while the range decor
    // on "grid" stays beneath them.
    plot_->addLayer(QStringLiteral("decor"), plot_->layer(QStringLiteral("main")), QCustomPlot::limAbove);
    decor_ = new RegionChartDecor(*this, host_, QStringLiteral("grid"), false);
    overlay_ = new RegionChartDecor(*this, host_, QStringLiteral("decor"), true);
    bounds_ = plot_->addGraph();
    bounds_->setName(QStringLiteral("Bounds"));
    bounds_->setLineStyle(QCPGraph::lsNone);
    bounds_->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(Qt::red, 1.5), QBrush(Qt::yellow), 9));
    points_ = plot_->addGraph();
    points_->setName(QStringLiteral("Points"));
    points_->setLineStyle(QCPGraph::lsNone);
    spectrum_ = plot_->addGraph();
    spectrum_->setName(QStringLiteral("Spectrum"));
    plot_->yAxis->setLabel(QStringLiteral("Counts"));
    connect(plot_, &QCustomPlot::mousePress, this, &RegionChart::pressed);
    connect(plot_, &QCustomPlot::mouseMove, this, &RegionChart::moved);
    connect(plot_, &QCustomPlot::mouseRelease, this, &RegionChart::released);
}

// --- drawing
// -------------------------------------------------------------------------------------------------

void RegionChart::drawPeak(const TWave& wave) {
    TXPSRegion& r = *region_;
    TWave shown;
    // Empty data still draw a flat zero line from EStart to EEnd, so the axis spans the region.
    if (wave.N() == 0) {
        shown.add(r.EStart, 0);
        shown.add(r.EEnd, 0);
    } else {
        // Keeps every stride-th point, e.g. stride 3 on 10 points keeps indices 0, 3, 6 and 9.
        const int stride = drawStride(wave.N());
        for (int i = 0; i < wave.N(); i += stride)
            shown.add(wave.X[i], wave.Y[i]);
    }
    // clBlack is passed as plain 0x000000; every other colour goes through as stored.
    const std::uint32_t color = r.color == clBlack ? 0x000000 : std::uint32_t(r.color);
    displayWave(shown, *plot_, spectrum_, color, viewPoints_->isChecked());
    // The thinned wave is kept for the border marks placed by drawFrame.
    pW_ = std::move(shown);
}

void RegionChart::drawData() {
    TXPSRegion& r = *region_;
    points_->data()->clear();
    drawPeak(r.DispData);
    if (r.fitcurve.peakCount() > 0) {
        try {
            // The model is evaluated on the display data before it is drawn; if that throws, its
            // curves are cleared.
            r.fitcurve.update(&r.DispData, -1);
            displayModel(r.fitcurve, *plot_);
        } catch (const EOrdexaError&) {
            // A model that cannot be evaluated on these data is simply not drawn.
            clearModelDisplay(r.fitcurve, *plot_);
        }
    } else {
        clearModelDisplay(r.fitcurve, *plot_);
    }
}

void RegionChart::drawFrame() {
    const TXPSRegion& r = *region_;
    // On the binding-energy scale the x axis runs reversed.
    plot_->xAxis->setRangeReversed(r.AxisBind);
    plot_->xAxis->setLabel(r.AxisBind ? QStringLiteral("Binding energy [eV]")
                                      : QStringLiteral("Kinetic energy [eV]"));
    QVector<double> bx, by;
    for (const auto& [x, y] : borderMarks(r, pW_)) {
        bx.append(x);
        by.append(y);
    }
    // The marks are passed as already sorted.
    bounds_->setData(bx, by, true);
    showAllData();
    showArea();
    plot_->replot();
}

void RegionChart::showAllData() {
    rescaleToData(*plot_);
    // With no data, the y axis gets a fixed range of -1..1.
    if (region_->DispData.N() == 0)
        plot_->yAxis->setRange(-1, 1);
}

void RegionChart::showArea() {
    const TWave& d = region_->DispData;
    // Without points the area readout shows only its placeholder.
    areaLabel_->setText(d.N() > 0 ? qs(areaText(d, &region_->fitcurve)) : QStringLiteral(" Area = "));
    rangeLabel_->setText(qs(rangeText(d)));
}

void RegionChart::loadToggles() {
    LoadCtrl(section, "ViewTable", viewTable_);
    LoadCtrl(section, "ViewPoints", viewPoints_);
    // Table visibility follows the loaded toggle, because loading sets the check state without a
    // click.
    table_->setVisible(viewTable_->isChecked());
}

void RegionChart::loadGrid() {
    tableModel_->setWave(&region_->DispData);
    // The index column width comes from PointTable; X and Y get 80 pixels each.
    table_->setColumnWidth(0, PointTable::indexColumnWidth(region_->DispData));
    table_->setColumnWidth(1, 80);
    table_->setColumnWidth(2, 80);
}

// --- mouse
// ---------------------------------------------------------------------------------------------------

void RegionChart::pressed(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const double x = plot_->xAxis->pixelToCoord(event->position().x());
    // A waiting field takes the picked x first; if it accepts it, the click ends here and the
    // focus stays with that field.
    if (pick && pick(x))
        return;
    // No field waits for a value: the chart has the keys now (Home shows all).
    plot_->setFocus(Qt::MouseFocusReason);
    // A border drag needs Ctrl, data and an enabled chart.
    if (!(event->modifiers() & Qt::ControlModifier) || region_->DispData.N() == 0 || !plot_->isEnabled())
        return;
    TWave& d = region_->DispData;
    // The data distance of 10 pixels, e.g. an axis of 0..100 eV across 1000 pixels gives 1 eV.
    const double tolerance = std::abs(plot_->xAxis->pixelToCoord(10) - plot_->xAxis->pixelToCoord(0));
    double x1 = d.x1, x2 = d.x2;
    // Without a set range, the borders start from the extent of the data.
    if (std::isnan(x1) || std::isnan(x2)) {
        x1 = d.getMinX();
        x2 = d.getMaxX();
    }
    const int border = RangeDragger::borderNear(x, std::min(x1, x2), std::max(x1, x2), tolerance);
    // borderNear returns 0 when neither border is within tolerance, and beginRangeDrag can refuse
    // the drag.
    if (border == 0 || (beginRangeDrag && !beginRangeDrag()))
        return;
    // The borders are stored in order, so x1 <= x2 during the drag.
    d.x1 = std::min(x1, x2);
    d.x2 = std::max(x1, x2);
    rangeDrag_.begin(border, d.x1, d.x2);
    plot_->setInteraction(QCP::iRangeDrag, false); // no panning while a border moves
}

void RegionChart::moved(QMouseEvent* event) {
    const double x = plot_->xAxis->pixelToCoord(event->position().x());
    const double y = plot_->yAxis->pixelToCoord(event->position().y());
    positionLabel_->setText(
        QStringLiteral(" X = %1  Y = %2").arg(qs(formatGeneral(x, 6)), qs(formatGeneral(y, 6))));
    // The position readout always updates; the borders move only while a drag runs and the left
    // button is held, with Shift passed on to moveTo.
    if (rangeDrag_.border() == 0 || !(event->buttons() & Qt::LeftButton))
        return;
    const auto [x1, x2] = rangeDrag_.moveTo(x, event->modifiers() & Qt::ShiftModifier);
    region_->DispData.x1 = x1;
    region_->DispData.x2 = x2;
    showArea();
    plot_->replot();
}

void RegionChart::released(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || rangeDrag_.border() == 0)
        return;
    // A border of 0 ends the drag; panning is allowed again before the drop is reported.
    rangeDrag_.begin(0, 0, 0);
    plot_->setInteraction(QCP::iRangeDrag, true);
    if (rangeDropped)
        rangeDropped();
}

// --- range
// -------------------------------------------------------------------------------------------------------

void RegionChart::setFullRange() {
    const TWave& d = region_->DispData;
    // The full range runs from the first to the last X; with no points nothing is emitted.
    if (d.N() > 0)
        emit rangeChosen(d.X.front(), d.X.back(), QStringLiteral("Set to full range"));
}

void RegionChart::setRangeByZoom() {
    const QCPRange r = plot_->xAxis->range();
    // Uses the visible x axis range as it stands.
    emit rangeChosen(r.lower, r.upper, QStringLiteral("Set by zoomed area"));
}

void RegionChart::typeRangeBorder(int border) {
    const TWave& d = region_->DispData;
    bool ok = false;
    const QString text =
        QInputDialog::getText(plot_->window(), QStringLiteral("Set range border"), qs(rangeBorderPrompt(d, border)),
                              QLineEdit::Normal, qs(formatGeneral(border == 1 ? d.x1 : d.x2)), &ok);
    if (!ok)
        return;
    double v = 0;
    if (!tryParseDouble(text.trimmed().toStdString(), v))
        return; // the border keeps its value
    // Only the typed border changes; the other keeps its current value.
    emit rangeChosen(border == 1 ? v : d.x1, border == 2 ? v : d.x2, QStringLiteral("Type range border"));
}

void RegionChart::rebuildSetRangeMenu() {
    setRangeMenu_->clear();
    const QCPRange axis = plot_->xAxis->range();
    const std::vector<std::string> texts = setRangeMenuTexts(region_->DispData, axis.lower, axis.upper);
    // The four actions take their texts by index, so setRangeMenuTexts must return at least four.
    connect(setRangeMenu_->addAction(qs(texts[0])), &QAction::triggered, this, &RegionChart::setFullRange);
    connect(setRangeMenu_->addAction(qs(texts[1])), &QAction::triggered, this, &RegionChart::setRangeByZoom);
    connect(setRangeMenu_->addAction(qs(texts[2])), &QAction::triggered, this,
            [this] { typeRangeBorder(1); });
    connect(setRangeMenu_->addAction(qs(texts[3])), &QAction::triggered, this,
            [this] { typeRangeBorder(2); });
}

// --- copy and files
// ------------------------------------------------------------------------------------

void RegionChart::copyChart() {
    copyChartImage(*plot_);
}

bool RegionChart::saveChart(const QString& fileName) {
    return saveChartImage(*plot_, fileName, QString::fromStdString(region_->Title));
}

// --- status strip toggles and the table
// --------------------------------------------------------------------------

void RegionChart::tableToggled(bool on) {
    // The table shows or hides first; failing to save the toggle does not undo it.
    table_->setVisible(on);
    try {
        SaveCtrl(section, "ViewTable", viewTable_);
    } catch (const EOrdexaError&) {
        // The table shows; only remembering it failed.
    }
}

} // namespace ordexa
