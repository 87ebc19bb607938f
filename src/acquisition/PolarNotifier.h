#pragma once
// The polar-angle notification: one outside program of this user may subscribe to the manipulator's
// polar angle. It connects to the program's subscriber socket and sends "32891 1 <its id>" ("32891 1
// 0" ends the subscription, so does closing the connection); every polar move is then sent to it as
// "32891 1 <polar angle in thousandths of a degree>". Programs of other users are turned away.
#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "acquisition/InstrumentEvent.h"
#include "acquisition/LocalSocket.h"

namespace ordexa {

class TPolarNotifier {
public:
    static constexpr long long messageNumber = 32891; // the application message base + 123

    // Listens at `socketPath` (default: "ordexa-polar.sock" in the runtime folder).
    explicit TPolarNotifier(std::filesystem::path socketPath = defaultSocketPath());
    ~TPolarNotifier();
    TPolarNotifier(const TPolarNotifier&) = delete;
    TPolarNotifier& operator=(const TPolarNotifier&) = delete;

    static std::filesystem::path defaultSocketPath();
    const std::filesystem::path& socketPath() const { return listener_.path(); }

    // The subscriber's id, 0 when there is none.
    long long subscriber() const { return subscriberId_.load(); }
    // Sends the polar angle to the subscriber, if any.
    void notify(double polarDegrees);
    // Raised on the listening thread when a subscriber comes or goes.
    TInstrumentEvent onSubscriberChanged;

private:
    void run(std::stop_token stop);
    void setSubscriber(TLocalSocket socket, long long id);

    TLocalListener listener_;
    std::mutex mutex_;
    TLocalSocket subscriberSocket_;
    std::atomic<long long> subscriberId_{0};
    std::jthread thread_;
};

} // namespace ordexa
