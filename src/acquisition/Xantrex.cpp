/*
 * Client of the heating-control driver over a TXcServer link. Connect creates a fresh link, sets
 * connected from its status events and waits for the first of them. Each command goes out as an
 * 'S' frame whose payload is the address byte followed by the command byte. Query sends and waits
 * in one call, while QuerySend and QueryWaitAnswer split sending from waiting. HeatStart keeps its
 * request number in rqHeat until HeatWaitEnd consumes it.
 */
#include "acquisition/Xantrex.h"

#include <thread>

#include "acquisition/XcServer.h"
#include "data/Startup.h"

namespace ordexa {

using std::chrono::milliseconds;

namespace {

constexpr char kRequestType = 'S';
constexpr char kDeviceAddress = '\x01';
constexpr int kRepeatableAttempts = 4;
constexpr int kConnectPauses = 3000; // of 1 ms

std::string command(unsigned char code) {
    return std::string(1, static_cast<char>(code));
}

} // namespace

TXantrex::TXantrex() : host(loopbackHostName) {}

TXantrex::~TXantrex() {
    Disconnect();
}

bool TXantrex::Connect(const std::string& aHost, int aPort, int queryTimeout) {
    timeout = queryTimeout;
    connected = false;
    host = aHost;
    port = aPort;
    try {
        xcServer_.reset();
        xcServer_ = std::make_unique<TXcServer>();
        // Only Connected and Disconnected end the wait; other statuses, such as Connecting, return
        // before waitForConnect is cleared.
        xcServer_->setOnStatus([this](TClientStatus status, const std::string&) {
            if (status == TClientStatus::Connected)
                connected = true;
            else if (status == TClientStatus::Disconnected)
                connected = false;
            else
                return;
            waitForConnect = false;
        });
        // With events unsynchronized, the status handler runs directly on the link's own thread
        // rather than being posted elsewhere.
        xcServer_->SynchronizeEvents = false;
        waitForConnect = true;
        xcServer_->Connect(host, port, milliseconds(2000));
        // Up to 3000 pauses of 1 ms, ended early by the first Connected or Disconnected status.
        for (int i = 0; i < kConnectPauses && waitForConnect; ++i)
            std::this_thread::sleep_for(milliseconds(1));
    } catch (...) {
        xcServer_.reset();
        connected = false;
        return false;
    }
    // If no status came within the wait, this returns false, yet the callback can still set
    // connected later when the link comes up.
    return connected;
}

void TXantrex::Disconnect() {
    if (xcServer_) {
        try {
            xcServer_->Disconnect();
        } catch (...) {
        }
        xcServer_.reset();
    }
    connected = false;
}

void TXantrex::ensureConnected() {
    // Reconnects on demand with the stored host, port and time-out before each command.
    if (!connected && !Connect(host, port, timeout))
        throw EXantrexException("Can't connect to Xantrex Control Driver");
}

std::string TXantrex::Query(const std::string& data, bool repeatable) {
    if (!xcServer_)
        return {};
    ensureConnected();
    const int attempts = repeatable ? kRepeatableAttempts : 1;
    std::string answer;
    // Repeats only while the answer is empty; every attempt is a new request with its own number
    // and a full time-out.
    for (int i = 0; i < attempts && answer.empty(); ++i)
        answer = xcServer_->sendRequestWaitForAnswer(kRequestType, kDeviceAddress + data, milliseconds(timeout.load()));
    // Drops the answer's first byte, so the result value comes first.
    return answer.empty() ? answer : answer.substr(1);
}

int TXantrex::QuerySend(const std::string& data) {
    if (!xcServer_)
        return -1;
    ensureConnected();
    return xcServer_->sendRequest(kRequestType, kDeviceAddress + data);
}

std::string TXantrex::QueryWaitAnswer(int rq) {
    if (!xcServer_ || !connected || rq < 0)
        return {};
    std::string answer;
    // Request numbers come from a 16-bit counter, so any non-negative rq from QuerySend fits the
    // cast back.
    xcServer_->waitForAnswer(static_cast<std::uint16_t>(rq), answer, milliseconds(timeout.load()));
    return answer.empty() ? answer : answer.substr(1);
}

int TXantrex::resultOf(const std::string& answer) {
    // Reads the byte unsigned, so a result of 0x80 or more gives 128..255 rather than a negative
    // value.
    return answer.empty() ? -1 : static_cast<unsigned char>(answer[0]);
}

int TXantrex::StartMan() {
    return resultOf(Query(command(cmdStartMan), true));
}

int TXantrex::Heat() {
    return resultOf(Query(command(cmdHeat), false));
}

int TXantrex::HeatStart() {
    // Always reports 1; the pulse's real result comes from HeatWaitEnd.
    rqHeat = QuerySend(command(cmdHeat));
    return 1;
}

int TXantrex::HeatWaitEnd() {
    // exchange(-1) consumes the stored request, so a second call without a new HeatStart waits on
    // nothing and returns -1.
    return resultOf(QueryWaitAnswer(rqHeat.exchange(-1)));
}

int TXantrex::StartAuto() {
    return resultOf(Query(command(cmdStartAuto), true));
}

} // namespace ordexa
