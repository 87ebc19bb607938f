#pragma once
// The operations of the scan region view on a scan's point spectra by name, as `ordexa-cli
// scan-process` takes them: the operation for TWorkspace::processScan, on the region and at the
// point the scan's cursor stands on unless others are chosen.
#include "data/ScanSpectraCommand.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ordexa {

class TXPD;

// The operations and their values, for usage texts.
inline constexpr const char* kScanOperationNames =
    "operations: reinterpolate, smooth WIDTH, equidistant STEP [XVALUE], offset-mesh C, offset-to-zero, "
    "offset-point C, divide-by-mesh, correct-from CHANNELS FACTOR, set-range X1 X2, copy-range X1 X2 "
    "(offset-point, correct-from and set-range at the point)";

// Operation `op` with `values` (numbers as text) on region `region` of the scan (its current one when
// not given) at the point (polar index, azimuth index; the cursor when not given). EOrdexaError for an
// unknown operation, a missing value or one that is not a number (never read as 1), a region the scan
// does not have or a point outside its grid; `usage` follows the message where the call itself is wrong.
TScanSpectraOperation scanOperationNamed(const TXPD& scan, const std::string& op,
                                         const std::vector<std::string>& values, std::optional<int> region,
                                         std::optional<std::pair<int, int>> point, const std::string& usage);

} // namespace ordexa
