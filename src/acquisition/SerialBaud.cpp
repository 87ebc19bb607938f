/*
 * Sets any integer line speed through the kernel's termios2 ioctls, and asks an 8250-style port
 * whether a UART stands behind it.
 */
#include "acquisition/SerialBaud.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace ordexa {

bool setBaudRate(int fd, int baudRate) {
    if (baudRate <= 0)
        return false;
    termios2 tio{};
    if (::ioctl(fd, TCGETS2, &tio) != 0)
        return false;
    // BOTHER is set in the output and input speed fields, so the kernel takes the numeric c_ospeed
    // and c_ispeed instead of a fixed rate constant.
    tio.c_cflag &= ~CBAUD;
    tio.c_cflag |= BOTHER;
    tio.c_cflag &= ~(CBAUD << IBSHIFT);
    tio.c_cflag |= BOTHER << IBSHIFT;
    tio.c_ispeed = static_cast<speed_t>(baudRate);
    tio.c_ospeed = static_cast<speed_t>(baudRate);
    return ::ioctl(fd, TCSETS2, &tio) == 0;
}

bool hasSerialHardware(const std::string& device) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    serial_struct info{};
    // A port reported as PORT_UNKNOWN counts as absent, and so does a failing ioctl.
    const bool known = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return known;
}

} // namespace ordexa
