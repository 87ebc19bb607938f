// The region view's chart, status strip and point table: the spectrum with its analyzer window marks
// and fit curves, the hatched working range and the smart-mode snapshot pattern, the mouse (position,
// picking a field value, dragging range borders, zoom and pan), the " Set range" menu, the chart's
// copy and files, and the table of points.
#include "ui/RegionView.h"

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
#include "ui/RegionFieldEdit.h"
#include "ui/RegionViewHost.h"
#include "ui/ChartTools.h"
#include "ui/FlowLayout.h"
#include "ui/WavePlot.h"
#include "ui/logic/PointTable.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace ordexa {

namespace {

const char* const section = "XPSRegion";

// Turns a std::string into a QString, on the assumption that it holds UTF-8, as
// QString::fromStdString reads it.
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Lightens a stored colour by averaging each channel with 255. For example, a red channel of 200
// becomes (200 + 255) / 2 = 227, and 0 becomes 127.
QColor mixedWithWhite(TColor stored) {
    const QColor c = colorFromRgbLow(std::uint32_t(stored));
    return QColor((c.red() + 255) / 2, (c.green() + 255) / 2, (c.blue() + 255) / 2);
}

// Ctrl+C in the table copies the selected cells as text.
class PointTableView : public QTableView {
public:
    // buildRightSide sets this. While it is empty, Ctrl+C falls through to QTableView's own
    // handling.
    std::function<void()> copy;
    using QTableView::QTableView;

protected:
    // Only the copy key sequence is taken over; every other key goes to the base table view.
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
    // The layer name decides whether the drawing sits below or above the curves, and above_ picks
    // which drawings run on that layer.
    RegionChartDecor(RegionView& view, QCustomPlot* plot, const QString& layer, bool above)
        : QCPLayerable(plot, layer), view_(view), above_(above) {}

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override { painter->setAntialiasing(false); }
    // Clips to the axis rectangle, so the hatching, squares and note never spill over the axes or
    // labels.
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
    // Draws nothing until both borders are numbers and there is data. For each border it hatches a
    // 20-pixel band on the side facing away from the other border, then draws a solid line on the
    // border itself. Because the sides are compared in pixels, the bands still face outward on a
    // reversed binding-energy axis.
    void drawRange(QCPPainter& p) {
        const TWave& d = view_.region().DispData;
        if (std::isnan(d.x1) || std::isnan(d.x2) || d.N() == 0)
            return;
        QCPAxis* x = parentPlot()->xAxis;
        const QRect plot = clipRect();
        const double px1 = x->coordToPixel(d.x1);
        const double px2 = x->coordToPixel(d.x2);
        for (const auto& [border, other] : {std::pair{px1, px2}, std::pair{px2, px1}}) {
            // The band lies outside the range, away from the other border.
            const double outward = border <= other ? -1 : 1;
            // For example, with borders at pixels 100 and 300, the first band covers 80–100 and
            // the second covers 300–320. When both borders share one pixel, both bands go to the
            // left, because border <= other holds for each.
            const QRectF band(outward < 0 ? border - 20 : border, plot.top(), 20, plot.height());
            p.fillRect(band, QBrush(QColor(64, 64, 64), Qt::BDiagPattern));
            p.setPen(QPen(Qt::black, 1));
            p.drawLine(QPointF(border, plot.top()), QPointF(border, plot.bottom()));
        }
    }

    // Shown only in smart mode, and not while the region is locked. The channel count comes from
    // the acquisition, with the connected analyzer as the fallback when that count is zero.
    void drawSnapshots(QCPPainter& p) {
        TXPSRegion& r = view_.region();
        if (!r.Smart || view_.host_.isLocked(r))
            return;
        int channels = r.Acq ? r.Acq->FChannelCount : 0;
        if (channels == 0)
            if (TAnalyzer* a = analyzer())
                channels = a->getChannelCount();
        const QRect plot = clipRect();
        QCPAxis* x = parentPlot()->xAxis;
        for (const SnapshotSquare& s : snapshotPattern(r, channels, plot.height())) {
            const double px = x->coordToPixel(s.x);
            const double py = plot.bottom() - s.pixelsAboveBottom;
            // Each square is 3×3 pixels centred on the point, tinted with the lightened colour of
            // its snapshot.
            p.fillRect(QRectF(px - 1, py - 1, 3, 3), mixedWithWhite(colorizeColor(s.snapshot)));
        }
    }

    // The note is drawn twice, green and then blue one pixel up and to the left, so it stays
    // readable over curves of either colour.
    void drawNote(QCPPainter& p) {
        const std::string& note = view_.region().DispData.note;
        if (note.empty())
            return;
        const QRect plot = clipRect();
        QFont font = p.font();
        font.setBold(true);
        font.setPointSize(8);
        p.setFont(font);
        const QString text = qs(note);
        const QPointF at(plot.left() + 4, plot.top() + QFontMetrics(font).ascent() + 2);
        p.setPen(QColor(0, 255, 0));
        p.drawText(at, text);
        p.setPen(QColor(0, 0, 255));
        p.drawText(at - QPointF(1, 1), text);
    }

    // Read afresh on every draw, so the decoration always follows the region the view currently
    // shows.
    RegionView& view_;
    bool above_;
};

// --- building
// ------------------------------------------------------------------------------------------------

void RegionView::buildRightSide(QWidget* parent) {
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* body = new QWidget(parent);
    auto* bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    buildChart(body);
    bodyLayout->addWidget(chart_, 1);

    // The concrete type is kept in table so its copy callback can be set; table_ holds the same
    // object as a plain QTableView.
    auto* table = new PointTableView(body);
    table_ = table;
    // The model reads DispData through a pointer, so loadGrid must point it at the wave again
    // whenever DispData may have been replaced. Cell edits come back through editPoint.
    tableModel_ = new PointTableModel(
        &region_->DispData,
        [this](int row, int column, const QString& text) { editPoint(row, column, text); }, table_);
    table_->setModel(tableModel_);
    table_->verticalHeader()->setVisible(false);
    table_->verticalHeader()->setDefaultSectionSize(18);
    table_->setEditTriggers(QAbstractItemView::DoubleClicked);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setMinimumWidth(200);
    // Copies the bounding rectangle of the selection, even when the selection has gaps. For
    // example, cells (2,1) and (5,2) copy rows 2–5 and columns 1–2.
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
        if (i.column() == 0)
            table_->selectRow(i.row());
    });
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int s) {
        if (s == 0)
            table_->selectAll();
    });
    bodyLayout->addWidget(table_);
    layout->addWidget(body, 1);

    // The readouts and the buttons wrap to a second row on a narrow window rather than cutting the
    // texts or pushing the window wider.
    auto* stripHost = new QWidget(parent);
    auto* strip = new FlowLayout(stripHost);
    positionLabel_ = new QLabel(QStringLiteral(" X =  Y = "), stripHost);
    positionLabel_->setMinimumWidth(180);
    areaLabel_ = new QLabel(stripHost);
    rangeLabel_ = new QLabel(stripHost);
    setRangeButton_ = new QToolButton(stripHost);
    setRangeButton_->setText(QStringLiteral(" Set range"));
    setRangeButton_->setPopupMode(QToolButton::InstantPopup);
    setRangeMenu_ = new QMenu(setRangeButton_);
    setRangeButton_->setMenu(setRangeMenu_);
    // The menu is rebuilt each time it opens, so its texts reflect the zoom and range at that
    // moment.
    connect(setRangeMenu_, &QMenu::aboutToShow, this, &RegionView::rebuildSetRangeMenu);
    viewTable_ = new QToolButton(stripHost);
    viewTable_->setText(QStringLiteral("View table"));
    viewTable_->setCheckable(true);
    viewPoints_ = new QToolButton(stripHost);
    viewPoints_->setText(QStringLiteral("View points"));
    viewPoints_->setCheckable(true);
    // The table button passes its checked state to tableToggled. pointsToggled reads the button
    // itself when repaintChart calls drawPeak.
    connect(viewTable_, &QToolButton::clicked, this, &RegionView::tableToggled);
    connect(viewPoints_, &QToolButton::clicked, this, &RegionView::pointsToggled);
    for (QLabel* label : {positionLabel_, areaLabel_, rangeLabel_}) {
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        strip->addWidget(label);
    }
    strip->addWidget(setRangeButton_);
    strip->addWidget(viewTable_);
    strip->addWidget(viewPoints_);
    layout->addWidget(stripHost);
}

void RegionView::buildChart(QWidget* parent) {
    chart_ = new QCustomPlot(parent);
    // What every chart does: double-click and Home show all, the right-click menu copies and saves.
    chartTools_ = new ChartTools(*chart_, [this] { showAllData(); }, qs(region_->Title));
    // Clicking the chart must not take the focus from a field that waits for a picked value: the
    // chart takes it itself only when no field waits (chartMousePress).
    chart_->setFocusPolicy(Qt::NoFocus);
    chart_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    chart_->axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    chart_->axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);
    // The new "decor" layer sits above "main", where the graphs draw. The hatched range goes on
    // "grid" below the curves, while the snapshots and note go on "decor" above them.
    chart_->addLayer(QStringLiteral("decor"), chart_->layer(QStringLiteral("main")), QCustomPlot::limAbove);
    decor_ = new RegionChartDecor(*this, chart_, QStringLiteral("grid"), false);
    overlay_ = new RegionChartDecor(*this, chart_, QStringLiteral("decor"), true);
    // Holds the marks borderMarks gives for the window borders: unconnected yellow circles with
    // red outlines.
    bounds_ = chart_->addGraph();
    bounds_->setName(QStringLiteral("Bounds"));
    bounds_->setLineStyle(QCPGraph::lsNone);
    bounds_->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssCircle, QPen(Qt::red, 1.5), QBrush(Qt::yellow), 9));
    points_ = chart_->addGraph();
    points_->setName(QStringLiteral("Points"));
    points_->setLineStyle(QCPGraph::lsNone);
    spectrum_ = chart_->addGraph();
    spectrum_->setName(QStringLiteral("Spectrum"));
    chart_->yAxis->setLabel(QStringLiteral("Counts"));
    connect(chart_, &QCustomPlot::mousePress, this, &RegionView::chartMousePress);
    connect(chart_, &QCustomPlot::mouseMove, this, &RegionView::chartMouseMove);
    connect(chart_, &QCustomPlot::mouseRelease, this, &RegionView::chartMouseRelease);
}

// --- drawing
// -------------------------------------------------------------------------------------------------

void RegionView::drawPeak(const TWave& wave) {
    // With no data, a flat zero line from EStart to EEnd still gives the x axis the span of the
    // energy window.
    TXPSRegion& r = *region_;
    TWave shown;
    if (wave.N() == 0) {
        shown.add(r.EStart, 0);
        shown.add(r.EEnd, 0);
    } else {
        // Thins long spectra by keeping every stride-th point. For example, a stride of 3 keeps
        // indices 0, 3, 6 and so on.
        const int stride = drawStride(wave.N());
        for (int i = 0; i < wave.N(); i += stride)
            shown.add(wave.X[i], wave.Y[i]);
    }
    const std::uint32_t color = r.color == clBlack ? 0x000000 : std::uint32_t(r.color);
    displayWave(shown, *chart_, spectrum_, color, viewPoints_->isChecked());
    // Keeps the wave exactly as drawn, thinned or not, because repaintChart passes pW_ to
    // borderMarks after this call.
    pW_ = std::move(shown);
}

void RegionView::repaintChart() {
    // Set while fields are being filled programmatically, so a batch of changes does not redraw
    // once per change.
    if (dontRepaint_)
        return;
    TXPSRegion& r = *region_;
    points_->data()->clear();
    drawPeak(r.DispData);
    if (r.fitcurve.peakCount() > 0) {
        // The fit curve is re-evaluated on the current display data before it is drawn.
        try {
            r.fitcurve.update(&r.DispData, -1);
            displayModel(r.fitcurve, *chart_);
        } catch (const EOrdexaError&) {
            // A model that cannot be evaluated on these data is simply not drawn.
            clearModelDisplay(r.fitcurve, *chart_);
        }
    } else {
        clearModelDisplay(r.fitcurve, *chart_);
    }
    if (!host_.isLocked(r)) {
        int channels = r.Acq ? r.Acq->FChannelCount : 0;
        if (channels == 0)
            if (TAnalyzer* a = analyzer())
                channels = a->getChannelCount();
        // Keeps copies so it can tell whether computeAcqParams changed the window. Only in that
        // case are the three fields rewritten.
        const double start = r.EStart, end = r.EEnd, step = r.EStep;
        // The window is kept in acquisition order (falling binding, rising kinetic energy); when
        // that reorders it, the fields show it so.
        r.computeAcqParams(channels);
        if (start != r.EStart || end != r.EEnd || step != r.EStep)
            for (RegionField f : {RegionField::Start, RegionField::End, RegionField::Step})
                if (f != typing_)
                    fields_[f]->setText(qs(regionFieldText(r, f)));
    }
    // A binding-energy axis runs right to left.
    chart_->xAxis->setRangeReversed(r.AxisBind);
    chart_->xAxis->setLabel(r.AxisBind ? QStringLiteral("Binding energy [eV]")
                                       : QStringLiteral("Kinetic energy [eV]"));
    QVector<double> bx, by;
    for (const auto& [x, y] : borderMarks(r, pW_)) {
        bx.append(x);
        by.append(y);
    }
    bounds_->setData(bx, by, true);
    // Every full repaint rescales to the data, so any zoom or pan is reset here.
    showAllData();
    showArea();
    chart_->replot();
}

void RegionView::showAllData() {
    rescaleToData(*chart_);
    // With no counts there is nothing to fit the y axis to, so it gets a fixed span of -1 to 1.
    if (region_->DispData.N() == 0)
        chart_->yAxis->setRange(-1, 1);
}

void RegionView::showArea() {
    const TWave& d = region_->DispData;
    areaLabel_->setText(d.N() > 0 ? qs(areaText(d, &region_->fitcurve)) : QStringLiteral(" Area = "));
    rangeLabel_->setText(qs(rangeText(d)));
}

// Points the model at DispData again and sets the widths. The index column is sized from the data,
// presumably to fit its largest index.
void RegionView::loadGrid() {
    tableModel_->setWave(&region_->DispData);
    table_->setColumnWidth(0, PointTable::indexColumnWidth(region_->DispData));
    table_->setColumnWidth(1, 80);
    table_->setColumnWidth(2, 80);
}

// --- mouse
// ---------------------------------------------------------------------------------------------------

void RegionView::chartMousePress(QMouseEvent* event) {
    // Only the left button picks a value or drags a border. Other buttons are left to
    // QCustomPlot's own handling.
    if (event->button() != Qt::LeftButton)
        return;
    const double x = chart_->xAxis->pixelToCoord(event->position().x());
    // A field waiting for a picked value takes the clicked x and nothing else happens. bndEdit_ is
    // cleared before fieldEdited runs, so a value is only ever picked once.
    if (bndEdit_) {
        RegionFieldEdit* edit = bndEdit_;
        bndEdit_ = nullptr;
        edit->setText(qs(pickedValueText(x)));
        edit->setState(RegionFieldEdit::State::Good);
        fieldEdited(edit);
        return;
    }
    // No field waits for a value: the chart has the keys now (Home shows all).
    chart_->setFocus(Qt::MouseFocusReason);
    // Dragging a range border needs Ctrl, data, and an enabled view. A plain click without Ctrl
    // keeps normal panning.
    if (!(event->modifiers() & Qt::ControlModifier) || region_->DispData.N() == 0 || !isEnabled())
        return;
    TWave& d = region_->DispData;
    // The grab distance is 10 pixels, converted to data units. abs is needed because the axis may
    // be reversed. For example, 100 eV spread over 500 pixels gives a tolerance of 2 eV.
    const double tolerance = std::abs(chart_->xAxis->pixelToCoord(10) - chart_->xAxis->pixelToCoord(0));
    double x1 = d.x1, x2 = d.x2;
    // With no range set yet, the borders start at the data's extent.
    if (std::isnan(x1) || std::isnan(x2)) {
        x1 = d.getMinX();
        x2 = d.getMaxX();
    }
    // borderNear returns 0 when the click is not within tolerance of either border. The lock is
    // only checked once a border was actually hit.
    const int border = RangeDragger::borderNear(x, std::min(x1, x2), std::max(x1, x2), tolerance);
    if (border == 0 || refuseWhileMeasured())
        return;
    // Pending field edits are committed first, so they get their own undo step, separate from the
    // drag.
    commitEdits();
    rangeBefore_ = TRegionState::capture(*region_, rpData);
    // Stores the borders in ascending order before the dragger starts from them.
    d.x1 = std::min(x1, x2);
    d.x2 = std::max(x1, x2);
    rangeDrag_.begin(border, d.x1, d.x2);
    chart_->setInteraction(QCP::iRangeDrag, false); // no panning while a border moves
}

void RegionView::chartMouseMove(QMouseEvent* event) {
    const double x = chart_->xAxis->pixelToCoord(event->position().x());
    const double y = chart_->yAxis->pixelToCoord(event->position().y());
    positionLabel_->setText(
        QStringLiteral(" X = %1  Y = %2").arg(qs(formatGeneral(x, 6)), qs(formatGeneral(y, 6))));
    // The position readout updates on every move. The range itself changes only while a border
    // drag is active and the left button is held.
    if (rangeDrag_.border() == 0 || !(event->buttons() & Qt::LeftButton))
        return;
    // Shift is passed on to the dragger along with the pointer position.
    const auto [x1, x2] = rangeDrag_.moveTo(x, event->modifiers() & Qt::ShiftModifier);
    region_->DispData.x1 = x1;
    region_->DispData.x2 = x2;
    // Only the area readout and a replot here. The full repaint happens once, on release.
    showArea();
    chart_->replot();
}

void RegionView::chartMouseRelease(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rangeDrag_.border() != 0)
        rangeDragFinished();
}

void RegionView::rangeDragFinished() {
    // Resetting to border 0 ends the drag, which is the state chartMousePress and chartMouseMove
    // test for.
    rangeDrag_.begin(0, 0, 0);
    chart_->setInteraction(QCP::iRangeDrag, true);
    if (rangeBefore_) {
        // The captured state is moved out and cleared before the action runs, so one drag records
        // at most one "Working range" undo step.
        TRegionState before = std::move(*rangeBefore_);
        rangeBefore_.reset();
        TXPSRegion& region = *region_;
        host_.runAction(region, [&] { return host_.workspace().commitRegionEdit(region, "Working range", before); });
    }
    // Redraws fully, including the axis rescale that the moves skipped.
    repaintChart();
}

// --- range
// -------------------------------------------------------------------------------------------------------

void RegionView::setRange(double x1, double x2, const QString& text) {
    if (refuseWhileMeasured())
        return;
    // Field edits are committed before the range action, so each change gets its own undo step.
    commitEdits();
    TXPSRegion& region = *region_;
    // afterDataChange runs only when the action reports success.
    if (host_.runAction(region, [&] { return host_.workspace().setDataRange(region, x1, x2, text.toStdString()); }))
        afterDataChange();
}

void RegionView::setFullRange() {
    const TWave& d = region_->DispData;
    // Uses the first and last sample in stored order, not the minimum and maximum. With no data,
    // this does nothing.
    if (d.N() > 0)
        setRange(d.X.front(), d.X.back(), QStringLiteral("Set to full range"));
}

void RegionView::setRangeByZoom() {
    const QCPRange r = chart_->xAxis->range();
    setRange(r.lower, r.upper, QStringLiteral("Set by zoomed area"));
}

// Border 1 edits x1 and border 2 edits x2, and the other border is passed through unchanged.
void RegionView::typeRangeBorder(int border) {
    const TWave& d = region_->DispData;
    bool ok = false;
    const QString text =
        QInputDialog::getText(this, QStringLiteral("Set range border"), qs(rangeBorderPrompt(d, border)),
                              QLineEdit::Normal, qs(formatGeneral(border == 1 ? d.x1 : d.x2)), &ok);
    // Cancelling the dialog leaves the range untouched.
    if (!ok)
        return;
    double v = 0;
    if (!tryParseDouble(text.trimmed().toStdString(), v))
        return; // the border keeps its value
    setRange(border == 1 ? v : d.x1, border == 2 ? v : d.x2, QStringLiteral("Type range border"));
}

// Expects at least four texts, in the order of the four actions below. Clearing the menu removes
// the previous actions and their connections with them.
void RegionView::rebuildSetRangeMenu() {
    setRangeMenu_->clear();
    const QCPRange axis = chart_->xAxis->range();
    const std::vector<std::string> texts = setRangeMenuTexts(region_->DispData, axis.lower, axis.upper);
    connect(setRangeMenu_->addAction(qs(texts[0])), &QAction::triggered, this, &RegionView::setFullRange);
    connect(setRangeMenu_->addAction(qs(texts[1])), &QAction::triggered, this, &RegionView::setRangeByZoom);
    connect(setRangeMenu_->addAction(qs(texts[2])), &QAction::triggered, this,
            [this] { typeRangeBorder(1); });
    connect(setRangeMenu_->addAction(qs(texts[3])), &QAction::triggered, this,
            [this] { typeRangeBorder(2); });
}

// --- copy and files
// ------------------------------------------------------------------------------------

void RegionView::copyChart() {
    copyChartImage(*chart_);
}

void RegionView::saveChart(const QString& fileName) {
    const bool ok = saveChartImage(*chart_, fileName, QString::fromStdString(region_->Title));
    // A failed write is reported in the view's prompter with the file name.
    if (!ok)
        host_.viewPrompter().showMessage("Cannot write \"" + fileName.toStdString() + "\"",
                                         PromptKind::Error);
}

// --- status strip toggles and the table
// --------------------------------------------------------------------------

void RegionView::tableToggled(bool on) {
    // Visibility is applied before saving, so the table still shows if storing the setting throws.
    table_->setVisible(on);
    try {
        SaveCtrl(section, "ViewTable", viewTable_);
    } catch (const EOrdexaError&) {
        // The table shows; only remembering it failed.
    }
}

void RegionView::pointsToggled() {
    try {
        SaveCtrl(section, "ViewPoints", viewPoints_);
    } catch (const EOrdexaError&) {
        // As for the table.
    }
    // Repaints so drawPeak picks up the new points setting.
    repaintChart();
}

void RegionView::editPoint(int row, int column, const QString& text) {
    // editedWave gives no wave for text it rejects, and then no action is run.
    const std::optional<TWave> edited =
        PointTable::editedWave(region_->DispData, row, column, text.toStdString());
    if (edited && !refuseWhileMeasured()) {
        commitEdits();
        // Column 1 is X and any other column is Y. For example, row 3 in column 2 gives "Point 3
        // Y".
        const std::string what = "Point " + std::to_string(row) + (column == 1 ? " X" : " Y");
        TXPSRegion& region = *region_;
        host_.runAction(region, [&] { return host_.workspace().setData(region, *edited, what); });
    }
    // The table is rebuilt once the edit has ended: a number shows its new value, anything else
    // the old one.
    QTimer::singleShot(0, this, [this] { afterDataChange(); });
}

bool RegionView::eventFilter(QObject* watched, QEvent* event) {
    // Typing in the excitation box leaves its edit session open. Leaving the box commits that
    // session and reloads the values. The event is always passed on.
    if (watched == excitation_ && event->type() == QEvent::FocusOut) {
        commitEdits();
        loadValues();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ordexa
