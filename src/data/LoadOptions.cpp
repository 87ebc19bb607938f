#include "data/LoadOptions.h"

namespace ordexa {

namespace {

const ILoadOptions* current = nullptr;

} // namespace

const ILoadOptions& currentLoadOptions() {
    static const DefaultLoadOptions defaults;
    return current ? *current : defaults;
}

LoadOptionsScope::LoadOptionsScope(const ILoadOptions& options) : previous_(current) {
    current = &options;
}

LoadOptionsScope::~LoadOptionsScope() {
    current = previous_;
}

} // namespace ordexa
