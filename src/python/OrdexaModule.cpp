// The Python module `ordexa`: the core's workspace for scripts and notebooks, calling the same
// workspace functions as ordexa-cli, so that both give the same files and numbers.
#include "python/PyErrors.h"
#include "python/PyFiles.h"
#include "python/PyFit.h"
#include "python/PyItems.h"
#include "python/PyScans.h"
#include "python/Session.h"
#include "support/Version.h"

#include <pybind11/pybind11.h>

namespace py = pybind11;

PYBIND11_MODULE(ordexa, m) {
    m.doc() = "Ordexa's core for scripts: open documents, read their items as numpy arrays, fit, "
              "process, save and export as ordexa-cli does.";
    m.attr("__version__") = ordexa::programVersion();
    ordexa::python::registerErrors(m);
    ordexa::python::bindItems(m);
    ordexa::python::bindFit(m);
    ordexa::python::bindFiles(m);
    ordexa::python::bindScans(m);
    // The instruments write back their settings as at the end of a run of ordexa-cli.
    py::module_::import("atexit").attr("register")(py::cpp_function([] { ordexa::python::endSession(); }));
}
