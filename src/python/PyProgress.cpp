/*
 * Connects the core's progress reports to Python: FitEvent checks for Ctrl+C and calls the
 * progress callable, recording in the object why the call broke off, and runBreakable runs a core
 * call under that progress, undoes what a broken call kept and raises the recorded cause.
 */
#include "python/PyProgress.h"

#include "python/PyErrors.h"

namespace py = pybind11;

namespace ordexa::python {

ProgressAnswer TPyProgress::FitEvent(double percent) {
    // Once broken, each later report answers a break without calling the callable again.
    if (broken_)
        return ProgressAnswer::UserBreak;
    if (PyErr_CheckSignals() != 0) {
        // PyErr_CheckSignals has set the KeyboardInterrupt, which the default-constructed
        // error_already_set takes from the interpreter.
        error_.emplace();
        broken_ = true;
        return ProgressAnswer::UserBreak;
    }
    if (callback_.is_none())
        return ProgressAnswer::Continue;
    try {
        if (py::bool_(callback_(percent, 100.0))) {
            broken_ = true;
            return ProgressAnswer::UserBreak;
        }
    } catch (py::error_already_set& e) {
        error_.emplace(std::move(e));
        broken_ = true;
        return ProgressAnswer::UserBreak;
    }
    return ProgressAnswer::Continue;
}

void TPyProgress::raiseBreak() {
    if (error_) {
        if (error_->matches(PyExc_KeyboardInterrupt))
            throw TInterrupted();
        throw std::move(*error_);
    }
    throw EUserBreak(kAbortedByUser);
}

void runBreakable(TPyProgress& progress, const std::function<void()>& call, const std::function<void()>& undoPartial) {
    bool completed = false;
    try {
        ProgressScope scope(progress);
        call();
        completed = true;
    } catch (const EUserBreak&) {
        // A user break the core raised while the callable asked for none is passed on unchanged.
        if (!progress.broken())
            throw;
    }
    if (!progress.broken())
        return;
    // A call that ended by an error changed nothing; one that returned after the break may have kept
    // what it had done so far.
    if (completed && undoPartial)
        undoPartial();
    progress.raiseBreak();
}

} // namespace ordexa::python
