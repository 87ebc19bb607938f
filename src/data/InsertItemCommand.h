#pragma once
// TInsertItemCommand: puts a new item into the tree (as a child of an item, as a region of a spectrum
// set, or at the top level) and takes it out again on undo, keeping it until it is inserted again or
// the command goes. The tree hooks hear of both, as of any change the core makes to the tree.
#include "data/Command.h"
#include "data/ExperimentItem.h"
#include "data/TreeCommands.h"

#include <cstddef>
#include <memory>
#include <string>

namespace ordexa {

class TInsertItemCommand : public TCommand {
public:
    // At `index` among the parent's children (a region below a spectrum set: among its regions);
    // an index beyond the end appends.
    TInsertItemCommand(ExperimentItemPtr item, TExperimentItem& parent, std::size_t index, std::string text);
    // At `index` of the top-level list.
    TInsertItemCommand(ExperimentItemPtr item, ItemList& topLevel, std::size_t index, std::string text);
    ~TInsertItemCommand() override;

    std::string text() const override { return text_; }
    void execute() override;
    void undo() override;
    std::vector<const TExperimentItem*> items() const override;

    // The item, in the tree or kept by the command.
    TExperimentItem& item() const { return *raw_; }

private:
    ExperimentItemPtr owned_; // while the item is out of the tree
    TExperimentItem* raw_;
    TExperimentItem* parent_ = nullptr;
    ItemList* topLevel_ = nullptr;
    std::size_t index_;
    std::string text_;
};

// "Change item to": `item` takes over the title and notes of `old` and its place (it goes in right
// after `old`, then `old` is taken out), as one command. Null when `old`'s parent does not accept
// `item`. Run it on the document's history; a replaced document hands its history to `item`.
std::unique_ptr<TCommand> makeReplaceItemCommand(TExperimentItem& old, ExperimentItemPtr item,
                                                 const TreeParentOf& treeParent, ItemList& topLevel);

} // namespace ordexa
