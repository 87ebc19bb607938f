#pragma once
// The clock an instrument waits with. The real one sleeps; tests put a virtual one in its place so
// that retries, pauses and overall time-outs are checked exactly and take no real time.
#include <chrono>
#include <thread>

namespace ordexa {

class IInstrumentClock {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~IInstrumentClock() = default;
    virtual Clock::time_point now() = 0;
    virtual void sleep(std::chrono::milliseconds duration) = 0;
};

class TRealInstrumentClock : public IInstrumentClock {
public:
    Clock::time_point now() override { return Clock::now(); }
    void sleep(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

// The process's real clock.
inline IInstrumentClock& realInstrumentClock() {
    static TRealInstrumentClock clock;
    return clock;
}

} // namespace ordexa
