#pragma once
// A device at the far end of a pseudo terminal: the program opens `slavePath()` as its serial port,
// the peer reads what the program writes and answers from a script. A request is everything written
// before the line falls quiet for a few milliseconds (the motor controllers' commands carry no line
// end). Each answer is a list of pieces, each sent after its own delay, so a script can be slow,
// silent, send garbage, send half a line, or hang up.
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ordexa::peers {

// One piece of an answer: `bytes` sent `delay` after the previous piece; with `hangUp` the peer then
// drops the connection (TCP peers).
struct TPiece {
    std::chrono::milliseconds delay{0};
    std::string bytes;
    bool hangUp = false;
};

class TPtyPeer {
public:
    using Script = std::function<std::vector<TPiece>(const std::string& request)>;

    explicit TPtyPeer(Script script);
    ~TPtyPeer();
    TPtyPeer(const TPtyPeer&) = delete;
    TPtyPeer& operator=(const TPtyPeer&) = delete;

    const std::string& slavePath() const { return slavePath_; }
    // Every request received, in order.
    std::vector<std::string> requests() const;
    // Closes the master side: the program's port sees the line hang up.
    void hangUp();

private:
    void run(std::stop_token stop);

    Script script_;
    int master_ = -1;
    int slaveKeep_ = -1; // keeps the line alive between the program's opens
    std::string slavePath_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::jthread thread_;
};

} // namespace ordexa::peers
