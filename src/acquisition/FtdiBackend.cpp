/*
 * Picks the FTDI backend: a replacement stored by setFtdiBackend wins; otherwise the built-in one
 * is used, which is null in a build without libftdi1. It also turns status codes into display
 * text.
 */
#include "acquisition/FtdiBackend.h"

#include <atomic>

namespace ordexa {

IFtdiBackend* builtinFtdiBackend(); // FtdiLibBackend.cpp, or none without libftdi1

namespace {
// Atomic, so one thread can set it while another reads it without a data race.
std::atomic<IFtdiBackend*> replacement{nullptr};
} // namespace

std::string ftdiStatusText(int status) {
    switch (status) {
    case ftInvalidHandle:
        return "Invalid Handle";
    case ftDeviceNotFound:
        return "Device Not Found";
    case ftDeviceNotOpened:
        return "Device Not Opened";
    case ftIoError:
        return "General IO Error";
    case ftInsufficientResources:
        return "Insufficient Resources";
    case ftInvalidParameter:
        return "Invalid Parameter";
    default:
        // ftOk and any unknown code give an empty string.
        return {};
    }
}

IFtdiBackend* ftdiBackend() {
    if (IFtdiBackend* other = replacement.load())
        return other;
    return builtinFtdiBackend();
}

void setFtdiBackend(IFtdiBackend* backend) {
    replacement.store(backend);
}

} // namespace ordexa
