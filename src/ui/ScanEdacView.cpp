/*
 * Shows one curve, the intensity against kinetic energy taken from edacEnergyDependence, and
 * offers it for export. The constructor builds the side panel and the chart, connects acceptance,
 * half-width and Compute to drawChart, and draws once. drawChart keeps the last result in w_, and
 * exportDependence reads only that member, so an export always matches what was drawn last. A
 * locked scan or a computation error leaves either the previous chart or an empty one.
 */
#include "ui/ScanEdacView.h"

#include "data/XPD.h"
#include "support/Errors.h"
#include "support/TextUtils.h"
#include "ui/BoundControls.h"
#include "ui/RegionViewHost.h"
#include "ui/WaveExport.h"
#include "ui/WavePlot.h"
#include "workspace/ScanViews.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace ordexa {

namespace {

constexpr std::uint32_t red = 0x0000FF; // red in the lowest byte

} // namespace

ScanEdacView::ScanEdacView(TXPD& scan, IRegionViewHost& host, QWidget* parent)
    : QWidget(parent), xpd_(scan), host_(host) {
    // drawChart returns at once while this flag is set. It is cleared only after every control
    // exists and is connected, just before the single draw at the end.
    dontupdate_ = true;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    acceptance_ = new TRadioGroupBox(QStringLiteral("Angle acceptance"), {QStringLiteral("Point"), QStringLiteral("Area")}, side);
    acceptance_->setItemIndex(0);
    sideLayout->addWidget(acceptance_);
    sideLayout->addWidget(new QLabel(QStringLiteral("Area half-width"), side));
    halfWidth_ = new QSpinBox(side);
    halfWidth_->setRange(0, 90);
    halfWidth_->setValue(0);
    sideLayout->addWidget(halfWidth_);
    auto* compute = new QPushButton(QStringLiteral("Compute"), side);
    auto* exportButton = new QPushButton(QStringLiteral("Export ..."), side);
    sideLayout->addWidget(compute);
    sideLayout->addWidget(exportButton);
    sideLayout->addStretch(1);
    layout->addWidget(side);

    chart_ = new QCustomPlot(this);
    chart_->setMinimumSize(400, 250);
    // The new row 0 sits above the axis rect, so the title element added next shows over the plot.
    chart_->plotLayout()->insertRow(0);
    chart_->plotLayout()->addElement(0, 0, new QCPTextElement(chart_, QStringLiteral("Intensity / Ek(eV)"),
                                                              QFont(font().family(), 10, QFont::Bold)));
    chart_->legend->setVisible(false);
    layout->addWidget(chart_, 1);

    connect(acceptance_, &TRadioGroupBox::itemClicked, this, &ScanEdacView::drawChart);
    // The spin box's int argument is dropped, because drawChart takes no argument.
    connect(halfWidth_, &QSpinBox::valueChanged, this, &ScanEdacView::drawChart);
    connect(compute, &QPushButton::clicked, this, &ScanEdacView::drawChart);
    connect(exportButton, &QPushButton::clicked, this, &ScanEdacView::exportDependence);
    dontupdate_ = false;
    drawChart();
}

void ScanEdacView::drawChart() {
    if (dontupdate_)
        return;
    // The worker writes the spectra of a scan it measures, Fit All the points it fits: both lock it.
    if (host_.isLocked(xpd_))
        return;
    chart_->clearGraphs();
    try {
        // Index 1 of the acceptance group is "Area". The half-width is in whole units, from 0 to
        // 90.
        w_ = edacEnergyDependence(xpd_, acceptance_->itemIndex() == 1, halfWidth_->value());
    } catch (const EOrdexaError& e) {
        // An empty w_ makes exportDependence a no-op, so a failed computation cannot export a
        // stale curve.
        w_ = TWave();
        host_.showStatus(e.message());
        chart_->replot();
        return;
    }
    displayWave(w_, *chart_, nullptr, red, true);
    rescaleToData(*chart_);
    chart_->replot();
}

std::string ScanEdacView::exportName() const {
    return trim(xpd_.Title) + "_IE";
}

void ScanEdacView::exportDependence() {
    // Nothing has been computed yet, or the last computation failed.
    if (w_.N() == 0)
        return;
    exportCurves(this, {{&w_, exportName()}}, false);
}

} // namespace ordexa
