#pragma once
// ordexa.fit, ordexa.fit_scan and their result class.
#include <pybind11/pybind11.h>

namespace ordexa::python {

void bindFit(pybind11::module_& m);

} // namespace ordexa::python
