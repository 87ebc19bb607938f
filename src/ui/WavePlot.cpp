/*
 * Links waves and QCustomPlot charts. displayWave and displayWaveUpd copy a wave's X/Y pairs into
 * a graph without sorting, so the line follows the wave's own point order, and both restyle the
 * series each time. rescaleToData then fits the axes by scanning every graph, since unsorted data
 * defeats the chart's own rescale. createFromChartSeries copies a graph back into a wave, and
 * previewWave builds a modal chart from these same pieces.
 */
#include "ui/WavePlot.h"

#include "waves/Wave.h"

#include <cmath>

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace ordexa {

namespace {

// Markers are filled squares of size 5 with no outline; without markers only the line is drawn.
void styleSeries(QCPGraph& series, std::uint32_t color, bool markers) {
    const QColor c = colorFromRgbLow(color);
    series.setPen(QPen(c, 1.2));
    if (markers)
        series.setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssSquare, Qt::NoPen, QBrush(c), 5));
    else
        series.setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
}

// An existing series is reused as it is. horizontal matters only when a new one is made, and then
// the key axis becomes yAxis.
QCPGraph* ensureSeries(QCustomPlot& chart, QCPGraph* series, bool horizontal) {
    if (series)
        return series;
    return horizontal ? chart.addGraph(chart.yAxis, chart.xAxis) : chart.addGraph();
}

} // namespace

QColor colorFromRgbLow(std::uint32_t color) {
    // Example: 0x2040FF gives red 0xFF, green 0x40 and blue 0x20.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

QCPGraph* displayWave(const TWave& wave, QCustomPlot& chart, QCPGraph* series, std::uint32_t color,
                      bool points, bool horizontal) {
    series = ensureSeries(chart, series, horizontal);
    // Non-sorted data keeps the drawing order of the points, as a line series does.
    QVector<QCPGraphData> data;
    data.reserve(wave.N());
    for (int i = 0; i < wave.N(); ++i)
        data.append(QCPGraphData(wave.X[i], wave.Y[i]));
    // The true flag marks the data as already sorted, so the container does not reorder it and the
    // wave's order stays.
    series->data()->set(data, true);
    // Fewer than 3 points always get markers, so a one- or two-point wave still shows as visible
    // points.
    styleSeries(*series, color, points || wave.N() < 3);
    return series;
}

QCPGraph* displayWaveUpd(const TWave& wave, QCustomPlot& chart, QCPGraph* series, std::uint32_t color,
                         bool updX, bool updY, bool points) {
    // With no series yet, this falls back to a full display, always as a normal (not horizontal)
    // series.
    if (!series)
        return displayWave(wave, chart, nullptr, color, points);
    auto container = series->data();
    QVector<QCPGraphData> data;
    data.reserve(wave.N());
    // Old points are read before the container is replaced. For N=5 over 3 existing points, points
    // 0-2 keep the coordinate not being updated, and points 3-4 take both coordinates from the
    // wave.
    const int existing = container->size();
    for (int i = 0; i < wave.N(); ++i) {
        if (i < existing) {
            const QCPGraphData& old = *(container->constBegin() + i);
            data.append(QCPGraphData(updX ? wave.X[i] : old.key, updY ? wave.Y[i] : old.value));
        } else {
            data.append(QCPGraphData(wave.X[i], wave.Y[i]));
        }
    }
    // Replacing the whole container drops any old points beyond N.
    container->set(data, true);
    styleSeries(*series, color, points || wave.N() < 3);
    return series;
}

void rescaleToData(QCustomPlot& chart) {
    double kLo = INFINITY, kHi = -INFINITY, vLo = INFINITY, vHi = -INFINITY;
    for (int g = 0; g < chart.graphCount(); ++g) {
        const QCPGraph* graph = chart.graph(g);
        // A series made horizontal has its keys on the vertical axis, so key and value swap back
        // here to give x and y ranges.
        const bool swapped = graph->keyAxis() == chart.yAxis;
        for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it) {
            const double k = swapped ? it->value : it->key;
            const double v = swapped ? it->key : it->value;
            // Non-finite values are skipped, so a NaN gap or an infinity does not spread the
            // range.
            if (std::isfinite(k)) {
                kLo = std::min(kLo, k);
                kHi = std::max(kHi, k);
            }
            if (std::isfinite(v)) {
                vLo = std::min(vLo, v);
                vHi = std::max(vHi, v);
            }
        }
    }
    auto widen = [](double& lo, double& hi) {
        // A zero-width range is widened: 0 becomes [-1, 1], and a flat 20 becomes [19, 21] (5% on
        // each side).
        if (lo == hi) {
            const double m = lo == 0 ? 1 : std::abs(lo) * 0.05;
            lo -= m;
            hi += m;
        }
    };
    // kLo > kHi means no finite key was found, and the axis keeps its range.
    if (kLo <= kHi) {
        widen(kLo, kHi);
        chart.xAxis->setRange(kLo, kHi);
    }
    if (vLo <= vHi) {
        widen(vLo, vHi);
        // The value axis gets 3% padding: values 0..100 give the range -3..103.
        const double margin = (vHi - vLo) * 0.03;
        chart.yAxis->setRange(vLo - margin, vHi + margin);
    }
}

std::unique_ptr<TWave> createFromChartSeries(const QCPGraph& series) {
    // Points are added in the order the chart stores them.
    auto wave = std::make_unique<TWave>();
    for (auto it = series.data()->constBegin(); it != series.data()->constEnd(); ++it)
        wave->add(it->key, it->value);
    return wave;
}

bool previewWave(const TWave& wave, bool reverseBottomAxis, bool buttonsOkCancel,
                 const std::vector<const TWave*>& behind, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle("Preview");
    // Without a primary screen the dialog keeps its default size.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dialog.resize(screen->availableSize() / 2);
    // Centred on the main window.
    if (QWidget* window = parent ? parent->window() : nullptr)
        dialog.move(window->geometry().center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    auto* layout = new QVBoxLayout(&dialog);
    auto* chart = new QCustomPlot(&dialog);
    chart->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    chart->xAxis->setRangeReversed(reverseBottomAxis);
    // Background waves are added first, so the black wave is the last graph; null entries are
    // skipped.
    for (const TWave* other : behind)
        if (other)
            displayWave(*other, *chart, nullptr, 0x808080, false);
    displayWave(wave, *chart, nullptr, 0x000000, false);
    // The axes are fitted after all graphs exist, so the range also covers the background waves.
    rescaleToData(*chart);
    layout->addWidget(chart, 1);
    auto* buttons = new QDialogButtonBox(
        buttonsOkCancel ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel : QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // The chart and buttons are children of the stack dialog and are destroyed with it when this
    // returns.
    return dialog.exec() == QDialog::Accepted;
}

} // namespace ordexa
