#pragma once
// Received bytes in virtual time: each piece arrives at its scripted moment, waits and pauses only
// move the clock, so a framing test measures its time-outs exactly and takes no real time.
#include "acquisition/ReceiveBuffer.h"
#include "acquisition/VokCustomPort.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ordexa::test {

class TScriptedSource : public IReceiveSource {
public:
    using ms = std::chrono::milliseconds;

    // `bytes` arrives `offset` after the current virtual moment.
    void arriveAfter(ms offset, std::string bytes) {
        pending_.emplace(now_ + offset, std::move(bytes));
        deliverDue();
    }
    ms elapsed() const { return std::chrono::duration_cast<ms>(now_ - Clock::time_point{}); }

    void resetSignal() override {
        deliverDue();
        signalled_ = false;
    }
    bool waitSignal(ms timeout) override {
        deliverDue();
        if (!signalled_) {
            if (!pending_.empty() && pending_.begin()->first <= now_ + timeout) {
                now_ = pending_.begin()->first;
                deliverDue();
            } else {
                now_ += timeout;
                return false;
            }
        }
        signalled_ = false;
        return true;
    }
    void pause(ms duration) override {
        now_ += duration;
        deliverDue();
    }
    Clock::time_point now() const override { return now_; }
    std::string snapshot() const override { return buffer_; }
    std::size_t length() const override { return buffer_.size(); }
    std::string take(std::size_t count) override {
        std::string taken;
        if (count >= buffer_.size())
            taken.swap(buffer_);
        else {
            taken = buffer_.substr(0, count);
            buffer_.erase(0, count);
        }
        return taken;
    }

private:
    void deliverDue() {
        while (!pending_.empty() && pending_.begin()->first <= now_) {
            buffer_ += pending_.begin()->second;
            pending_.erase(pending_.begin());
            signalled_ = true;
        }
    }

    Clock::time_point now_{};
    std::multimap<Clock::time_point, std::string> pending_;
    std::string buffer_;
    bool signalled_ = false;
};

// A port whose line is a script: what it sends is recorded, and `onSend` schedules the answer.
class TScriptedPort : public TVokCustomPort {
public:
    TScriptedSource line;
    std::vector<std::string> sent;
    std::function<void(const std::string& command, TScriptedSource& line)> onSend;

    void Send(std::string_view bytes) override {
        sent.emplace_back(bytes);
        if (onSend)
            onSend(std::string(bytes), line);
    }
    void Setup(const std::string&, int, TParity, TDataBits, TStopBits) override {}
    void Connect() override { connected = true; }
    void Disconnect() override { connected = false; }
    bool isConnected() const override { return connected; }
    bool connected = false;

protected:
    IReceiveSource& source() override { return line; }
};

} // namespace ordexa::test
