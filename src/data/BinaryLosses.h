#pragma once
// What the binary containers cannot hold. The binary experiment form keeps the tree and each item's
// title, notes and times, but no region points, no chart or LEED contents and no colours; the binary
// region file keeps the points but no colours; the binary scan file keeps every point's values but
// not the fit coefficients of its own that a point carries, nor colours. A save in one of these
// forms is only made knowingly.
#include <string>

namespace ordexa {

class TExperimentItem;

enum class BinaryForm {
    Experiment, // "BINEXP": a whole document
    RegionFile, // "BINXPS": a region or a spectrum set with its display data
    Scan,       // "BINXPD": a scan with its grid of points
};

// What writing `item` (and everything below it) in `form` would drop, as one readable phrase
// ("the points of 2 regions (\"C 1s\", \"O 1s\"), the colours of 1 item"); empty when nothing is lost.
std::string binaryFormLosses(const TExperimentItem& item, BinaryForm form);

} // namespace ordexa
