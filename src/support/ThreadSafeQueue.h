#pragma once
// A first-in first-out queue shared between threads; every operation holds the queue's lock for its
// whole duration. Nothing waits for items to arrive: an empty queue answers at once.
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "support/Errors.h"

namespace ordexa {

template <class T>
class TThreadSafeQueue {
public:
    TThreadSafeQueue() = default;
    TThreadSafeQueue(const TThreadSafeQueue&) = delete;
    TThreadSafeQueue& operator=(const TThreadSafeQueue&) = delete;

    std::size_t Count() const {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

    void Enqueue(T value) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(value));
    }

    // The oldest item, removed; nothing on an empty queue.
    std::optional<T> TryDequeue() {
        std::lock_guard lock(mutex_);
        if (queue_.empty())
            return std::nullopt;
        std::optional<T> value(std::move(queue_.front()));
        queue_.pop_front();
        return value;
    }

    // The oldest item, removed; ERangeError on an empty queue.
    T Dequeue() {
        if (auto value = TryDequeue())
            return std::move(*value);
        throw ERangeError("The queue is empty");
    }

    // A copy of the oldest item, left in place; nothing on an empty queue.
    std::optional<T> Peek() const {
        std::lock_guard lock(mutex_);
        if (queue_.empty())
            return std::nullopt;
        return queue_.front();
    }

    void Clear() {
        std::lock_guard lock(mutex_);
        queue_.clear();
    }

    // The inner queue under the lock, for a compound step; the lock goes with the guard.
    class Locked {
    public:
        explicit Locked(TThreadSafeQueue& owner) : lock_(owner.mutex_), queue_(owner.queue_) {}
        std::deque<T>& operator*() { return queue_; }
        std::deque<T>* operator->() { return &queue_; }

    private:
        std::unique_lock<std::mutex> lock_;
        std::deque<T>& queue_;
    };
    Locked LockAndGetQueue() { return Locked(*this); }

private:
    mutable std::mutex mutex_;
    std::deque<T> queue_;
};

} // namespace ordexa
