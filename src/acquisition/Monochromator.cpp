/*
 * Drives the beamline monochromator through short text commands, or answers them itself in
 * simulation. Every read or move goes through sendCommand, which takes the command lock, opens the
 * transport that the host name selects, and makes up to four attempts through queryOnce. reload
 * and logMesh parse replies of the form "<key> <value> ..." into the atomic values. SetEnergy
 * takes the move lock and checks the target against the configured limits, then either simulates
 * the move or hands it to runMove. runMove sends the set command and polls GetState until the move
 * ends, raising onMoved at each stage. Status text has its own mutex, so it can be read while a
 * command holds the command lock.
 */
#include "acquisition/Monochromator.h"

#include <algorithm>
#include <cmath>

#include "acquisition/TcpCmdClient.h"
#include "acquisition/VokCOM.h"
#include "support/Config.h"
#include "data/Startup.h"
#include "support/DateTime.h"
#include "support/NumberText.h"
#include "support/TextSplit.h"
#include "support/TextUtils.h"

namespace ordexa {

using std::chrono::milliseconds;

namespace {

// The number of attempts for each command in sendCommand, for each set command in runMove, and for
// each mesh read in logMesh.
constexpr int kAttempts = 4;
// Bounds both the TCP connect and each TCP query.
constexpr milliseconds kTcpTimeout{1000};
// Passed as the first two wait arguments of every serial query.
constexpr int kSerialFirst = 1000, kSerialNext = 100;
// The number of polls in a row that must find the energy within tolerance to end an energy move
// even without "state: ok". At 200 ms sleep per poll, that is at least 4 s plus the time the
// commands take.
constexpr int kSettledPolls = 20;

// Collects words by calling nextWord from a running position until it returns an empty word.
std::vector<std::string> words(const std::string& reply) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    for (;;) {
        const std::string_view word = nextWord(reply, pos);
        if (word.empty())
            break;
        out.emplace_back(word);
    }
    return out;
}

// Compares the first five characters without regard to case, so "Error: busy" and "ERROR" count as
// errors. A reply shorter than five characters, such as "err", does not.
bool isErrorReply(const std::string& reply) {
    return asciiLower(reply.substr(0, 5)) == "error";
}

// The value of a reply "<key> <value> ..." with exactly `count` words, when it is one.
bool replyValue(const std::string& reply, int resultType, const char* key, std::size_t count, double& value) {
    // Only a reply that sendCommand marked usable (resultType 1) is parsed. Callers pass a count
    // of 2 or 3, so w[0] and w[1] exist once the size matches. For example, "energy: 400.5 eV" has
    // three words, key "energy:" and value 400.5.
    if (resultType != 1)
        return false;
    const auto w = words(reply);
    if (w.size() != count || asciiLower(w[0]) != key)
        return false;
    return tryParseDouble(w[1], value);
}

std::string inQuotes(const std::string& text) {
    return "\"" + text + "\"";
}

// The timestamp that starts each status line and the simulated "gettime" reply.
std::string stamp() {
    return formatDateTimeIso(nowDateTime());
}

} // namespace

// With the loopback name as host, isSerialHost is false, so a fresh object uses TCP until host is
// changed.
TMonochromator::TMonochromator() : host(loopbackHostName) {}

// Takes the command lock so the transport is not closed in the middle of another thread's command.
TMonochromator::~TMonochromator() {
    std::lock_guard lock(lock_);
    disconnectLocked();
}

// The limits are read from the configuration on each call, so an edit applies to the next move.
// Both default to 0, so until they are set, only a target of exactly 0 passes.
TMonochromator::AxisLimits TMonochromator::axisLimits(TMonoAxis axis) {
    const std::string name = axisName(axis);
    return {getDefault("Monochromator", name + "_Min", 0.0), getDefault("Monochromator", name + "_Max", 0.0)};
}

// Anything other than PM or PG falls through to "E", including an out-of-range value cast from an
// int by setEnergy(int).
std::string TMonochromator::axisName(TMonoAxis axis) {
    switch (axis) {
    case TMonoAxis::axisPM:
        return "PM";
    case TMonoAxis::axisPG:
        return "PG";
    case TMonoAxis::axisE:
        break;
    }
    return "E";
}

std::string TMonochromator::status() const {
    std::lock_guard lock(statusMutex_);
    return status_;
}

void TMonochromator::setStatus(const std::string& text) {
    std::lock_guard lock(statusMutex_);
    status_ = text;
}

// Each status line is the timestamp, " > ", then the current status.
void TMonochromator::logStatus() {
    log.add(stamp() + " > " + status());
}

// The setting is in seconds and is clamped to between 1 s and one day. For example, 0.2 gives 1000
// ms and the default 600 gives 600000 ms.
milliseconds TMonochromator::moveTimeout() {
    const double seconds = getDefault("Monochromator", "MoveTimeout", 600.0);
    return milliseconds(static_cast<long long>(std::clamp(seconds, 1.0, 86400.0) * 1000));
}

// Each stored value defaults to the current one, so a missing key leaves that value unchanged.
void TMonochromator::loadState() {
    energy = getDefault("Monochromator", "energy", energy.load());
    pg = getDefault("Monochromator", "pg", pg.load());
    pm = getDefault("Monochromator", "pm", pm.load());
    cff = getDefault("Monochromator", "cff", cff.load());
}

void TMonochromator::saveState() const {
    setDefault("Monochromator", "energy", energy.load());
    setDefault("Monochromator", "pg", pg.load());
    setDefault("Monochromator", "pm", pm.load());
    setDefault("Monochromator", "cff", cff.load());
}

// --- transport ----------------------------------------------------------------------------------------

bool TMonochromator::isSerialHost(const std::string& name) {
    // Any "/dev/" path is serial. Otherwise the name must be "com" in any case followed by one or
    // two digits: "COM3" and "com12" are serial, while "COM123" and "COMx" go to TCP.
    if (name.rfind("/dev/", 0) == 0)
        return true;
    if ((name.size() != 4 && name.size() != 5) || asciiLower(name.substr(0, 3)) != "com")
        return false;
    return std::all_of(name.begin() + 3, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The public Connect and Disconnect take the command lock. The *Locked variants expect the caller
// to hold it already.
void TMonochromator::Connect() {
    std::lock_guard lock(lock_);
    connectLocked();
}

void TMonochromator::Disconnect() {
    std::lock_guard lock(lock_);
    disconnectLocked();
}

void TMonochromator::setSimulation(bool on) {
    std::lock_guard lock(lock_);
    // exchange returns the previous value, so only a real change closes the transport. The next
    // command then reconnects in the new mode.
    if (simulation.exchange(on) != on)
        disconnectLocked();
}

void TMonochromator::connectLocked() {
    // While connected, a changed host or mode is not picked up until something disconnects.
    if (connected_)
        return;
    // Simulation is checked before the host, so no device is opened while it is on.
    if (simulation) {
        connectionType_ = TMonoCon::mcSimulation;
        connected_ = true;
        return;
    }
    if (isSerialHost(host)) {
        connectionType_ = TMonoCon::mcSerial;
        // The serial object is made once and kept. Setup on every connect applies the current host
        // and baud rate.
        if (!com_)
            com_ = std::make_unique<TVokCOM>();
        com_->Setup(host, combaud, TParity::None, TDataBits::Eight, TStopBits::One);
        try {
            com_->Connect();
        } catch (const std::exception&) {
            throw EMonochromatorException("Error on serial port " + host + " (used or missing)");
        }
    } else {
        // An exception from the TCP connect propagates unchanged, and connected_ stays false.
        connectionType_ = TMonoCon::mcTCP;
        if (!tcpClient_)
            tcpClient_ = std::make_unique<TTcpCmdClient>();
        tcpClient_->setHost(host);
        tcpClient_->setPort(port);
        tcpClient_->Connect(kTcpTimeout);
    }
    connected_ = true;
}

// Closes whichever transports exist, whatever the connection type. connectionType_ keeps its
// value.
void TMonochromator::disconnectLocked() {
    if (com_)
        com_->Disconnect();
    if (tcpClient_)
        tcpClient_->Disconnect();
    connected_ = false;
}

std::string TMonochromator::simulatedReply(const std::string& cmd) {
    // Matches only the first word, without regard to case. The reply shapes match the device's, so
    // replyValue parses them the same way: three words for energy, PM and PG, two for Cff and mc.
    const auto w = words(cmd);
    const std::string name = w.empty() ? std::string() : asciiLower(w[0]);
    if (name == "getenergy")
        return "energy: " + formatGeneral(energy.load(), 7) + " eV";
    if (name == "getcff")
        return "cff: " + formatGeneral(cff.load(), 7);
    if (name == "getpm")
        return "pm: " + formatGeneral(pm.load(), 12) + " steps";
    if (name == "getpg")
        return "pg: " + formatGeneral(pg.load(), 12) + " steps";
    if (name == "getmc") {
        std::uniform_real_distribution<double> u(0, 1);
        // 40/(E+1) with up to 2% added noise; for E = 399 this gives 0.1 to 0.102.
        return "mc: " + formatGeneral((1 + 0.02 * u(random_)) * 40 / (energy.load() + 1), 7);
    }
    if (name == "getstate")
        return "state: ok";
    if (name == "gettime")
        return "time: " + stamp();
    if (name == "setenergy" || name == "setpm" || name == "setpg" || name == "stop")
        return "ok";
    // Starts with "error", so sendCommand counts it as a failed attempt and retries.
    return "error: unknown command";
}

// One exchange on the open transport, logged. Called with the command lock held.
std::string TMonochromator::queryOnce(const std::string& cmd) {
    if (connectionType_ == TMonoCon::mcSimulation) {
        const std::string reply = simulatedReply(cmd);
        log.add("# > " + inQuotes(cmd));
        log.add("# < " + inQuotes(reply));
        lastCmdTime_ = clock_->now();
        return reply;
    }
    if (connectionType_ == TMonoCon::mcSerial) {
        // After sendCommand disconnects between attempts, this reopens the serial port. When the
        // port is already open it does nothing.
        connectLocked();
        std::string reply = com_->Query(cmd + "\r\n", kSerialFirst, kSerialNext, 1, false);
        log.add("# > " + inQuotes(cmd));
        log.add("# < " + inQuotes(reply));
        lastCmdTime_ = clock_->now();
        // Only the serial reply is lowercased. replyValue, isErrorReply and runMove's state check
        // lower the text themselves, so TCP replies parse the same way.
        return asciiLower(reply);
    }
    // TCP: not connected means one more try to connect, then a fresh client once more.
    if (!tcpClient_ || !tcpClient_->Connected()) {
        // After a 100 ms pause the existing client reconnects. If that fails, a fresh client gets
        // one more try, and a second failure propagates to sendCommand as one transport failure.
        clock_->sleep(milliseconds(100));
        try {
            if (!tcpClient_)
                tcpClient_ = std::make_unique<TTcpCmdClient>();
            tcpClient_->setHost(host);
            tcpClient_->setPort(port);
            tcpClient_->Connect(kTcpTimeout);
        } catch (const std::exception&) {
            tcpClient_.reset();
            clock_->sleep(milliseconds(100));
            tcpClient_ = std::make_unique<TTcpCmdClient>();
            tcpClient_->setHost(host);
            tcpClient_->setPort(port);
            tcpClient_->Connect(kTcpTimeout);
        }
    }
    const std::string reply = tcpClient_->queryHost(cmd, kTcpTimeout);
    const auto end = clock_->now();
    // The log line for the command carries the time since the previous exchange ended.
    // lastCmdTime_ is updated after every exchange in every mode.
    const auto sincePrevious = std::chrono::duration_cast<milliseconds>(end - lastCmdTime_).count();
    const auto after = clock_->now();
    const auto between = std::chrono::duration_cast<milliseconds>(clock_->now() - after).count();
    log.add("# > " + inQuotes(cmd) + " " + formatInt(sincePrevious) + " ms");
    log.add("# < " + inQuotes(reply) + " " + formatInt(between) + " ms");
    lastCmdTime_ = end;
    return reply;
}

std::string TMonochromator::sendCommand(const std::string& cmd, int& resultType) {
    // The lock comes first: two threads must not connect at once, and nothing waits for the GUI
    // while it is held.
    std::lock_guard lock(lock_);
    // A failure to connect here is raised directly and does not count toward the three transport
    // failures.
    connectLocked();
    std::string reply;
    int failures = 0;
    // Stays -1 unless some attempt gives a reply that is neither empty nor an error.
    resultType = -1;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Every retry starts from a closed transport after a 250 ms pause.
        if (attempt > 0) {
            disconnectLocked();
            clock_->sleep(milliseconds(250));
        }
        try {
            reply = queryOnce(cmd);
        } catch (const std::exception&) {
            // The third exception in a call is rethrown, while earlier ones clear the reply and
            // move to the next attempt. For example, two exceptions and two error replies return
            // the last error reply with resultType -1.
            if (++failures >= 3)
                throw;
            reply.clear();
            continue;
        }
        if (!reply.empty() && !isErrorReply(reply)) {
            resultType = 1;
            break;
        }
    }
    return reply;
}

// --- reading ------------------------------------------------------------------------------------------

void TMonochromator::reload(bool onlyEnergy) {
    int result = 0;
    double value = 0;
    // The energy is read first and onMoved is raised at once, so listeners see it before the
    // slower axis reads.
    std::string reply = sendCommand("getEnergy", result);
    if (replyValue(reply, result, "energy:", 3, value))
        energy = value;
    doOnMove();
    if (!onlyEnergy) {
        reply = sendCommand("getCff", result);
        if (replyValue(reply, result, "cff:", 2, value))
            cff = value;
        reply = sendCommand("getPM", result);
        if (replyValue(reply, result, "pm:", 3, value))
            pm = value;
        reply = sendCommand("getPG", result);
        if (replyValue(reply, result, "pg:", 3, value))
            pg = value;
    }
    // During a move the status is left to the move's own messages.
    if (!moving)
        setStatus("E = " + formatGeneral(energy.load(), 7) + " eV");
    doOnMove();
}

void TMonochromator::logMesh() {
    if (simulation) {
        std::uniform_real_distribution<double> u(0, 1);
        // The same formula as the simulated "getmc" reply, without sending a command.
        mesh = (1 + 0.02 * u(random_)) * 40 / (energy.load() + 1);
        return;
    }
    // Reset to 0 so the loop runs. A reply of zero, a negative value, NaN or a malformed reply is
    // retried, up to four reads 200 ms apart. The result stays 0 when none is positive.
    mesh = 0;
    for (int attempt = 0; attempt < kAttempts && !(mesh.load() > 0); ++attempt) {
        if (attempt > 0)
            clock_->sleep(milliseconds(200));
        int result = 0;
        const std::string reply = sendCommand("GetMC", result);
        double value = 0;
        mesh = replyValue(reply, result, "mc:", 2, value) ? value : 0.0;
    }
}

// --- moving -------------------------------------------------------------------------------------------

void TMonochromator::SetEnergy(TMonoAxis axis, double axisPos) {
    // try_to_lock refuses a second move at once instead of queuing it.
    std::unique_lock moveLock(moveLock_, std::try_to_lock);
    if (!moveLock.owns_lock())
        throw EMonochromatorException("Monochromator is busy: another move is under way");
    moving = true;
    // Clears moving on every way out of SetEnergy, thrown exceptions included.
    struct MovingFlag {
        std::atomic<bool>& flag;
        ~MovingFlag() { flag = false; }
    } movingFlag{moving};

    const std::string name = axisName(axis);
    const AxisLimits limits = axisLimits(axis);
    const double high = limits.max, low = limits.min;
    // The limits are the beamline's, set by hand: the message says where (both are 0 until then).
    // Written so that a target that is not a number is refused too.
    if (!(axisPos >= low && axisPos <= high))
        throw EMonochromatorException("Monochromator error: " + name + " out of range: " + formatGeneral(axisPos) +
                                      " (allowed " + formatGeneral(low) + " to " + formatGeneral(high) +
                                      "; set by " + name + "_Min and " + name +
                                      "_Max in [Monochromator] of defaults.ini)");

    // Energy targets are written with 7 significant digits, PM and PG positions with 12.
    const std::string command =
        (axis == TMonoAxis::axisE ? "setEnergy " : axis == TMonoAxis::axisPM ? "setPM " : "setPG ") +
        formatGeneral(axisPos, axis == TMonoAxis::axisE ? 7 : 12);
    setStatus("Sending " + command);
    logStatus();

    // An energy target of 0 is not sent. On a real device it re-reads the energy and reports it.
    // It passes the range check under the default limits of 0 to 0.
    if (axis == TMonoAxis::axisE && axisPos == 0) {
        if (!simulation)
            reload(true);
        lastAxis = TMonoAxis::axisE;
        setStatus("E = " + formatGeneral(energy.load(), 7) + " eV");
        doOnMove();
        return;
    }

    if (simulation) {
        // A simulated move settles in [Monochromator] SimulationSettle ms, half before "Waiting".
        const milliseconds settle(std::max(0, getDefault("Monochromator", "SimulationSettle", 100)));
        setStatus("Start");
        doOnMove();
        clock_->sleep(settle / 2);
        setStatus("Waiting");
        logStatus();
        clock_->sleep(settle - settle / 2);
        setStatus("End");
        doOnMove();
        (axis == TMonoAxis::axisE ? energy : axis == TMonoAxis::axisPM ? pm : pg) = axisPos;
        lastAxis = axis;
        setStatus("E = " + formatGeneral(energy.load(), 7));
        logStatus();
        return;
    }

    // runMove reports refusal, time-out and stop through error and stopped. Only exceptions from
    // the transport arrive here, and they are appended to any error already collected.
    std::string error;
    bool stopped = false;
    try {
        runMove(axis, axisPos, command, error, stopped);
    } catch (const std::exception& e) {
        error = (error.empty() ? std::string() : error + "\r\n") + e.what();
        setStatus("Error: " + error);
        logStatus();
        doOnMove();
        throw EMonochromatorException(error);
    }
    // A stop replaces any error with this message. runMove has already cleared the error in that
    // case.
    if (stopped)
        error = "Monochromator move to " + name + "=" + formatGeneral(axisPos, 6) +
                " was stopped before it settled";
    if (!error.empty())
        throw EMonochromatorException(error);
}

void TMonochromator::runMove(TMonoAxis axis, double axisPos, const std::string& command, std::string& error,
                             bool& stopped) {
    const std::string name = axisName(axis);
    // The energy tolerance used to count settled polls, in the energy's own unit.
    const double tolerance = getDefault("Monochromator", "energyDelta", 0.05);
    setStatus("Start");
    doOnMove();

    auto badRespond = [&](const std::string& reply, const std::string& cmd) {
        return "Monochromator bad respond (" + inQuotes(reply) + ") after command " + inQuotes(cmd);
    };
    bool accepted = false;
    // Each refused set command is logged, followed by a 1 s wait, a "stop" command and another 1 s
    // wait before the next try.
    for (int attempt = 1; attempt <= kAttempts && !accepted; ++attempt) {
        int result = 0;
        const std::string reply = sendCommand(command, result);
        if (result == 1) {
            accepted = true;
            error.clear();
            break;
        }
        log.add("% err tune #" + formatInt(attempt));
        error = badRespond(reply, command);
        clock_->sleep(milliseconds(1000));
        sendCommand("stop", result);
        clock_->sleep(milliseconds(1000));
    }
    // A stop asked for before this point is cleared. Only a stop during the polling ends the wait.
    dostop = false;

    // When all four tries were refused, there is no polling, and error holds the last bad reply.
    if (accepted) {
        // The deadline is fixed once, when polling starts.
        const auto deadline = clock_->now() + moveTimeout();
        int settled = 0;
        for (int poll = 1;; ++poll) {
            clock_->sleep(milliseconds(200));
            int result = 0;
            const std::string reply = sendCommand("GetState", result);
            // A failed GetState does not end the loop. The next good poll clears the error, so
            // only the last poll's failure survives.
            const bool failed = result != 1;
            if (failed) {
                log.add("% err getstate #" + formatInt(poll));
                error = badRespond(reply, "GetState");
            } else {
                error.clear();
            }
            setStatus("Waiting for " + name + "=" + formatGeneral(axisPos, 6) + " (" + formatInt(poll) + ")");
            log.add(stamp() + " > " + status() + " " + inQuotes(error));
            doOnMove();
            // An energy move re-reads only the energy. A PM or PG move re-reads every value.
            reload(axis == TMonoAxis::axisE);
            if (axis == TMonoAxis::axisE)
                settled = std::abs(energy.load() - axisPos) <= tolerance ? settled + 1 : 0;
            // Trimmed and lowercased, so "State: OK\r\n" ends the move as well.
            const bool ok = !failed && asciiLower(trim(reply)) == "state: ok";
            if (ok || dostop || settled >= kSettledPolls)
                break;
            // The deadline is checked after the success tests, so a poll that settles at the
            // deadline still counts as success.
            if (clock_->now() >= deadline) {
                error = "Monochromator did not settle at " + name + "=" + formatGeneral(axisPos, 6) +
                        " within " + formatInt(std::chrono::duration_cast<std::chrono::seconds>(moveTimeout()).count()) +
                        " s";
                break;
            }
        }
    }

    // Every outcome ends with a full re-read of all values.
    reload(false);
    // A stop becomes the stopped flag with the error cleared. SetEnergy then builds the stop
    // message.
    if (dostop) {
        stopped = true;
        error.clear();
    }
    setStatus("End");
    doOnMove();
    setStatus(!error.empty() || stopped ? "Unknown status" : "E = " + formatGeneral(energy.load(), 7) + " eV");
    lastAxis = axis;
    logStatus();
    // A failed or stopped move raises onMoved once more after the final status is logged.
    if (!error.empty() || stopped)
        doOnMove();
}

} // namespace ordexa
