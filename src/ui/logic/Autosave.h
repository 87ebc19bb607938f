#pragma once
// What the autosave of a running measurement decides apart from the window: whether the minute has
// passed and where it writes. Which document it writes, and how, is the core's (data/MeasurementSave.h).
#include "data/MeasurementSave.h"

#include <filesystem>

namespace ordexa {

class TExperimentItem;

// One minute as a date-time difference.
inline constexpr double autosaveInterval = 1.0 / 1440;

// With the time test, an autosave runs only when more than a minute has passed since `last`.
bool autosaveDue(double last, double now);

// "autosave.exp" in the settings folder, where the window's autosave writes.
std::filesystem::path autosaveFile();

// The regions at or below `item` (regions of spectrum sets included) that hold measured data.
int regionsHoldingData(const TExperimentItem& item);

} // namespace ordexa
