// Tree edits in the workspace: new items and where they go, change item to, rename, delete and cut,
// new regions beside one.
#include "workspace/WorkspaceTree.h"

#include "data/CommandGroup.h"
#include "data/InsertItemCommand.h"
#include "data/TreeCommands.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "workspace/Workspace.h"

#include <algorithm>

namespace ordexa {

namespace {

// Folders and files both count as containers here, so a new XPS item goes inside a selected item
// of either kind.
bool isFolderKind(const TExperimentItem& item) {
    return item.kind() == ItemKind::Folder || item.kind() == ItemKind::File;
}

} // namespace

// Works out where a new item would go, case by case. A file always goes at the top level with no
// parent. An XPS item goes into the selection when that is a folder or file, and otherwise to the
// top level. With nothing selected, the item goes into the last document, or into a new experiment
// when there are none. Otherwise it becomes a child of the selection, or failing that a sibling
// right after it. When no case applies, the place is returned as constructed.
TNewItemPlace TWorkspaceTree::newItemPlace(const TExperimentItem& item, TExperimentItem* selected) const {
    TNewItemPlace place;
    if (item.kind() == ItemKind::File) {
        place.possible = true;
        return place;
    }
    if (item.kind() == ItemKind::XPS) {
        place.possible = true;
        if (selected && isFolderKind(*selected))
            place.parent = selected;
        return place;
    }
    if (!selected) {
        place.possible = true;
        if (ws_.documents().empty()) {
            place.newExperiment = true;
            return place;
        }
        TExperimentItem* last = ws_.documents().back().get();
        // This overrides the true set above: the last document must accept this kind of item.
        place.possible = last->acceptAsChild(item);
        place.parent = last;
        return place;
    }
    if (selected->acceptAsChild(item)) {
        place.possible = true;
        place.parent = selected;
        return place;
    }
    TExperimentItem* owner = ws_.treeParent(*selected);
    // Both the tree parent and an item parent of the selection are needed before the item can go
    // beside it.
    if (owner && selected->parent() && owner->acceptAsChild(item)) {
        place.possible = true;
        place.parent = owner;
        // The item goes just after the selection: a selection at index 2 puts it at 3.
        place.index = std::size_t(selected->indexInParent()) + 1;
    }
    return place;
}

// Returns the item's address, taken before ownership moves into the command, or nullptr when the
// entry makes nothing or there is no place.
TExperimentItem* TWorkspaceTree::insertNew(const NewMenuEntry& entry, TExperimentItem* selected) {
    ExperimentItemPtr item = createNewItem(entry);
    if (!item)
        return nullptr;
    const TNewItemPlace place = newItemPlace(*item, selected);
    if (!place.possible)
        return nullptr;
    TExperimentItem* placed = item.get();
    const std::string text = "Insert " + item->Title;
    if (place.newExperiment) {
        // The new experiment and its first item are one step of the new document's history.
        ExperimentItemPtr experiment = createItemByTag(NewItemTag::ExperimentFile);
        // The reference is taken before `experiment` is moved into the group, since the second
        // insert and the history both need it.
        TExperimentItem& document = *experiment;
        auto group = std::make_unique<TCommandGroup>(text);
        group->add(std::make_unique<TInsertItemCommand>(std::move(experiment), ws_.documents(),
                                                        ws_.documents().size(), text));
        group->add(std::make_unique<TInsertItemCommand>(std::move(item), document, SIZE_MAX, text));
        ws_.run(std::move(group), document);
        return placed;
    }
    // With no parent the item becomes a document itself, so its own history records the step.
    if (place.parent)
        ws_.run(std::make_unique<TInsertItemCommand>(std::move(item), *place.parent, place.index, text),
                *place.parent);
    else
        ws_.run(std::make_unique<TInsertItemCommand>(std::move(item), ws_.documents(), ws_.documents().size(),
                                                     text),
                *placed);
    return placed;
}

// Returns nullptr, changing nothing, when the entry makes no item or no replace command can be
// made for this pair.
TExperimentItem* TWorkspaceTree::changeItemTo(TExperimentItem& item, const NewMenuEntry& entry) {
    ExperimentItemPtr replacement = createNewItem(entry);
    if (!replacement)
        return nullptr;
    TExperimentItem* placed = replacement.get();
    std::unique_ptr<TCommand> command =
        makeReplaceItemCommand(item, std::move(replacement), ws_.treeParentOf(), ws_.documents());
    if (!command)
        return nullptr;
    // A document replaced: the new one carries the history of the change.
    TExperimentItem* parent = ws_.treeParent(item);
    ws_.run(std::move(command), parent ? *parent : *placed);
    return placed;
}

// Uses beside's tree parent as the selection, so the scan goes into that parent if it accepts it.
// A top-level or new-experiment place has no parent and is refused.
TExperimentItem* TWorkspaceTree::placeBeside(TExperimentItem& beside, ExperimentItemPtr scan,
                                             const std::string& text) {
    scan->Title = beside.Title;
    const TNewItemPlace place = newItemPlace(*scan, ws_.treeParent(beside));
    if (!place.possible || !place.parent)
        return nullptr;
    TExperimentItem* placed = scan.get();
    ws_.run(std::make_unique<TInsertItemCommand>(std::move(scan), *place.parent, place.index, text),
            *place.parent);
    return placed;
}

// Only the title changes: the other texts are kept from the item. The step is named after the old
// title.
void TWorkspaceTree::rename(TExperimentItem& item, const std::string& title) {
    if (title == item.Title)
        return;
    TItemTexts after = TItemTexts::capture(item);
    after.title = title;
    ws_.run(
        std::make_unique<TItemTextsCommand>(item, "Rename " + item.Title, TItemTexts::capture(item), after),
        item);
}

// Groups the items by document in order of first appearance. Each document's removal is attempted
// even after one is refused. Returns whether any removal ran, but throws with the first refusal's
// message if any was refused.
bool TWorkspaceTree::removeItems(const std::vector<TExperimentItem*>& items, const std::string& text) {
    // Each document's part is a step of its own history: every document touched shows as changed.
    std::vector<std::pair<TExperimentItem*, std::vector<TExperimentItem*>>> parts;
    for (TExperimentItem* item : items) {
        TExperimentItem* document = &ws_.documentOf(*item);
        auto it =
            std::find_if(parts.begin(), parts.end(), [&](const auto& p) { return p.first == document; });
        if (it == parts.end())
            it = parts.insert(parts.end(), {document, {}});
        it->second.push_back(item);
    }
    bool done = false;
    std::string firstError;
    for (auto& [document, part] : parts) {
        // The anchor is read before `part` is moved into the command.
        TExperimentItem& anchor = *part.front();
        try {
            ws_.run(std::make_unique<TRemoveItemsCommand>(std::move(part), ws_.treeParentOf(),
                                                          ws_.documents(), text),
                    anchor);
            done = true;
        } catch (const EOrdexaError& e) {
            // The other documents' parts go all the same; the first refusal is reported.
            if (firstError.empty())
                firstError = e.message();
        }
    }
    if (!firstError.empty())
        throw ECommandRefused(firstError);
    return done;
}

// All the regions are inserted under from's tree parent, or into the document list when it has
// none, as one step recorded in from's history. An empty list records nothing.
void TWorkspaceTree::appendRegions(TXPSRegion& from, std::vector<std::unique_ptr<TXPSRegion>> regions,
                                   const std::string& text) {
    if (regions.empty())
        return;
    TExperimentItem* parent = ws_.treeParent(from);
    auto group = std::make_unique<TCommandGroup>(text);
    for (auto& region : regions) {
        if (parent)
            group->add(std::make_unique<TInsertItemCommand>(std::move(region), *parent, SIZE_MAX, text));
        else
            group->add(
                std::make_unique<TInsertItemCommand>(std::move(region), ws_.documents(), SIZE_MAX, text));
    }
    ws_.run(std::move(group), from);
}

} // namespace ordexa
