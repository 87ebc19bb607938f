/*
 * Drives the two serial motor controllers. A move takes the move lock, checks the target against
 * the limits, opens the port, sends one fixed-format command with up to three tries and closes the
 * port again; only with a reply (or in simulation) does it store the new angle, log the move and
 * raise onMoved. A polar move also passes the angle to the polar-angle subscriber. Degrees become
 * controller counts by fixed scale factors.
 */
#include "acquisition/Manipulator.h"

#include "acquisition/PolarNotifier.h"
#include "acquisition/VokCOM.h"
#include "support/Config.h"
#include "support/DateTime.h"
#include "support/NumberText.h"

namespace ordexa {

namespace {

constexpr int kAttempts = 3;
// The waits passed to Query on each try, in milliseconds.
constexpr int kFirstByteMs = 500, kNextByteMs = 50;

} // namespace

TManipulator::TManipulator() = default;
TManipulator::~TManipulator() = default;

TAngleLimits TManipulator::limits() const {
    return {getDefault("Manipulator", "Az_Min", -100.0), getDefault("Manipulator", "Az_Max", 100.0),
            getDefault("Manipulator", "Pol_Min", -60.0), getDefault("Manipulator", "Pol_Max", 90.0)};
}

// Example: Az = 45 with AzCoef 1 gives 45 * 25700 / 90 = 12850 counts; Pol = 13 gives 13 * 70000 /
// 65 = 14000.
long long TManipulator::azimuthCounts(double Az, double azCoef) {
    return roundToInt64(azCoef * Az * 25700 / 90);
}

long long TManipulator::polarCounts(double Pol) {
    return roundToInt64(Pol * 70000 / 65);
}

// Example: azimuthCommand(45, 1) is "@17 134 12850 200000 45000000 0 0".
std::string TManipulator::azimuthCommand(double Az, double azCoef) {
    return "@17 134 " + formatInt(azimuthCounts(Az, azCoef)) + " 200000 45000000 0 0";
}

std::string TManipulator::polarCommand(double Pol) {
    return "@16 134 " + formatInt(polarCounts(Pol)) + " 200000 153687100 0 0";
}

std::unique_lock<std::mutex> TManipulator::beginMove() {
    // try_to_lock makes a second move fail at once instead of queueing; the lock moves to the
    // caller and is released when its move returns or throws.
    std::unique_lock lock(moveLock_, std::try_to_lock);
    if (!lock.owns_lock())
        throw EManipulatorException("Manipulator is busy: another move is under way");
    return lock;
}

void TManipulator::checkRange(const char* axis, double value, double low, double high) const {
    // Inclusive bounds; NaN fails the lower test.
    if (value > high || !(value >= low))
        throw EManipulatorException(std::string(axis) + " angle =" + formatFixed(value, 2) + " is out of range " +
                                    formatFixed(low, 2) + " to " + formatFixed(high, 2));
}

void TManipulator::checkLimits(bool azimuth, double angle) const {
    const TAngleLimits l = limits();
    if (azimuth)
        checkRange("Az", angle, l.azMin, l.azMax);
    else
        checkRange("Pol", angle, l.polMin, l.polMax);
}

std::string TManipulator::MoveAz(double Az) {
    return move(true, Az);
}

std::string TManipulator::MovePol(double Pol) {
    return move(false, Pol);
}

std::string TManipulator::move(bool azimuth, double angle) {
    auto lock = beginMove();
    checkLimits(azimuth, angle);

    std::string reply;
    if (!simulation) {
        std::unique_ptr<TVokCustomPort> port;
        // A port factory, when set, replaces the native port for every move.
        if (portFactory_) {
            port = portFactory_();
        } else {
            auto native = std::make_unique<TVokCOM>();
            port = std::move(native);
        }
        port->Setup(comport, combaud, TParity::None, TDataBits::Eight, TStopBits::One);
        try {
            port->Connect();
        } catch (const std::exception&) {
            throw EManipulatorException("Error on " + comport + " (used or missing)");
        }
        // Set only once Connect succeeded, and Closer is built after that, so Disconnect runs only
        // on a connected port.
        connected = true;
        // Every move opens and closes the port, whatever happens in between.
        struct Closer {
            TVokCustomPort& port;
            std::atomic<bool>& connected;
            ~Closer() {
                port.Disconnect();
                connected = false;
            }
        } closer{*port, connected};

        const std::string command =
            azimuth ? azimuthCommand(angle, getDefault("Manipulator", "AzCoef", 1.0)) : polarCommand(angle);
        // The loop ends at the first non-empty reply; only azimuth retries wait 100 ms on the
        // injected clock, and never after the last try.
        for (int attempt = 0; attempt < kAttempts && reply.empty(); ++attempt) {
            reply = port->Query(command, kFirstByteMs, kNextByteMs, 1, false);
            if (reply.empty() && azimuth && attempt + 1 < kAttempts)
                clock_->sleep(std::chrono::milliseconds(100));
        }
        if (reply.empty()) {
            // The logged positions are still the old ones, since nothing is stored before the
            // throw.
            log.add(formatDateTimeIso(nowDateTime()) + " (Pol=" + formatGeneral(PolPos.load()) + ",Az=" +
                    formatGeneral(AzPos.load()) + ") ! " + (azimuth ? "Az=" : "Pol=") + formatGeneral(angle) +
                    " not confirmed");
            throw EManipulatorException(std::string(azimuth ? "Azimuth" : "Polar") + " controller on " + comport +
                                        " did not answer " + formatInt(kAttempts) + " times; the " +
                                        (azimuth ? "azimuth" : "polar angle") + " was not moved to " +
                                        formatGeneral(angle));
        }
    }
    if (azimuth) {
        // In simulation the reply is empty and the target is stored as reached.
        AzPos = angle;
    } else {
        PolPos = angle;
        sendMsg();
    }
    logMove(reply);
    onMoved.raise();
    return reply;
}

void TManipulator::logMove(const std::string& reply) {
    log.add(formatDateTimeIso(nowDateTime()) + " (Pol=" + formatGeneral(PolPos.load()) + ",Az=" +
            formatGeneral(AzPos.load()) + ") > " + reply);
}

void TManipulator::GoHome() {
    // Azimuth goes first; if it throws, polar is not moved.
    MoveAz(0);
    MovePol(0);
}

void TManipulator::sendMsg() {
    // Without a subscriber nothing is sent.
    if (TPolarNotifier* notifier = notifier_.load())
        notifier->notify(PolPos.load());
}

} // namespace ordexa
