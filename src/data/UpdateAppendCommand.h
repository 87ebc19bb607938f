#pragma once
// "Update / Append": a folder brought up to date with a newer copy of its file, as one command. What
// the copy holds more is appended; an empty region whose namesake in the copy holds data is replaced
// by it, in its place; folders are merged the same way. The items taken from the copy are the
// command's; undo takes them out and puts back what they replaced. Running it marks the nodes
// (nodeState) as the tree shows them: added, replaced, kept.
#include "data/Command.h"
#include "data/ExperimentItem.h"

#include <memory>

namespace ordexa {

// Null when the copy brings nothing: nothing to add and no empty region to fill (the marks of what
// was kept are set all the same).
std::unique_ptr<TCommand> makeUpdateAppendCommand(TExperimentItem& target, TExperimentItem& loaded);

} // namespace ordexa
