/*
 * Draws, in one QCustomPlot, the spectrum that the scan's "Show" setting picks at the cursor, a
 * copy of the region's fit bound to it, and an overlay that hatches the evaluation-range borders
 * and writes the point's note. draw() records a key of what it rendered, so changedSinceDrawn()
 * can later compare it with a fresh shownKey(). A Ctrl-held left press catches a range border.
 * Moves then change dragX1_/dragX2_ while the overlay repaints from rangeShown(), and the release
 * hands the final range to rangeDropped. The overlay reads the chart only through three callbacks,
 * so each replot paints the state current at that moment.
 */
#include "ui/ScanRegionChart.h"

#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "fitting/MultiPeakCurve.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "ui/ChartTools.h"
#include "ui/ModelPlot.h"
#include "ui/WavePlot.h"
#include "ui/logic/RegionChartLogic.h"
#include "ui/logic/VokData.h"

#include <qcustomplot.h>

#include <QLabel>
#include <QMouseEvent>

#include <cmath>

namespace ordexa {

namespace {

constexpr std::uint32_t kSpectrumColor = 0x0000FF; // red, red in the lowest byte

// The evaluation range of the spectrum shown: a line at each border, hatched outside; and the note of
// the spectrum at the cursor in the top left corner.
class RangeMarks : public QCPLayerable {
public:
    // Takes callbacks rather than values, so every replot asks afresh for the shown spectrum, the
    // range and the note; it is placed on the plot's "main" layer.
    RangeMarks(QCustomPlot* plot, std::function<const TWave*()> shown, std::function<std::pair<double, double>()> range,
               std::function<QString()> note)
        : QCPLayerable(plot, QStringLiteral("main")), shown_(std::move(shown)), range_(std::move(range)),
          note_(std::move(note)) {}

protected:
    // With antialiasing off, the one-pixel border lines and the hatch fall on whole pixels.
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override { painter->setAntialiasing(false); }
    // Clipping to the axis rect keeps the hatch and the note out of the axes and margins.
    QRect clipRect() const override { return parentPlot()->axisRect()->rect(); }
    // The note is drawn first and even when there is no spectrum or range, so it still appears
    // over an empty plot.
    void draw(QCPPainter* p) override {
        drawNote(p);
        const TWave* w = shown_();
        const auto [x1, x2] = range_();
        // Nothing is marked without a shown, non-empty spectrum, or when either border is NaN, as
        // it is for a spectrum without a range.
        if (!w || w->N() == 0 || std::isnan(x1) || std::isnan(x2))
            return;
        QCPAxis* x = parentPlot()->xAxis;
        const QRect plot = clipRect();
        const double px1 = x->coordToPixel(x1), px2 = x->coordToPixel(x2);
        // Each border is paired with the other one to tell which side is outside; this holds
        // whichever of px1 and px2 is further left, as on a reversed axis.
        for (const auto& [border, other] : {std::pair{px1, px2}, std::pair{px2, px1}}) {
            const bool left = border <= other;
            // The 20-pixel hatch lies on the outer side: with px1 = 100 and px2 = 300 it covers
            // pixels 80–100 and 300–320.
            p->fillRect(QRectF(left ? border - 20 : border, plot.top(), 20, plot.height()),
                        QBrush(QColor(64, 64, 64), Qt::BDiagPattern));
            p->setPen(QPen(Qt::black, 1));
            p->drawLine(QPointF(border, plot.top()), QPointF(border, plot.bottom()));
        }
    }

private:
    void drawNote(QCPPainter* p) {
        const QString text = note_();
        if (text.isEmpty())
            return;
        QFont font = p->font();
        font.setPointSize(8);
        font.setBold(true);
        p->setFont(font);
        const QRect plot = clipRect();
        const int ascent = QFontMetrics(font).ascent();
        // A lime shadow under blue: legible over the curve and over an empty plot alike.
        p->setPen(QColor(0, 255, 0));
        // The shadow sits one pixel right of and below the blue text; adding the ascent puts the
        // text's top about 2 px under the axis rect's top.
        p->drawText(plot.left() + 5, plot.top() + 3 + ascent, text);
        p->setPen(Qt::blue);
        p->drawText(plot.left() + 4, plot.top() + 2 + ascent, text);
    }

    std::function<const TWave*()> shown_;
    std::function<std::pair<double, double>()> range_;
    std::function<QString()> note_;
};

} // namespace

ScanRegionChart::ScanRegionChart(TXPD& scan, QWidget* parent) : QObject(parent), xpd_(scan) {
    // The plot and the position label are children of the parent widget, not of this object, so
    // the view owns them and lays them out.
    plot_ = new QCustomPlot(parent);
    plot_->setMinimumHeight(240);
    plot_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    // The spectrum goes out as one polyline instead of segment by segment: with the 1.2 px smoothed
    // pen several times faster (a 300-point spectrum about 40 ms less a draw) and the same to look at;
    // it is drawn again whenever a measured scan brings a new spectrum to the cursor.
    plot_->setPlottingHints(plot_->plottingHints() | QCP::phFastPolylines);
    // The overlay's QObject parent is the plot, so no pointer to it is kept here.
    new RangeMarks(
        plot_, [this] { return shownSpectrum(); }, [this] { return rangeShown(); }, [this] { return noteText_; });
    position_ = new QLabel(parent);
    // The three mouse signals drive the Ctrl border drag; moves also update the position label.
    connect(plot_, &QCustomPlot::mousePress, this, &ScanRegionChart::pressed);
    connect(plot_, &QCustomPlot::mouseMove, this, &ScanRegionChart::moved);
    connect(plot_, &QCustomPlot::mouseRelease, this, &ScanRegionChart::released);
}

ScanRegionChart::~ScanRegionChart() {
    // The model's lines are taken off the plot before shownModel_ is destroyed.
    clearModel();
}

void ScanRegionChart::clearModel() {
    // plot_ is checked because clearModel also runs from the destructor.
    if (shownModel_ && plot_)
        clearModelDisplay(*shownModel_, *plot_);
    shownModel_.reset();
}

void ScanRegionChart::regionChosen(bool reversed) {
    clearModel();
    // The old region's fit goes first, then the axis takes the new region's direction.
    plot_->xAxis->setRangeReversed(reversed);
}

bool ScanRegionChart::reversed() const {
    return plot_->xAxis->rangeReversed();
}

const TWave* ScanRegionChart::shownSpectrum() const {
    // Without a region at the current index nothing is shown, whatever "Show" says.
    if (!xpd_.getRegion(xpd_.reg))
        return nullptr;
    switch (TScanShow(xpd_.getFrmInt(frShow))) {
    case TScanShow::calibration:
        return xpd_.getCalibWave(xpd_.pol, xpd_.reg);
    case TScanShow::calibrationAverage:
        // The mean is the one made by the last draw(), not recomputed here.
        return average_.get();
    case TScanShow::data:
        break;
    }
    // The data mode, and any frShow value outside the three cases, fall through to the point at
    // the cursor.
    return xpd_.getWaveByIndex(xpd_.az, xpd_.pol, xpd_.reg);
}

std::pair<double, double> ScanRegionChart::rangeShown() const {
    // While a border is dragged, the overlay draws the drag range instead of the spectrum's stored
    // one.
    if (drag_ != 0)
        return {dragX1_, dragX2_};
    const TWave* w = shownSpectrum();
    return w ? std::pair{w->x1, w->x2} : std::pair{TWave::NaN, TWave::NaN};
}

ScanRegionChart::ShownKey ScanRegionChart::shownKey() const {
    const int show = xpd_.getFrmInt(frShow);
    const TWave* w = nullptr;
    int calibrations = 0;
    // For the mean, the key counts the region's calibration spectra instead of holding a pointer,
    // and w stays null: three rows with calibrations in rows 0 and 2 give 2.
    if (TScanShow(show) == TScanShow::calibrationAverage) {
        for (int p = 0; p < int(xpd_.CalibWaves.size()); ++p)
            calibrations += xpd_.getCalibWave(p, xpd_.reg) != nullptr;
    } else {
        w = TScanShow(show) == TScanShow::calibration ? xpd_.getCalibWave(xpd_.pol, xpd_.reg)
                                                      : xpd_.getWaveByIndex(xpd_.az, xpd_.pol, xpd_.reg);
    }
    // A change in region, cursor, show mode, spectrum pointer, its length or that count makes
    // changedSinceDrawn() true.
    return {xpd_.reg, xpd_.pol, xpd_.az, show, w, w ? w->N() : 0, calibrations};
}

void ScanRegionChart::draw() {
    // The key is taken first, so it describes exactly the state this call renders.
    drawnKey_ = shownKey();
    clearModel();
    const TXPSRegion* region = xpd_.getRegion(xpd_.reg);
    // The mean is made anew: an operation may have changed the spectra it comes from.
    average_ = TScanShow(xpd_.getFrmInt(frShow)) == TScanShow::calibrationAverage && region
                   ? xpd_.avgCalibWaves(xpd_.reg)
                   : nullptr;
    const TWave* w = shownSpectrum();
    if (w && w->N() > 0) {
        // The current spectrum_ graph is passed in and the returned graph is kept for the next
        // drawing.
        spectrum_ = displayWave(*w, *plot_, spectrum_, kSpectrumColor, true);
        // region is non-null here, because shownSpectrum() returns null without one.
        if (region->fitcurve.peakCount() > 0) {
            // The region's model on a copy: the point's coefficients, bound to the point's data.
            shownModel_ = std::make_unique<TMultiPeakCurve>();
            shownModel_->copyComponentsFrom(region->fitcurve);
            // Binding only the copy to w leaves region->fitcurve bound as it was.
            shownModel_->assignWave(w);
            displayModel(*shownModel_, *plot_);
        }
    } else if (spectrum_) {
        spectrum_->data()->clear();
    }
    // Rescaling also runs after the curve was cleared.
    rescaleToData(*plot_);
    // The note always comes from the measured point at the cursor, even when a calibration
    // spectrum or the mean is shown.
    const TWave* point = region ? xpd_.getWaveByIndex(xpd_.az, xpd_.pol, xpd_.reg) : nullptr;
    noteText_ = point ? QString::fromStdString(point->note) : QString();
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

int ScanRegionChart::spectrumPointCount() const {
    return spectrum_ ? spectrum_->dataCount() : 0;
}

int ScanRegionChart::fitLineCount() const {
    return shownModel_ ? modelLineCount(*shownModel_, *plot_) : 0;
}

double ScanRegionChart::fitValueAt(double x) const {
    return shownModel_ ? shownModel_->getY(x) : TWave::NaN;
}

void ScanRegionChart::save(const std::filesystem::path& file) const {
    // A false return from saveChartImage becomes an EOrdexaError naming the path.
    if (!saveChartImage(*plot_, QString::fromStdString(file.string()), QStringLiteral("Region")))
        throw EOrdexaError("Cannot write the chart to " + file.string());
}

// --- a border dragged with Ctrl held -----------------------------------------------------------------

void ScanRegionChart::pressed(QMouseEvent* event) {
    // Only a Ctrl + left press starts a border drag; other presses are left to QCustomPlot's own
    // drag and zoom.
    if (event->button() != Qt::LeftButton || !(event->modifiers() & Qt::ControlModifier))
        return;
    // The range caught is the measured point's, even when "Show" displays a calibration spectrum.
    const TWave* w = xpd_.getWaveByIndex(xpd_.az, xpd_.pol, xpd_.reg);
    // canDrag is optional; when it is set and returns false, no border is caught.
    if (!w || w->N() == 0 || (canDrag && !canDrag()))
        return;
    double x1 = w->x1, x2 = w->x2;
    // A spectrum without a range is taken at its full extent, so that a border can be caught.
    if (std::isnan(x1) || std::isnan(x2)) {
        x1 = w->getMinX();
        x2 = w->getMaxX();
    }
    const double x = plot_->xAxis->pixelToCoord(event->position().x());
    // The tolerance is ten pixels in data units: with 0 to 100 spread over 500 pixels it is 2.
    const double tolerance = std::abs(plot_->xAxis->pixelToCoord(10) - plot_->xAxis->pixelToCoord(0));
    // borderNear gives 0 when neither border lies within tolerance, otherwise which of the ordered
    // borders was caught.
    drag_ = RangeDragger::borderNear(x, std::min(x1, x2), std::max(x1, x2), tolerance);
    if (drag_ == 0)
        return;
    // The drag range is kept in ascending order, whatever order the spectrum's x1 and x2 have.
    dragX1_ = std::min(x1, x2);
    dragX2_ = std::max(x1, x2);
    // Panning and zooming are off during the drag, so the same mouse moves do not shift the axis.
    plot_->setInteraction(QCP::iRangeDrag, false);
    plot_->setInteraction(QCP::iRangeZoom, false);
    plot_->replot();
}

void ScanRegionChart::moved(QMouseEvent* event) {
    const double x = plot_->xAxis->pixelToCoord(event->position().x());
    const double y = plot_->yAxis->pixelToCoord(event->position().y());
    // The position label follows the pointer on every move, whether or not a drag is running.
    position_->setText(QStringLiteral("X=%1  Y=%2")
                           .arg(QString::fromStdString(formatGeneral(x, 6)), QString::fromStdString(formatGeneral(y, 6))));
    if (drag_ == 0 || !(event->buttons() & Qt::LeftButton))
        return;
    // A fresh dragger is begun from the current range on each move, so all drag state lives in
    // drag_, dragX1_ and dragX2_; whether Shift is held goes to moveTo.
    RangeDragger dragger;
    dragger.begin(drag_, dragX1_, dragX2_);
    std::tie(dragX1_, dragX2_) = dragger.moveTo(x, event->modifiers() & Qt::ShiftModifier);
    plot_->replot();
}

void ScanRegionChart::released(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || drag_ == 0)
        return;
    // Resetting drag_ first makes rangeShown() return the spectrum's own range again.
    drag_ = 0;
    plot_->setInteraction(QCP::iRangeDrag, true);
    plot_->setInteraction(QCP::iRangeZoom, true);
    // A true result from rangeDropped means the view has already drawn the chart again; otherwise
    // a replot brings back the spectrum's range.
    if (!rangeDropped || !rangeDropped(dragX1_, dragX2_))
        plot_->replot();
}

} // namespace ordexa
