#pragma once
// Scan.values, Scan.image and the Image class.
#include <pybind11/pybind11.h>

namespace ordexa::python {

void bindScans(pybind11::module_& m);

} // namespace ordexa::python
