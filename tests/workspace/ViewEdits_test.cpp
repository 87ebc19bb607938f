// What the chart view changes, run through the workspace without a window: a chart's typed legend,
// deleted curves and edited curve paths. Each is one step that undo takes back; nothing changed is no
// step; a locked chart refuses untouched.
#include "workspace/WorkspaceTestSupport.h"

#include "data/ChartCommand.h"
#include "data/CommandStack.h"
#include "data/ExperimentChart.h"
#include "data/TreeCommands.h"
#include "support/Errors.h"

#include <gtest/gtest.h>

namespace ordexa {
namespace {

class ViewEdits : public test::WorkspaceFixture {
protected:
    TExperimentChart& newChart() {
        auto chart = std::make_unique<TExperimentChart>();
        chart->Title = "Chart";
        chart->curves = {"[Doc]\\A", "[Doc]\\B", "[Doc]\\C"};
        // The last line was typed beyond the curves.
        chart->legend = {"a", "b", "c", "spare"};
        return static_cast<TExperimentChart&>(ws().addDocument(std::move(chart)));
    }
    static TChartLists lists(StringList curves, StringList legend) { return {std::move(curves), std::move(legend)}; }
};

TEST_F(ViewEdits, ChartListsChangeAsOneStepEachAndKeepTheLinesTypedBeyondTheCurves) {
    TExperimentChart& chart = newChart();
    const TChartLists original = TChartLists::capture(chart);

    struct Case {
        const char* name;
        std::set<std::size_t> rows;
        bool changes;
        TChartLists after;
    };
    const Case deletions[] = {
        {"first and last", {0, 2}, true, lists({"[Doc]\\B"}, {"b", "spare"})},
        {"all", {0, 1, 2}, true, lists({}, {"spare"})},
        {"one beyond and one inside", {1, 7}, true, lists({"[Doc]\\A", "[Doc]\\C"}, {"a", "c", "spare"})},
        {"only rows beyond the curves", {3, 9}, false, original},
        {"none", {}, false, original},
    };
    for (const Case& c : deletions) {
        SCOPED_TRACE(c.name);
        const std::size_t steps = ws().historyOf(chart).count();
        EXPECT_EQ(ws().deleteChartCurves(chart, c.rows), c.changes);
        EXPECT_EQ(TChartLists::capture(chart), c.after);
        if (!c.changes) {
            EXPECT_EQ(ws().historyOf(chart).count(), steps);
            continue;
        }
        EXPECT_EQ(ws().historyOf(chart).undoText(), "Delete curves");
        ws().undo(chart);
        EXPECT_EQ(TChartLists::capture(chart), original);
    }

    // Edited paths are trimmed and blank lines dropped; the legend stays.
    EXPECT_TRUE(ws().setChartCurves(chart, {"  [Doc]\\C ", "", "\t", "[Doc]\\A\r"}));
    EXPECT_EQ(TChartLists::capture(chart), lists({"[Doc]\\C", "[Doc]\\A"}, original.legend));
    EXPECT_EQ(ws().historyOf(chart).undoText(), "Edit curves");
    const std::size_t steps = ws().historyOf(chart).count();
    EXPECT_FALSE(ws().setChartCurves(chart, {"[Doc]\\C", " [Doc]\\A"}));
    EXPECT_EQ(ws().historyOf(chart).count(), steps);
    ws().undo(chart);
    EXPECT_EQ(TChartLists::capture(chart), original);

    // The legend as typed: one step "Legend", none when it is as it was.
    EXPECT_FALSE(ws().commitLegendEdit(chart, original));
    chart.legend = {"a", "b", "c peak"};
    EXPECT_TRUE(ws().commitLegendEdit(chart, original));
    EXPECT_EQ(ws().historyOf(chart).undoText(), "Legend");
    ws().undo(chart);
    EXPECT_EQ(TChartLists::capture(chart), original);

    ws().setLockTest([&](const TExperimentItem& item) { return &item == &chart; });
    EXPECT_THROW(ws().deleteChartCurves(chart, {0}), ECommandRefused);
    EXPECT_THROW(ws().setChartCurves(chart, {"[Doc]\\B"}), ECommandRefused);
    chart.legend = {"typed while measured"};
    EXPECT_THROW(ws().commitLegendEdit(chart, original), ECommandRefused);
    EXPECT_EQ(TChartLists::capture(chart), original);
}

} // namespace
} // namespace ordexa
