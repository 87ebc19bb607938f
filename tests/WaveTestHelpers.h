#pragma once
// Building waves by hand in tests.
#include "waves/Wave.h"

#include <limits>
#include <vector>

namespace ordexa::test {

inline const double NaN = std::numeric_limits<double>::quiet_NaN();
inline const double Inf = std::numeric_limits<double>::infinity();

// A wave with exactly these points; everything else as a new wave has it.
inline TWave makeWave(std::vector<double> x, std::vector<double> y) {
    TWave w;
    w.X = std::move(x);
    w.Y = std::move(y);
    return w;
}

} // namespace ordexa::test
