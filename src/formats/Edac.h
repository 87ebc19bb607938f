#pragma once
// The reader of EDAC simulation output (Edac.cpp, which also holds the format's descriptor).
#include "support/TextLines.h"

#include <filesystem>

namespace ordexa {

class TXPD;

// EDAC output ("--- scan PD") into a new scan of kind rtEdac, one region per energy. The order of
// diffraction (when the file has several) and "Normalize?" are asked through the tree hooks'
// prompter; without one the first order is read, not normalised.
void loadScanFromEdacFile(TXPD& scan, const std::filesystem::path& fileName);
// The same on lines already read; `fileName` names the scan.
void loadScanFromEdacLines(TXPD& scan, const StringList& lines, const std::filesystem::path& fileName);

} // namespace ordexa
