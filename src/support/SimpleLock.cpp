#include "support/SimpleLock.h"

#include <string>

#include "support/NumberText.h"

namespace ordexa {

void TSimpleLock::beginWrite() {
    // The flag is tested and set under the mutex, so two waiters can never both take it; the
    // condition variable lets a waiter sleep instead of spinning.
    std::unique_lock<std::mutex> guard(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + waitLimit_;
    if (!released_.wait_until(guard, deadline, [this] { return !held_; }))
        throw ELockTimeout("The data lock was not released within " +
                           formatGeneral(static_cast<double>(waitLimit_.count()) / 1000.0) +
                           " s; the operation was not carried out.");
    held_ = true;
}

bool TSimpleLock::tryBeginWrite() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (held_)
        return false;
    held_ = true;
    return true;
}

void TSimpleLock::endWrite() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        held_ = false;
    }
    released_.notify_one();
}

bool TSimpleLock::isLocked() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return held_;
}

} // namespace ordexa
