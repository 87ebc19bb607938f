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
    const TXPSRegion* r = scan_.getRegion(region);
    QString text = QStringLiteral("Polar %1, azimuth %2").arg(pol_).arg(az_);
    if (r)
        text += QStringLiteral(": ") + QString::fromStdString(r->Title);
    if (pol_ < scan_.getWaveCount())
        text += QStringLiteral(" (") + QString::fromStdString(scan_.PolTitle) + QStringLiteral(" ") +
                QString::fromStdString(formatGeneral(scan_.getPolAngle(pol_), 6)) + QStringLiteral(", ") +
                QString::fromStdString(scan_.AzTitle) + QStringLiteral(" ") +
                QString::fromStdString(formatGeneral(scan_.getAzAngle(az_), 6)) + QStringLiteral(")");
    caption_->setText(text);
    if (const TWave* w = scan_.getWaveByIndex(az_, pol_, region))
        point_ = displayWave(*w, *chart_, point_, kPointColor, w->N() < 1000);
    else if (point_)
        point_->data()->clear();
    replot();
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
