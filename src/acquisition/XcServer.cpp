/*
 * TCP client of the heating-control driver that does all its socket work on its own thread.
 * Connect and Disconnect only store the target and set flags; the Execute loop then connects,
 * writes one queued request per pass, reads without blocking, cuts frames out of the input and
 * drops stale answers. Callers on other threads share requestQueue_, answerBuffer_, the handlers
 * and FRequestID with that loop. Answers are matched by request number: waiters poll
 * answerBuffer_, while an installed answer handler takes the oldest answer, so
 * sendRequestWaitForAnswer removes the handler while it waits.
 */
#include "acquisition/XcServer.h"

#include <asio.hpp>
#include <mutex>
#include <random>

#include "support/NumberText.h"

namespace ordexa {

using asio::ip::tcp;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

struct TXcServer::Link {
    asio::io_context io;
    tcp::socket socket{io};
    // Guards host, port and connectTimeout, which Connect writes on the caller's thread and
    // connect reads on the loop's thread.
    std::mutex targetMutex;
    std::string host;
    int port = 0;
    milliseconds connectTimeout{2000};

    void close() {
        asio::error_code ignored;
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
    }

    // Resolves and connects within the time-out; the failure's text, empty on success.
    std::string connect() {
        std::string h;
        int p;
        milliseconds limit;
        {
            std::lock_guard lock(targetMutex);
            h = host;
            p = port;
            limit = connectTimeout;
        }
        // Closes any earlier socket so a reconnect starts from a fresh one.
        close();
        asio::error_code error = asio::error::timed_out;
        tcp::resolver resolver(io);
        tcp::resolver::results_type endpoints;
        // One deadline covers resolving and connecting together; the connect gets whatever
        // remains, but at least 1 ms.
        const auto deadline = Clock::now() + limit;
        resolver.async_resolve(h, std::to_string(p), [&](const asio::error_code& e, tcp::resolver::results_type r) {
            error = e;
            endpoints = std::move(r);
        });
        io.restart();
        io.run_for(limit);
        // The io context stops by itself only after the handler has run, so not stopped means the
        // operation is still pending at the limit.
        if (!io.stopped()) {
            // Cancelling and running to completion lets the handler finish before the locals it
            // captures by reference go out of scope.
            resolver.cancel();
            io.run();
            return "Connect to " + h + ":" + formatInt(p) + " timed out";
        }
        if (error)
            return "Cannot resolve " + h + ": " + error.message();
        error = asio::error::timed_out;
        asio::async_connect(socket, endpoints, [&](const asio::error_code& e, const tcp::endpoint&) { error = e; });
        io.restart();
        io.run_for(std::max(milliseconds(1), std::chrono::duration_cast<milliseconds>(deadline - Clock::now())));
        if (!io.stopped()) {
            // Closing the socket aborts the pending connect, and running the context lets its
            // handler finish before returning.
            close();
            io.run();
            return "Connect to " + h + ":" + formatInt(p) + " timed out";
        }
        if (error) {
            close();
            return "Cannot connect to " + h + ":" + formatInt(p) + ": " + error.message();
        }
        asio::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        // Non-blocking mode makes read_some in Execute return would_block instead of stalling the
        // loop.
        socket.non_blocking(true, ignored);
        return {};
    }
};

TXcServer::TXcServer() : link_(std::make_unique<Link>()) {
    // The loop thread runs from construction until the destructor requests a stop.
    thread_ = std::jthread([this](std::stop_token stop) { Execute(stop); });
}

TXcServer::~TXcServer() {
    // The thread is joined before the socket is closed, so it is no longer using the socket.
    thread_.request_stop();
    if (thread_.joinable())
        thread_.join();
    link_->close();
}

void TXcServer::setOnAnswer(AnswerEvent handler) {
    // An empty handler is stored as null, which stops the events.
    onAnswer_.setValue(handler ? std::make_shared<AnswerEvent>(std::move(handler)) : nullptr);
}

void TXcServer::setOnStatus(StatusEvent handler) {
    onStatus_.setValue(handler ? std::make_shared<StatusEvent>(std::move(handler)) : nullptr);
}

bool TXcServer::Connect(const std::string& host, int port, milliseconds connectTimeout) {
    std::uint16_t first;
    // A fixed first number makes numbering repeatable; otherwise it starts at random, and the
    // first request gets first + 1.
    if (fixedFirstId_) {
        first = *fixedFirstId_;
    } else {
        std::random_device random;
        first = static_cast<std::uint16_t>(random() & 0xFFFF);
    }
    FRequestID = first;
    {
        std::lock_guard lock(link_->targetMutex);
        link_->host = host;
        link_->port = port;
        link_->connectTimeout = connectTimeout;
    }
    // Requests and answers left from an earlier link are discarded.
    requestQueue_.Clear();
    answerBuffer_.Clear();
    disconnectRequested_ = false;
    // Always returns true: the outcome arrives later through the status event.
    FConnecting.setValue(true);
    return true;
}

void TXcServer::Disconnect() {
    // Cancels a connect not yet started; the loop closes an open socket on its next pass.
    FConnecting.setValue(false);
    disconnectRequested_ = true;
}

void TXcServer::ClientStatus(TClientStatus status, const std::string& text) {
    const auto handler = onStatus_.Value();
    if (!handler)
        return;
    // Each raise dequeues one record, so posted raises deliver the statuses in the order they were
    // queued.
    statusQueue_.Enqueue({status, text});
    auto raise = [this, handler] {
        if (auto record = statusQueue_.TryDequeue())
            (*handler)(record->status, record->statusText);
    };
    // Posted for another thread only when synchronization is on and a poster is set; otherwise
    // raised at once on the calling thread, usually the loop's.
    if (SynchronizeEvents && postToGui)
        postToGui(raise);
    else
        raise();
}

std::uint16_t TXcServer::sendRequest(char rt, std::string requestData) {
    // fetch_add on a 16-bit counter wraps from 65535 to 0.
    const std::uint16_t rq = static_cast<std::uint16_t>(FRequestID.fetch_add(1) + 1);
    requestQueue_.Enqueue(makeRequest(rt, rq, std::move(requestData)));
    return rq;
}

std::optional<std::string> TXcServer::takeAnswer(std::uint16_t rq) {
    // Removes the first buffered answer with this number, so with duplicates the earliest comes
    // first.
    if (auto answer = answerBuffer_.ExtractFirst([rq](const Answer& a) { return a.frame.rq == rq; }))
        return std::move(answer->frame.data);
    return std::nullopt;
}

bool TXcServer::tryGetAnswer(std::uint16_t rq, std::string& requestData) {
    auto data = takeAnswer(rq);
    requestData = data ? std::move(*data) : std::string();
    return data.has_value();
}

// Sleeps before checking the deadline, so even a zero time-out checks the buffer once before
// returning false.
bool TXcServer::waitForAnswer(std::uint16_t rq, std::string& requestData, milliseconds timeout) {
    requestData.clear();
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (auto data = takeAnswer(rq)) {
            requestData = std::move(*data);
            return true;
        }
        std::this_thread::sleep_for(milliseconds(1));
        if (Clock::now() > deadline)
            return false;
    }
}

std::string TXcServer::sendRequestWaitForAnswer(char rt, std::string requestData, milliseconds timeout) {
    // The answer event must not take the answer this call waits for.
    const auto handler = onAnswer_.ReadAndWrite(nullptr);
    std::string result;
    const std::uint16_t rq = sendRequest(rt, std::move(requestData));
    waitForAnswer(rq, result, timeout);
    onAnswer_.setValue(handler);
    return result;
}

void TXcServer::deliver(TRequest answer) {
    // Stored before the handler runs; the handler takes the oldest buffered answer, which need not
    // be this one.
    answerBuffer_.Add({std::move(answer), Clock::now()});
    const auto handler = onAnswer_.Value();
    if (!handler)
        return;
    auto raise = [this, handler] {
        if (auto first = answerBuffer_.TryExtract(0))
            (*handler)(first->frame);
    };
    if (SynchronizeEvents && postToGui)
        postToGui(raise);
    else
        raise();
}

void TXcServer::purgeOldAnswers() {
    // Drops answers that are older than answerLifetime; Execute runs this about once a second.
    const auto oldest = Clock::now() - answerLifetime;
    auto list = answerBuffer_.LockAndGetList();
    std::erase_if(*list, [oldest](const Answer& a) { return a.arrived < oldest; });
}

void TXcServer::received(std::string& input, Clock::time_point& frameStart) {
    for (;;) {
        if (input.empty())
            return;
        // There is no resynchronization inside a chunk; the next frame is found only when a later
        // read starts with a type letter.
        if (!isFrameType(static_cast<unsigned char>(input[0]))) {
            input.clear(); // not the start of a frame: everything received is garbage
            return;
        }
        // An incomplete frame starts the timer on the first pass; after frameTimeout without
        // completing, the partial bytes are discarded.
        if (input.size() < xcHeaderSize || input.size() < xcHeaderSize + framePayloadLength(input)) {
            if (frameStart == Clock::time_point{})
                frameStart = Clock::now();
            else if (Clock::now() - frameStart > frameTimeout) {
                input.clear(); // the rest never came: start again with the next bytes
                frameStart = {};
            }
            return;
        }
        // A header 'S', 0x00 0x08, 0x00 0x02 gives a length of 5 + 2 = 7 bytes.
        const std::size_t length = xcHeaderSize + framePayloadLength(input);
        TRequest answer = decodeFrame(input.substr(0, length));
        input.erase(0, length);
        // Bytes left behind a complete frame get a fresh timer start.
        frameStart = input.empty() ? Clock::time_point{} : Clock::now();
        if (answer.valid)
            deliver(std::move(answer));
    }
}

void TXcServer::Execute(std::stop_token stop) {
    std::string input;
    Clock::time_point frameStart{};
    auto lastPurge = Clock::now();
    while (!stop.stop_requested()) {
        // The request flag is cleared even when there is no open link, so a stale Disconnect
        // cannot close a later connection.
        if (disconnectRequested_.exchange(false) && connected_) {
            link_->close();
            connected_ = false;
            ClientStatus(TClientStatus::Disconnected, "Disconnected");
        }
        if (FConnecting.Value()) {
            if (!connected_) {
                ClientStatus(TClientStatus::Connecting, "Connecting");
                const std::string failure = link_->connect();
                if (failure.empty()) {
                    connected_ = true;
                    input.clear();
                    frameStart = {};
                    ClientStatus(TClientStatus::Connected, "Connected");
                } else {
                    ClientStatus(TClientStatus::Disconnected, failure);
                }
            }
            // Cleared after one attempt, whether it succeeded or not; a failed connect is not
            // retried until Connect is called again.
            FConnecting.setValue(false);
        }
        if (!connected_) {
            std::this_thread::sleep_for(milliseconds(1));
            continue;
        }
        bool worked = false;
        // At most one request is written per pass, blocking until it is sent, and the socket is
        // then made non-blocking again for the read.
        if (auto request = requestQueue_.TryDequeue()) {
            const std::string bytes = encodeFrame(*request);
            asio::error_code error;
            link_->socket.non_blocking(false, error);
            asio::write(link_->socket, asio::buffer(bytes), error);
            link_->socket.non_blocking(true, error);
            worked = true;
            // A failed write loses its request; its waiter simply times out.
            if (error) {
                link_->close();
                connected_ = false;
                ClientStatus(TClientStatus::Disconnected, "Connection lost: " + error.message());
                continue;
            }
        }
        char chunk[4096];
        asio::error_code error;
        // Non-blocking: would_block and try_again mean no data and are not treated as errors.
        const std::size_t n = link_->socket.read_some(asio::buffer(chunk), error);
        if (n > 0) {
            input.append(chunk, n);
            worked = true;
        } else if (error && error != asio::error::would_block && error != asio::error::try_again) {
            input.clear();
            link_->close();
            connected_ = false;
            ClientStatus(TClientStatus::Disconnected, error == asio::error::eof ? "Disconnected" : error.message());
            continue;
        }
        received(input, frameStart);
        if (Clock::now() - lastPurge > milliseconds(1000)) {
            purgeOldAnswers();
            lastPurge = Clock::now();
        }
        // Sleeps only on passes that neither sent nor received, so busy traffic is handled without
        // delay.
        if (!worked)
            std::this_thread::sleep_for(milliseconds(1));
    }
}

} // namespace ordexa
