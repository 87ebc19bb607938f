#pragma once
// The sample manipulator: azimuth (Az) and polar (Pol) angles in degrees. TManipulator drives two
// motor controllers on one serial line with a fixed text command; TMSBManipulator (MSBManipulator.h)
// asks the motor-control program to move.
//
// A move either reaches its target or raises EManipulatorException: a refused port, a controller that
// does not answer, a motor program that does not call back are errors, never moves recorded as done.
// Moves are serialised: a second move while one runs is refused as busy. Positions may be read from
// any thread; onMoved runs on the thread that moved.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "acquisition/InstrumentClock.h"
#include "acquisition/InstrumentEvent.h"
#include "acquisition/InstrumentLog.h"
#include "support/Errors.h"

namespace ordexa {

class TPolarNotifier;
class TVokCustomPort;

class EManipulatorException : public EOrdexaError {
public:
    using EOrdexaError::EOrdexaError;
};

struct TAngleLimits {
    double azMin, azMax, polMin, polMax;
};

class TManipulator {
public:
    std::atomic<bool> connected{false};
    std::string comport = "COM1";
    int combaud = 57600;
    std::atomic<double> AzPos{0};
    std::atomic<double> PolPos{0};
    std::atomic<bool> simulation{false};
    TInstrumentLog log;
    TInstrumentEvent onMoved;
    std::atomic<void*> frame{nullptr}; // the panel showing this manipulator, if any

    TManipulator();
    virtual ~TManipulator();
    TManipulator(const TManipulator&) = delete;
    TManipulator& operator=(const TManipulator&) = delete;

    // Move and return the controller's reply (empty when simulating).
    virtual std::string MoveAz(double Az);
    virtual std::string MovePol(double Pol);
    void GoHome();
    // Sends the polar angle to the subscribed outside program, if any.
    void sendMsg();

    // The window-message manipulator answers true (the panel's caption says " MSB").
    virtual bool manualAxis() const { return false; }
    // The manipulator is waiting for its motor program (the panel's polar "Go" then does nothing).
    virtual bool waitingForMotors() const { return false; }
    // Reads the positions from the instrument where it can tell them.
    virtual void readPosition() {}
    // The limits a move checks ([Manipulator] Az_Min ... with this kind's defaults).
    virtual TAngleLimits limits() const;

    // The motor counts the controllers are sent: round(AzCoef * Az * 25700 / 90), round(Pol * 70000 /
    // 65), ties to even.
    static long long azimuthCounts(double Az, double azCoef);
    static long long polarCounts(double Pol);
    static std::string azimuthCommand(double Az, double azCoef);
    static std::string polarCommand(double Pol);

    void setPolarNotifier(TPolarNotifier* notifier) { notifier_.store(notifier); }
    void setClock(IInstrumentClock& clock) { clock_ = &clock; }
    // Makes the serial port (a native port for `comport` by default).
    using PortFactory = std::function<std::unique_ptr<TVokCustomPort>()>;
    void setPortFactory(PortFactory factory) { portFactory_ = std::move(factory); }

protected:
    // Holds the move lock for a scope; EManipulatorException when another move runs.
    std::unique_lock<std::mutex> beginMove();
    void checkRange(const char* axis, double value, double low, double high) const;
    // The target against this kind's limits, before anything is sent.
    void checkLimits(bool azimuth, double angle) const;
    // The log line of a move done: the time, the positions now and the controller's reply.
    void logMove(const std::string& reply);

    IInstrumentClock* clock_ = &realInstrumentClock();

private:
    std::string move(bool azimuth, double angle);

    std::mutex moveLock_;
    std::atomic<TPolarNotifier*> notifier_{nullptr};
    PortFactory portFactory_;
};

} // namespace ordexa
