/*
 * Drives an FTDI USB serial converter through the FTDI backend. Setup stores the name and line
 * values and splits the name into a description and a serial number. Connect opens the device by
 * serial when the name ended in braces, otherwise by description, and then configures the line.
 * Send writes in a loop until every byte has gone. Received bytes arrive only by polling:
 * PolledSource reads the device into its own buffer whenever the base class waits, pauses or
 * takes. fail turns any backend status into an exception that carries it, so Setup must run before
 * Connect for the message to name the device.
 */
#include "acquisition/VokComD2XX.h"

#include <thread>

#include "support/TextUtils.h"

namespace ordexa {

namespace {

// Counts every write call in Send, partial ones included; a device that keeps accepting fewer
// bytes than offered raises an I/O error after this many calls instead of looping forever.
constexpr int kMaxIncompleteWrites = 1000;

} // namespace

TVokComD2XX::TVokComD2XX() = default;

TVokComD2XX::~TVokComD2XX() {
    Disconnect();
}

// The message joins the action, the device name as given to Setup and the backend's text for the
// status, which also travels in the exception's FTResult.
void TVokComD2XX::fail(const std::string& what, int status) {
    throw EVokComD2XXException(what + " " + Device + " - " + ftdiStatusText(status), status);
}

void TVokComD2XX::splitDeviceName(const std::string& name, std::string& description, std::string& serial) {
    const std::string trimmed = trim(name);
    // Only the last blank-separated word can hold the serial: "FT232R USB UART {A12B3}" gives
    // serial "A12B3" and description "FT232R USB UART", while "FT232R USB UART" gives an empty
    // serial and the whole trimmed name as description.
    const std::size_t blank = trimmed.find_last_of(' ');
    const std::string last = blank == std::string::npos ? trimmed : trimmed.substr(blank + 1);
    if (last.size() >= 2 && last.front() == '{' && last.back() == '}') {
        serial = last.substr(1, last.size() - 2);
        description = blank == std::string::npos ? std::string() : trim(trimmed.substr(0, blank));
    } else {
        serial.clear();
        description = trimmed;
    }
}

void TVokComD2XX::Setup(const std::string& port, int baudRate, TParity parity, TDataBits dataBits,
                        TStopBits stopBits) {
    Device = port;
    splitDeviceName(port, Description, Serial);
    // An empty serial, including one from "{}", makes Connect open the device by description.
    ByDescription = Serial.empty();
    BaudRate = baudRate;
    Parity = parity;
    DataBits = dataBits;
    StopBits = stopBits;
}

void TVokComD2XX::Connect() {
    device_.reset();
    IFtdiBackend* backend = ftdiBackend();
    if (!backend)
        fail("Can't open", ftDeviceNotFound);
    std::unique_ptr<IFtdiDevice> device;
    // The first argument is true when opening by serial number, with the matching text chosen on
    // the same flag.
    int status = backend->open(!ByDescription, ByDescription ? Description : Serial, device);
    // A backend that reports success without handing out a device is treated as an invalid handle,
    // so the calls below never go through a null pointer.
    if (status == ftOk && !device)
        status = ftInvalidHandle;
    // Each step only when the one before succeeded; the first failure decides.
    if (status == ftOk)
        status = device->setBaudRate(BaudRate);
    if (status == ftOk)
        status = device->setLine8N1();
    if (status == ftOk)
        status = device->setFlowControlOff();
    if (status == ftOk)
        status = device->setBaudRate(BaudRate);
    if (status == ftOk)
        status = device->setTimeouts(1, 1);
    // On any failure the half-opened device is closed and device_ stays empty, so isConnected
    // reports false before the exception leaves.
    if (status != ftOk) {
        if (device)
            device->close();
        fail("Can't open", status);
    }
    device_ = std::move(device);
    // Bytes polled on an earlier connection are dropped, so a new reply starts from an empty
    // buffer.
    polled_.clear();
    // Its status is not checked, so a failure here does not undo the connection.
    device_->setLatencyTimer(1);
}

void TVokComD2XX::Disconnect() {
    if (device_) {
        device_->close();
        device_.reset();
    }
}

void TVokComD2XX::Send(std::string_view bytes) {
    if (!device_)
        fail("Error writing", ftInvalidHandle);
    std::size_t done = 0;
    for (int attempt = 0; done < bytes.size(); ++attempt) {
        if (attempt >= kMaxIncompleteWrites)
            fail("Error writing", ftIoError);
        int written = 0;
        const int status =
            device_->write(bytes.data() + done, static_cast<int>(bytes.size() - done), written);
        if (status != ftOk)
            fail("Error writing", status);
        // A negative count from the backend is taken as zero bytes written.
        done += static_cast<std::size_t>(std::max(0, written));
    }
}

// Clears both the device's pending input and the polled buffer, so a binary reply holds only bytes
// that arrive after the command is sent.
void TVokComD2XX::beforeBinarySend() {
    if (device_)
        device_->purgeInput();
    polled_.clear();
}

// Returns -1 when there is no backend or the list cannot be read; each entry is built so that
// splitDeviceName recovers its description and serial.
int TVokComD2XX::EnumeratePorts(std::vector<std::string>& ports) {
    ports.clear();
    IFtdiBackend* backend = ftdiBackend();
    if (!backend)
        return -1;
    std::vector<TFtdiDeviceInfo> devices;
    if (backend->listDevices(devices) != ftOk)
        return -1;
    for (const TFtdiDeviceInfo& device : devices)
        ports.push_back(device.description + " {" + device.serial + "}");
    return static_cast<int>(ports.size());
}

// --- the polled receive side ------------------------------------------------------------------------

void TVokComD2XX::PolledSource::poll() {
    // Without a device nothing is read, so waits simply run out and take returns what is already
    // buffered.
    if (!port_.device_)
        return;
    const int status = port_.device_->read(buffer_);
    if (status != ftOk)
        port_.fail("Error reading", status);
}

// Returns true as soon as the buffer's size differs from its size on entry, polling about once a
// millisecond; a zero time-out still polls once before giving up.
bool TVokComD2XX::PolledSource::waitSignal(std::chrono::milliseconds timeout) {
    const std::size_t before = buffer_.size();
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        poll();
        if (buffer_.size() != before)
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void TVokComD2XX::PolledSource::pause(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
    poll();
}

// Polls first so the newest bytes count: with "ABC" buffered, take(2) returns "AB" and keeps "C",
// and take(5) returns all three.
std::string TVokComD2XX::PolledSource::take(std::size_t count) {
    poll();
    std::string taken;
    if (count >= buffer_.size()) {
        taken.swap(buffer_);
    } else {
        taken = buffer_.substr(0, count);
        buffer_.erase(0, count);
    }
    return taken;
}

} // namespace ordexa
