/*
 * Prepends a context line to an error message; an empty context changes nothing.
 */
#include "support/Errors.h"

namespace ordexa {

void EOrdexaError::addContext(std::string_view where) {
    if (where.empty())
        return;
    std::string combined(where);
    if (!message_.empty()) {
        combined += '\n';
        combined += message_;
    }
    message_ = std::move(combined);
}

} // namespace ordexa
