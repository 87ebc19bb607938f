#pragma once
// TVokComD2XX: an FTDI USB serial converter named by its description and serial number
// ("FT232R USB UART {A12B3}"), driven through the FTDI backend and polled every millisecond while a
// reply is awaited. The line always runs 8 data bits, 1 stop bit, no parity, no flow control.
#include <memory>

#include "acquisition/FtdiBackend.h"
#include "acquisition/VokCustomPort.h"
#include "support/Errors.h"

namespace ordexa {

// An FTDI failure with the backend's status code.
class EVokComD2XXException : public EOrdexaError {
public:
    EVokComD2XXException(const std::string& message, int status) : EOrdexaError(message), FTResult(status) {}
    int FTResult;
};

class TVokComD2XX : public TVokCustomPort {
public:
    std::string Device;
    std::string Description;
    std::string Serial;
    bool ByDescription = true;
    int BaudRate = 9600;
    // Stored only: the line is always 8N1 without flow control.
    TParity Parity = TParity::None;
    TDataBits DataBits = TDataBits::Eight;
    TStopBits StopBits = TStopBits::One;

    TVokComD2XX();
    ~TVokComD2XX() override;

    void Send(std::string_view bytes) override;
    void Setup(const std::string& port, int baudRate, TParity parity, TDataBits dataBits,
               TStopBits stopBits) override;
    void Connect() override;
    void Disconnect() override;
    bool isConnected() const override { return device_ != nullptr; }

    // Splits a device name into description and serial number (empty when there are no braces).
    static void splitDeviceName(const std::string& name, std::string& description, std::string& serial);
    // description + " {" + serial + "}" per converter; -1 when the list cannot be read.
    static int EnumeratePorts(std::vector<std::string>& ports);

protected:
    IReceiveSource& source() override { return polled_; }
    void beforeBinarySend() override;

private:
    // The receive side: reads the device on every pause and every millisecond of a wait.
    class PolledSource : public IReceiveSource {
    public:
        explicit PolledSource(TVokComD2XX& port) : port_(port) {}
        void resetSignal() override {}
        bool waitSignal(std::chrono::milliseconds timeout) override;
        void pause(std::chrono::milliseconds duration) override;
        Clock::time_point now() const override { return Clock::now(); }
        std::string snapshot() const override { return buffer_; }
        std::size_t length() const override { return buffer_.size(); }
        std::string take(std::size_t count) override;
        void poll();
        void clear() { buffer_.clear(); }

    private:
        TVokComD2XX& port_;
        std::string buffer_;
    };

    [[noreturn]] void fail(const std::string& what, int status);

    std::unique_ptr<IFtdiDevice> device_;
    PolledSource polled_{*this};
};

} // namespace ordexa
