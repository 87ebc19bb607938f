#pragma once
// Saving, exporting and processing: Item.save, ordexa.export and Region.process.
#include <pybind11/pybind11.h>

namespace ordexa::python {

void bindFiles(pybind11::module_& m);

} // namespace ordexa::python
