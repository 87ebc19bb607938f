#pragma once
// The rules of the scan set-up view apart from its widgets: which groups a kind of scan shows, the
// Points of a grid and of a photon-energy scan (with the sign fixes they make through the binder),
// the adaptive azimuth step's group, and the checks of the monochromator optimisation's "From".
//
// The view binds its controls to the set-up parameters frAzB .. frPrm9: a parameter's slot is its
// number - frAzB (setupSlot).
#include "data/ScanGridCheck.h"
#include "data/XPD.h"

#include <string>

namespace ordexa {

class TVokData;

constexpr int setupSlot(int field) {
    return field - frAzB;
}
constexpr int setupTag(int field) {
    return setupSlot(field) + 1;
}

struct TScanSetupLayout {
    std::string header;
    bool angles = false;
    bool adaptive = false;      // the adaptive azimuth step group
    bool sequence = false;      // delay and range-search factors
    bool maxSequence = false;   // "Max. sequence length "
    bool monochromator = false; // the monochromator group of the optimisation
    bool photonRange = false;   // the photon-energy range
    std::string azCaption, polCaption;
    std::string delayCaption = "Delay for PG return (ms) ";
    // The adaptive check box can be ticked (not with the motor-program manipulator).
    bool adaptiveEnabled = true;
};

// The groups of `scan`'s kind; `manualAxis`: the manipulator is the motor program's.
TScanSetupLayout scanSetupLayout(const TXPD& scan, bool manualAxis);

// The Points text of a grid after a change of the slot `changedSlot`: "nAz x nPol = n" from the
// set-up parameters, or the adaptive plan's total when `adaptive` (shown and ticked); "?" for a step
// that is 0 or no number, or any error. A count below zero fixes the sign first: a change of the
// "Step" swaps From and To, any other change negates the step.
std::string gridPointsText(TVokData& binder, const TXPD& scan, int changedSlot, bool adaptive);

// The Points of a photon-energy scan: round((To - From) / Step + 1), "?" for a zero step or an error.
std::string photonPointsText(TVokData& binder);

// The adaptive step ticked on a scan not accepted, with no reference polar angle yet: the reference
// becomes the last polar angle and the maximum step ten polar steps.
void fillAdaptiveDefaults(TVokData& binder, bool valid);

// The quantity the optimisation moves ("E", "PM" or "PG", from frAzTo) and whether its "From" lies
// within the monochromator's limits of that quantity (those it refuses its moves by).
std::string optimisationAxisName(TVokData& binder);
bool optimisationFromInRange(TVokData& binder, const TScanLimits& limits);

} // namespace ordexa
