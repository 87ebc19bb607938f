#pragma once
// Why an item must not change now, and the one sentence that says so wherever a change, a deletion or
// a fit of it is refused (the histories, the workspace's actions, the tree, the views). The
// acquisition worker holds what it measures; a fit running on other threads (Fit all over regions, a
// scan's points) holds what it fits.
#include <string>

namespace ordexa {

class TExperimentItem;

enum class ItemLock { none, measured, fitted };

// `subject` names what is refused ("\"C 1s\"", "The marked region \"C 1s\"", "This item"):
//   "<subject> is being measured. Stop the acquisition first."
//   "<subject> is being fitted. Stop the fit first."
// Empty for ItemLock::none.
std::string lockRefusal(ItemLock lock, const std::string& subject);
// The same with the item's title in quotes as the subject.
std::string lockRefusal(ItemLock lock, const TExperimentItem& item);
// Why the region cannot be fitted now: "This region is being measured and cannot be fitted." or
// "This region is being fitted. Stop the fit first."; empty for ItemLock::none.
std::string fitRefusal(ItemLock lock);

} // namespace ordexa
