#pragma once
// The chart side of TDataExporter: curves taken from chart series with their drawing style, and a
// curve of the exporter drawn in a chart in its style.
#include <QString>

#include <cstdint>

class QCPGraph;
class QCustomPlot;

namespace ordexa {

class TDataExporter;

// Appends the series' points; the caption is `caption`, or the series' name when that is empty.
// A series drawn with a line gives (pen colour, pen width, lines); one drawn with markers only gives
// (marker fill colour, marker size, markers). Returns the index, -1 for a null series.
int addWaveFromSeries(TDataExporter& exporter, const QCPGraph* series, const QString& caption = {});
// Every visible series of the chart, in order, named by its own name.
void addWavesFromChart(TDataExporter& exporter, const QCustomPlot& chart);
// A new series showing curve `index` in its style (its colour, or `color` while it has none); null
// for an index outside the exporter.
QCPGraph* displayExporterWave(const TDataExporter& exporter, QCustomPlot& chart, int index, std::uint32_t color);

} // namespace ordexa
