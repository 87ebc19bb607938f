#pragma once
// Where the files of one Open command go. Experiment documents become top-level nodes of their own;
// every other item goes under the target experiment: the folder at or above the selected node, else
// the last document, else a new "Untitled experiment" made for it. A file named ".exp" gets the
// colour of its position among the opened files.
#include "data/ExperimentItem.h"

#include <filesystem>

namespace ordexa {

class ExperimentTreeModel;

// The folder at or above `selected` (as the tree shows it); with nothing selected the last
// document; nullptr when there is none.
TExperimentItem* openTargetFor(const ExperimentTreeModel& model, TExperimentItem* selected);

class OpenTarget {
public:
    OpenTarget(ExperimentTreeModel& model, TExperimentItem* selected);

    // Places a loaded item. `position` counts the files of this Open from 0. Returns the placed
    // item.
    TExperimentItem* place(ExperimentItemPtr item, const std::filesystem::path& file, int position);
    TExperimentItem* target() const { return target_; }

private:
    ExperimentTreeModel& model_;
    TExperimentItem* target_ = nullptr;
    // After a document reset the target, later files go back to the experiment that took the files
    // before it, rather than into a new untitled one each time.
    TExperimentItem* lastTarget_ = nullptr;
};

} // namespace ordexa
