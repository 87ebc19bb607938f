#pragma once
// Which instruments a measurement moves, so that their panels are locked while it runs: angle maps
// move the manipulator; photon-energy and monochromator scans, and regions that set their excitation
// energy through the monochromator, move the monochromator.
namespace ordexa {

class TExperimentItem;

struct InstrumentUse {
    bool manipulator = false;
    bool monochromator = false;
};

// Everything at or below `task` (regions of spectrum sets and scans included).
InstrumentUse instrumentsMovedBy(const TExperimentItem& task);

} // namespace ordexa
