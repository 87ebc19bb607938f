#pragma once
// TExperimentChart: a chart of selected regions, listed by path, with its legend and its own copy of
// the graph options.
#include "data/ExperimentItem.h"

namespace ordexa {

class TExperimentChart : public TExperimentItem {
public:
    StringList curves;       // region paths, one per curve
    StringList legend;       // legend lines
    StringList graphOptions; // key=value lines

    TExperimentChart();

    ItemKind kind() const override { return ItemKind::Chart; }
    const char* className() const override { return "TExperimentChart"; }
    void saveToStringList(StringList& s) const override;
    void loadFromStringList(const StringList& s, int& fromLine) override;
};

} // namespace ordexa
