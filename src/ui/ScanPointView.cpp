#include "ui/ScanPointView.h"

#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/NumberText.h"
#include "ui/WavePlot.h"

#include <QLabel>
#include <QVBoxLayout>

#include <qcustomplot.h>

namespace ordexa {

namespace {

constexpr std::uint32_t kPointColor = 0x000000; // black
constexpr std::uint32_t kLiveColor = 0x0000FF;  // red, red in the lowest byte

} // namespace

ScanPointView::ScanPointView(TXPD& scan, QWidget* parent) : QWidget(parent), scan_(scan) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    caption_ = new QLabel(this);
    layout->addWidget(caption_);
    chart_ = new QCustomPlot(this);
    chart_->setMinimumHeight(220);
    chart_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    // Drawn again for every point a scan measures: the curves go out as one polyline each instead
    // of segment by segment, which with the 1.2 px smoothed pen is several times faster and looks
    // the same.
    chart_->setPlottingHints(chart_->plottingHints() | QCP::phFastPolylines);
    layout->addWidget(chart_);
    pol_ = std::max(scan.pol, 0);
    az_ = std::max(scan.az, 0);
    redraw();
}

void ScanPointView::showPoint(int polIndex, int azIndex) {
    pol_ = std::max(polIndex, 0);
    az_ = std::max(azIndex, 0);
    redraw();
}

void ScanPointView::redraw() {
    const int region = std::max(scan_.reg, 0);
    caption_->setText(pointCaption(region));
    if (const TWave* w = scan_.getWaveByIndex(az_, pol_, region))
        point_ = displayWave(*w, *chart_, point_, kPointColor, w->N() < 1000);
    else if (point_)
        point_->data()->clear();
    replot();
}

QString ScanPointView::pointCaption(int region) const {
    const auto value = [](const std::string& title, double v) {
        return QString::fromStdString(title) + QLatin1Char(' ') + QString::fromStdString(formatGeneral(v, 6));
    };
    // Counted from 1, as the status counts the points. The photon-energy scan and the sequences
    // measure one row: a point is its place in the row with its energy or sequence position; the
    // maps give both axes' values.
    const bool oneRow = scan_.typ == rtCIS || scan_.typ == rtMC1D || scan_.typ == rtTS;
    QString text = oneRow ? QStringLiteral("Point %1").arg(az_ + 1)
                          : QStringLiteral("Row %1, point %2").arg(pol_ + 1).arg(az_ + 1);
    if (const TXPSRegion* r = scan_.getRegion(region))
        text += QStringLiteral(": ") + QString::fromStdString(r->Title);
    if (pol_ < scan_.getWaveCount()) {
        text += QStringLiteral(" (");
        if (!oneRow)
            text += value(scan_.PolTitle, scan_.getPolAngle(pol_)) + QStringLiteral(", ");
        text += value(scan_.AzTitle, scan_.getAzAngle(az_)) + QStringLiteral(")");
    }
    return text;
}

void ScanPointView::showLive(const TWave* live) {
    if (live)
        live_ = displayWave(*live, *chart_, live_, kLiveColor, live->N() < 1000);
    else if (live_)
        live_->data()->clear();
    replot();
}

void ScanPointView::replot() {
    rescaleToData(*chart_);
    chart_->replot(QCustomPlot::rpQueuedReplot);
}

QString ScanPointView::caption() const {
    return caption_->text();
}

int ScanPointView::pointCount() const {
    return point_ ? point_->dataCount() : 0;
}

int ScanPointView::liveCount() const {
    return live_ ? live_->dataCount() : 0;
}

} // namespace ordexa
