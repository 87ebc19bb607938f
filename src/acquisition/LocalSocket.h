#pragma once
// Unix-domain sockets between this program and companion programs of the same user (the motor
// program, polar-angle subscribers). They live in the user's runtime folder, are created owner-only,
// and every peer is checked to run as this user. Messages are text lines "<number> <wParam> <lParam>".
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "support/Errors.h"

namespace ordexa {

class ELocalSocketError : public EOrdexaError {
public:
    using EOrdexaError::EOrdexaError;
};

// $XDG_RUNTIME_DIR, else a folder of this user's own under the temporary folder (created 0700).
std::filesystem::path runtimeFolder();

// An open socket; closed when it goes.
class TLocalSocket {
public:
    TLocalSocket() = default;
    explicit TLocalSocket(int fd) : fd_(fd) {}
    ~TLocalSocket() { close(); }
    TLocalSocket(TLocalSocket&& other) noexcept : fd_(other.fd_), input_(std::move(other.input_)) { other.fd_ = -1; }
    TLocalSocket& operator=(TLocalSocket&& other) noexcept;
    TLocalSocket(const TLocalSocket&) = delete;
    TLocalSocket& operator=(const TLocalSocket&) = delete;

    // Connects to a listening socket; nothing when nobody listens there.
    static std::optional<TLocalSocket> connectTo(const std::filesystem::path& path);

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void close();
    // Whether the program at the other end runs as this user.
    bool peerIsThisUser() const;
    // Writes the whole line (a LF is added). False when the other end has gone.
    bool writeLine(const std::string& line);
    // The next line (without its LF) within `timeout`; nothing on time-out, a closed connection or
    // a line longer than 1 KiB (the connection is then closed).
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);

private:
    int fd_ = -1;
    std::string input_;
};

// A listening socket at `path`, owner-only; a stale socket file is replaced, one that a running
// program still listens on is not (ELocalSocketError).
class TLocalListener {
public:
    explicit TLocalListener(std::filesystem::path path);
    ~TLocalListener();
    TLocalListener(const TLocalListener&) = delete;
    TLocalListener& operator=(const TLocalListener&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The next connection within `timeout`, if any.
    std::optional<TLocalSocket> accept(std::chrono::milliseconds timeout);

private:
    std::filesystem::path path_;
    int fd_ = -1;
};

// "<message> <wParam> <lParam>" and back.
std::string formatLocalMessage(long long message, long long wParam, long long lParam);
bool parseLocalMessage(const std::string& line, long long& message, long long& wParam, long long& lParam);

} // namespace ordexa
