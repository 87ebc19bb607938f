/*
 * Each TFakeFtdiState holds one device's settings and record. The backend keeps these states in
 * its devices vector and opens devices that refer to them, so a test reads results from
 * backend.devices after the code under test has closed its device. FtdiBackendScope installs the
 * backend globally and clears it on exit.
 */
#pragma once
// FTDI converters in memory: each device answers what is written to it through `respond`, records
// the calls made to it, and can be told to take only a few bytes per write or to fail.
#include "acquisition/FtdiBackend.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ordexa::test {

struct TFakeFtdiState {
    std::string description, serial;
    std::vector<std::string> calls;
    std::string written, toRead;
    // The default acceptPerWrite is large enough that every write in these tests is taken whole.
    // Each status field is returned by the matching call.
    int acceptPerWrite = 1 << 30;
    int writeStatus = ftOk, readStatus = ftOk, openStatus = ftOk, baudStatus = ftOk;
    int opened = 0, closed = 0;
    std::function<std::string(const std::string& written)> respond;
};

class TFakeFtdiDevice : public IFtdiDevice {
public:
    explicit TFakeFtdiDevice(TFakeFtdiState& state) : s_(state) {}
    int setBaudRate(int baud) override {
        s_.calls.push_back("baud " + std::to_string(baud));
        return s_.baudStatus;
    }
    int setLine8N1() override { return call("8N1"); }
    int setFlowControlOff() override { return call("flow off"); }
    int setTimeouts(int r, int w) override { return call("timeouts " + std::to_string(r) + "," + std::to_string(w)); }
    int setLatencyTimer(int ms) override { return call("latency " + std::to_string(ms)); }
    // A write takes at most acceptPerWrite bytes. The reply is generated only when the whole call
    // was taken, and respond sees everything written so far, not just this call. With
    // acceptPerWrite 3, a 5-byte write appends 3 bytes and queues no reply.
    int write(const char* data, int size, int& written) override {
        written = 0;
        if (s_.writeStatus != ftOk)
            return s_.writeStatus;
        written = std::min(size, s_.acceptPerWrite);
        s_.written.append(data, static_cast<std::size_t>(written));
        if (s_.respond && written == size)
            s_.toRead += s_.respond(s_.written);
        return ftOk;
    }
    // read hands over the whole pending reply and empties it, so a second read returns nothing
    // new.
    int read(std::string& out) override {
        if (s_.readStatus != ftOk)
            return s_.readStatus;
        out += s_.toRead;
        s_.toRead.clear();
        return ftOk;
    }
    // Purging drops any queued reply before logging "purge".
    int purgeInput() override {
        s_.toRead.clear();
        return call("purge");
    }
    // close only bumps the counter; it is not added to calls.
    int close() override {
        ++s_.closed;
        return ftOk;
    }

private:
    int call(std::string text) {
        s_.calls.push_back(std::move(text));
        return ftOk;
    }
    // This refers to an element of the backend's devices vector.
    TFakeFtdiState& s_;
};

class TFakeFtdiBackend : public IFtdiBackend {
public:
    std::vector<TFakeFtdiState> devices;
    int listStatus = ftOk;

    void addDevice(std::string description, std::string serial) {
        TFakeFtdiState d;
        d.description = std::move(description);
        d.serial = std::move(serial);
        devices.push_back(std::move(d));
    }

    int listDevices(std::vector<TFtdiDeviceInfo>& out) override {
        out.clear();
        if (listStatus != ftOk)
            return listStatus;
        for (const auto& d : devices)
            out.push_back({d.description, d.serial});
        return ftOk;
    }
    // The first device whose serial or description equals the key is opened. A failing openStatus
    // returns before the opened counter changes.
    int open(bool bySerial, const std::string& key, std::unique_ptr<IFtdiDevice>& device) override {
        for (auto& d : devices)
            if ((bySerial ? d.serial : d.description) == key) {
                if (d.openStatus != ftOk)
                    return d.openStatus;
                ++d.opened;
                device = std::make_unique<TFakeFtdiDevice>(d);
                return ftOk;
            }
        return ftDeviceNotFound;
    }
};

// Installs a backend for a scope.
class FtdiBackendScope {
public:
    // The destructor installs nullptr, not whatever backend was set before.
    explicit FtdiBackendScope(IFtdiBackend& backend) { setFtdiBackend(&backend); }
    ~FtdiBackendScope() { setFtdiBackend(nullptr); }
};

} // namespace ordexa::test
