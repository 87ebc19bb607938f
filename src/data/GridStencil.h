#pragma once
// Where the bilinear interpolation of a scan's grid reads at one angle pair: the grid point below and
// left of it, the fractions towards the next point along each axis, and whether each step is taken.
// The interpolation at an angle and the scan images' pixel map (which reads the same places for every
// redraw) take the same stencils, so both read the same points with the same fractions.
#include <cmath>

namespace ordexa {

struct TGridStencil {
    bool valid = false;
    int az = 0;  // azimuth index of the lower-left grid point
    int pol = 0; // polar index of the lower-left grid point
    double fa = 0; // fraction towards az + 1
    double fb = 0; // fraction towards pol + 1
    bool alongAz = false;
    bool alongPol = false;
};

// The interpolated value, `valueAt(a, p)` giving the value of a grid point (NaN for none).
template <class ValueAt>
double evaluateStencil(const TGridStencil& s, ValueAt&& valueAt) {
    if (!s.valid)
        return std::nan("");
    auto rowValue = [&](int p) {
        const double base = valueAt(s.az, p);
        if (std::isnan(base) || !s.alongAz)
            return base;
        const double next = valueAt(s.az + 1, p);
        return std::isnan(next) ? next : base + s.fa * (next - base);
    };
    const double lower = rowValue(s.pol);
    if (std::isnan(lower) || !s.alongPol)
        return lower;
    const double upper = rowValue(s.pol + 1);
    if (std::isnan(upper))
        return upper;
    return lower + s.fb * (upper - lower);
}

} // namespace ordexa
