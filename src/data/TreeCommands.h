#pragma once
// Commands that change the shape of the experiment tree or the texts of its items (Command.h):
// taking items out (delete, cut), moving an item to another place (drag, Alt+Up/Down), and changing
// an item's title, notes or colour (rename, enumerate, "Set to all items"). Insertion is
// TInsertItemCommand (InsertItemCommand.h). An item taken out is kept by its command until the
// command goes, so that undo puts the very same item back where it was.
//
// Places: an item's parent as the tree shows it (a spectrum set for its regions, which the set keeps
// in a list of its own) or the top-level list, and its index there. The tree hooks hear of every
// removal and insertion, as of any change the core makes to the tree.
#include "data/Command.h"
#include "data/ExperimentItem.h"
#include "support/TextLines.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ordexa {

// Where an item sits or goes: below `parent` (null: in `topLevel`) at `index`.
struct TTreePlace {
    TExperimentItem* parent = nullptr;
    ItemList* topLevel = nullptr;
    std::size_t index = 0;
};

// The parent as the tree shows it (a spectrum set for its regions); null at the top level.
using TreeParentOf = std::function<TExperimentItem*(const TExperimentItem&)>;

// Where `item` is now; ERangeError when it is in neither its parent nor `topLevel`.
TTreePlace placeOf(const TExperimentItem& item, TExperimentItem* treeParent, ItemList& topLevel);
// Takes `item` out of `place` (its index there is looked up) and hands it over; the tree hooks hear
// of the removal first.
ExperimentItemPtr takeOutOfTree(TExperimentItem& item, const TTreePlace& place);
// Puts `item` at `place` (an index beyond the end appends); the tree hooks hear of it.
TExperimentItem* putIntoTree(ExperimentItemPtr item, const TTreePlace& place);

// Takes items out of the tree (delete, cut). They go in the order given and come back in reverse
// order at the places they had, so undo restores the tree exactly. A scan that holds data loses it
// when one of its regions goes: its data are kept and put back on undo.
class TRemoveItemsCommand : public TCommand {
public:
    TRemoveItemsCommand(std::vector<TExperimentItem*> items, TreeParentOf treeParent, ItemList& topLevel,
                        std::string text);
    ~TRemoveItemsCommand() override;

    std::string text() const override { return text_; }
    void execute() override;
    void undo() override;
    std::vector<const TExperimentItem*> items() const override;

private:
    struct Removed;
    std::vector<TExperimentItem*> items_;
    TreeParentOf treeParent_;
    ItemList& topLevel_;
    std::string text_;
    std::vector<Removed> removed_;
};

// Moves one item: to the end of `parent`'s children (`before` null), or just before `before` among
// its siblings; at the top level with `parent` null. Undo puts it back where it was.
class TMoveItemCommand : public TCommand {
public:
    TMoveItemCommand(TExperimentItem& item, TExperimentItem* parent, const TExperimentItem* before,
                     TreeParentOf treeParent, ItemList& topLevel, std::string text);

    std::string text() const override { return text_; }
    void execute() override;
    void undo() override;
    std::vector<const TExperimentItem*> items() const override;

private:
    TExperimentItem& item_;
    TExperimentItem* parent_;
    const TExperimentItem* before_;
    TreeParentOf treeParent_;
    ItemList& topLevel_;
    std::string text_;
    TTreePlace from_;
};

// The texts of an item a user edits in the tree and its views: title, notes (and whether they are
// HTML), colour.
struct TItemTexts {
    std::string title;
    StringList notes;
    TColor color = 0;
    bool notesHTML = false;

    static TItemTexts capture(const TExperimentItem& item);
    // Writes them into the item; the tree hooks hear of changed notes.
    void applyTo(TExperimentItem& item) const;
    bool operator==(const TItemTexts&) const = default;
};

class TItemTextsCommand : public TCommand {
public:
    TItemTextsCommand(TExperimentItem& item, std::string text, TItemTexts before, TItemTexts after);

    std::string text() const override { return text_; }
    void execute() override { after_.applyTo(item_); }
    void undo() override { before_.applyTo(item_); }
    std::vector<const TExperimentItem*> items() const override { return {&item_}; }

private:
    TExperimentItem& item_;
    std::string text_;
    TItemTexts before_, after_;
};

// Of `items`, those that no other of them contains (a child of a selected folder goes with it).
// The order of `items` is kept.
std::vector<TExperimentItem*> topMostItems(const std::vector<TExperimentItem*>& items,
                                           const TreeParentOf& treeParent);

} // namespace ordexa
