#include "ui/RegionChartView.h"

#include "data/XPSRegion.h"
#include "formats/RegionExport.h"
#include "support/NumberText.h"
#include "ui/ExportDialogs.h"
#include "ui/ExporterChart.h"
#include "ui/WavePlot.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace ordexa {

namespace {

QString regionSummary(const TXPSRegion& r) {
    auto num = [](double v) { return QString::fromStdString(formatGeneral(v)); };
    return QStringLiteral(
               "%1   %2 … %3 eV, step %4 eV, pass energy %5 eV, dwell %6 ms, %7 sweep(s), %8 points")
        .arg(QString::fromStdString(r.Title), num(r.EStart), num(r.EEnd), num(r.EStep), num(r.EPass),
             num(r.Dwell))
        .arg(r.Sweeps)
        .arg(r.DispData.N());
}

} // namespace

RegionChartView::RegionChartView(std::vector<TXPSRegion*> regions, QWidget* parent)
    : QWidget(parent), regions_(std::move(regions)) {
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    caption_ = new QLabel(this);
    caption_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(caption_, 1);
    export_ = new QPushButton(QStringLiteral("Export ..."), this);
    export_->setToolTip(QStringLiteral("Export data"));
    top->addWidget(export_);
    layout->addLayout(top);
    connect(export_, &QPushButton::clicked, this, [this] { exportData(); });
    chart_ = new QCustomPlot(this);
    chart_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    layout->addWidget(chart_, 1);
    redraw(true);
}

void RegionChartView::redraw(bool rescale) {
    const bool several = regions_.size() > 1;
    bool binding = !regions_.empty() && regions_.front()->AxisBind;
    if (!several && !regions_.empty())
        caption_->setText(regionSummary(*regions_.front()));
    else
        caption_->setText(QStringLiteral("%1 regions").arg(regions_.size()));
    const int existing = chart_->graphCount();
    for (std::size_t i = 0; i < regions_.size(); ++i) {
        const TXPSRegion& r = *regions_[i];
        // A single black spectrum reads better in dark red; several keep their own colours.
        const std::uint32_t color = !several && r.color == clBlack ? 0x0000C0 : std::uint32_t(r.color);
        QCPGraph* series = int(i) < existing ? chart_->graph(int(i)) : nullptr;
        series = displayWave(r.DispData, *chart_, series, color, false);
        series->setName(QString::fromStdString(r.Title));
    }
    chart_->xAxis->setLabel(binding ? QStringLiteral("Binding energy (eV)")
                                    : QStringLiteral("Kinetic energy (eV)"));
    chart_->xAxis->setRangeReversed(binding);
    chart_->yAxis->setLabel(QStringLiteral("Counts"));
    chart_->legend->setVisible(several);
    if (rescale) {
        rescaleToData(*chart_);
        bool hasPoints = false;
        for (const TXPSRegion* r : regions_)
            hasPoints = hasPoints || r->DispData.N() > 0;
        if (!hasPoints && !regions_.empty()) {
            // Nothing measured yet: show the region's window.
            const TXPSRegion& r = *regions_.front();
            chart_->xAxis->setRange(std::min(r.EStart, r.EEnd), std::max(r.EStart, r.EEnd));
            chart_->yAxis->setRange(0, 1);
        }
    }
    chart_->replot();
}

bool RegionChartView::exportData() {
    std::unique_ptr<TDataExporter> exporter;
    if (regions_.size() == 1) {
        exporter = exporterForRegions({regions_.front()});
    } else {
        // Several regions: the chart's curves as they are drawn, colours included.
        exporter = std::make_unique<TDataExporter>();
        addWavesFromChart(*exporter, *chart_);
        exporter->reverseAxis = chart_->xAxis->rangeReversed();
    }
    if (exporter->count() == 0)
        return false;
    return exportInteractively(*exporter, this);
}

} // namespace ordexa
