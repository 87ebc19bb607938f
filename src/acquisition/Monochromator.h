#pragma once
// TMonochromator: the client of the program that drives the beamline monochromator. Short text
// commands over TCP or a serial line read the photon energy, PM, PG, Cff and the mesh current, and
// move the energy or one axis and wait until the move has settled. In simulation everything is
// answered here.
//
// Threads: the panel's helper thread and the acquisition worker both send; whole commands are
// serialised by the command lock, whole moves by the move lock (a second move meanwhile is refused
// as busy). Values and status may be read from any thread. onMoved runs on the thread that made
// the change; a handler that touches windows hands the update to the GUI thread itself.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <random>
#include <string>

#include "acquisition/InstrumentClock.h"
#include "acquisition/InstrumentEvent.h"
#include "acquisition/InstrumentLog.h"
#include "data/RegionInstruments.h"
#include "support/Errors.h"

namespace ordexa {

class TTcpCmdClient;
class TVokCOM;

class EMonochromatorException : public EOrdexaError {
public:
    using EOrdexaError::EOrdexaError;
};

enum class TMonoAxis { axisE = 0, axisPM = 1, axisPG = 2 };
enum class TMonoCon { mcNone, mcSimulation, mcSerial, mcTCP };

class TMonochromator {
public:
    std::atomic<double> energy{0};
    std::atomic<double> pg{0};
    std::atomic<double> pm{0};
    std::atomic<double> cff{0};
    std::atomic<double> mesh{0}; // 0 = none
    std::atomic<TMonoAxis> lastAxis{TMonoAxis::axisE};
    std::atomic<bool> simulation{false};
    std::atomic<bool> moving{false};
    std::atomic<bool> dostop{false};
    TInstrumentLog log;
    TInstrumentEvent onMoved;
    std::atomic<void*> frame{nullptr}; // the panel showing this monochromator, if any

    // Transport settings; change them while nothing is sent.
    std::string host;
    int port = 20005;
    int combaud = 9600;

    TMonochromator();
    ~TMonochromator();
    TMonochromator(const TMonochromator&) = delete;
    TMonochromator& operator=(const TMonochromator&) = delete;

    // --- transport -----------------------------------------------------------------------------------
    // Serial for "COM" + one or two digits and for "/dev/…" device paths, TCP for anything else.
    static bool isSerialHost(const std::string& host);
    void Connect();
    void Disconnect();
    // Switching simulation on or off closes the transport; the next command opens the right one.
    void setSimulation(bool on);
    bool connected() const { return connected_.load(); }
    TMonoCon connectionType() const { return connectionType_.load(); }

    // One command with up to four attempts; resultType 1 for a usable reply, -1 when none came (the
    // last reply is still returned). Transport failures: two are retried, the third is raised.
    std::string sendCommand(const std::string& cmd, int& resultType);

    // --- reading and moving --------------------------------------------------------------------------
    // Reads the energy and, unless onlyEnergy, Cff, PM and PG. A failed or malformed answer keeps the
    // value read before.
    void reload(bool onlyEnergy);
    // Reads the mesh current into `mesh` (0 when none could be read).
    void logMesh();
    // Moves one axis and waits until it has settled. Raises EMonochromatorException when the target
    // is out of range, another move is under way, the command is refused, the move does not settle
    // within the move time-out, or it is stopped; the values then are those read last.
    void SetEnergy(TMonoAxis axis, double axisPos);
    void setEnergy(int axis, double axisPos) { SetEnergy(static_cast<TMonoAxis>(axis), axisPos); }
    // Asks a settling move to end (it ends with an error: it did not reach its target).
    void stop() { dostop = true; }

    std::string status() const;
    void setStatus(const std::string& text);

    // --- settings and test hooks ---------------------------------------------------------------------
    // Loads energy, pg, pm and cff stored at the last exit; saveState writes them back.
    void loadState();
    void saveState() const;
    void setClock(IInstrumentClock& clock) { clock_ = &clock; }
    // How long a move may take to settle before it is given up ([Monochromator] MoveTimeout, s).
    static std::chrono::milliseconds moveTimeout();

    static std::string axisName(TMonoAxis axis);
    // The range SetEnergy moves an axis in: [Monochromator] name + "_Min" .. name + "_Max" (both 0
    // unless set). The scans' set-up clamps into and checks against the same range (ScanLimits.h).
    struct AxisLimits {
        double min = 0, max = 0;
    };
    static AxisLimits axisLimits(TMonoAxis axis);

private:
    std::string simulatedReply(const std::string& cmd);
    std::string queryOnce(const std::string& cmd);
    void doOnMove() { onMoved.raise(); }
    void logStatus();
    void runMove(TMonoAxis axis, double axisPos, const std::string& command, std::string& error, bool& stopped);
    void connectLocked();
    void disconnectLocked();

    std::atomic<bool> connected_{false};
    std::atomic<TMonoCon> connectionType_{TMonoCon::mcNone};
    std::unique_ptr<TTcpCmdClient> tcpClient_;
    std::unique_ptr<TVokCOM> com_;
    std::mutex lock_;           // one command at a time
    std::mutex moveLock_;       // one move at a time
    mutable std::mutex statusMutex_;
    std::string status_ = "Unknown status";
    IInstrumentClock* clock_ = &realInstrumentClock();
    IInstrumentClock::Clock::time_point lastCmdTime_{};
    std::mt19937 random_{std::random_device{}()};
};

// The monochromator as regions use it to set their excitation energy.
class TRegionMonochromatorLink : public IRegionMonochromator {
public:
    explicit TRegionMonochromatorLink(TMonochromator& monochromator) : mono_(monochromator) {}
    void reload() override { mono_.reload(true); }
    double energy() const override { return mono_.energy.load(); }
    // Moves the energy; a failed move raises its EMonochromatorException (the message says why).
    bool moveTo(double target) override {
        mono_.SetEnergy(TMonoAxis::axisE, target);
        return true;
    }

private:
    TMonochromator& mono_;
};

} // namespace ordexa
