/*
 * Draws a TMultiPeakCurve into a QCustomPlot and tags each graph with the model's address in a
 * dynamic property, so clearModelDisplay and modelLineCount find exactly that model's graphs.
 * displayModel first removes the model's old lines. It then samples the fit sum, the background
 * and the components on the model's display grid and adds each through displayWave with its own
 * pen and name.
 */
#include "ui/ModelPlot.h"

#include "fitting/MultiPeakCurve.h"
#include "ui/WavePlot.h"

#include <qcustomplot.h>

namespace ordexa {

namespace {

const char* const ownerProperty = "ordexaFitModel";

// Graphs without the property yield 0, which matches no model's address.
bool ownedBy(const QCPGraph& g, const TMultiPeakCurve& model) {
    return g.property(ownerProperty).value<quintptr>() == quintptr(&model);
}

QCPGraph* addLine(QCustomPlot& chart, const TMultiPeakCurve& model, const TWave& wave, std::uint32_t color,
                  double width, const QString& name) {
    QCPGraph* g = displayWave(wave, chart, nullptr, color, false);
    g->setProperty(ownerProperty, QVariant::fromValue(quintptr(&model)));
    QPen pen = g->pen();
    pen.setWidthF(width);
    g->setPen(pen);
    g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
    g->setName(name);
    return g;
}

// The model sum in its own colour, apart from the component colours.
constexpr std::uint32_t modelColor = 0xC000C0;

} // namespace

void clearModelDisplay(const TMultiPeakCurve& model, QCustomPlot& chart) {
    // The scan runs backwards so that removing graph i does not shift the graphs still to be
    // visited.
    for (int i = chart.graphCount() - 1; i >= 0; --i)
        if (ownedBy(*chart.graph(i), model))
            chart.removeGraph(i);
}

int modelLineCount(const TMultiPeakCurve& model, const QCustomPlot& chart) {
    int n = 0;
    for (int i = 0; i < chart.graphCount(); ++i)
        n += ownedBy(*chart.graph(i), model) ? 1 : 0;
    return n;
}

void displayModel(TMultiPeakCurve& model, QCustomPlot& chart, bool showWave, bool showBck, bool showPeaks,
                  bool offsetPeaks) {
    clearModelDisplay(model, chart);
    if (!model.wave || model.wave->N() == 0 || model.peakCount() == 0)
        return;
    std::unique_ptr<TWave> grid = model.displayGrid();
    // Without a display grid, nothing is drawn, although the old lines are already gone.
    if (!grid)
        return;
    // Non-background components are lifted by o; for example, with a peak offset of 100, a peak
    // value of 20 at some x is drawn at 120.
    const double o = offsetPeaks ? model.peakOffset() : 0;
    if (showWave) {
        TWave sum = *grid;
        for (int i = 0; i < sum.N(); ++i)
            sum.Y[i] = model.getY(sum.X[i]);
        addLine(chart, model, sum, modelColor, 2, QStringLiteral("Fit"));
    }
    // With offsetPeaks the whole background is a single green line, and the loop below skips
    // background components.
    if (offsetPeaks && showBck) {
        TWave bck = *grid;
        model.fillWaveByBck(bck);
        addLine(chart, model, bck, 0x008000, 1, QStringLiteral("Background"));
    }
    for (int k = 0; k < model.peakCount(); ++k) {
        TCurve& peak = *model.getPeak(k);
        // isPrm components are never drawn.
        if (peak.isPrm())
            continue;
        const bool background = peak.isBck();
        // A non-background component is drawn when showPeaks is set; a background component only
        // when showBck is set and offsetPeaks is not.
        if (!((!background && showPeaks) || (background && showBck && !offsetPeaks)))
            continue;
        TWave w = *grid;
        for (int i = 0; i < w.N(); ++i)
            w.Y[i] = peak.getY(w.X[i]) + (background ? 0 : o);
        addLine(chart, model, w, TMultiPeakCurve::componentColor(k), 1, QString::fromStdString(peak.name));
    }
}

} // namespace ordexa
