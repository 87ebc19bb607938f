#pragma once
// Photo-ionisation cross-section tables: one text file per element, "<element>.txt" in the folder
// [Quant] CrossPath (default: "Cross Sections/" beside the executable). Each line holds the photon
// energy, the cross-section, two ignored columns and the asymmetry parameter, separated by blanks
// or tabs; lines whose first two numbers do not parse are skipped.
#include <filesystem>
#include <memory>
#include <string_view>

#include "waves/Wave.h"

namespace ordexa {

// The table folder, with a trailing separator.
std::filesystem::path crossSectionFolder();

// Loads the table of `element` into two new waves (the caller owns them): cross-section and
// asymmetry against photon energy; asymmetry 0 where a line has no fifth number. Returns false
// and leaves both empty when the file does not exist, or when the name is not a plain file name
// (a separator or "..": the table folder is never left). EFileError when it exists but cannot be
// read.
bool loadCrossWaves(std::string_view element, std::unique_ptr<TWave>& crossSection,
                    std::unique_ptr<TWave>& asymmetry);

// Loads the table and interpolates both waves at `photonEnergy`. False when there is no table.
bool findCross(std::string_view element, double photonEnergy, double& crossSection, double& asymmetry);

} // namespace ordexa
