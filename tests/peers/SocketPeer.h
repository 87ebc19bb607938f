#pragma once
// A server answering each request from a script: over TCP on the loopback interface at a free port,
// or over a Unix socket at a given path (the motor program).
// `framer` says how long the first complete request in the received bytes is (0: not complete yet),
// so the same server serves line protocols and framed binary ones. One connection at a time; a
// new one is accepted after the previous was dropped.
#include "PtyPeer.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ordexa::peers {

class TSocketPeer {
public:
    using Framer = std::function<std::size_t(const std::string& received)>;
    using Script = std::function<std::vector<TPiece>(const std::string& request)>;

    TSocketPeer(Framer framer, Script script);
    TSocketPeer(const std::string& unixPath, Framer framer, Script script);
    ~TSocketPeer();
    TSocketPeer(const TSocketPeer&) = delete;
    TSocketPeer& operator=(const TSocketPeer&) = delete;

    int port() const { return port_; }
    std::vector<std::string> requests() const;
    int connections() const { return connections_.load(); }

    // Requests end at LF (the LF and a CR before it belong to the request).
    static std::size_t lineFramer(const std::string& received);

private:
    void run(std::stop_token stop);
    bool serve(int client, std::stop_token& stop);

    Framer framer_;
    Script script_;
    void start();
    int listener_ = -1;
    std::string unixPath_;
    int port_ = 0;
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::jthread thread_;
};

} // namespace ordexa::peers
