/*
 * Flattens a document into rows by a depth-first walk, each row holding the item and its depth,
 * and names an item's kind after its class name.
 */
#include "workspace/TreeListing.h"

#include "data/XPS.h"
#include "data/XPSRegion.h"

namespace ordexa {

namespace {

void appendRows(const TExperimentItem& item, int depth, std::vector<TTreeRow>& rows) {
    rows.push_back({&item, depth});
    for (const auto& child : item.children())
        appendRows(*child, depth + 1, rows);
    if (const auto* set = dynamic_cast<const TXPS*>(&item))
        for (const auto& region : set->Regions)
            appendRows(*region, depth + 1, rows);
}

} // namespace

std::vector<TTreeRow> treeRows(const TExperimentItem& document) {
    std::vector<TTreeRow> rows;
    appendRows(document, 0, rows);
    return rows;
}

std::string itemKindName(const TExperimentItem& item) {
    std::string name = item.className();
    // Only one leading "T" goes, so "TXPD" gives "XPD"; an empty name or one without that letter
    // comes back unchanged.
    if (!name.empty() && name.front() == 'T')
        name.erase(0, 1);
    return name;
}

} // namespace ordexa
