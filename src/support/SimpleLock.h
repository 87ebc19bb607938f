#pragma once
// The small lock shared by the acquisition worker and the views that draw what it measures. One
// writer at a time; a waiter gives up after a wait limit instead of hanging the GUI for ever.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "support/Errors.h"

namespace ordexa {

// beginWrite waited out its limit while another holder kept the lock. The lock was NOT taken.
class ELockTimeout : public EOrdexaError {
public:
    using EOrdexaError::EOrdexaError;
};

class TSimpleLock {
public:
    static constexpr std::chrono::milliseconds defaultWaitLimit{60000};

    explicit TSimpleLock(std::chrono::milliseconds waitLimit = defaultWaitLimit) : waitLimit_(waitLimit) {}
    TSimpleLock(const TSimpleLock&) = delete;
    TSimpleLock& operator=(const TSimpleLock&) = delete;

    // Waits while the lock is held, at most the wait limit counted from the call, then takes it.
    // If it is still held then, throws ELockTimeout and leaves the lock to its holder: taking a
    // held lock would let two threads write the same data at once.
    void beginWrite();
    // Takes the lock if it is free; never waits.
    bool tryBeginWrite();
    // Releases the lock and wakes one waiter. The lock has no owner: the thread that releases it
    // need not be the one that took it.
    void endWrite();

    bool isLocked() const;
    std::chrono::milliseconds waitLimit() const { return waitLimit_; }

    // Holds the lock for a scope: beginWrite in the constructor (which may throw ELockTimeout),
    // endWrite in the destructor.
    class WriteGuard {
    public:
        explicit WriteGuard(TSimpleLock& lock) : lock_(lock) { lock_.beginWrite(); }
        ~WriteGuard() { lock_.endWrite(); }
        WriteGuard(const WriteGuard&) = delete;
        WriteGuard& operator=(const WriteGuard&) = delete;

    private:
        TSimpleLock& lock_;
    };

private:
    const std::chrono::milliseconds waitLimit_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
};

} // namespace ordexa
