#pragma once
// What a scan shows, computed as the scan view computes it, for `ordexa-cli scan --values` and
// `image` and the Python module: the value of every grid point, and the image of a projection. Both
// set the scan's current region (and the image its cursor, from the stored form) as the view does.
#include "data/XPDImage.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ordexa {

class IProgress;
class TXPD;

struct TScanPointValue {
    double polar = 0;
    double azimuth = 0;
    double value = 0;
};

// Every grid point's value (polar-major) in region `region`: the quantity the scan's own point-value
// settings choose, or `expression` (over the point variables and the region's fit model). EOrdexaError
// for a region the scan does not have or an empty expression.
std::vector<TScanPointValue> scanPointValues(TXPD& scan, int region, const std::optional<std::string>& expression);

// The image of a scan: the scan's own image parameters, with the projection and palette given here
// instead when set, at the scan's stored cursor, in the natural size unless one is given.
struct TScanImageRequest {
    int region = 0;
    std::optional<int> projection;
    std::optional<int> palette;
    // Width and height in pixels.
    std::optional<std::pair<int, int>> size;
};

struct TScanImage {
    TImageParams params;
    // One row per image row, row 0 (the bottom of the picture) first.
    std::vector<std::vector<float>> rows;
    // The range of the values (the first two image parameters of the region).
    double lowest = 0;
    double highest = 0;
    TDimInfo axisX, axisY;
};

// EOrdexaError for a region the scan does not have, a projection outside 0 .. 6 or a size below 1 x 1.
TScanImage scanImage(TXPD& scan, const TScanImageRequest& request, IProgress* progress = nullptr);

// The energy dependence of an EDAC scan (one region per energy), in region order: X the energy its
// title gives (the second blank-separated word, "EDAC 100 eV"), Y the value of the region's spectrum at
// the scan's stored cursor (NaN without one) or, with `area`, the region's angle-averaged value within
// `halfWidth` degrees (as getAngleAreaIntegral). EConvertError for a title whose second word is not a
// number.
TWave edacEnergyDependence(TXPD& scan, bool area, double halfWidth);

// The picture the scan's image view shows: the region its form stores (frReg, clamped), its own image
// parameters, colour range and palette, at its stored cursor, in the natural size. Empty (0 x 0) for a
// scan without regions. The image browser of several scans shows these.
TRgbImage scanPicture(TXPD& scan, IProgress* progress = nullptr);

} // namespace ordexa
