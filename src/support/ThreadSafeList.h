#pragma once
// An indexable list shared between threads; every operation holds the list's lock for its whole
// duration. Bad indexes answer "nothing" (or ERangeError where a value must come back).
#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "support/Errors.h"

namespace ordexa {

template <class T>
class TThreadSafeList {
public:
    TThreadSafeList() = default;
    TThreadSafeList(const TThreadSafeList&) = delete;
    TThreadSafeList& operator=(const TThreadSafeList&) = delete;

    std::size_t Count() const {
        std::lock_guard lock(mutex_);
        return list_.size();
    }

    void Add(T value) {
        std::lock_guard lock(mutex_);
        list_.push_back(std::move(value));
    }

    // A copy of the item at `index`; nothing outside 0 .. Count-1.
    std::optional<T> TryGet(long long index) const {
        std::lock_guard lock(mutex_);
        if (!valid(index))
            return std::nullopt;
        return list_[static_cast<std::size_t>(index)];
    }

    // The item at `index`, removed; nothing outside 0 .. Count-1.
    std::optional<T> TryExtract(long long index) {
        std::lock_guard lock(mutex_);
        if (!valid(index))
            return std::nullopt;
        return takeAt(static_cast<std::size_t>(index));
    }

    // The item at `index`, removed; ERangeError outside 0 .. Count-1.
    T ExtractIndex(long long index) {
        if (auto value = TryExtract(index))
            return std::move(*value);
        throw ERangeError("List index out of bounds");
    }

    // The index of the first item equal to `value`, -1 if none.
    long long IndexOf(const T& value) const {
        std::lock_guard lock(mutex_);
        const auto it = std::find(list_.begin(), list_.end(), value);
        return it == list_.end() ? -1 : static_cast<long long>(it - list_.begin());
    }

    // Removes the first item equal to `value`; its former index, -1 if none.
    long long ExtractItem(const T& value) {
        std::lock_guard lock(mutex_);
        const auto it = std::find(list_.begin(), list_.end(), value);
        if (it == list_.end())
            return -1;
        const auto index = static_cast<long long>(it - list_.begin());
        list_.erase(it);
        return index;
    }

    // The first item that `match` accepts, removed in the same locked step; nothing if none.
    template <class Pred>
    std::optional<T> ExtractFirst(Pred match) {
        std::lock_guard lock(mutex_);
        const auto it = std::find_if(list_.begin(), list_.end(), match);
        if (it == list_.end())
            return std::nullopt;
        return takeAt(static_cast<std::size_t>(it - list_.begin()));
    }

    void Clear() {
        std::lock_guard lock(mutex_);
        list_.clear();
    }

    // The inner list under the lock, for a compound step; the lock goes with the guard.
    class Locked {
    public:
        explicit Locked(TThreadSafeList& owner) : lock_(owner.mutex_), list_(owner.list_) {}
        std::vector<T>& operator*() { return list_; }
        std::vector<T>* operator->() { return &list_; }

    private:
        std::unique_lock<std::mutex> lock_;
        std::vector<T>& list_;
    };
    Locked LockAndGetList() { return Locked(*this); }

private:
    bool valid(long long index) const { return index >= 0 && index < static_cast<long long>(list_.size()); }
    T takeAt(std::size_t index) {
        T value = std::move(list_[index]);
        list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(index));
        return value;
    }

    mutable std::mutex mutex_;
    std::vector<T> list_;
};

} // namespace ordexa
