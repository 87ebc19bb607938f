#pragma once
// The peak search of the peak-following scans: before a region is measured its window is widened,
// measured once quickly, and moved so that its middle sits on the line (the largest count) or on
// the rising edge found in that quick spectrum. Successive points of a scan so follow a line that
// drifts with the monochromator or in time.
//
// This file holds what the search decides; TAcqThread::SearchPeak (SearchPeak.cpp) measures.
#include <optional>

namespace ordexa {

class TWave;
class TXPD;

struct TPeakSearchSettings {
    double widen = 10;        // added to each side of the window, in its energy unit; <= 0: no search
    double dwellDivisor = 10; // the quick spectrum's dwell is the region's divided by this
    double stepFactor = 1;    // on the energy step
    double passFactor = 1;    // on the pass energy
    bool edge = false;        // a rising edge instead of the largest count

    bool enabled() const { return widen > 0; }

    // The scan's parameters frPrm2 .. frPrm6. A divisor or factor that is not a positive number
    // counts as its default: a zero would give an infinite dwell or a zero step.
    static TPeakSearchSettings of(const TXPD& scan);
};

// Where the line is in the smoothed quick spectrum (its X, sorted ascending), or nothing when there
// is none to follow: no points, a count that is not a number, a flat spectrum (zero counts
// included), no count above -1, or in edge mode no point that rises by a tenth of the spectrum's
// range above the mean of those walked before it. The edge walk starts at the low binding-energy
// end: the first point on a binding-energy axis, the last on a kinetic one.
std::optional<double> findLinePosition(const TWave& smoothed, bool edge, bool bindingAxis);

} // namespace ordexa
