// Clipboard, drag and drop, Alt+Up/Down, numbering titles, colouring children and "Set to all items" in
// the workspace:
// each user action one step of a document's history; the rules are in TreePlans.
#include "workspace/WorkspaceTree.h"

#include "data/CommandGroup.h"
#include "data/DetectorNLCorrection.h"
#include "data/InsertItemCommand.h"
#include "data/TreeCommands.h"
#include "data/XPSRegion.h"
#include "support/Config.h"
#include "workspace/MultiSet.h"
#include "workspace/TreeListing.h"
#include "workspace/TreePlans.h"
#include "workspace/Workspace.h"

#include <algorithm>

namespace ordexa {

// Drops each selected item that another selected item contains, so a folder and its child are not
// copied twice.
std::string TWorkspaceTree::copyText(const std::vector<TExperimentItem*>& selected) const {
    std::vector<TExperimentItem*> items = topMostItems(selected, ws_.treeParentOf());
    // Tree order, whatever the order of selecting.
    std::vector<const TExperimentItem*> order;
    // Every document's rows in display order give the tree rank used for sorting.
    for (const ExperimentItemPtr& document : ws_.documents())
        for (const TTreeRow& row : treeRows(*document))
            order.push_back(row.item);
    // The rank is the item's position in `order`; an item not found there ranks at the end, and
    // stable_sort keeps such items in their selection order. Example: selecting C then A, with A
    // shown above C, gives A, C.
    const auto rank = [&](const TExperimentItem* item) {
        return std::find(order.begin(), order.end(), item);
    };
    std::stable_sort(items.begin(), items.end(),
                     [&](const TExperimentItem* a, const TExperimentItem* b) { return rank(a) < rank(b); });
    return itemsToText(items);
}

TPasteResult TWorkspaceTree::paste(std::vector<ExperimentItemPtr> items, TExperimentItem* target,
                                   bool after) {
    TPasteResult result;
    // Plain pointers for planning, since the owning pointers are moved into the insert commands
    // later.
    std::vector<const TExperimentItem*> raw;
    for (const auto& i : items)
        raw.push_back(i.get());
    // With no place the result comes back with `placed` empty and no step is recorded.
    const PastePlan plan = planPaste(ws_, target, after, raw);
    if (!plan.possible)
        return result;
    auto group = std::make_unique<TCommandGroup>("Paste");
    TExperimentItem* parent = plan.parent;
    // The new experiment's insert is added to the group first, so that the items' inserts that
    // follow in the same group have it to go into.
    if (plan.newExperiment) {
        ExperimentItemPtr experiment = createItemByTag(NewItemTag::ExperimentFile);
        parent = experiment.get();
        group->add(std::make_unique<TInsertItemCommand>(std::move(experiment), ws_.documents(),
                                                        ws_.documents().size(), "New experiment"));
    }
    std::vector<TExperimentItem*> placed;
    std::size_t index = plan.index;
    for (ExperimentItemPtr& item : items) {
        placed.push_back(item.get());
        group->add(std::make_unique<TInsertItemCommand>(std::move(item), *parent, index, "Paste"));
        // Children keep their order; items placed after the target all go right behind it.
        if (plan.asChildren)
            ++index;
    }
    // A new experiment is its own document: its history begins with the paste.
    ws_.run(std::move(group), *parent);
    // These pointers were taken before the items were moved into the commands and point at the
    // same objects, which the tree now holds.
    result.placed = std::move(placed);
    result.parent = parent;
    result.select = plan.select;
    result.asChildren = plan.asChildren;
    return result;
}

TExperimentItem* TWorkspaceTree::drop(TExperimentItem& dragged, TExperimentItem& target, bool copy,
                                      bool notes) {
    if (!canDrop(ws_, dragged, &target, copy))
        return nullptr;
    const DropPlan plan = planDrop(ws_, dragged, target, copy);
    // Taken before the move, so the note names the place the item came from.
    const std::string path = ws_.pathOf(dragged);
    // The step is recorded for the new parent, or for the target when the drop lands at the top
    // level.
    TExperimentItem& anchor = plan.parent ? *plan.parent : target;
    if (copy) {
        // The copy is made by a round trip through the clipboard text, so it is a full copy in the
        // Copy format; anything but exactly one item back means no drop.
        std::vector<ExperimentItemPtr> copies = itemsFromText(itemsToText({&dragged}));
        if (copies.size() != 1)
            return nullptr;
        ExperimentItemPtr item = std::move(copies.front());
        if (notes)
            item->Notes.insert(item->Notes.begin(), "Copied from " + path);
        TExperimentItem* result = item.get();
        const std::vector<TExperimentItem*> siblings = treeChildren(ws_, plan.parent);
        // Index of `plan.before` among the new parent's children, or the end when there is none; a
        // `before` missing from that list also gives the end.
        const std::size_t at =
            plan.before
                ? std::size_t(std::find(siblings.begin(), siblings.end(), plan.before) - siblings.begin())
                : siblings.size();
        // A null parent means the top level, so the copy goes into the list of documents.
        if (plan.parent)
            ws_.run(std::make_unique<TInsertItemCommand>(std::move(item), *plan.parent, at, "Drag copy"),
                    anchor);
        else
            ws_.run(std::make_unique<TInsertItemCommand>(std::move(item), ws_.documents(), at, "Drag copy"),
                    anchor);
        return result;
    }
    auto group = std::make_unique<TCommandGroup>("Move " + dragged.Title);
    // A reorder within the same parent writes no note.
    if (notes && ws_.treeParent(dragged) != plan.parent) {
        TItemTexts moved = TItemTexts::capture(dragged);
        moved.notes.insert(moved.notes.begin(), "Moved from " + path);
        // Put into the group before the move, so one undo takes back both the note and the move.
        group->add(std::make_unique<TItemTextsCommand>(dragged, "Note", TItemTexts::capture(dragged), moved));
    }
    group->add(std::make_unique<TMoveItemCommand>(dragged, plan.parent, plan.before, ws_.treeParentOf(),
                                                  ws_.documents(), "Move"));
    ws_.run(std::move(group), anchor);
    return &dragged;
}

TExperimentItem* TWorkspaceTree::drop(TExperimentItem& dragged, TExperimentItem& target, bool copy) {
    // The setting defaults to true when it is not set.
    return drop(dragged, target, copy, getDefault("Ordexa", "LogMoveIntoNotes", true));
}

bool TWorkspaceTree::moveSiblings(const std::vector<TExperimentItem*>& selected,
                                  const TExperimentItem* focused, bool up) {
    // Each entry pairs an item with the item it goes before; an empty list means no item can move
    // that way.
    const auto moves = planSiblingMoves(ws_, selected, focused, up);
    if (moves.empty())
        return false;
    auto group = std::make_unique<TCommandGroup>(up ? "Move up" : "Move down");
    for (const auto& [item, before] : moves)
        group->add(std::make_unique<TMoveItemCommand>(*item, ws_.treeParent(*item), before,
                                                      ws_.treeParentOf(), ws_.documents(), "Move"));
    // The step goes to the history of the first item moved.
    ws_.run(std::move(group), *moves.front().first);
    return true;
}

bool TWorkspaceTree::enumerate(TExperimentItem& selected, int tag, int first) {
    const auto titles = planEnumerate(ws_, selected, tag, first);
    if (titles.empty())
        return false;
    // The step's name is picked from the enumerateRemoveOnly bit of `tag`.
    auto group = std::make_unique<TCommandGroup>(tag & enumerateRemoveOnly ? "Remove numbers" : "Enumerate");
    for (const auto& [item, title] : titles) {
        // All of the item's texts are captured and only the title is replaced, so the step changes
        // nothing else.
        TItemTexts after = TItemTexts::capture(*item);
        after.title = title;
        group->add(std::make_unique<TItemTextsCommand>(*item, "Title", TItemTexts::capture(*item), after));
    }
    ws_.run(std::move(group), *titles.front().first);
    return true;
}

bool TWorkspaceTree::autoColorize(TExperimentItem& item) {
    std::vector<std::pair<TExperimentItem*, TItemTexts>> before;
    // Records every item of the subtree, parent before children, through a lambda that passes
    // itself in to recurse.
    auto walk = [&](auto& self, TExperimentItem* i) -> void {
        before.emplace_back(i, TItemTexts::capture(*i));
        for (TExperimentItem* c : treeChildren(ws_, i))
            self(self, c);
    };
    walk(walk, &item);
    // The colouring rule works on the items in place: its colours are read off and put back, and the
    // history makes them again, through its lock test.
    item.colorize(true, true, false);
    auto group = std::make_unique<TCommandGroup>("Auto colorize");
    for (auto& [i, was] : before) {
        TItemTexts now = TItemTexts::capture(*i);
        // Only items whose texts changed get a command; putting the old texts back leaves the tree
        // as it was until the history runs the group.
        if (!(now == was)) {
            group->add(std::make_unique<TItemTextsCommand>(*i, "Colour", was, now));
            was.applyTo(*i);
        }
    }
    // Nothing changed colour: no step, and the items are already as they were.
    if (group->empty())
        return false;
    ws_.run(std::move(group), item);
    return true;
}

bool TWorkspaceTree::setToAll(const MultiSetValues& values, const std::vector<TExperimentItem*>& items,
                              const std::function<std::unique_ptr<TDetectorNLCorrection>()>& correction) {
    // The values are applied before the history runs anything: refused up front, not half-way.
    for (const TExperimentItem* item : items)
        if (ws_.isLocked(*item))
            throw ws_.lockedRefusal(*item);
    // One step in each document touched: every such document shows as changed, and one undo there
    // takes its part back.
    struct DocumentPart {
        TExperimentItem* document;
        std::vector<TExperimentItem*> items;
        std::unique_ptr<TCommandGroup> step;
    };
    // One entry per document, in the order its first item appears in `items`.
    std::vector<DocumentPart> parts;
    for (TExperimentItem* item : items) {
        TExperimentItem* document = &ws_.documentOf(*item);
        auto it = std::find_if(parts.begin(), parts.end(),
                               [&](const DocumentPart& p) { return p.document == document; });
        if (it == parts.end())
            it = parts.insert(
                parts.end(), DocumentPart{document, {}, std::make_unique<TCommandGroup>("Set to all items")});
        it->items.push_back(item);
    }
    const auto children = [this](TExperimentItem* item) { return treeChildren(ws_, item); };
    for (DocumentPart& part : parts)
        if (std::unique_ptr<TCommandGroup> done = applyMultiSet(values, part.items, children))
            part.step->add(std::move(done));
    std::string firstError;
    // The correction is chosen once for all documents; with no chooser, or when it chooses none,
    // this part is skipped.
    if (std::unique_ptr<TDetectorNLCorrection> chosen = correction ? correction() : nullptr) {
        for (DocumentPart& part : parts) {
            // Each document works on its own copy narrowed to its own regions, so its step holds
            // only its part of the correction.
            TDetectorNLCorrection mine = *chosen;
            std::erase_if(mine.regions, [&](const TXPSRegion* r) {
                return std::find(part.items.begin(), part.items.end(), r) == part.items.end();
            });
            // A null command means the correction has nothing to change in this document.
            std::unique_ptr<TCommand> corrected = mine.process();
            if (!corrected)
                continue;
            try {
                // Executed here, as the set-up values already are, before commitEdit records the
                // step.
                corrected->execute();
                part.step->add(std::move(corrected));
            } catch (const EOrdexaError& e) {
                if (firstError.empty())
                    firstError = e.message();
            }
        }
    }
    bool changed = false;
    for (DocumentPart& part : parts) {
        if (part.step->empty())
            continue;
        // Documents whose group stayed empty get no step and do not show as changed.
        ws_.commitEdit(std::move(part.step), *part.document);
        changed = true;
    }
    // Raised only after every document has its step, so the settings that did succeed stay
    // recorded.
    if (!firstError.empty())
        throw EOrdexaError(firstError);
    return changed;
}

} // namespace ordexa
