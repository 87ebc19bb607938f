#pragma once
// TXcServer: the network thread of the heating-control link. Callers queue requests and take answers
// by number; the thread connects when asked, writes queued requests, and cuts answers out of what
// arrives. Bytes that cannot start a frame are thrown away, and a frame whose rest does not come
// within the frame time-out is dropped, so the reader always finds the next frame again. Answers
// nobody takes are purged after a while.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "acquisition/XcFrame.h"
#include "support/ThreadSafeList.h"
#include "support/ThreadSafeQueue.h"
#include "support/ThreadSafeVar.h"

namespace ordexa {

enum class TClientStatus { Resolving, Connecting, Connected, Disconnecting, Disconnected, StatusText };

struct TClientStatusRecord {
    TClientStatus status = TClientStatus::Disconnected;
    std::string statusText;
};

class TXcServer {
public:
    using AnswerEvent = std::function<void(const TRequest& answer)>;
    using StatusEvent = std::function<void(TClientStatus status, const std::string& text)>;

    // Starts the thread; it waits for Connect.
    TXcServer();
    // Stops the thread and closes the connection.
    ~TXcServer();
    TXcServer(const TXcServer&) = delete;
    TXcServer& operator=(const TXcServer&) = delete;

    // Set these before Connect. They run on the link thread (or, with SynchronizeEvents, are handed
    // to `postToGui`).
    void setOnAnswer(AnswerEvent handler);
    void setOnStatus(StatusEvent handler);
    std::atomic<bool> SynchronizeEvents{false};
    std::function<void(std::function<void()>)> postToGui;

    // Asks the thread to connect (always true: the outcome comes as a status). Numbers start again
    // at a random value and earlier requests and answers are forgotten.
    bool Connect(const std::string& host, int port, std::chrono::milliseconds connectTimeout);
    void Disconnect();
    bool isConnected() const { return connected_.load(); }

    // Queues a request; its number (the counter wraps within 16 bits).
    std::uint16_t sendRequest(char rt, std::string requestData);
    // Takes the answer to `rq` when it has come.
    bool tryGetAnswer(std::uint16_t rq, std::string& requestData);
    // Sends and waits; empty when no answer came within the time-out.
    std::string sendRequestWaitForAnswer(char rt, std::string requestData, std::chrono::milliseconds timeout);
    bool waitForAnswer(std::uint16_t rq, std::string& requestData, std::chrono::milliseconds timeout);

    // How long the rest of a started frame may take, and how long an answer waits to be taken.
    std::chrono::milliseconds frameTimeout{1000};
    std::chrono::milliseconds answerLifetime{60000};
    // For tests: the number the next Connect starts from (instead of a random one).
    void setFirstRequestId(std::uint16_t id) { fixedFirstId_ = id; }
    std::size_t pendingAnswers() const { return answerBuffer_.Count(); }

private:
    struct Answer {
        TRequest frame;
        std::chrono::steady_clock::time_point arrived;
    };
    struct Link;

    void Execute(std::stop_token stop);
    void ClientStatus(TClientStatus status, const std::string& text);
    void received(std::string& input, std::chrono::steady_clock::time_point& frameStart);
    void deliver(TRequest answer);
    void purgeOldAnswers();
    std::optional<std::string> takeAnswer(std::uint16_t rq);

    std::unique_ptr<Link> link_;
    TThreadSafeVar<bool> FConnecting;
    std::atomic<bool> connected_{false};
    std::atomic<bool> disconnectRequested_{false};
    TThreadSafeVar<std::shared_ptr<AnswerEvent>> onAnswer_;
    TThreadSafeVar<std::shared_ptr<StatusEvent>> onStatus_;
    TThreadSafeQueue<TClientStatusRecord> statusQueue_;
    TThreadSafeQueue<TRequest> requestQueue_;
    TThreadSafeList<Answer> answerBuffer_;
    std::atomic<std::uint16_t> FRequestID{0};
    std::optional<std::uint16_t> fixedFirstId_;
    std::jthread thread_;
};

} // namespace ordexa
