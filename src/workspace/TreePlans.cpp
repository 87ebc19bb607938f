/*
 * Plans the tree's editing commands without changing anything. treeChildren fixes the order the
 * tree shows: an item's children, then a spectrum set's regions, and nothing below an EDAC scan.
 * The paste, drop, sibling-move and enumerate plans read positions from that order and climb with
 * the workspace's treeParent. They hand back pointers into the workspace's documents for the
 * caller to apply. itemsToText and itemsFromText carry items as text sections, one after another.
 */
#include "workspace/TreePlans.h"

#include "data/ExperimentFolder.h"
#include "data/XPD.h"
#include "data/XPS.h"
#include "support/Errors.h"
#include "support/TextLines.h"
#include "support/TextUtils.h"
#include "workspace/Workspace.h"

#include <algorithm>

namespace ordexa {

namespace {

bool isFolder(const TExperimentItem& item) {
    // Experiment files count as folders here, so a drag may drop into them as well.
    return item.kind() == ItemKind::Folder || item.kind() == ItemKind::File;
}

bool isScanHoldingData(const TExperimentItem* item) {
    // Only a scan whose valid flag is set counts. canDrop refuses to move regions into, out of or
    // among the regions of such a scan.
    return item && item->kind() == ItemKind::XPD && item->valid;
}

std::size_t indexAmong(const std::vector<TExperimentItem*>& list, const TExperimentItem* item) {
    // Yields list.size() when the item is absent.
    return std::size_t(std::find(list.begin(), list.end(), item) - list.begin());
}

std::vector<TExperimentItem*> siblingsOf(const TWorkspace& ws, const TExperimentItem& item) {
    return treeChildren(ws, ws.treeParent(item));
}

bool isBelow(const TWorkspace& ws, const TExperimentItem& item, const TExperimentItem* ancestor) {
    // The walk starts at the item's parent, so an item is never below itself. canDrop tests
    // `target == &dragged` on its own for that reason.
    for (const TExperimentItem* p = ws.treeParent(item); p; p = ws.treeParent(*p))
        if (p == ancestor)
            return true;
    return false;
}

} // namespace

bool childrenShownInTree(const TExperimentItem& item) {
    return !(item.kind() == ItemKind::XPD && static_cast<const TXPD&>(item).typ == rtEdac);
}

std::vector<TExperimentItem*> treeChildren(const TWorkspace& workspace, const TExperimentItem* item) {
    std::vector<TExperimentItem*> out;
    if (!item) {
        for (const auto& d : workspace.documents())
            out.push_back(d.get());
        return out;
    }
    // An EDAC scan shows neither its children nor its regions, so every plan built on this list
    // sees it as a leaf.
    if (!childrenShownInTree(*item))
        return out;
    for (const auto& c : item->children())
        out.push_back(c.get());
    if (const auto* set = dynamic_cast<const TXPS*>(item))
        for (const auto& r : set->Regions)
            out.push_back(r.get());
    return out;
}

// --- clipboard -------------------------------------------------------------------------------------

std::string itemsToText(const std::vector<TExperimentItem*>& items) {
    // Each item appends its whole section to the same list. The join puts CR LF after every line,
    // the last one too.
    StringList lines;
    for (const TExperimentItem* item : items)
        item->saveToStringList(lines);
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::vector<ExperimentItemPtr> itemsFromText(std::string_view text) {
    // The size is checked before any line is split; the message shows the limit in MB
    // (maxPasteBytes >> 20, that is 64).
    if (text.size() > maxPasteBytes)
        throw EOrdexaError("The clipboard text is too large to paste (more than " +
                           std::to_string(maxPasteBytes >> 20) + " MB)");
    const StringList lines = splitLines(text);
    std::vector<ExperimentItemPtr> items;
    int line = 0;
    while (std::size_t(line) < lines.size()) {
        // A section starts on a line whose trimmed text CreateByType turns into an item; every
        // other line is skipped one at a time.
        ExperimentItemPtr item = TExperimentItem::CreateByType(trim(lines[std::size_t(line)]));
        if (!item) {
            ++line;
            continue;
        }
        const int at = line;
        try {
            // loadFromStringList moves `line` past the section it read, which is where the next
            // search goes on.
            item->loadFromStringList(lines, line);
        } catch (const EOrdexaError& e) {
            // The message counts lines from 1 (at + 1). Items already read are dropped with the
            // throw, so a paste takes all sections or none.
            throw EOrdexaError("Nothing was pasted: the item at line " + std::to_string(at + 1) +
                               " cannot be read: " + e.message());
        }
        // A section that reads nothing would loop for ever.
        if (line <= at)
            line = at + 1;
        items.push_back(std::move(item));
    }
    return items;
}

PastePlan planPaste(const TWorkspace& workspace, TExperimentItem* target, bool pasteAfter,
                    const std::vector<const TExperimentItem*>& items) {
    PastePlan plan;
    // With nothing to paste, `possible` stays false.
    if (items.empty())
        return plan;
    if (!target) {
        // There is no document at all: a blank experiment file is asked whether it would take the
        // items, and the plan makes a new one only if it would.
        if (workspace.documents().empty()) {
            TExperimentFile experiment;
            if (!experiment.acceptAsChildren(items))
                return plan;
            plan.possible = true;
            plan.newExperiment = true;
            plan.asChildren = true;
            return plan;
        }
        target = workspace.documents().back().get();
        plan.select = target;
        // Without a selection the items always go into the last document as its last children,
        // never after it.
        pasteAfter = false;
    }
    TExperimentItem* parent = workspace.treeParent(*target);
    // Tried in order: into the target as its last children (skipped when pasting after an item
    // that has a parent), then just after the target among its parent's shown children, then just
    // after the parent among the grandparent's. For a top-level target, pasting after it still
    // means into it, because there is no parent.
    if (!(pasteAfter && parent) && target->acceptAsChildren(items)) {
        plan.possible = true;
        plan.parent = target;
        plan.asChildren = true;
        // The index is the end of the shown list, which counts the regions as well as the
        // children.
        plan.index = treeChildren(workspace, target).size();
        return plan;
    }
    if (parent && parent->acceptAsChildren(items)) {
        plan.possible = true;
        plan.parent = parent;
        // Example: the target is the second of three shown children, so indexAmong gives 1 and the
        // items go at index 2, just after it.
        plan.index = indexAmong(treeChildren(workspace, parent), target) + 1;
        return plan;
    }
    TExperimentItem* grandparent = parent ? workspace.treeParent(*parent) : nullptr;
    if (grandparent && grandparent->acceptAsChildren(items)) {
        plan.possible = true;
        plan.parent = grandparent;
        plan.index = indexAmong(treeChildren(workspace, grandparent), parent) + 1;
    }
    // When no level accepts the items, `possible` stays false.
    return plan;
}

// --- dragging --------------------------------------------------------------------------------------

DropPlan planDrop(const TWorkspace& workspace, const TExperimentItem& dragged, TExperimentItem& target, bool copy) {
    // A region dropped on a scan goes into the scan and never beside it.
    const bool regionIntoScan = target.kind() == ItemKind::XPD && dragged.kind() == ItemKind::Region;
    // A folder takes the item inside for a copy, or for a move of an item that has a parent. A
    // top-level item moved onto a folder lands before it at the top level instead.
    const bool intoFolder = isFolder(target) && (copy || workspace.treeParent(dragged));
    if (intoFolder || regionIntoScan)
        return DropPlan{&target, nullptr};
    // Otherwise the item goes just before the target among the target's siblings, at the top level
    // when the target has no parent.
    return DropPlan{workspace.treeParent(target), &target};
}

bool canDrop(const TWorkspace& workspace, const TExperimentItem& dragged, const TExperimentItem* target, bool copy) {
    if (!target)
        return false;
    // Copies may go anywhere, since the original stays where it is.
    if (!copy && (target == &dragged || isBelow(workspace, *target, &dragged)))
        return false;
    const TExperimentItem* draggedParent = workspace.treeParent(dragged);
    const TExperimentItem* targetParent = workspace.treeParent(*target);
    // A top-level item may not be dropped onto anything below the top level.
    if (!draggedParent && targetParent)
        return false;
    if (dragged.kind() == ItemKind::Region) {
        if (isScanHoldingData(draggedParent) || isScanHoldingData(target) || isScanHoldingData(targetParent))
            return false;
    } else if (targetParent && targetParent->kind() == ItemKind::XPD) {
        return false;
    }
    // The place must take the item, or the tree would hold what its parent cannot keep.
    const DropPlan plan = planDrop(workspace, dragged, const_cast<TExperimentItem&>(*target), copy);
    // The place must accept the item, and a copy must not be dropped into the original itself.
    if (plan.parent)
        return plan.parent->acceptAsChild(dragged) && (copy || plan.parent != &dragged);
    // The top level: only for items that are already top-level.
    return !draggedParent;
}

// --- Alt+Up / Alt+Down -----------------------------------------------------------------------------

std::vector<std::pair<TExperimentItem*, const TExperimentItem*>>
planSiblingMoves(const TWorkspace& workspace, const std::vector<TExperimentItem*>& selected,
                 const TExperimentItem* focused, bool up) {
    std::vector<std::pair<TExperimentItem*, const TExperimentItem*>> moves;
    if (!focused || selected.empty())
        return moves;
    const TExperimentItem* parent = workspace.treeParent(*focused);
    // All the selected items must be siblings of the focused item, or nothing moves.
    for (const TExperimentItem* item : selected)
        if (workspace.treeParent(*item) != parent)
            return moves;
    std::vector<TExperimentItem*> order = siblingsOf(workspace, *focused);
    auto isSelected = [&](const TExperimentItem* item) {
        return std::find(selected.begin(), selected.end(), item) != selected.end();
    };
    // If a selected item already sits at the edge in the direction of the move, nothing moves at
    // all, so the block keeps its shape.
    if (order.empty() || (up && isSelected(order.front())) || (!up && isSelected(order.back())))
        return moves;
    std::vector<TExperimentItem*> chosen;
    for (TExperimentItem* item : order)
        if (isSelected(item))
            chosen.push_back(item);
    // The items are taken in sibling order, reversed for Down so that none moves past another
    // selected item. Example: A B C D with B and C selected, Down: C goes to 3 (A B D C), then B
    // goes to 2 (A D B C).
    if (!up)
        std::reverse(chosen.begin(), chosen.end());
    for (TExperimentItem* item : chosen) {
        const std::size_t i = indexAmong(order, item);
        order.erase(order.begin() + std::ptrdiff_t(i));
        // The edge test above keeps i at 1 or more for Up, and keeps i + 1 within the list for
        // Down.
        const std::size_t to = up ? i - 1 : i + 1;
        order.insert(order.begin() + std::ptrdiff_t(to), item);
        // The pair names the sibling that now follows the item, or null when the item is last. In
        // the example: (C, null), then (B, C).
        moves.emplace_back(item, to + 1 < order.size() ? order[to + 1] : nullptr);
    }
    return moves;
}

// --- titles ----------------------------------------------------------------------------------------

std::vector<std::pair<TExperimentItem*, std::string>> planEnumerate(const TWorkspace& workspace,
                                                                    TExperimentItem& selected, int tag, int first) {
    std::vector<TExperimentItem*> visit;
    if (tag & enumerateFromSelected) {
        const std::vector<TExperimentItem*> siblings = siblingsOf(workspace, selected);
        // The selected item itself is included, followed by every sibling after it.
        visit.assign(siblings.begin() + std::ptrdiff_t(indexAmong(siblings, &selected)), siblings.end());
    } else {
        visit = treeChildren(workspace, &selected);
    }
    std::vector<std::pair<TExperimentItem*, std::string>> out;
    int n = first;
    for (TExperimentItem* item : visit) {
        std::string title = item->getTitleCaption();
        // Plain items (ItemKind::Item) are numbered only with enumerateEveryItem, and none are
        // with enumerateRemoveOnly. `n` counts only the numbered items, so with first = 1 three
        // folders get "1 - ", "2 - " and "3 - ".
        const bool number = !(tag & enumerateRemoveOnly) && ((tag & enumerateEveryItem) || item->kind() != ItemKind::Item);
        if (number)
            title = std::to_string(n++) + " - " + title;
        // Only titles that differ from the current Title are planned.
        if (title != item->Title)
            out.emplace_back(item, title);
    }
    return out;
}

} // namespace ordexa
