/*
 * Implements the line client with Asio. Resolve, connect and read each run as an async operation
 * on a private io_context, which the calling thread runs under a deadline. Impl owns the socket
 * and a size-capped input buffer. queryHost does nothing until Connect has succeeded. Every
 * failure path, and every change of host or port, goes through close(), which shuts the socket and
 * drops buffered bytes, so the next Connect starts from nothing.
 */
#include "acquisition/TcpCmdClient.h"

#include <asio.hpp>

#include "support/NumberText.h"

namespace ordexa {

using asio::ip::tcp;

struct TTcpCmdClient::Impl {
    asio::io_context io;
    tcp::socket socket{io};
    // The cap makes async_read_until complete with not_found once maxLineLength bytes sit in the
    // buffer without a LF.
    asio::streambuf input{maxLineLength};
    bool connected = false;

    // Runs the queued operation for at most `timeout`; an operation still running is cancelled (the
    // socket closed) and false returned.
    bool runFor(std::chrono::milliseconds timeout) {
        // The previous run left io stopped, and run_for would return at once without restart.
        io.restart();
        io.run_for(timeout);
        // Stopped means the queued handler ran and no work is left; otherwise time ran out with
        // the operation pending.
        if (io.stopped())
            return true;
        asio::error_code ignored;
        // Closing the socket completes its pending operation with operation_aborted, and run()
        // then executes that handler before the caller's captured locals go out of scope.
        socket.close(ignored);
        io.run();
        return false;
    }

    void close() {
        asio::error_code ignored;
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
        input.consume(input.size());
        connected = false;
    }
};

TTcpCmdClient::TTcpCmdClient() : d_(std::make_unique<Impl>()) {}

TTcpCmdClient::~TTcpCmdClient() {
    d_->close();
}

void TTcpCmdClient::setHost(const std::string& host) {
    d_->close();
    host_ = host;
}

void TTcpCmdClient::setPort(int port) {
    d_->close();
    port_ = port;
}

bool TTcpCmdClient::Connected() const {
    return d_->connected;
}

void TTcpCmdClient::Disconnect() {
    d_->close();
}

void TTcpCmdClient::Connect(std::chrono::milliseconds timeout) {
    d_->close();
    const std::string where = host_ + ":" + formatInt(port_);
    // The port is checked after close(), so a bad port leaves the client disconnected.
    if (port_ <= 0 || port_ > 65535)
        throw ETcpLinkError("Invalid TCP port " + formatInt(port_) + " for " + host_);
    // One deadline covers resolving and connecting together.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    tcp::resolver resolver(d_->io);
    // Starts as timed_out so that a handler that never ran is not read as success.
    asio::error_code error = asio::error::timed_out;
    tcp::resolver::results_type endpoints;
    resolver.async_resolve(host_, std::to_string(port_),
                           [&](const asio::error_code& e, tcp::resolver::results_type results) {
                               error = e;
                               endpoints = std::move(results);
                           });
    if (!d_->runFor(timeout)) {
        resolver.cancel();
        throw ETcpLinkError("Connect to " + where + " timed out (host name not resolved)");
    }
    if (error)
        throw ETcpLinkError("Cannot resolve " + host_ + ": " + error.message());
    error = asio::error::timed_out;
    asio::async_connect(d_->socket, endpoints,
                        [&](const asio::error_code& e, const tcp::endpoint&) { error = e; });
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // A resolve that took 1990 of 2000 ms leaves 10 ms for the connect. One that overran still
    // gets 1 ms instead of run_for(0). An aborted connect is reported as a time-out.
    if (!d_->runFor(std::max(left, std::chrono::milliseconds(1))) || error == asio::error::operation_aborted) {
        d_->close();
        throw ETcpLinkError("Connect to " + where + " timed out");
    }
    if (error) {
        d_->close();
        throw ETcpLinkError("Cannot connect to " + where + ": " + error.message());
    }
    asio::error_code ignored;
    // Disables Nagle's delay so each short command line goes out at once; a failure to set it is
    // ignored.
    d_->socket.set_option(tcp::no_delay(true), ignored);
    d_->connected = true;
}

std::string TTcpCmdClient::queryHost(const std::string& command, std::chrono::milliseconds timeout) {
    if (!d_->connected)
        return {};
    // A reply that came after its command was given up must not answer this one.
    d_->input.consume(d_->input.size());
    asio::error_code error;
    // Bytes already waiting on the socket are read and dropped. An error from available or
    // read_some closes the connection and gives an empty reply.
    while (d_->socket.available(error) > 0 && !error) {
        char stale[512];
        d_->socket.read_some(asio::buffer(stale), error);
    }
    if (error) {
        d_->close();
        return {};
    }
    const std::string line = command + "\r\n";
    asio::write(d_->socket, asio::buffer(line), error);
    if (error) {
        d_->close();
        return {};
    }
    // Same start value as in Connect, so a read whose handler never ran counts as failed.
    error = asio::error::timed_out;
    std::size_t length = 0;
    asio::async_read_until(d_->socket, d_->input, '\n', [&](const asio::error_code& e, std::size_t n) {
        error = e;
        length = n;
    });
    const bool finished = d_->runFor(timeout);
    // not_found from a finished read means the buffer filled without a LF. Only this case raises;
    // time-outs and other errors just close and return empty.
    if (finished && error == asio::error::not_found) {
        d_->close();
        throw ETcpLinkError("The reply from " + host_ + " is longer than " + formatInt(maxLineLength) +
                            " bytes without a line end");
    }
    if (!finished || error) {
        d_->close();
        return {};
    }
    // length runs up to and including the LF, and anything after it stays in input until the next
    // query clears it.
    std::string reply(asio::buffers_begin(d_->input.data()),
                      asio::buffers_begin(d_->input.data()) + static_cast<std::ptrdiff_t>(length));
    d_->input.consume(length);
    // Strips every trailing CR and LF: "OK\r\n" gives "OK".
    while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r'))
        reply.pop_back();
    // An empty line also closes, so an empty reply always leaves Connected() false.
    if (reply.empty())
        d_->close();
    return reply;
}

} // namespace ordexa
