#include "support/Progress.h"

namespace ordexa {

namespace {
thread_local NullProgress nullProgress;
// Per thread: a callback installed on the GUI thread is never called from a worker (a fit running on
// a pool thread reports to the null one).
thread_local IProgress* current = nullptr;
} // namespace

IProgress& currentProgress() {
    return current ? *current : nullProgress;
}

ProgressScope::ProgressScope(IProgress& progress) : previous_(current) {
    current = &progress;
}

ProgressScope::~ProgressScope() {
    current = previous_;
}

} // namespace ordexa
