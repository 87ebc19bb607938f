#pragma once
// A one-place mailbox between a worker that produces values faster than a reader can show them and
// that reader: a newer value replaces an unread one, and put() says "tell the reader" only for the
// first value since the reader last took one, so a fast producer cannot flood an event queue
// however slowly the reader draws.
#include <mutex>
#include <optional>
#include <utility>

namespace ordexa {

template <class T>
class TLatestValue {
public:
    // Stores `value` over any unread one; true when the reader has not been told since its last take().
    bool put(T value) {
        std::lock_guard lock(lock_);
        latest_ = std::move(value);
        const bool tell = !told_;
        told_ = true;
        return tell;
    }

    // The value not yet taken, if any; the next put() tells the reader again.
    std::optional<T> take() {
        std::lock_guard lock(lock_);
        told_ = false;
        std::optional<T> value = std::move(latest_);
        latest_.reset();
        return value;
    }

private:
    std::mutex lock_;
    std::optional<T> latest_;
    bool told_ = false;
};

} // namespace ordexa
