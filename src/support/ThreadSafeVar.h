#pragma once
// A single value shared between a device thread and its callers: many readers at once, one writer.
// The writer's lock is re-entrant for the thread that holds it, so a compound step (read, extend,
// store, update a second value) can call the plain accessors while it holds the value.
#include <atomic>
#include <shared_mutex>
#include <thread>
#include <utility>

namespace ordexa {

template <class T>
class TThreadSafeVar {
public:
    TThreadSafeVar() = default;
    explicit TThreadSafeVar(T value) : value_(std::move(value)) {}
    TThreadSafeVar(const TThreadSafeVar&) = delete;
    TThreadSafeVar& operator=(const TThreadSafeVar&) = delete;

    // A copy of the value, under the read lock (or under the caller's own write lock).
    T Value() const {
        if (ownedByMe())
            return value_;
        std::shared_lock lock(mutex_);
        return value_;
    }

    void setValue(T value) {
        WriteGuard guard(*this);
        value_ = std::move(value);
    }

    // Stores `newValue` and returns the old one; nobody can get in between.
    T ReadAndWrite(T newValue) {
        WriteGuard guard(*this);
        T old = std::move(value_);
        value_ = std::move(newValue);
        return old;
    }

    // Holds the write lock for a scope. The holder may nest guards and call Value/setValue.
    class WriteGuard {
    public:
        explicit WriteGuard(TThreadSafeVar& var) : var_(var) { var_.lockWrite(); }
        ~WriteGuard() { var_.unlockWrite(); }
        WriteGuard(const WriteGuard&) = delete;
        WriteGuard& operator=(const WriteGuard&) = delete;
        T& value() { return var_.value_; }

    private:
        TThreadSafeVar& var_;
    };

private:
    bool ownedByMe() const { return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

    void lockWrite() {
        // Only this thread can have stored its own id, so a relaxed look at the owner is enough.
        if (ownedByMe()) {
            ++depth_;
            return;
        }
        mutex_.lock();
        owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
        depth_ = 1;
    }

    void unlockWrite() {
        if (--depth_ > 0)
            return;
        owner_.store(std::thread::id(), std::memory_order_relaxed);
        mutex_.unlock();
    }

    T value_{};
    mutable std::shared_mutex mutex_;
    std::atomic<std::thread::id> owner_{};
    int depth_ = 0; // guarded by the write lock
};

} // namespace ordexa
