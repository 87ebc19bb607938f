#include "support/Progress.h"

namespace ordexa {

namespace {
NullProgress nullProgress;
IProgress* current = nullptr;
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
