#include "python/PyErrors.h"

#include "support/Errors.h"

#include <new>

namespace py = pybind11;

namespace ordexa::python {

void registerErrors(py::module_& m) {
    static py::handle error;
    static py::handle interrupted;
    error = PyErr_NewExceptionWithDoc("ordexa.Error",
                                      "A failed call; the message is the one ordexa-cli prints after \"error: \".",
                                      PyExc_Exception, nullptr);
    py::tuple bases = py::make_tuple(error, py::handle(PyExc_KeyboardInterrupt));
    interrupted = PyErr_NewExceptionWithDoc("ordexa.Interrupted", "A call broken off by Ctrl+C.", bases.ptr(),
                                            nullptr);
    if (!error || !interrupted)
        throw py::error_already_set();
    m.add_object("Error", error);
    m.add_object("Interrupted", interrupted);
    // The exceptions of pybind11 itself (argument and cast errors, a callable's own exception) pass on
    // to its own translators; every other error of the core becomes ordexa.Error, as every error is
    // "error: ..." in ordexa-cli.
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            std::rethrow_exception(p);
        } catch (const py::error_already_set&) {
            throw;
        } catch (const py::builtin_exception&) {
            throw;
        } catch (const TInterrupted& e) {
            PyErr_SetString(interrupted.ptr(), e.what());
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& e) {
            PyErr_SetString(error.ptr(), e.what());
        }
    });
}

} // namespace ordexa::python
