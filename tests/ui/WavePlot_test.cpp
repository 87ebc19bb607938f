// The chart side of waves, on the offscreen platform.
#include "support/Config.h"
#include "waves/Wave.h"
#include "ui/WavePlot.h"

#include <gtest/gtest.h>

#include "SettingsScope.h"
#include "ui/QtTestApp.h"

#include <QApplication>
#include <qcustomplot.h>

#include <filesystem>
#include <unistd.h>

using namespace ordexa;

namespace {

// QCustomPlot is a QWidget, so each test calls this first to make sure a Qt application exists
// before it builds a chart.
QApplication& app() { return test::qtApp(); }

TWave makeWave(std::initializer_list<std::pair<double, double>> points) {
    TWave w;
    for (auto [x, y] : points)
        w.add(x, y);
    return w;
}

// Reads the graph's stored points from first to last, so the tests see the order the graph
// actually keeps rather than a sorted one.
std::vector<std::pair<double, double>> seriesPoints(const QCPGraph& g) {
    std::vector<std::pair<double, double>> out;
    for (auto it = g.data()->constBegin(); it != g.data()->constEnd(); ++it)
        out.emplace_back(it->key, it->value);
    return out;
}

} // namespace

TEST(WavePlot, DisplayKeepsPointOrderAndMarksShortWaves) {
    app();
    QCustomPlot chart;
    // The points are deliberately out of x order to show displayWave does not sort them.
    TWave wave = makeWave({{3, 30}, {1, 10}, {2, 20}});
    QCPGraph* g = displayWave(wave, chart, nullptr, 0x0000FF, false);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(seriesPoints(*g), (std::vector<std::pair<double, double>>{{3, 30}, {1, 10}, {2, 20}}));
    EXPECT_EQ(g->scatterStyle().shape(), QCPScatterStyle::ssNone);
    EXPECT_EQ(g->pen().color(), QColor(255, 0, 0)); // red sits in the lowest byte

    // Two points get square markers while three get none, so short waves stay visible.
    TWave shortWave = makeWave({{0, 1}, {1, 2}});
    QCPGraph* g2 = displayWave(shortWave, chart, nullptr, 0, false);
    EXPECT_EQ(g2->scatterStyle().shape(), QCPScatterStyle::ssSquare);
    EXPECT_EQ(chart.graphCount(), 2);
}

TEST(WavePlot, UpdateReplacesOnlyWhatIsAskedAndResizes) {
    app();
    QCustomPlot chart;
    QCPGraph* g = displayWave(makeWave({{0, 1}, {1, 2}, {2, 3}}), chart, nullptr, 0, false);
    // With these flags the new y values land on the existing keys 0..2, and the extra fourth point
    // is appended with its own x of 13.
    displayWaveUpd(makeWave({{10, 5}, {11, 6}, {12, 7}, {13, 8}}), chart, g, 0, false, true, false);
    EXPECT_EQ(seriesPoints(*g), (std::vector<std::pair<double, double>>{{0, 5}, {1, 6}, {2, 7}, {13, 8}}));
    // Setting the first flag replaces the whole series, even with one point.
    displayWaveUpd(makeWave({{20, 1}}), chart, g, 0, true, true, false);
    EXPECT_EQ(seriesPoints(*g), (std::vector<std::pair<double, double>>{{20, 1}}));

    auto back = createFromChartSeries(*g);
    ASSERT_EQ(back->N(), 1);
    EXPECT_EQ(back->X[0], 20);
    // A one-point series gives no x1, so it stays NaN.
    EXPECT_TRUE(std::isnan(back->x1));
}

TEST(WavePlot, HorizontalSeriesPutsXOnTheVerticalAxis) {
    app();
    QCustomPlot chart;
    // The trailing true swaps the graph's key and value axes.
    QCPGraph* g = displayWave(makeWave({{0, 1}, {1, 2}, {2, 3}}), chart, nullptr, 0, false, true);
    EXPECT_EQ(g->keyAxis(), chart.yAxis);
    EXPECT_EQ(g->valueAxis(), chart.xAxis);
}
