#pragma once
// What the autosave of a running measurement decides and writes, apart from the window: whether the
// minute has passed, which document holds the measured item, and the text document it becomes.
#include <filesystem>

namespace ordexa {

class TExperimentItem;

// One minute as a date-time difference.
inline constexpr double autosaveInterval = 1.0 / 1440;

// With the time test, an autosave runs only when more than a minute has passed since `last`.
bool autosaveDue(double last, double now);

// The item an autosave of a measurement of `root` writes: a folder or experiment itself; a region or a
// spectrum set the top-level item that holds it, so that a measurement of a single region is saved
// with its document.
const TExperimentItem& autosaveDocument(const TExperimentItem& root);

// "autosave.exp" in the settings folder, where the window's autosave writes.
std::filesystem::path autosaveFile();

// Writes autosaveDocument(root) as a text document to `file`, atomically and without progress; an
// item that is not a folder becomes the one item of the document. No item's fileName changes.
void writeAutosaveDocument(const TExperimentItem& root, const std::filesystem::path& file);

// The regions at or below `item` (regions of spectrum sets included) that hold measured data.
int regionsHoldingData(const TExperimentItem& item);

} // namespace ordexa
