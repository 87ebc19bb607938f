#pragma once
// Where the files of one Open of the window go. Experiment documents become documents of their own;
// every other item goes under the target experiment: the folder at or above the selected item, else
// the last document, else a new "Untitled experiment" made for it. Placing an item under an
// experiment is one step of that document's history. A file named ".exp" gets the colour of its
// position among the opened files.
#include "data/ExperimentItem.h"

#include <filesystem>

namespace ordexa {

class TWorkspace;

// The folder at or above `selected` (as the tree shows it); with nothing selected the last document;
// null when there is none.
TExperimentItem* openTargetFor(const TWorkspace& workspace, TExperimentItem* selected);

class TOpenTarget {
public:
    TOpenTarget(TWorkspace& workspace, TExperimentItem* selected);

    // Places a loaded item. `position` counts the files of this Open from 0. Returns the placed item.
    TExperimentItem* place(ExperimentItemPtr item, const std::filesystem::path& file, int position);
    TExperimentItem* target() const { return target_; }

private:
    TWorkspace& workspace_;
    TExperimentItem* target_ = nullptr;
    // After a document reset the target, later files go back to the experiment that took the files
    // before it, rather than into a new untitled one each time.
    TExperimentItem* lastTarget_ = nullptr;
};

} // namespace ordexa
