#pragma once
// Raw X/Y columns (a table of numbers, a CSV) opened as spectra: every run of consecutive lines whose
// first two fields (split at blanks, commas, semicolons and tabs; on a line cut by ";" or tabs a ","
// is a decimal point, TableNumbers.h) are numbers is one region of those points.
#include "data/ExperimentItem.h"

#include <filesystem>

namespace ordexa {

// One region per run of X/Y lines; a folder holding them, titled "#1", "#2", ..., when there are
// several. The result is titled with the file name; nothing when the file has no X/Y line. Each
// region starts with the new-region defaults; its window is the data's (EStart the first X, EEnd
// the last, EStep the second X minus the first, 0 for one point), no excitation energy, binding
// energy when the X run downward, the fit range spanning the data.
ExperimentItemPtr loadFromRawXYFile(const std::filesystem::path& fileName);

class TXPSRegion;
// The window of a region made from X/Y data: EStart the first X, EEnd the last, EStep the second X
// minus the first (0 for one point, everything 0 without points), no excitation energy.
void setWindowFromData(TXPSRegion& region);

} // namespace ordexa
