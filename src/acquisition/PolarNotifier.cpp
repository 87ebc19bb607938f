/*
 * Keeps at most one subscriber for the polar angle. A background thread accepts connections on a
 * local socket and reads one subscribe or unsubscribe line from peers of this user. Between
 * accepts, it also polls the current subscriber for an unsubscribe line or a closed connection.
 * `notify` writes the angle to the subscriber from any thread. `mutex_` guards the subscriber
 * socket, and `subscriberId_` mirrors it as an atomic so `subscriber()` needs no lock.
 */
#include "acquisition/PolarNotifier.h"

#include <poll.h>

#include "support/NumberText.h"

namespace ordexa {

using std::chrono::milliseconds;

std::filesystem::path TPolarNotifier::defaultSocketPath() {
    return runtimeFolder() / "ordexa-polar.sock";
}

TPolarNotifier::TPolarNotifier(std::filesystem::path socketPath) : listener_(std::move(socketPath)) {
    // The thread starts in the body, after every member is constructed, because `run` uses
    // `listener_`, `mutex_` and the socket at once.
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

TPolarNotifier::~TPolarNotifier() {
    thread_.request_stop();
    if (thread_.joinable())
        thread_.join();
}

void TPolarNotifier::setSubscriber(TLocalSocket socket, long long id) {
    {
        std::lock_guard lock(mutex_);
        subscriberSocket_ = std::move(socket);
        // A closed or invalid socket always reports id 0, whatever id was passed.
        subscriberId_ = subscriberSocket_.valid() ? id : 0;
    }
    onSubscriberChanged.raise();
}

void TPolarNotifier::notify(double polarDegrees) {
    std::lock_guard lock(mutex_);
    if (!subscriberSocket_.valid())
        return;
    // The angle goes out in thousandths of a degree, rounded: 45.2 degrees becomes 45200.
    const long long value = roundToInt64(polarDegrees * 1000);
    // A failed write drops the subscriber at once, without raising `onSubscriberChanged`.
    if (!subscriberSocket_.writeLine(formatLocalMessage(messageNumber, 1, value))) {
        subscriberSocket_.close();
        subscriberId_ = 0;
    }
}

void TPolarNotifier::run(std::stop_token stop) {
    while (!stop.stop_requested()) {
        if (auto client = listener_.accept(milliseconds(20))) {
            long long message = 0, wParam = 0, lParam = 0;
            // Peers of other users are never read; their connection closes when `client` goes out
            // of scope.
            const auto line = client->peerIsThisUser() ? client->readLine(milliseconds(1000)) : std::nullopt;
            // A new subscription replaces the current one. A new connection sending id 0 clears
            // the current subscriber.
            if (line && parseLocalMessage(*line, message, wParam, lParam) && message == messageNumber && wParam == 1)
                setSubscriber(lParam != 0 ? std::move(*client) : TLocalSocket(), lParam);
        }
        // The subscriber may end its subscription on its connection, or just go away.
        bool gone = false;
        {
            std::lock_guard lock(mutex_);
            if (subscriberSocket_.valid()) {
                pollfd p{subscriberSocket_.fd(), POLLIN, 0};
                // The zero timeout keeps the accept loop from blocking on an idle subscriber.
                if (::poll(&p, 1, 0) > 0) {
                    long long message = 0, wParam = 0, lParam = 0;
                    const auto line = subscriberSocket_.readLine(milliseconds(50));
                    if (!line || (parseLocalMessage(*line, message, wParam, lParam) && message == messageNumber &&
                                  wParam == 1 && lParam == 0))
                        gone = true;
                }
            }
        }
        // `setSubscriber` is called outside the lock because it takes `mutex_` itself.
        if (gone)
            setSubscriber(TLocalSocket(), 0);
    }
}

} // namespace ordexa
