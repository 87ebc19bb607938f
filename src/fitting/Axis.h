#pragma once
// Whether a spectrum's X is binding or kinetic energy. Asymmetric tails, the side of a doublet's
// second component and the end a background starts from all depend on it.
#include <string_view>

namespace ordexa {

enum TAxis { axisBind = 0, axisKin = 1 };

// The suffix that axis-dependent component names carry: "_B" or "_K".
std::string_view axisSuffix(TAxis axis);

// +1 for kinetic energy, -1 for binding energy: the side toward higher binding energy in X.
inline int tailSign(TAxis axis) {
    return axis == axisKin ? 1 : -1;
}

// +1 for binding energy, -1 for kinetic energy: the side of a doublet's second component in X.
inline int doubletSign(TAxis axis) {
    return axis == axisBind ? 1 : -1;
}

} // namespace ordexa
