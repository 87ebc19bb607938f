#pragma once
// A change of a chart item's curve list and legend (deleting curves, editing the paths or the legend)
// as one step of undo.
#include "data/Command.h"
#include "support/TextLines.h"

namespace ordexa {

class TExperimentChart;

struct TChartLists {
    StringList curves;
    StringList legend;
    static TChartLists capture(const TExperimentChart& chart);
    void applyTo(TExperimentChart& chart) const;
    bool operator==(const TChartLists&) const = default;
};

class TChartListsCommand : public TCommand {
public:
    TChartListsCommand(TExperimentChart& chart, std::string text, TChartLists before, TChartLists after);

    std::string text() const override { return text_; }
    void execute() override;
    void undo() override;
    std::vector<const TExperimentItem*> items() const override;

private:
    TExperimentChart& chart_;
    std::string text_;
    TChartLists before_, after_;
};

} // namespace ordexa
