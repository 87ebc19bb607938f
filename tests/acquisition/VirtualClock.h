#pragma once
// An instrument clock in virtual time: sleeping moves it on at once. `onSleep` lets a test act at a
// given moment (or block a thread there).
#include "acquisition/InstrumentClock.h"

#include <functional>
#include <mutex>

namespace ordexa::test {

class TVirtualClock : public IInstrumentClock {
public:
    std::function<void(std::chrono::milliseconds)> onSleep;

    Clock::time_point now() override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void sleep(std::chrono::milliseconds duration) override {
        {
            std::lock_guard lock(mutex_);
            now_ += duration;
            slept_ += duration;
        }
        if (onSleep)
            onSleep(duration);
    }
    std::chrono::milliseconds slept() const {
        std::lock_guard lock(mutex_);
        return slept_;
    }

private:
    mutable std::mutex mutex_;
    Clock::time_point now_{};
    std::chrono::milliseconds slept_{0};
};

} // namespace ordexa::test
