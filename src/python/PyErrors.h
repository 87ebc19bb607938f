#pragma once
// The module's exceptions: ordexa.Error carries the workspace's message, the one ordexa-cli prints
// after "error: "; ordexa.Interrupted (an ordexa.Error and a KeyboardInterrupt) is a call broken off
// by Ctrl+C.
#include <pybind11/pybind11.h>

#include <exception>

namespace ordexa::python {

inline constexpr const char* kAbortedByUser = "Aborted by user";

// Thrown in C++ to raise ordexa.Interrupted("Aborted by user").
struct TInterrupted : std::exception {
    const char* what() const noexcept override { return kAbortedByUser; }
};

void registerErrors(pybind11::module_& m);

} // namespace ordexa::python
