#pragma once
// TXantrex: the client of the heating-control driver program ("Xantrex Control Driver") that the
// acquisition uses to chop the heating current: the heating pauses while the analyzer counts and
// runs one pulse between two steps. Requests are "S" frames with the device address 1 and a command
// byte; the answer's second byte is the result (1 done, 11 wrong mode, anything else a failure; -1
// when no answer came).
//
// A heating pulse is sent once: it is never repeated because its answer was late (it would heat
// twice). Mode changes, which may be repeated harmlessly, are tried up to four times.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "acquisition/HeatingControl.h"

namespace ordexa {

class TXcServer;

class TXantrex : public IHeatingControl {
public:
    static constexpr unsigned char cmdStartMan = 0xB0;
    static constexpr unsigned char cmdHeat = 0xB1;
    static constexpr unsigned char cmdStartAuto = 0xB2;

    std::atomic<int> timeout{2000}; // ms, one attempt's wait for an answer
    std::atomic<bool> connected{false};
    std::atomic<bool> waitForConnect{false};
    std::string host;
    int port = 21710;
    std::atomic<int> rqHeat{-1};

    TXantrex();
    ~TXantrex() override;
    TXantrex(const TXantrex&) = delete;
    TXantrex& operator=(const TXantrex&) = delete;

    // Connects to the driver; false when it cannot within about 3 s.
    bool Connect(const std::string& host, int port, int queryTimeout);
    void Disconnect();

    // One command and its answer without the leading byte (empty when none came); `repeatable`
    // commands are tried up to four times. EXantrexException when the driver cannot be reached.
    std::string Query(const std::string& data, bool repeatable);
    // Sends without waiting; the request number, -1 without a link.
    int QuerySend(const std::string& data);
    // The answer to an earlier request (without the leading byte), empty unless it came in time.
    std::string QueryWaitAnswer(int rq);

    int StartMan() override;
    int Heat();
    int HeatStart() override;
    int HeatWaitEnd() override;
    int StartAuto() override;

    // The result value of an answer (without its leading byte): its first byte, -1 when empty.
    static int resultOf(const std::string& answer);
    // The link in use (tests set its first request number through it).
    TXcServer* link() const { return xcServer_.get(); }

private:
    void ensureConnected();

    std::unique_ptr<TXcServer> xcServer_;
};

} // namespace ordexa
