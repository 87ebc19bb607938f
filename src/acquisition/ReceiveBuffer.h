#pragma once
// What a serial port has received and not yet consumed, and the framing that cuts one reply out of
// it: by lines (a count of CRs, with a first-byte and a follow-up time-out) or by an end-of-text
// character. The framing only sees IReceiveSource, so it runs the same over a port's receiver
// thread, a polled device, or a script of arrival times in virtual time (tests).
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "support/ThreadSafeVar.h"

namespace ordexa {

class IReceiveSource {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~IReceiveSource() = default;
    // Forgets earlier receipt signals (resetting the auto-reset event).
    virtual void resetSignal() = 0;
    // Waits until bytes are received after the last reset, at most `timeout`; true when they were.
    virtual bool waitSignal(std::chrono::milliseconds timeout) = 0;
    // Lets `duration` pass (bytes may be received meanwhile).
    virtual void pause(std::chrono::milliseconds duration) = 0;
    virtual Clock::time_point now() const = 0;
    // A copy of everything received and not yet taken, and its length.
    virtual std::string snapshot() const = 0;
    virtual std::size_t length() const = 0;
    // Takes the first `count` bytes received (all of them by default) in one step.
    virtual std::string take(std::size_t count = std::string::npos) = 0;
};

// The receipt side of a port fed by a receiver thread: `read`, `readLen` and the `lock` event.
class TReceiveBuffer : public IReceiveSource {
public:
    // From the receiver thread: appends the bytes and signals the event.
    void append(std::string_view bytes);

    void resetSignal() override;
    bool waitSignal(std::chrono::milliseconds timeout) override;
    void pause(std::chrono::milliseconds duration) override;
    Clock::time_point now() const override { return Clock::now(); }
    std::string snapshot() const override { return read_.Value(); }
    std::size_t length() const override { return static_cast<std::size_t>(readLen_.Value()); }
    std::string take(std::size_t count = std::string::npos) override;

private:
    TThreadSafeVar<std::string> read_;
    TThreadSafeVar<long long> readLen_;
    std::mutex eventMutex_;
    std::condition_variable eventChanged_;
    bool signalled_ = false;
};

// Deletes every character of `chars` from `text`.
std::string deleteChars(std::string text, std::string_view chars);

// One reply framed by lines. With both time-outs 0 it takes whatever has arrived. Otherwise it waits
// `timeoutFirst` for the first bytes, then keeps collecting while bytes keep coming within the
// current limit: `timeoutNext` inside a line, `timeoutFirst` after a line end while fewer than
// `expectedLineCount` lines (counted by CR) have arrived; it stops as soon as that count is reached.
// `ignore` characters are deleted from the reply.
std::string receiveLines(IReceiveSource& source, int timeoutFirst, int timeoutNext, int expectedLineCount,
                         std::string_view ignore);

// One reply framed by `etx`: up to and including the first `etx` (empty if none came), the rest stays
// received. Waits `timeoutFirst` for the first bytes, then while bytes keep changing within
// `timeoutNext`, until `etx` is there.
std::string receiveETX(IReceiveSource& source, int timeoutFirst, int timeoutNext, char etx);

} // namespace ordexa
