#pragma once
// TVokCOM: a serial device of this computer (/dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM*, a pseudo
// terminal) opened with termios. A receiver thread appends whatever arrives to the port's receive
// buffer, so a query can run on any thread while bytes come in.
#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include "acquisition/VokCustomPort.h"
#include "support/Errors.h"

namespace ordexa {

// A native port that cannot be opened, set up or written.
class EVokComError : public EOrdexaError {
public:
    using EOrdexaError::EOrdexaError;
};

class TVokCOM : public TVokCustomPort {
public:
    TVokCOM();
    ~TVokCOM() override;

    void Send(std::string_view bytes) override;
    void Setup(const std::string& port, int baudRate, TParity parity, TDataBits dataBits,
               TStopBits stopBits) override;
    void SaveSetup(const std::filesystem::path& iniFileName, const std::string& section) const override;
    void LoadSetup(const std::filesystem::path& iniFileName, const std::string& section) override;
    // Opens the device with flow control off and starts the receiver. EVokComError when it cannot.
    void Connect() override;
    // Stops the receiver and closes the device; never throws (a failing close leaves the port closed
    // with its settings).
    void Disconnect() override;
    bool isConnected() const override { return fd_ >= 0; }

    const std::string& portName() const { return port_; }
    int baudRate() const { return baudRate_; }

    // "COM" + number, "/dev/…" or "tty…".
    static bool isNativePortName(const std::string& name);
    // The device a port name stands for: "/dev/…" as it is, "ttyUSB0" under /dev, and "COMn" as the
    // n-th standard serial port /dev/ttyS(n-1), the name older settings files carry.
    static std::filesystem::path devicePath(const std::string& name);
    // The serial devices of the system as /dev paths, in name order; -1 when they cannot be listed.
    static int EnumeratePorts(std::vector<std::string>& ports);
    // The same over another sysfs class folder (tests).
    static int EnumeratePorts(std::vector<std::string>& ports, const std::filesystem::path& sysClassTty);

protected:
    IReceiveSource& source() override { return buffer_; }

private:
    void receiverLoop(std::stop_token stop);

    std::string port_;
    int baudRate_ = 9600;
    TParity parity_ = TParity::None;
    TDataBits dataBits_ = TDataBits::Eight;
    TStopBits stopBits_ = TStopBits::One;
    int fd_ = -1;
    TReceiveBuffer buffer_;
    std::jthread receiver_;
};

} // namespace ordexa
