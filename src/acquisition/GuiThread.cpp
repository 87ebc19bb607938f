/*
 * Stores the last title suffix under a mutex, so caption() can read it from any thread, then
 * passes the suffix to the optional callback after the lock is released.
 */
#include "acquisition/GuiThread.h"

namespace ordexa {

void TDirectGuiThread::showMainCaption(const std::string& suffix) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        caption_ = suffix;
    }
    if (onCaption)
        onCaption(suffix);
}

std::string TDirectGuiThread::caption() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return caption_;
}

} // namespace ordexa
