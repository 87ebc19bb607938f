#pragma once
// The progress of a long call made from Python: the core's reports go to the caller's
// progress(done, total) callable (done in percent of total = 100), and a callable that returns True,
// raises, or a Ctrl+C in the meantime breaks the call off. The interpreter's lock stays held for the
// whole call, so the callable and the signal check run on the calling thread, which is the only one
// the core reports on.
#include "support/Progress.h"

#include <pybind11/pybind11.h>

#include <functional>
#include <optional>

namespace ordexa::python {

class TPyProgress : public IProgress {
public:
    explicit TPyProgress(pybind11::object callback) : callback_(std::move(callback)) {}

    ProgressAnswer FitEvent(double percent) override;
    void ProgressCaption(const std::string&) override {}

    bool broken() const { return broken_; }
    // Raises what broke the call off: the callable's own exception, ordexa.Interrupted for Ctrl+C,
    // else ordexa.Error("Aborted by user").
    [[noreturn]] void raiseBreak();

private:
    pybind11::object callback_;
    bool broken_ = false;
    std::optional<pybind11::error_already_set> error_;
};

// Runs `call` with `progress` as its progress; when the call was broken off but returned (a fit keeps
// the values it reached), `undoPartial` (when given) takes back what it left; then the break is
// raised. A break the core reports as an error (a reader's "User break ...") is raised the same way.
void runBreakable(TPyProgress& progress, const std::function<void()>& call,
                  const std::function<void()>& undoPartial = {});

} // namespace ordexa::python
