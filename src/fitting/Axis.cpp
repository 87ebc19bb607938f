#include "fitting/Axis.h"

namespace ordexa {

std::string_view axisSuffix(TAxis axis) {
    return axis == axisKin ? "_K" : "_B";
}

} // namespace ordexa
