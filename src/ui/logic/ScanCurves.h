#pragma once
// The rules of the scan view: the peak and quantity lists that choose a point's value, and the scans
// through the cursor it draws (along the azimuth of the cursor's polar row, or along the polar angle
// at the cursor's azimuth), with the polar-angle compensation and the normalisation applied.
#include "waves/Wave.h"

#include <string>
#include <vector>

namespace ordexa {

class TXPD;

// "Global_parameters", then "k: " and the name of each peak of the region's model (k from 1).
std::vector<std::string> scanPeakEntries(const TXPD& x, int regIndex);
// For fitpeak -1 the six model quantities; for a peak "Area" and its coefficient names.
std::vector<std::string> scanQuantityEntries(const TXPD& x, int regIndex, int fitpeak);

struct TScanCurveOptions {
    int scanType = 0;        // 0 along the azimuth, 1 along the polar angle
    bool allRegions = false; // every region, else the current one
    bool normalize = false;  // each scan divided by its mean
    double polComp = 0;      // values divided by cos(θ)^polComp; below -9 read as 0
    std::string peakEntry, quantityEntry, expression; // the chosen entries; the compiled expression
};

struct TScanCurve {
    std::string title;
    TWave wave;
    int region = 0;
};

// The scans through the cursor (pol, az) of the scan's current region or of all regions; scans of
// fewer than two points are left out. Titles: the expression when one is compiled, else the peak
// entry after its first blank, "_" and the quantity ("C1s_Area"); with all regions the region's
// title and "_" in front.
std::vector<TScanCurve> scanCurves(TXPD& x, const TScanCurveOptions& options);

} // namespace ordexa
