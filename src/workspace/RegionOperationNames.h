#pragma once
// The data operations of the region view by name, as `ordexa-cli process` and the Python module take
// them: the operation's result on a region's display data, for TWorkspace::process to apply.
#include "data/RegionOperations.h"

#include <string>
#include <vector>

namespace ordexa {

class TXPSRegion;

// The operations and their values, for usage texts.
inline constexpr const char* kRegionOperationNames =
    "operations: smooth WIDTH, multiply C, offset C, xshift C, equidistant STEP [XVALUE], subtract-background, "
    "correct-formula A B, correct-calibration FILE";

// The result of operation `op` with `values` (numbers as text; a calibration file's name) on the
// region's display data. EOrdexaError for a region without data, an unknown operation, a missing
// value or one that is not a number (never read as 1); `usage` follows the message where the call
// itself is wrong.
TRegionOpResult regionOperationNamed(TXPSRegion& region, const std::string& op, const std::vector<std::string>& values,
                                     const std::string& usage);

} // namespace ordexa
