#include "data/InsertItemCommand.h"

#include "data/CommandGroup.h"
#include "data/TreeCommands.h"

namespace ordexa {

TInsertItemCommand::TInsertItemCommand(ExperimentItemPtr item, TExperimentItem& parent, std::size_t index,
                                       std::string text)
    : owned_(std::move(item)), raw_(owned_.get()), parent_(&parent), index_(index), text_(std::move(text)) {
    if (!raw_)
        throw ERangeError("Nothing to insert");
}

TInsertItemCommand::TInsertItemCommand(ExperimentItemPtr item, ItemList& topLevel, std::size_t index,
                                       std::string text)
    : owned_(std::move(item)), raw_(owned_.get()), topLevel_(&topLevel), index_(index),
      text_(std::move(text)) {
    if (!raw_)
        throw ERangeError("Nothing to insert");
}

TInsertItemCommand::~TInsertItemCommand() = default;

void TInsertItemCommand::execute() {
    if (!owned_)
        throw ERangeError("The item is in the tree already");
    putIntoTree(std::move(owned_), TTreePlace{parent_, topLevel_, index_});
}

void TInsertItemCommand::undo() {
    if (owned_)
        throw ERangeError("The item is not in the tree");
    TTreePlace place;
    try {
        ItemList noTopLevel;
        place = placeOf(*raw_, parent_, topLevel_ ? *topLevel_ : noTopLevel);
    } catch (const ERangeError&) {
        throw ERangeError("The item is no longer where it was inserted");
    }
    owned_ = takeOutOfTree(*raw_, place);
}

std::vector<const TExperimentItem*> TInsertItemCommand::items() const {
    return {parent_, raw_};
}

std::unique_ptr<TCommand> makeReplaceItemCommand(TExperimentItem& old, ExperimentItemPtr item,
                                                 const TreeParentOf& treeParent, ItemList& topLevel) {
    if (!item)
        return nullptr;
    TExperimentItem* parent = treeParent(old);
    if (parent && !parent->acceptAsChild(*item))
        return nullptr;
    const TTreePlace place = placeOf(old, parent, topLevel);
    item->Title = old.Title;
    item->Notes = old.Notes;
    item->NotesHTML = old.NotesHTML;
    auto group = std::make_unique<TCommandGroup>("Change " + old.Title);
    if (parent)
        group->add(std::make_unique<TInsertItemCommand>(std::move(item), *parent, place.index + 1, "Insert"));
    else
        group->add(std::make_unique<TInsertItemCommand>(std::move(item), topLevel, place.index + 1, "Insert"));
    group->add(std::make_unique<TRemoveItemsCommand>(std::vector<TExperimentItem*>{&old}, treeParent, topLevel,
                                                     "Remove"));
    return group;
}

} // namespace ordexa
