#pragma once
// Waves in QCustomPlot charts: the chart side of TWave (display, displayUpd, preview and the copy
// back from a chart line).
#include <QColor>

#include <cstdint>
#include <memory>
#include <vector>

class QCustomPlot;
class QCPGraph;
class QWidget;

namespace ordexa {

class TWave;

// A colour stored with red in the lowest byte.
QColor colorFromRgbLow(std::uint32_t color);

// Puts the wave into `series` of `chart`, creating a line series when none is given. With
// `horizontal` the roles swap: X runs up the vertical axis (a horizontal-line series). The series
// gets point markers (small squares, no outline) when `points` is set or the wave has fewer than 3
// points. Returns the series.
QCPGraph* displayWave(const TWave& wave, QCustomPlot& chart, QCPGraph* series, std::uint32_t color,
                      bool points, bool horizontal = false);

// Updates an existing series in place: the first min(N, series count) points get new X (with
// updX) and Y (with updY), further points are appended and surplus points removed.
QCPGraph* displayWaveUpd(const TWave& wave, QCustomPlot& chart, QCPGraph* series, std::uint32_t color,
                         bool updX, bool updY, bool points);

// Fits both axes of `chart` to the points of all its lines, whatever their point order (a line keeps
// the order of its wave, so falling energies are not sorted and the chart's own rescale misreads
// them). A line of one point, or flat data, gets a small margin.
void rescaleToData(QCustomPlot& chart);

// The X and Y values of a chart line as a new wave (range unset).
std::unique_ptr<TWave> createFromChartSeries(const QCPGraph& series);

// A modal "Preview" window half the screen's size, centred on the parent's window, showing the wave
// in black with further waves in grey behind it, "OK" and (with buttonsOkCancel) "Cancel". True when
// closed with OK.
bool previewWave(const TWave& wave, bool reverseBottomAxis, bool buttonsOkCancel,
                 const std::vector<const TWave*>& behind = {}, QWidget* parent = nullptr);

} // namespace ordexa
