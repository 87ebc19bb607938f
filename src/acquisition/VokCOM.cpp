/*
 * Drives a serial device through POSIX termios. Setup and LoadSetup only store the line
 * parameters. Connect opens the device non-blocking in raw mode, applies the parameters and the
 * speed, then starts a receiver thread that polls the descriptor and appends to buffer_; the
 * framing functions read buffer_ through source(). Send writes on the caller's thread. Disconnect,
 * also called by the destructor, joins the receiver before closing the descriptor, so the thread
 * never reads a closed fd. Port listing walks the sysfs tty class folder.
 */
#include "acquisition/VokCOM.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "acquisition/SerialBaud.h"
#include "support/IniFile.h"
#include "support/NumberText.h"
#include "support/TextUtils.h"

namespace ordexa {

namespace {

std::string systemError(int code) {
    return std::strerror(code);
}

// Eight and any value outside the enum give CS8.
tcflag_t dataBitsFlag(TDataBits bits) {
    switch (bits) {
    case TDataBits::Five:
        return CS5;
    case TDataBits::Six:
        return CS6;
    case TDataBits::Seven:
        return CS7;
    case TDataBits::Eight:
        break;
    }
    return CS8;
}

} // namespace

TVokCOM::TVokCOM() = default;

TVokCOM::~TVokCOM() {
    Disconnect();
}

bool TVokCOM::isNativePortName(const std::string& name) {
    const std::string lower = asciiLower(name.substr(0, 3));
    // Only the "com" prefix ignores case; "/dev/" and "tty" must match exactly.
    return lower == "com" || name.rfind("/dev/", 0) == 0 || name.rfind("tty", 0) == 0;
}

std::filesystem::path TVokCOM::devicePath(const std::string& name) {
    if (name.rfind("/dev/", 0) == 0)
        return name;
    if (asciiLower(name.substr(0, 3)) == "com") {
        int number = 0;
        // "COM1" maps to /dev/ttyS0 and "com3" to /dev/ttyS2. "COM0" and "COMx" fall through to
        // the general rule.
        if (tryParseInt(name.substr(3), number) && number >= 1)
            return "/dev/ttyS" + std::to_string(number - 1);
    }
    // Only the last path component is kept under /dev: "ttyUSB0" gives /dev/ttyUSB0, and "COM0"
    // gives /dev/COM0.
    return std::filesystem::path("/dev") / std::filesystem::path(name).filename();
}

void TVokCOM::Setup(const std::string& port, int baudRate, TParity parity, TDataBits dataBits,
                    TStopBits stopBits) {
    // Only stores the values; an open port keeps its current line settings until it is
    // reconnected.
    port_ = port;
    baudRate_ = baudRate;
    parity_ = parity;
    dataBits_ = dataBits;
    stopBits_ = stopBits;
}

void TVokCOM::SaveSetup(const std::filesystem::path& iniFileName, const std::string& section) const {
    // An empty section name means "ComPort".
    const std::string name = section.empty() ? "ComPort" : section;
    IniFile ini(iniFileName);
    ini.writeString(name, "Port", port_);
    ini.writeString(name, "BaudRate", formatInt(baudRate_));
    ini.writeString(name, "Parity", formatInt(static_cast<int>(parity_)));
    ini.writeString(name, "DataBits", formatInt(static_cast<int>(dataBits_)));
    ini.writeString(name, "StopBits", formatInt(static_cast<int>(stopBits_)));
    // Nothing reaches the file before updateFile.
    ini.updateFile();
}

void TVokCOM::LoadSetup(const std::filesystem::path& iniFileName, const std::string& section) {
    const std::string name = section.empty() ? "ComPort" : section;
    const IniFile ini(iniFileName);
    // A missing, unparsable or out-of-range value keeps the current one: DataBits 9 leaves the
    // data bits as they were. The enums are read back from the integers SaveSetup writes.
    auto number = [&](const char* key, int fallback, int low, int high) {
        int value = 0;
        if (!tryParseInt(ini.readString(name, key, ""), value) || value < low || value > high)
            return fallback;
        return value;
    };
    port_ = ini.readString(name, "Port", port_);
    baudRate_ = number("BaudRate", baudRate_, 1, 100000000);
    parity_ = static_cast<TParity>(number("Parity", static_cast<int>(parity_), 0, 4));
    dataBits_ = static_cast<TDataBits>(number("DataBits", static_cast<int>(dataBits_), 5, 8));
    stopBits_ = static_cast<TStopBits>(number("StopBits", static_cast<int>(stopBits_), 0, 2));
}

void TVokCOM::Connect() {
    // An open port is left as it is, and changed settings are not applied.
    if (fd_ >= 0)
        return;
    const std::filesystem::path device = devicePath(port_);
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw EVokComError("Can't open " + port_ + " (" + device.string() + ") - " + systemError(errno));
    auto fail = [&](const std::string& what) {
        // errno is saved first because close may overwrite it.
        const int code = errno;
        ::close(fd);
        throw EVokComError("Can't set up " + port_ + " - " + what + ": " + systemError(code));
    };
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        fail("tcgetattr");
    ::cfmakeraw(&tio);
    // CLOCAL ignores the modem control lines and CREAD enables the receiver. Size, parity, stop
    // and hardware flow bits are then cleared before the chosen ones are set.
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
#ifdef CMSPAR
    tio.c_cflag &= ~CMSPAR;
#endif
    tio.c_cflag |= dataBitsFlag(dataBits_);
    switch (parity_) {
    case TParity::None:
        break;
    case TParity::Odd:
        tio.c_cflag |= PARENB | PARODD;
        break;
    case TParity::Even:
        tio.c_cflag |= PARENB;
        break;
#ifdef CMSPAR
    case TParity::Mark:
        tio.c_cflag |= PARENB | PARODD | CMSPAR;
        break;
    case TParity::Space:
        tio.c_cflag |= PARENB | CMSPAR;
        break;
#else
    default:
        break;
#endif
    }
    // 1.5 stop bits exist only with 5 data bits, where the line sets them for "two".
    if (stopBits_ != TStopBits::One)
        tio.c_cflag |= CSTOPB;
    // Software flow control is also off, so XON/XOFF bytes pass through as data.
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With VMIN and VTIME at 0, read returns at once with whatever is there; the receiver does its
    // waiting in poll.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        fail("tcsetattr");
    // The speed is set after tcsetattr through termios2, so rates without a standard constant work
    // too.
    if (!setBaudRate(fd, baudRate_))
        fail("baud rate " + formatInt(baudRate_));
    ::tcflush(fd, TCIOFLUSH);
    // fd_ is set only after every step succeeded, so a failure leaves isConnected() false and the
    // descriptor closed.
    fd_ = fd;
    // Discards bytes left over from an earlier connection before the new receiver starts.
    buffer_.take();
    // Started last because the loop reads fd_.
    receiver_ = std::jthread([this](std::stop_token stop) { receiverLoop(stop); });
}

void TVokCOM::Disconnect() {
    // The loop checks the stop token after each poll of at most 10 ms, so the join waits about
    // that long.
    if (receiver_.joinable()) {
        receiver_.request_stop();
        receiver_.join();
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void TVokCOM::Send(std::string_view bytes) {
    if (fd_ < 0)
        throw EVokComError("Port " + port_ + " is not open");
    std::size_t done = 0;
    // Counts consecutive 100 ms polls that did not report the line writable. 50 of them (about 5
    // s) raise, and any write that makes progress resets the count.
    int idleRounds = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            idleRounds = 0;
            continue;
        }
        // EAGAIN, EWOULDBLOCK, EINTR and a zero-byte write all lead to the wait below.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            throw EVokComError("Error writing " + port_ + " - " + systemError(errno));
        // The output buffer is full: wait until the line takes more, but not for ever.
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, 100) <= 0 && ++idleRounds >= 50)
            throw EVokComError("Error writing " + port_ + " - the line takes no more data");
    }
}

void TVokCOM::receiverLoop(std::stop_token stop) {
    char chunk[4096];
    while (!stop.stop_requested()) {
        pollfd p{fd_, POLLIN, 0};
        // The 10 ms time-out bounds how long a stop request goes unnoticed.
        const int ready = ::poll(&p, 1, 10);
        if (ready <= 0)
            continue;
        // POLLERR or POLLNVAL end the thread; the descriptor stays open until Disconnect.
        if (p.revents & (POLLERR | POLLNVAL)) {
            // A device that went away: nothing more will come; the queries time out.
            return;
        }
        // With no data and POLLHUP set, the loop sleeps 10 ms, since poll keeps returning at once
        // after a hang-up.
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n > 0)
            buffer_.append(std::string_view(chunk, static_cast<std::size_t>(n)));
        else if (p.revents & POLLHUP)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int TVokCOM::EnumeratePorts(std::vector<std::string>& ports) {
    return EnumeratePorts(ports, "/sys/class/tty");
}

int TVokCOM::EnumeratePorts(std::vector<std::string>& ports, const std::filesystem::path& sysClassTty) {
    ports.clear();
    std::error_code ec;
    std::filesystem::directory_iterator it(sysClassTty, ec);
    // -1 when the folder cannot be read.
    if (ec)
        return -1;
    std::vector<std::string> names;
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        // Only ttys with a device behind them are serial lines (not consoles or pseudo terminals).
        if (!std::filesystem::exists(entry.path() / "device", ec))
            continue;
        const std::filesystem::path driver = std::filesystem::read_symlink(entry.path() / "device" / "driver", ec);
        // Ports of the 8250 driver are kept only when hasSerialHardware finds a UART. Ports of
        // other drivers, or with an unreadable driver link, are kept.
        if (!ec && driver.filename() == "serial8250" && !hasSerialHardware("/dev/" + name))
            continue;
        names.push_back("/dev/" + name);
    }
    // The sort is by string, so "/dev/ttyS10" comes before "/dev/ttyS2".
    std::sort(names.begin(), names.end());
    ports = std::move(names);
    return static_cast<int>(ports.size());
}

} // namespace ordexa
