#include "PtyPeer.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace ordexa::peers {

namespace {
constexpr int kQuietMs = 8;
}

TPtyPeer::TPtyPeer(Script script) : script_(std::move(script)) {
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master_, &slave, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    termios tio{};
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
    slaveKeep_ = slave;
    slavePath_ = name;
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

TPtyPeer::~TPtyPeer() {
    thread_.request_stop();
    if (thread_.joinable())
        thread_.join();
    if (master_ >= 0)
        ::close(master_);
    if (slaveKeep_ >= 0)
        ::close(slaveKeep_);
}

std::vector<std::string> TPtyPeer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void TPtyPeer::hangUp() {
    thread_.request_stop();
    if (thread_.joinable())
        thread_.join();
    ::close(master_);
    master_ = -1;
}

void TPtyPeer::run(std::stop_token stop) {
    std::string pending;
    char chunk[1024];
    while (!stop.stop_requested()) {
        pollfd p{master_, POLLIN, 0};
        const int ready = ::poll(&p, 1, pending.empty() ? 20 : kQuietMs);
        if (ready > 0 && (p.revents & POLLIN)) {
            const ssize_t n = ::read(master_, chunk, sizeof chunk);
            if (n > 0)
                pending.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        if (ready > 0 && !(p.revents & POLLIN)) {
            // Nobody has the slave open: wait for the program to open it.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (pending.empty())
            continue;
        const std::string request = std::move(pending);
        pending.clear();
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        for (const TPiece& piece : script_(request)) {
            const auto until = std::chrono::steady_clock::now() + piece.delay;
            while (std::chrono::steady_clock::now() < until && !stop.stop_requested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (stop.stop_requested())
                return;
            if (!piece.bytes.empty())
                (void)!::write(master_, piece.bytes.data(), piece.bytes.size());
        }
    }
}

} // namespace ordexa::peers
