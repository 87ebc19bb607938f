// The FTDI backend over libftdi1, built when the library was found (ORDEXA_HAVE_LIBFTDI).
#include "acquisition/FtdiBackend.h"

#ifdef ORDEXA_HAVE_LIBFTDI
#include <ftdi.h>


namespace ordexa {

namespace {

// The size of each read request. A read that fills the whole chunk means more data may be waiting.
constexpr int kReadChunk = 4096;

// libftdi reports failure as a negative result. Every failure maps to ftIoError and any other
// value to ftOk.
int fromLib(int result) {
    return result < 0 ? ftIoError : ftOk;
}

// Owns the libftdi context it was opened with. Once the device is closed, every call answers
// ftInvalidHandle.
class TLibFtdiDevice : public IFtdiDevice {
public:
    explicit TLibFtdiDevice(ftdi_context* context) : ctx_(context) {}
    // Closing in the destructor releases the USB handle even when the port never called close.
    ~TLibFtdiDevice() override { close(); }

    int setBaudRate(int baudRate) override { return live() ? fromLib(ftdi_set_baudrate(ctx_, baudRate)) : ftInvalidHandle; }
    int setLine8N1() override {
        return live() ? fromLib(ftdi_set_line_property(ctx_, BITS_8, STOP_BIT_1, NONE)) : ftInvalidHandle;
    }
    int setFlowControlOff() override { return live() ? fromLib(ftdi_setflowctrl(ctx_, SIO_DISABLE_FLOW_CTRL)) : ftInvalidHandle; }
    int setTimeouts(int readMs, int writeMs) override {
        if (!live())
            return ftInvalidHandle;
        // The timeouts are fields of the context, not a device command, so they are stored
        // directly and always succeed on a live device.
        ctx_->usb_read_timeout = readMs;
        ctx_->usb_write_timeout = writeMs;
        return ftOk;
    }
    int setLatencyTimer(int ms) override {
        return live() ? fromLib(ftdi_set_latency_timer(ctx_, static_cast<unsigned char>(ms))) : ftInvalidHandle;
    }
    int write(const char* data, int size, int& written) override {
        written = 0;
        if (!live())
            return ftInvalidHandle;
        // written stays 0 on failure. A short write still returns ftOk, with the number of bytes
        // accepted.
        const int n = ftdi_write_data(ctx_, reinterpret_cast<const unsigned char*>(data), size);
        if (n < 0)
            return ftIoError;
        written = n;
        return ftOk;
    }
    int read(std::string& out) override {
        if (!live())
            return ftInvalidHandle;
        unsigned char chunk[kReadChunk];
        // Reads chunk after chunk until one comes back short. For example, a read of 4096 bytes
        // asks again, and a following read of 904 ends the loop.
        for (;;) {
            const int n = ftdi_read_data(ctx_, chunk, kReadChunk);
            // Bytes appended from earlier chunks stay in out when a later read fails.
            if (n < 0)
                return ftIoError;
            out.append(reinterpret_cast<const char*>(chunk), static_cast<std::size_t>(n));
            if (n < kReadChunk)
                return ftOk;
        }
    }
    int purgeInput() override { return live() ? fromLib(ftdi_tciflush(ctx_)) : ftInvalidHandle; }
    int close() override {
        if (!ctx_)
            return ftInvalidHandle;
        const int result = ftdi_usb_close(ctx_);
        // The context is freed even when closing the USB handle failed, so a second close answers
        // ftInvalidHandle.
        ftdi_free(ctx_);
        ctx_ = nullptr;
        return result < 0 ? ftIoError : ftOk;
    }

private:
    bool live() const { return ctx_ != nullptr; }
    ftdi_context* ctx_;
};

// Calls `visit(device, description, serial)` for every attached converter whose strings can be read
// through `ctx`, until it returns true. A status.
template <class Visit>
int forEachDevice(ftdi_context* ctx, Visit visit) {
    ftdi_device_list* list = nullptr;
    if (ftdi_usb_find_all(ctx, &list, 0, 0) < 0)
        return ftIoError;
    for (ftdi_device_list* item = list; item; item = item->next) {
        char description[128] = {}, serial[128] = {};
        // A device whose strings cannot be read is skipped instead of failing the whole walk.
        if (ftdi_usb_get_strings(ctx, item->dev, nullptr, 0, description, sizeof description, serial,
                                 sizeof serial) < 0)
            continue;
        // When visit returns true the walk stops early; open uses this once it finds its match.
        if (visit(item->dev, std::string(description), std::string(serial)))
            break;
    }
    // The list is freed after any successful search, including one that stopped early.
    ftdi_list_free(&list);
    return ftOk;
}

class TLibFtdiBackend : public IFtdiBackend {
public:
    int listDevices(std::vector<TFtdiDeviceInfo>& devices) override {
        devices.clear();
        // A fresh context used only for the search, and freed before returning.
        ftdi_context* ctx = ftdi_new();
        if (!ctx)
            return ftInsufficientResources;
        // The visitor always returns false, so every readable device is collected.
        const int status = forEachDevice(ctx, [&](libusb_device*, std::string description, std::string serial) {
            devices.push_back({std::move(description), std::move(serial)});
            return false;
        });
        ftdi_free(ctx);
        return status;
    }

    int open(bool bySerial, const std::string& key, std::unique_ptr<IFtdiDevice>& device) override {
        // device is emptied first, so a failure never leaves an earlier device in it.
        device.reset();
        // The device keeps the context it was found with: its own handle, shared with no other port.
        ftdi_context* ctx = ftdi_new();
        if (!ctx)
            return ftInsufficientResources;
        int openStatus = ftDeviceNotFound;
        const int status = forEachDevice(ctx, [&](libusb_device* dev, const std::string& description,
                                                  const std::string& serial) {
            // The first device whose serial or description equals key is taken. Later devices with
            // the same key are never considered.
            if ((bySerial ? serial : description) != key)
                return false;
            // The walk stops even when opening fails, so the result is ftDeviceNotOpened and no
            // later match is tried.
            openStatus = ftdi_usb_open_dev(ctx, dev) < 0 ? ftDeviceNotOpened : ftOk;
            return true;
        });
        // A failed search reports its own status. Otherwise a missing match gives ftDeviceNotFound
        // and a failed open gives ftDeviceNotOpened. The context is freed in every one of these
        // cases.
        if (status != ftOk || openStatus != ftOk) {
            ftdi_free(ctx);
            return status != ftOk ? status : openStatus;
        }
        // On success the context passes to the device, which frees it when it closes.
        device = std::make_unique<TLibFtdiDevice>(ctx);
        return ftOk;
    }
};

} // namespace

IFtdiBackend* builtinFtdiBackend() {
    // One backend for the whole program, created on first use.
    static TLibFtdiBackend backend;
    return &backend;
}

} // namespace ordexa

#else

namespace ordexa {
// Without libftdi1 there is no built-in backend, so ftdiBackend returns null unless a replacement
// was set.
IFtdiBackend* builtinFtdiBackend() {
    return nullptr;
}
} // namespace ordexa

#endif
