/*
 * Keeps one pointer to the current environment, which starts at a static default; a scope swaps in
 * its environment and restores the previous pointer when it ends, so nested scopes must end in
 * reverse order.
 */
#include "fitting/FitEnvironment.h"

namespace ordexa {

namespace {

FitEnvironment*& currentSlot() {
    static FitEnvironment fallback;
    static FitEnvironment* current = &fallback;
    return current;
}

} // namespace

FitEnvironment& fitEnvironment() {
    return *currentSlot();
}

FitEnvironmentScope::FitEnvironmentScope(FitEnvironment& environment) : previous_(currentSlot()) {
    currentSlot() = &environment;
}

FitEnvironmentScope::~FitEnvironmentScope() {
    currentSlot() = previous_;
}

} // namespace ordexa
