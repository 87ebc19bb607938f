#pragma once
// The rules of the tree's editing commands over the workspace's documents: the items as the clipboard
// carries them, where pasted items go, which drags are accepted and where they land, moving siblings
// with Alt+Up/Down, and numbering titles. The workspace's tree edits (TWorkspaceTree, WorkspaceTree.h)
// turn each plan into one command of a document's history; the window asks them only to show what a
// drag would do.
#include "data/ExperimentItem.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ordexa {

class TWorkspace;

// Whether the tree shows the item's children. The regions of an imported simulation are its
// energies, not spectra to look at one by one.
bool childrenShownInTree(const TExperimentItem& item);
// The children as the tree shows them: the item's children, then a spectrum set's regions. With
// `item` null: the documents.
std::vector<TExperimentItem*> treeChildren(const TWorkspace& workspace, const TExperimentItem* item);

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
    // There is no document: a new experiment "Untitled Experiment" is made first and takes the items.
    bool newExperiment = false;
    TExperimentItem* parent = nullptr;
    // The index of the first item among the parent's children; "after" items all go to the same
    // index, so they appear in reverse order.
    std::size_t index = 0;
    bool asChildren = false;
    // The item to select first (the last document when nothing was selected).
    TExperimentItem* select = nullptr;
};
PastePlan planPaste(const TWorkspace& workspace, TExperimentItem* target, bool pasteAfter,
                    const std::vector<const TExperimentItem*>& items);

// --- dragging --------------------------------------------------------------------------------------

// Whether `dragged` may be dropped on `target` (moved, or copied with `copy`). A move onto the item
// itself or one of its descendants is refused.
bool canDrop(const TWorkspace& workspace, const TExperimentItem& dragged, const TExperimentItem* target, bool copy);
// Where the drop puts the item (or its copy): last child of `parent` (`before` null), or just before
// `before` among its siblings; `parent` null means the top level.
struct DropPlan {
    TExperimentItem* parent = nullptr;
    const TExperimentItem* before = nullptr;
};
DropPlan planDrop(const TWorkspace& workspace, const TExperimentItem& dragged, TExperimentItem& target, bool copy);

// --- Alt+Up / Alt+Down -----------------------------------------------------------------------------

// The moves, in order: each item goes just before the second of the pair (null: to the end). Empty
// when the selected items do not all share the focused item's parent, or the first sibling is
// selected for Up, or the last one for Down.
std::vector<std::pair<TExperimentItem*, const TExperimentItem*>>
planSiblingMoves(const TWorkspace& workspace, const std::vector<TExperimentItem*>& selected,
                 const TExperimentItem* focused, bool up);

// --- titles ----------------------------------------------------------------------------------------

// What an "Enumerate" entry numbers: each bit of its tag is one choice.
enum EnumerateTag : int {
    enumerateEveryItem = 1,    // plain items too (else only items that are not plain)
    enumerateFromSelected = 2, // from the selected item down its siblings (else its children)
    enumerateRemoveOnly = 4,   // take the numbers away, number nothing
};
// The new titles of an "Enumerate" entry with its tag, numbers from `first`. Items whose title stays
// are left out.
std::vector<std::pair<TExperimentItem*, std::string>> planEnumerate(const TWorkspace& workspace,
                                                                    TExperimentItem& selected, int tag, int first);

} // namespace ordexa
