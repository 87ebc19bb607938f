#pragma once
// TTcpCmdClient: a line-oriented TCP client for instrument programs: one command line out, one reply
// line back, every step under a deadline. Blocking; meant for the thread that talks to the
// instrument.
#include <chrono>
#include <memory>
#include <string>

#include "support/Errors.h"

namespace ordexa {

// The link could not be made, broke, or brought something that is not a reply line.
class ETcpLinkError : public EOrdexaError {
public:
    using EOrdexaError::EOrdexaError;
};

class TTcpCmdClient {
public:
    // Replies longer than this without a line end are refused (and the connection closed).
    static constexpr std::size_t maxLineLength = 4096;

    TTcpCmdClient();
    ~TTcpCmdClient();
    TTcpCmdClient(const TTcpCmdClient&) = delete;
    TTcpCmdClient& operator=(const TTcpCmdClient&) = delete;

    // Changing either closes the connection.
    void setHost(const std::string& host);
    void setPort(int port);
    const std::string& host() const { return host_; }
    int port() const { return port_; }

    // Resolves and connects within `timeout`; the same time-out then applies to each read.
    // ETcpLinkError when it cannot.
    void Connect(std::chrono::milliseconds timeout);
    void Disconnect();
    bool Connected() const;

    // Writes `command` + CR LF and reads one line ended by LF within `timeout` (its CR LF removed).
    // Nothing within the time-out, or a closed connection, gives an empty reply and closes the
    // connection; not connected gives an empty reply. A line over maxLineLength raises.
    std::string queryHost(const std::string& command, std::chrono::milliseconds timeout);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
    std::string host_;
    int port_ = 0;
};

} // namespace ordexa
