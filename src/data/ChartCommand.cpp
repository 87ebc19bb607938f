/*
 * Implements the chart command by swapping whole copies of the curve and legend lists. Execute
 * applies the after snapshot and undo the before snapshot, so each can run repeatedly.
 */
#include "data/ChartCommand.h"

#include "data/ExperimentChart.h"

namespace ordexa {

TChartLists TChartLists::capture(const TExperimentChart& chart) {
    return TChartLists{chart.curves, chart.legend};
}

void TChartLists::applyTo(TExperimentChart& chart) const {
    chart.curves = curves;
    chart.legend = legend;
}

TChartListsCommand::TChartListsCommand(TExperimentChart& chart, std::string text, TChartLists before,
                                       TChartLists after)
    : chart_(chart), text_(std::move(text)), before_(std::move(before)), after_(std::move(after)) {}

void TChartListsCommand::execute() {
    after_.applyTo(chart_);
}

void TChartListsCommand::undo() {
    before_.applyTo(chart_);
}

// Only the chart can block or discard this command.
std::vector<const TExperimentItem*> TChartListsCommand::items() const {
    return {&chart_};
}

} // namespace ordexa
