/*
 * Moves the manipulator through the separate motor program. Each call to the program opens a new
 * connection to motorSocket, refuses a peer of another user, sends one message line and waits for
 * one result line. move checks the target under the move lock, sends it in thousandths of a degree
 * and stores the angle the program reports as reached; without the program the user must confirm a
 * manual move shown on the GUI thread, and in simulation the target is stored directly.
 */
#include "acquisition/MSBManipulator.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "acquisition/GuiThread.h"
#include "acquisition/LocalSocket.h"
#include "support/Config.h"
#include "support/Progress.h"
#include "support/NumberText.h"

namespace ordexa {

namespace {

// The answer's line; the motor program may only answer for the message asked.
int parseResult(const std::string& line, bool& ok) {
    long long value = 0;
    // A result outside the int range counts as nonsense instead of being truncated; on failure 0
    // is returned with ok false.
    ok = tryParseInt64(line, value) && value >= INT_MIN && value <= INT_MAX;
    return static_cast<int>(value);
}

} // namespace

TAngleLimits TMSBManipulator::limits() const {
    // This kind's defaults are ±90 on both axes, unlike the base TManipulator.
    return {getDefault("Manipulator", "Az_Min", -90.0), getDefault("Manipulator", "Az_Max", 90.0),
            getDefault("Manipulator", "Pol_Min", -90.0), getDefault("Manipulator", "Pol_Max", 90.0)};
}

std::filesystem::path TMSBManipulator::motorSocket() const {
    const std::filesystem::path name = getDefault("Manipulator", "MotorSocket", "TFormMotors.sock");
    // A relative name lies in the runtime folder, which runtimeFolder may throw for; an absolute
    // one is used as it is.
    return name.is_absolute() ? name : runtimeFolder() / name;
}

// Connects and drops the connection at once; a listener run by another user counts as absent, so
// moves then fall back to the manual prompt.
bool TMSBManipulator::findTarget() const {
    auto socket = TLocalSocket::connectTo(motorSocket());
    return socket && socket->peerIsThisUser();
}

int TMSBManipulator::callMotors(long long message, long long wParam, long long lParam) {
    auto socket = TLocalSocket::connectTo(motorSocket());
    if (!socket || !socket->peerIsThisUser())
        throw EManipulatorException("Motors not found");
    // The configured wait is clamped to 0.1 s .. 1 day; the default 300 gives 300000 ms.
    const double seconds = std::clamp(getDefault("Manipulator", "MotorTimeout", 300.0), 0.1, 86400.0);
    const auto limit = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    // Set only after the connection is accepted; Clear's destructor resets it on every exit,
    // throws included, so waitingForMotors is true exactly while an answer is awaited.
    waitForCallBack = true;
    struct Clear {
        std::atomic<bool>& flag;
        ~Clear() { flag = false; }
    } clear{waitForCallBack};
    if (!socket->writeLine(formatLocalMessage(message, wParam, lParam)))
        throw EManipulatorException("The motor program closed the connection");
    const auto line = socket->readLine(limit);
    if (!line)
        throw EManipulatorException("The motor program did not answer within " + formatGeneral(seconds) + " s");
    bool ok = false;
    const int result = parseResult(*line, ok);
    if (!ok)
        throw EManipulatorException("The motor program answered \"" + line->substr(0, 80) + "\"");
    CallBackResult = result;
    return result;
}

double TMSBManipulator::move(bool azimuth, double angle) {
    auto lock = beginMove();
    checkLimits(azimuth, angle);
    double reached = angle;
    if (!simulation) {
        if (findTarget()) {
            // Example: 12.3456 degrees is sent as 12346, and an answer of 12346 records 12.346.
            const long long target = roundToInt64(angle * 1000);
            if (target < INT_MIN || target > INT_MAX)
                throw EManipulatorException("Angle out of the motor program's range: " + formatGeneral(angle));
            const bool slow = azimuth ? forceAzSlow.load() : forcePolSlow.load();
            // Example: a slow azimuth move sends 2 + 65536 = 65538.
            const long long wParam = (azimuth ? 2 : 1) + (slow ? 65536 : 0);
            reached = callMotors(moveMessage, wParam, target) / 1000.0;
        } else {
            const std::string text = std::string("Move ") + (azimuth ? "Azimuthal" : "Polar") +
                                     " axis manually to position " + formatFixed(angle, 2);
            bool confirmed = false;
            if (prompter_ && gui_)
                gui_->runSync([&] { confirmed = prompter_->confirmOkCancel("Motors not found", text); });
            // Cancel, or no prompter and GUI thread set, leaves the position as it was.
            if (!confirmed)
                throw EManipulatorException(std::string("Motors not found: the ") +
                                            (azimuth ? "azimuth" : "polar angle") + " was not moved to " +
                                            formatFixed(angle, 2));
        }
    }
    (azimuth ? AzPos : PolPos) = reached;
    // Every move is in the log, a simulated one included: it is the record of where the sample was.
    logMove({});
    onMoved.raise();
    return reached;
}

std::string TMSBManipulator::MoveAz(double Az) {
    move(true, Az);
    return {};
}

std::string TMSBManipulator::MovePol(double Pol) {
    move(false, Pol);
    return {};
}

void TMSBManipulator::readPosition() {
    if (simulation || !findTarget())
        return;
    // Each read is its own connection; polar is stored before azimuth is asked.
    PolPos = callMotors(readPositionMessage, 1, 0) / 1000.0;
    AzPos = callMotors(readPositionMessage, 2, 0) / 1000.0;
    onMoved.raise();
}

} // namespace ordexa
