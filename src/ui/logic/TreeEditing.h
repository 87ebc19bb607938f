#pragma once
// The rules of the tree's editing and selection commands, without widgets: where pasted items go,
// which drags are accepted and where they land, moving siblings with Alt+Up/Down, finding and
// selecting items, numbering titles, and the mesh current at the end of a title. The window turns
// the plans into commands (data/TreeCommands.h, data/InsertItemCommand.h) and selections.
#include "data/ExperimentItem.h"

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

// --- clipboard -------------------------------------------------------------------------------------

// Clipboard texts larger than this are refused before anything is read.
inline constexpr std::size_t maxPasteBytes = std::size_t(64) << 20;

// The text sections of the items, one after the other, lines joined by CR LF.
std::string itemsToText(const std::vector<TExperimentItem*>& items);
// Every item whose section starts on a line of `text` (other lines are skipped). The whole text is
// read before anything is handed back: an unreadable section is an error (EOrdexaError) and no item
// comes back. Empty when no line starts a section.
std::vector<ExperimentItemPtr> itemsFromText(std::string_view text);

// Where pasted items go. With `parent` null and `newExperiment` false: the top level.
struct PastePlan {
    bool possible = false;
    // The tree is empty: a new experiment "Untitled Experiment" is made first and takes the items.
    bool newExperiment = false;
    TExperimentItem* parent = nullptr;
    // The index of the first item among the parent's children; "after" items all go to the same
    // index, so they appear in reverse order.
    std::size_t index = 0;
    bool asChildren = false;
    // The item to select first (the last top-level item when nothing was selected).
    TExperimentItem* select = nullptr;
};
PastePlan planPaste(const ExperimentTreeModel& model, TExperimentItem* target, bool pasteAfter,
                    const std::vector<const TExperimentItem*>& items);

// --- dragging --------------------------------------------------------------------------------------

// Whether `dragged` may be dropped on `target` (moved, or copied with `copy`). A move onto the item
// itself or one of its descendants is refused.
bool canDrop(const ExperimentTreeModel& model, const TExperimentItem& dragged, const TExperimentItem* target,
             bool copy);
// Where the drop puts the item (or its copy): last child of `parent` (`before` null), or just before
// `before` among its siblings; `parent` null means the top level.
struct DropPlan {
    TExperimentItem* parent = nullptr;
    const TExperimentItem* before = nullptr;
};
DropPlan planDrop(const ExperimentTreeModel& model, const TExperimentItem& dragged, TExperimentItem& target,
                  bool copy);

// --- Alt+Up / Alt+Down -----------------------------------------------------------------------------

// The moves, in order: each item goes just before the second of the pair (null: to the end). Empty
// when the selected items do not all share the focused item's parent, or the first sibling is
// selected for Up, or the last one for Down.
std::vector<std::pair<TExperimentItem*, const TExperimentItem*>>
planSiblingMoves(const ExperimentTreeModel& model, const std::vector<TExperimentItem*>& selected,
                 const TExperimentItem* focused, bool up);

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

// --- titles ----------------------------------------------------------------------------------------

// The new titles of an "Enumerate" entry with its tag (1: every item, else only items that are not
// plain; 2: from `selected` down its siblings, else its children; 4: remove numbers only), numbers
// from `first`. Items whose title stays are left out.
std::vector<std::pair<TExperimentItem*, std::string>> planEnumerate(const ExperimentTreeModel& model,
                                                                    TExperimentItem& selected, int tag, int first);

// The mesh current at the end of a title: "mc", blanks and a number of digits and points
// ("Au 4f mc 0.25" gives 0.25). `withoutRecord` gets the title without the record, an optional comma
// before it and trailing blanks ("Au 4f").
std::optional<double> meshCurrentOfTitle(std::string_view title, std::string* withoutRecord = nullptr);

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
