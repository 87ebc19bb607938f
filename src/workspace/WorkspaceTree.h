#pragma once
// The workspace's edits of the tree: new items and where they go, "Change item to", renaming,
// deleting, the clipboard, drag and drop, moves, numbering titles, colours and "Set to all items",
// each one step of a document's history (the rules of where things go are in TreePlans.h). Part of
// TWorkspace (Workspace.h), which callers go through; it keeps no state beyond the workspace.
#include "data/ExperimentItem.h"
#include "workspace/NewItems.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ordexa {

class TDetectorNLCorrection;
class TWorkspace;
class TXPSRegion;
struct MultiSetValues;

// Where a new item goes (TWorkspaceTree::newItemPlace).
struct TNewItemPlace {
    bool possible = false;
    TExperimentItem* parent = nullptr; // null: the top level
    std::size_t index = SIZE_MAX;      // beyond the end appends
    bool newExperiment = false;        // an "Untitled Experiment" is made for it first
};

// Where pasted items went (TWorkspaceTree::paste).
struct TPasteResult {
    std::vector<TExperimentItem*> placed;
    TExperimentItem* parent = nullptr;
    TExperimentItem* select = nullptr; // the last document, when nothing was selected
    bool asChildren = false;
};

class TWorkspaceTree {
public:
    explicit TWorkspaceTree(TWorkspace& workspace) : ws_(workspace) {}

    // --- tree edits (WorkspaceItems.cpp) -----------------------------------------------------------

    // Where a new item goes with `selected` focused (null: nothing): an experiment at the end of the
    // top level; a spectrum set into a selected folder, else at the end of the top level; anything else
    // as the last child of the selected item when it takes it, else right after it when its parent
    // takes it; with nothing selected as the last child of the last document, or of a new experiment
    // when there is none. `possible` false: no place takes it.
    TNewItemPlace newItemPlace(const TExperimentItem& item, TExperimentItem* selected) const;
    // The New menu's entry created and put at its place; one step of undo ("Insert <title>"). Null
    // when no place takes it.
    TExperimentItem* insertNew(const NewMenuEntry& entry, TExperimentItem* selected);
    // "Change item to": the entry's new item takes the title, notes and place of `item`; one step of
    // undo. Null when `item`'s parent does not take the new kind.
    TExperimentItem* changeItemTo(TExperimentItem& item, const NewMenuEntry& entry);
    // A scan made from `beside` (a conversion) put where a new item of `beside`'s parent would go,
    // titled as `beside`; one step of undo. Null when no place takes it.
    TExperimentItem* placeBeside(TExperimentItem& beside, ExperimentItemPtr scan, const std::string& text);
    void rename(TExperimentItem& item, const std::string& title);
    // Takes the items out of the tree (delete, cut): each document's part is one step of its own
    // history. True when anything went.
    bool removeItems(const std::vector<TExperimentItem*>& items, const std::string& text);
    // Appends the regions at the end of the place `from` has in the tree, as one step named `text`.
    void appendRegions(TXPSRegion& from, std::vector<std::unique_ptr<TXPSRegion>> regions,
                       const std::string& text);

    // --- clipboard, drag and drop, moves, titles, colours (WorkspaceTree.cpp; rules in TreePlans.h) --

    // The items as Copy and Cut put them on the clipboard: those that no other of them contains, in
    // the order the tree shows them, as their text sections (TreePlans.h itemsFromText reads them).
    std::string copyText(const std::vector<TExperimentItem*>& selected) const;
    // Puts pasted items where planPaste says: into `target` when it takes them (after it with
    // `after`), else behind it in its parent or grandparent; with no target into the last document,
    // or into a new "Untitled Experiment" when there is none. One step "Paste"; `placed` empty when
    // no place takes them.
    TPasteResult paste(std::vector<ExperimentItemPtr> items, TExperimentItem* target, bool after);
    // Drops `dragged` on `target`: moved there, or a copy with `copy`; with `notes` the item's notes
    // begin with "Moved from <path>" (when its parent changes) or "Copied from <path>". One step;
    // returns the moved item or the copy, null when canDrop refuses the drop.
    TExperimentItem* drop(TExperimentItem& dragged, TExperimentItem& target, bool copy, bool notes);
    // The same with the notes as the setting [Ordexa] LogMoveIntoNotes (on unless set off) asks.
    TExperimentItem* drop(TExperimentItem& dragged, TExperimentItem& target, bool copy);
    // Alt+Up / Alt+Down: the selected siblings of `focused` one place up or down; one step. False
    // when nothing moves.
    bool moveSiblings(const std::vector<TExperimentItem*>& selected, const TExperimentItem* focused, bool up);
    // "Enumerate" (tag: TreePlans.h EnumerateTag) numbering from `first`, or "Remove numbers"; one
    // step. False when no title changes.
    bool enumerate(TExperimentItem& selected, int tag, int first);
    // "Auto colorize" of the item and everything below it; one step of the colours that changed.
    // False when none did.
    bool autoColorize(TExperimentItem& item);
    // "Set to all items": the values (MultiSet.h) applied to the items, then the detector correction
    // `correction` chooses (when given; it may choose none) to the regions among them. One step
    // "Set to all items" in each document they touch; false when nothing changed. ECommandRefused,
    // with nothing changed, while one of them is measured or held by a running fit; a correction that
    // fails leaves the settings done and its error goes on once every document has its step.
    bool setToAll(const MultiSetValues& values, const std::vector<TExperimentItem*>& items,
                  const std::function<std::unique_ptr<TDetectorNLCorrection>()>& correction);

private:
    TWorkspace& ws_;
};

} // namespace ordexa
