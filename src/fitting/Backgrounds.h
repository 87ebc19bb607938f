#pragma once
// The data-dependent backgrounds of the line-shape family, built once per data change and then
// evaluated by interpolation, and the Fermi edge.
#include "fitting/Axis.h"

namespace ordexa {

class TWave;

namespace background {

// The Shirley background of `data` into `out` (binding-energy variant when `bindingVariant`), with
// the smaller of its end values subtracted so that the curve is 0 at its lower end; returns that
// value.
double buildShirley(const TWave& data, bool bindingVariant, TWave& out);

// The integral background: every point holds the integral of the data from that point to the far
// end (or from the near end to that point), the far end being the high-binding-energy side; the
// smallest value is subtracted. Data with fewer than 2 points leave `out` unchanged.
void buildIntegral(const TWave& data, TAxis axis, TWave& out);

// The Shirley background of the data between `left` and `right`, continued outside that range by
// its first value below the range's midpoint and its last value above it; the smallest value is
// subtracted.
void buildRangedShirley(const TWave& data, double left, double right, TAxis axis, TWave& out);

// The Fermi function 1 / (exp(u) + 1), u = (x - pos) / (0.25 wid sigma), 0 for u > 100. sigma is
// -1 for a binding-energy edge and +1 for a kinetic-energy edge. A zero width gives the sharp step
// (0.5 exactly at pos).
double fermiEdge(double x, double pos, double wid, int sigma);

} // namespace background
} // namespace ordexa
