#pragma once
// The FTDI USB serial converters as the FTDI port uses them, behind an interface: the program's own
// backend drives them through libftdi1 (when the build found it), tests put a fake in its place.
// Every call answers a status: 0 success, otherwise one of the codes below.
#include <memory>
#include <string>
#include <vector>

namespace ordexa {

enum FtdiStatus {
    ftOk = 0,
    ftInvalidHandle = 1,
    ftDeviceNotFound = 2,
    ftDeviceNotOpened = 3,
    ftIoError = 4,
    ftInsufficientResources = 5,
    ftInvalidParameter = 6,
};

// "Invalid Handle", "Device Not Found", ...; empty for any other code.
std::string ftdiStatusText(int status);

struct TFtdiDeviceInfo {
    std::string description;
    std::string serial;
};

// One opened converter. Each port owns its own, so two ports never share a handle.
class IFtdiDevice {
public:
    virtual ~IFtdiDevice() = default;
    virtual int setBaudRate(int baudRate) = 0;
    // 8 data bits, 1 stop bit, no parity.
    virtual int setLine8N1() = 0;
    virtual int setFlowControlOff() = 0;
    virtual int setTimeouts(int readMs, int writeMs) = 0;
    virtual int setLatencyTimer(int ms) = 0;
    // Writes at most `size` bytes; `written` tells how many the device accepted.
    virtual int write(const char* data, int size, int& written) = 0;
    // Appends whatever is waiting to `out` without waiting.
    virtual int read(std::string& out) = 0;
    // Discards received input not yet read.
    virtual int purgeInput() = 0;
    virtual int close() = 0;
};

class IFtdiBackend {
public:
    virtual ~IFtdiBackend() = default;
    // The attached converters; a device whose description or serial number cannot be read is left out.
    virtual int listDevices(std::vector<TFtdiDeviceInfo>& devices) = 0;
    // Opens the converter with that serial number (`bySerial`) or description.
    virtual int open(bool bySerial, const std::string& key, std::unique_ptr<IFtdiDevice>& device) = 0;
};

// The backend in use: libftdi1's when it was built in, else none (FTDI ports then cannot open).
IFtdiBackend* ftdiBackend();
// Puts another backend in place (nullptr restores the built-in one). Not owned.
void setFtdiBackend(IFtdiBackend* backend);

} // namespace ordexa
