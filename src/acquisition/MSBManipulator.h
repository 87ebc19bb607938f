#pragma once
// TMSBManipulator: the manipulator moved by the motor-control program of this computer. The program
// listens on a Unix socket in the user's runtime folder ([Manipulator] MotorSocket, default
// "TFormMotors.sock"); a request is "<message> <wParam> <lParam>" and the answer one line with the
// message's result:
//   move           32771  1 polar / 2 azimuth, +65536 for a slow move   target x 1000   reached x 1000
//   read position  32770  1 polar / 2 azimuth                           0                angle x 1000
// The answer is awaited at most [Manipulator] MotorTimeout seconds (default 300). Without the program
// the user is asked, on the GUI thread, to move the axis by hand.
#include <filesystem>

#include "acquisition/Manipulator.h"

namespace ordexa {

class IGuiThread;
class IPrompter;

class TMSBManipulator : public TManipulator {
public:
    static constexpr long long moveMessage = 32771;         // application message base + 3
    static constexpr long long readPositionMessage = 32770; // application message base + 2

    std::atomic<int> CallBackResult{0};
    std::atomic<bool> waitForCallBack{false};
    std::atomic<bool> forceAzSlow{false};
    std::atomic<bool> forcePolSlow{false};

    std::string MoveAz(double Az) override;
    std::string MovePol(double Pol) override;
    bool manualAxis() const override { return true; }
    bool waitingForMotors() const override { return waitForCallBack.load(); }
    // Reads polar, then azimuth from the motor program, when it runs (not in simulation).
    void readPosition() override;
    TAngleLimits limits() const override;

    // Whether the motor program listens.
    bool findTarget() const;
    std::filesystem::path motorSocket() const;

    // Where manual moves are asked for: the program's prompter, shown on the GUI thread. Without them
    // a manual move cannot be confirmed and fails. Not owned.
    void setPrompter(IPrompter* prompter, IGuiThread* gui) {
        prompter_ = prompter;
        gui_ = gui;
    }

private:
    double move(bool azimuth, double angle);
    // Sends one message and waits for its result; EManipulatorException when the program does not
    // answer in time or answers nonsense.
    int callMotors(long long message, long long wParam, long long lParam);

    IPrompter* prompter_ = nullptr;
    IGuiThread* gui_ = nullptr;
};

} // namespace ordexa
