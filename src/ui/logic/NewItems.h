#pragma once
// The kinds of the New menu ("Insert" on the tool bar, "New" and "Change item to" in the tree's
// context menu): what each entry creates and where the new item goes.
#include "data/ExperimentItem.h"

#include <string>
#include <vector>

namespace ordexa {

class ExperimentTreeModel;

struct NewMenuEntry {
    std::string caption;
    NewItemTag tag = NewItemTag::ExperimentFile;
};

// The entries in menu order, limited to the kinds this build can create.
const std::vector<NewMenuEntry>& newMenuEntries();
// The entries "Change item to" offers (titles, folders and log items).
bool isChangeToEntry(NewItemTag tag);

// The new item of an entry, with its defaults; nullptr for a kind this build cannot create.
ExperimentItemPtr createNewItem(const NewMenuEntry& entry);

// Where CreateNode puts a new item.
struct InsertPlace {
    enum Kind { Discard, TopLevel, ChildOf, After } kind = Discard;
    TExperimentItem* where = nullptr; // the parent (ChildOf) or the item before it (After)
    bool newExperiment = false;       // the tree is empty: an "Untitled Experiment" comes first
};
InsertPlace chooseInsertPlace(const ExperimentTreeModel& model, TExperimentItem* selected,
                              const TExperimentItem& item);

// Places a new item by those rules. Returns it, or nullptr when no place accepts it (the item is
// then freed).
TExperimentItem* placeNewItem(ExperimentTreeModel& model, TExperimentItem* selected, ExperimentItemPtr item);
// "XPS": as last child of a selected folder, else at the end of the top level.
TExperimentItem* placeNewSet(ExperimentTreeModel& model, TExperimentItem* selected, ExperimentItemPtr set);

} // namespace ordexa
