/*
 * Shows one 2D detector wave of the VG import: a header with its name and size, then a grid with
 * the image large at the top left, the row profile to its right and the column profile below it.
 * showWave rebuilds all three plots from scratch on each call. It fills the colour map cell by
 * cell and draws the wave reduced along each dimension through displayWave. On the row profile it
 * overlays the import's intensity calibration, the calibration's threshold and the energy shift,
 * each only when its length equals the wave's row count.
 */
#include "ui/VGImportDisplay.h"

#include "formats/VGImport.h"
#include "ui/WavePlot.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace ordexa {

namespace {

// Tick labels use size 7 in the parent's font family, so `parent` must not be null.
QCustomPlot* newPlot(QWidget* parent) {
    auto* plot = new QCustomPlot(parent);
    plot->setMinimumSize(120, 120);
    for (QCPAxis* axis : {plot->xAxis, plot->yAxis})
        axis->setTickLabelFont(QFont(parent->font().family(), 7));
    return plot;
}

// The largest finite value of a wave (0 when it has none).
double maxOf(const TWave& w) {
    // The maximum starts at 0, so negative values never win. A wave with only negative values also
    // returns 0.
    double max = 0;
    for (const double v : w.Y)
        if (std::isfinite(v))
            max = std::max(max, v);
    return max;
}

// A wave over the detector rows (X = 0, 1, ...) from the values of `y`.
TWave overRows(const std::vector<double>& y, double scale) {
    // Each value is multiplied by `scale`. The X values are row indices, not taken from any source
    // wave.
    TWave w(int(y.size()));
    w.fillX(0, 1);
    for (std::size_t i = 0; i < y.size(); ++i)
        w.Y[i] = y[i] * scale;
    return w;
}

} // namespace

VGImportDisplay::VGImportDisplay(QWidget* parent) : QWidget(parent) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    caption_ = new QLabel(QStringLiteral("Showing: "), this);
    size_ = new QLabel(this);
    head->addWidget(caption_, 1);
    head->addWidget(size_);
    box->addLayout(head);

    auto* grid = new QGridLayout;
    image_ = newPlot(this);
    // With interpolation off, each detector cell shows as a flat block.
    map_ = new QCPColorMap(image_->xAxis, image_->yAxis);
    map_->setGradient(QCPColorGradient::gpThermal);
    map_->setInterpolate(false);
    image_->xAxis->setLabel(QStringLiteral("Ek [eV]"));
    image_->yAxis->setLabel(QStringLiteral("Y-channel"));
    rows_ = newPlot(this);
    // The top axis of the row plot carries the energy shift, which has its own units.
    rows_->xAxis2->setVisible(true);
    rows_->xAxis2->setTickLabelFont(QFont(font().family(), 7));
    rows_->xAxis2->setLabel(QStringLiteral("shift [eV]"));
    columns_ = newPlot(this);
    grid->addWidget(image_, 0, 0);
    grid->addWidget(rows_, 0, 1);
    grid->addWidget(columns_, 1, 0);
    // The image takes three quarters of the width and of the height.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 3);
    grid->setRowStretch(1, 1);
    box->addLayout(grid, 1);
}

void VGImportDisplay::showWave(const TDouble2DWave* wave, const std::string& name, const TVGImport& import) {
    // Graphs are removed on every call. The colour map is not a graph, so the empty case clears it
    // separately and the filled case resizes it.
    rows_->clearGraphs();
    columns_->clearGraphs();
    if (!wave || wave->xLen() == 0 || wave->yLen() == 0) {
        caption_->setText(QStringLiteral("Showing: "));
        size_->clear();
        map_->data()->clear();
        for (QCustomPlot* p : {image_, rows_, columns_})
            p->replot();
        return;
    }
    caption_->setText(QStringLiteral("Showing: ") + QString::fromStdString(name));
    size_->setText(QStringLiteral("Size: (%1 x %2)").arg(wave->xLen()).arg(wave->yLen()));

    const TDimInfo& x = wave->DimInfo[0];
    // Keys run from the first to the last channel's energy, e.g. start 80, step 0.05 and 201
    // columns give 80..90. Values are row indices 0..yLen-1.
    map_->data()->setSize(wave->xLen(), wave->yLen());
    map_->data()->setRange(QCPRange(x.start, x.start + (wave->xLen() - 1) * x.step),
                           QCPRange(0, wave->yLen() - 1));
    for (int j = 0; j < wave->yLen(); ++j)
        for (int i = 0; i < wave->xLen(); ++i)
            map_->data()->setCell(i, j, wave->getValue(i, j));
    // `true` recomputes the colour range from the cells just written.
    map_->rescaleDataRange(true);
    image_->rescaleAxes();
    image_->replot();

    // Beside the image: the rows summed over the columns, running up as the image's rows do.
    std::unique_ptr<TWave> profile = wave->reduce(0);
    // Only the Y values of the reduced wave are kept, placed on row indices 0, 1, ... so the
    // profile lines up with the image's rows.
    const TWave rowProfile = overRows(profile->Y, 1);
    displayWave(rowProfile, *rows_, nullptr, 0x000000, false, true);
    const double top = maxOf(rowProfile);
    // Each overlay is drawn only when it has one value per detector row. Otherwise it is skipped.
    if (import.intWave && import.intWave->N() == wave->yLen()) {
        // The calibration on the profile's scale, and the threshold it is cut at.
        const double scale = maxOf(*import.intWave) > 0 ? top / maxOf(*import.intWave) : 1;
        const TWave calibration = overRows(import.intWave->Y, scale);
        QCPGraph* g = displayWave(calibration, *rows_, nullptr, 0xC00000, false, true);
        g->setPen(QPen(Qt::blue));
        // The threshold is a percentage of the profile's maximum, e.g. 20 with a maximum of 5000
        // gives a line at 1000, drawn across all rows.
        const double level = import.settings.treshold / 100 * top;
        TWave threshold(2);
        threshold.X = {0, double(wave->yLen() - 1)};
        threshold.Y = {level, level};
        QCPGraph* t = displayWave(threshold, *rows_, nullptr, 0x0000FF, false, true);
        // The pen and the scatter style set here replace those displayWave gave the graph.
        t->setPen(QPen(Qt::red, 1, Qt::DashLine));
        t->setScatterStyle(QCPScatterStyle::ssNone);
    }
    if (import.enWave && import.enWave->N() == wave->yLen()) {
        // The shift in eV on an axis of its own.
        auto* g = new QCPGraph(rows_->yAxis, rows_->xAxis2);
        for (int y = 0; y < import.enWave->N(); ++y)
            g->addData(double(y), import.enWave->Y[std::size_t(y)]);
        g->setPen(QPen(QColor(0, 140, 0)));
        rows_->xAxis2->rescale();
    }
    rows_->rescaleAxes();
    rows_->replot();

    // Below the image: the columns summed over the rows, along the energy.
    const std::unique_ptr<TWave> columnProfile = wave->reduce(1);
    displayWave(*columnProfile, *columns_, nullptr, 0x000000, false);
    columns_->rescaleAxes();
    columns_->replot();
}

} // namespace ordexa
