#pragma once
// An instrument's change event: one handler (the panel that shows the instrument), raised on the
// thread that made the change. The handler may be replaced or removed from another thread at any
// time; a raise that is under way finishes with the handler it took.
#include <functional>
#include <memory>
#include <mutex>

namespace ordexa {

class TInstrumentEvent {
public:
    using Handler = std::function<void()>;

    void set(Handler handler) {
        auto next = handler ? std::make_shared<Handler>(std::move(handler)) : nullptr;
        std::lock_guard lock(mutex_);
        handler_ = std::move(next);
    }
    void clear() { set(nullptr); }
    void raise() const {
        std::shared_ptr<Handler> current;
        {
            std::lock_guard lock(mutex_);
            current = handler_;
        }
        if (current)
            (*current)();
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<Handler> handler_;
};

} // namespace ordexa
