/*
 * Builds a widget with a caption line, an "Export ..." button and a QCustomPlot, and draws the
 * display waves of one or more regions into that plot. The constructor lays out the widgets, hands
 * showAll to ChartTools and calls redraw once. redraw reuses graph i for region i. It takes
 * colours from distinctCurveColors and converts regions recorded on the other energy axis than the
 * first region's. showAll runs on every rescaling redraw. exportData writes either the single
 * region through the region exporter or the chart's curves as drawn.
 */
#include "ui/RegionChartView.h"

#include "data/XPSRegion.h"
#include "formats/RegionExport.h"
#include "support/NumberText.h"
#include "ui/ChartTools.h"
#include "ui/ExportDialogs.h"
#include "ui/ExporterChart.h"
#include "ui/WavePlot.h"
#include "waves/Wave.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace ordexa {

namespace {

// One caption line for a single region. Energies go through formatGeneral, and the point count is
// that of DispData, so it shows the displayed data rather than the planned window.
QString regionSummary(const TXPSRegion& r) {
    auto num = [](double v) { return QString::fromStdString(formatGeneral(v)); };
    return QStringLiteral(
               "%1   %2 … %3 eV, step %4 eV, pass energy %5 eV, dwell %6 ms, %7 sweep(s), %8 points")
        .arg(QString::fromStdString(r.Title), num(r.EStart), num(r.EEnd), num(r.EStep), num(r.EPass),
             num(r.Dwell))
        .arg(r.Sweeps)
        .arg(r.DispData.N());
}

// Used only in legend notes, to name the axis a converted or omitted region was recorded on.
const char* axisName(bool binding) {
    return binding ? "binding energy" : "kinetic energy";
}

} // namespace

// Each curve is checked only against the colours already chosen for earlier curves. next is shared
// by the whole call, so each table colour is tried at most once. Example: own = {A, A, A}. The
// first curve keeps A. The second finds A taken and gets colorizeColor(0), if that one is free.
// The third finds A taken and moves on to colorizeColor(1). After 14 clashing tries the last
// candidate is kept even when it is taken.
std::vector<std::uint32_t> distinctCurveColors(const std::vector<std::uint32_t>& own) {
    std::vector<std::uint32_t> result;
    result.reserve(own.size());
    int next = 0;
    for (const std::uint32_t c : own) {
        std::uint32_t chosen = c;
        // A colour an earlier curve took gives way to the first of the colour table still free.
        for (int tries = 0; std::find(result.begin(), result.end(), chosen) != result.end() && tries < 14; ++tries)
            chosen = std::uint32_t(colorizeColor(next++));
        result.push_back(chosen);
    }
    return result;
}

// The caption is selectable so the summary can be copied. The caption and the chart take the
// stretch. ChartTools gets showAll as its zoom-to-all action and a title: the region's own title
// for one region, "Regions" for several. redraw(true) fills the chart and fits the axes.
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
    tools_ = new ChartTools(*chart_, [this] { showAll(); },
                            regions_.size() == 1 ? QString::fromStdString(regions_.front()->Title)
                                                 : QStringLiteral("Regions"));
    redraw(true);
}

// Before any measurement every graph is empty and rescaleToData has nothing to fit. The x range
// then falls back to the first region's window, ordered by min/max: EStart 300, EEnd 280 gives
// 280..300. y is set to 0..1.
void RegionChartView::showAll() {
    rescaleToData(*chart_);
    bool hasPoints = false;
    for (int g = 0; g < chart_->graphCount(); ++g)
        hasPoints = hasPoints || !chart_->graph(g)->data()->isEmpty();
    if (!hasPoints && !regions_.empty()) {
        // Nothing measured yet: show the region's window.
        const TXPSRegion& r = *regions_.front();
        chart_->xAxis->setRange(std::min(r.EStart, r.EEnd), std::max(r.EStart, r.EEnd));
        chart_->yAxis->setRange(0, 1);
    }
}

// With an empty region list, binding stays false and the axis is captioned kinetic.
void RegionChartView::redraw(bool rescale) {
    const bool several = regions_.size() > 1;
    // The first region chooses the energy axis; the others are drawn on it.
    const bool binding = !regions_.empty() && regions_.front()->AxisBind;
    if (!several && !regions_.empty())
        caption_->setText(regionSummary(*regions_.front()));
    else
        caption_->setText(QStringLiteral("%1 regions").arg(regions_.size()));
    std::vector<std::uint32_t> own;
    for (const TXPSRegion* r : regions_)
        own.push_back(std::uint32_t(r->color));
    const std::vector<std::uint32_t> colors = distinctCurveColors(own);
    // Graph i is reused for region i when it exists; otherwise displayWave is handed nullptr, and
    // the series it returns is the one named and shown below.
    const int existing = chart_->graphCount();
    for (std::size_t i = 0; i < regions_.size(); ++i) {
        TXPSRegion& r = *regions_[i];
        // A single black spectrum reads better in dark red; several keep their own colours.
        const std::uint32_t color = !several && r.color == clBlack ? 0x0000C0 : colors[i];
        QCPGraph* series = int(i) < existing ? chart_->graph(int(i)) : nullptr;
        QString name = QString::fromStdString(r.Title);
        if (r.AxisBind == binding) {
            series = displayWave(r.DispData, *chart_, series, color, false);
        } else {
            // Raw numbers on the other axis would put the peaks at meaningless energies.
            const double excitation = r.AxisConvUsesWF ? r.EExcit - r.WF : r.EExcit;
            TWave shown;
            if (excitation != 0) {
                shown = r.DispData;
                // The conversion works on a copy, so the region's DispData stays on its own axis.
                r.switchAxis(&shown, true);
                name += QStringLiteral(" (converted from %1)").arg(QLatin1String(axisName(r.AxisBind)));
            } else {
                name += QStringLiteral(" (not shown: %1 without an excitation energy)")
                            .arg(QLatin1String(axisName(r.AxisBind)));
            }
            series = displayWave(shown, *chart_, series, color, false);
        }
        series->setName(name);
        // A curve left out keeps its legend line (with the note) but is not drawn or exported.
        series->setVisible(r.AxisBind == binding || !series->data()->isEmpty());
    }
    chart_->xAxis->setLabel(binding ? QStringLiteral("Binding energy (eV)")
                                    : QStringLiteral("Kinetic energy (eV)"));
    // Binding energies run from high to low.
    chart_->xAxis->setRangeReversed(binding);
    chart_->yAxis->setLabel(QStringLiteral("Counts"));
    // A single curve needs no legend; its name is already in the caption.
    chart_->legend->setVisible(several);
    if (rescale)
        showAll();
    chart_->replot();
}

// The single-region path matches the per-region export. The several-region path copies the chart's
// direction into reverseAxis, so binding-energy files run as the chart does. An empty exporter
// returns false before any dialog opens.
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
