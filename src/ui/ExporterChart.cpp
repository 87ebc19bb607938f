/*
 * Converts between chart series and exporter curves, in both directions. addWaveFromSeries copies
 * a series' points through createFromChartSeries, appends them to the exporter and fills that
 * curve's TLineFormat from the series' pen or marker: the colour is packed into an integer, the
 * width is rounded to a byte, and the mode is 1 for a line or 2 for markers. displayExporterWave
 * reads those same fields back and draws the curve through displayWave, and addWavesFromChart runs
 * addWaveFromSeries over the visible graphs.
 */
#include "ui/ExporterChart.h"

#include "formats/DataExporter.h"
#include "ui/WavePlot.h"

#include <qcustomplot.h>

#include <algorithm>

namespace ordexa {

namespace {

// Red goes in bits 0-7, green in 8-15 and blue in 16-23, so (255, 128, 0) packs to 0x0080FF.
std::int32_t storedColor(const QColor& c) {
    return std::int32_t(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// Rounds half up and clamps to a byte: 1.5 gives 2, 300.2 gives 255 and -3 gives 0.
std::uint8_t byteOf(double v) {
    return std::uint8_t(std::clamp(int(v + 0.5), 0, 255));
}

} // namespace

int addWaveFromSeries(TDataExporter& exporter, const QCPGraph* series, const QString& caption) {
    if (!series)
        return -1;
    const auto wave = createFromChartSeries(*series);
    const QString name = caption.isEmpty() ? series->name() : caption;
    const int index = exporter.addWave(wave.get(), name.toStdString());
    // The format entry at the index addWave returned, filled below from the series' own drawing
    // style.
    TLineFormat& f = exporter.formats[std::size_t(index)];
    // A line is taken only when both the line style and the pen draw something; anything else is
    // stored as markers.
    const bool line = series->lineStyle() != QCPGraph::lsNone && series->pen().style() != Qt::NoPen;
    if (line) {
        f.color = storedColor(series->pen().color());
        f.width = byteOf(series->pen().widthF());
        f.mode = 1;
    } else {
        const QCPScatterStyle& s = series->scatterStyle();
        // The marker's fill colour is used, and its outline colour only when it has no fill.
        f.color = storedColor(s.brush().style() != Qt::NoBrush ? s.brush().color() : s.pen().color());
        f.width = byteOf(s.size());
        f.mode = 2;
    }
    return index;
}

void addWavesFromChart(TDataExporter& exporter, const QCustomPlot& chart) {
    for (int i = 0; i < chart.graphCount(); ++i) {
        const QCPGraph* g = chart.graph(i);
        if (g->visible())
            addWaveFromSeries(exporter, g);
    }
}

QCPGraph* displayExporterWave(const TDataExporter& exporter, QCustomPlot& chart, int index, std::uint32_t color) {
    if (index < 0 || index >= exporter.count())
        return nullptr;
    const TLineFormat& f = exporter.formats[std::size_t(index)];
    // A stored colour of -1 means none was set, so the caller's `color` is drawn instead.
    const QColor c = colorFromRgbLow(f.color == -1 ? color : std::uint32_t(f.color));
    QCPGraph* g = displayWave(*exporter.waves[std::size_t(index)], chart, nullptr, 0, false);
    g->setName(QString::fromStdString(exporter.exportName(index)));
    // The pen takes the stored width only in mode 1; in other modes the width is a marker size, so
    // the pen is 1 wide.
    g->setPen(QPen(c, f.mode == 1 ? f.width : 1));
    // Bit 1 of the mode draws the line and bit 2 draws square markers; either one can be off.
    if (!(f.mode & 1))
        g->setLineStyle(QCPGraph::lsNone);
    if (f.mode & 2)
        g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssSquare, Qt::NoPen, QBrush(c), std::max(1, int(f.width))));
    else
        g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
    return g;
}

} // namespace ordexa
