#pragma once
// The items of a document in the order the tree shows them, as `ordexa-cli tree` prints them and the
// Python module yields them: depth first, the document first, a spectrum set's regions after its other
// children (it keeps them in a list of its own).
#include <string>
#include <vector>

namespace ordexa {

class TExperimentItem;

struct TTreeRow {
    const TExperimentItem* item = nullptr;
    // 0 for the document itself.
    int depth = 0;
};

std::vector<TTreeRow> treeRows(const TExperimentItem& document);

// The kind as the tree listing names it: the class name without its "T" ("XPSRegion", "XPD", ...).
std::string itemKindName(const TExperimentItem& item);

} // namespace ordexa
