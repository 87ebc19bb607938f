#pragma once
// The rules of the tree's selection commands, without widgets: finding and selecting items, the mesh
// current at the end of a title, the sources "Merge data with ..." takes. The rules of the commands
// that change the tree (paste, drag and drop, Alt+Up/Down, Enumerate) are the workspace's
// (workspace/TreePlans.h).
#include "data/ExperimentItem.h"
#include "workspace/TreePlans.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ordexa {

class ExperimentTreeModel;

// The children as the tree shows them (a spectrum set's regions).
std::vector<TExperimentItem*> treeChildren(const ExperimentTreeModel& model, const TExperimentItem* item);

// --- selection -------------------------------------------------------------------------------------

struct FindOptions {
    int where = 0;  // 0 anywhere, 1 this experiment, 2 sub-items
    int type = 0;   // 0 all, 1 folder, 2 region, 3 xpd
    int field = 0;  // 0 title, 1 notes, 2 path
    int should = 1; // 0 match, 1 include, 2 begin, 3 end with
    std::string text;
    int caseSensitive = 0;
    int what = 3; // 0 select, 1 deselect, 2 toggle, 3 select only found
};
// The new selection, in tree order. `selected` is the current selection, `current` the selected
// (focused) item the first two "where" choices refer to.
std::vector<TExperimentItem*> findItems(const ExperimentTreeModel& model, const FindOptions& options,
                                        const std::vector<TExperimentItem*>& selected,
                                        TExperimentItem* current);

// The items titled as `focused` is (without regard to case), in tree order; only those `visible`
// accepts when given, and only in `focused`'s experiment with `sameExperiment`.
std::vector<TExperimentItem*> itemsWithSameName(const ExperimentTreeModel& model, TExperimentItem& focused,
                                                bool sameExperiment,
                                                const std::function<bool(const TExperimentItem&)>& visible);

} // namespace ordexa

namespace ordexa {

class TXPD;

// What "Merge data with ..." combines with the destination scan when `selected` is chosen: another
// scan with as many regions (all of them), or a region of a scan (into the destination's current
// region, not that region itself); otherwise nothing ("Nothing to process").
struct MergeSource {
    const TXPD* scan = nullptr;
    int region = -1; // -1: every region
    std::string message = "Nothing to process";
    bool possible() const { return scan != nullptr; }
};
MergeSource mergeSourceFor(const ExperimentTreeModel& model, const TXPD& destination, const TExperimentItem* selected);

} // namespace ordexa
