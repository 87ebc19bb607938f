#pragma once
// The two serial-line calls that need the kernel's own termios2 and serial structures, whose headers
// cannot be included beside <termios.h>.
#include <string>

namespace ordexa {

// Sets input and output speed of an open line to any integer rate (57600, 115200, 250000, ...).
bool setBaudRate(int fd, int baudRate);
// Whether a standard serial port (8250 driver) has a UART behind it; false when it cannot be asked.
bool hasSerialHardware(const std::string& device);

} // namespace ordexa
