#pragma once
// A table of numbers in a text file (raw X/Y columns, CSV) opened as a spectrum: one region whose
// display data are the file's numbers as the plain-text reader of waves takes them (the first block
// of lines made only of numbers; one column gives X = 0, 1, 2, ...; otherwise the first two columns
// are X and Y).
#include "data/ExperimentItem.h"

#include <filesystem>

namespace ordexa {

// The region, titled with the file name. It starts with the new-region defaults; its window is the
// data's: EStart the first X, EEnd the last, EStep the second X minus the first (0 for one point),
// no excitation energy, binding energy when the X run downward; the fit range spans the data. Errors of the
// reader pass on.
ExperimentItemPtr loadPlainTextRegion(const std::filesystem::path& fileName);

} // namespace ordexa
