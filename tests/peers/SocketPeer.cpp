/*
 * Serves scripted replies on a listening socket, either TCP on the loopback interface or a Unix
 * socket path. Each constructor binds and listens, then calls start, which launches a jthread
 * running run. run polls the listener, accepts one client at a time and hands it to serve. serve
 * cuts complete requests out of the received bytes with framer_, records each one under mutex_ so
 * that requests() can copy them from the test thread, and sends the script's pieces after their
 * delays. The destructor stops and joins that thread before it closes the listener, because the
 * thread polls listener_.
 */
#include "SocketPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace ordexa::peers {

TSocketPeer::TSocketPeer(Framer framer, Script script) : framer_(std::move(framer)), script_(std::move(script)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0)
        throw std::runtime_error("socket failed");
    int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname below reads the chosen one back into
    // port_.
    addr.sin_port = 0;
    // Backlog 4: while one client is being served, later connections wait in the queue until serve
    // returns.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 4) != 0)
        throw std::runtime_error("bind/listen failed");
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // start comes last, once listener_, framer_ and script_ are set, because the thread uses them
    // right away.
    start();
}

TSocketPeer::TSocketPeer(const std::string& unixPath, Framer framer, Script script)
    : framer_(std::move(framer)), script_(std::move(script)), unixPath_(unixPath) {
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path needs room for a terminator, so a path of exactly sizeof sun_path characters is
    // refused; addr was zero-filled, so the copy below stays terminated.
    if (listener_ < 0 || unixPath.size() >= sizeof addr.sun_path)
        throw std::runtime_error("unix socket failed");
    // The unlink removes a socket file left at the path, which would otherwise make bind fail; its
    // own failure (no such file) is ignored.
    unixPath.copy(addr.sun_path, unixPath.size());
    ::unlink(unixPath.c_str());
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 4) != 0)
        throw std::runtime_error("bind/listen failed on " + unixPath);
    start();
}

void TSocketPeer::start() {
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

TSocketPeer::~TSocketPeer() {
    // The thread checks the token at least every 20 ms (poll timeout) or 1 ms (delay sleep), so
    // the join returns within about that time.
    thread_.request_stop();
    if (thread_.joinable())
        thread_.join();
    ::close(listener_);
    if (!unixPath_.empty())
        ::unlink(unixPath_.c_str());
}

std::vector<std::string> TSocketPeer::requests() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller can read it while the thread keeps appending.
    return requests_;
}

std::size_t TSocketPeer::lineFramer(const std::string& received) {
    const std::size_t lf = received.find('\n');
    // Length includes the LF: "ab\r\ncd" gives 4 ("ab\r\n"); with no LF, 0 means wait for more
    // bytes.
    return lf == std::string::npos ? 0 : lf + 1;
}

void TSocketPeer::run(std::stop_token stop) {
    while (!stop.stop_requested()) {
        pollfd p{listener_, POLLIN, 0};
        // A timeout or poll error just loops, so a stop request is seen within 20 ms.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        int on = 1;
        // Nagle's delay is switched off only for TCP, so each small script piece is sent at once.
        if (unixPath_.empty())
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // Counted before serving, so a test sees the connection while it is still open.
        ++connections_;
        serve(client, stop);
        ::close(client);
    }
}

bool TSocketPeer::serve(int client, std::stop_token& stop) {
    std::string pending;
    char chunk[4096];
    while (!stop.stop_requested()) {
        std::size_t length;
        // One recv may hold several requests, so all complete ones are answered before more bytes
        // are read.
        while ((length = framer_(pending)) > 0) {
            const std::string request = pending.substr(0, length);
            pending.erase(0, length);
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
            }
            // The script runs outside the lock; only the record of the request is guarded.
            for (const TPiece& piece : script_(request)) {
                const auto until = std::chrono::steady_clock::now() + piece.delay;
                // The delay is slept in 1 ms steps so that a stop request ends it early.
                while (std::chrono::steady_clock::now() < until) {
                    if (stop.stop_requested())
                        return false;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                if (!piece.bytes.empty())
                    (void)!::send(client, piece.bytes.data(), piece.bytes.size(), MSG_NOSIGNAL);
                // A hang-up ends the connection after its bytes; later pieces and unprocessed
                // bytes are dropped.
                if (piece.hangUp)
                    return true;
            }
        }
        pollfd p{client, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
        // recv returns 0 on an orderly close and a negative value on error; both end this client.
        if (n <= 0)
            return true; // the client went away
        pending.append(chunk, static_cast<std::size_t>(n));
    }
    return false;
}

} // namespace ordexa::peers
