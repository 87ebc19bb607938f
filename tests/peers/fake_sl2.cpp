// A stand-in for the analyzer control library: it keeps a small simulated device, records every
// call except the error-code look-ups, and fails on command.
//
// Controls (exported for the tests):
//   fake_reset()                      default device, empty call log, no failures
//   fake_failAt(name, first, times)   calls first .. first+times-1 of name return the failure code 13
//   fake_configure(key, value)        "analyzers" / "detectors": names separated by ';' ("" = none);
//                                     "modes": names separated by ';' (ids 0x10, 0x11, ...);
//                                     "dims": the data channel's "w" or "wxh"; "stateAfterOn": the state
//                                     reported after switching on; "longName": the first analyzer
//                                     gets a name of that many 'A's, written without terminator
//   fake_calls()                      the call log, one call per line
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "FakeRecorder.h"
#include "acquisition/PhoibosLibrary.h"

using ordexa::vendor::LStrHandleRec;
using ordexa::vendor::TLongWord2DArrHandleRec;
using ordexa::vendor::TLongWordArrHandleRec;

namespace {

// Every scripted or argument failure returns this code; EC_TO_TEXT is the only function that names
// it.
constexpr std::int32_t failureCode = 13;

// The whole simulated device state; fake_reset restores every field by assigning a fresh Device.
struct Device {
    std::vector<std::string> analyzers{"Phoibos 150"};
    std::vector<std::string> detectors{"MCD-9", "DLSEGDetector"};
    std::vector<std::string> modes{"Low Angular Dispersion", "Medium Area", "High Magnification"};
    std::vector<std::string> voltages{"Ekin", "Epass", "Edet", "Econv"};
    // dims[1] is 1 for a one-dimensional channel, which keeps the ROI upper bound dims[1] - 1 at
    // 0.
    std::uint32_t dims[2]{9, 1};
    std::uint32_t dimCount = 1;
    // Stored as the device state whenever state 1 is set, so a test can make switching on report
    // something else.
    std::int32_t stateAfterOn = 1;
    // Indexed by the which argument of the state calls, which must be 0 or 1.
    std::int32_t state[2]{0, 0};
    double ekin = 0;
    // Counts only successful acquisitions and feeds the data pattern 1000 a + i.
    int acquisitions = 0;
    // Only its address matters: Phoibos_Initialize hands it out as the handle, and the other calls
    // compare against it to catch a wrong handle.
    int handleObject = 0;
};

fake::Recorder recorder;
// Plain globals shared by every exported function, with no locking.
Device device;

std::int32_t result(bool fail) {
    return fail ? failureCode : 0;
}

// Copies into the caller's buffer of capacity bytes. With terminate, at most capacity - 1
// characters are copied and a '\0' follows; without it the name may fill the buffer and then has
// no terminator. For capacity 8 and "Phoibos 150": terminated gives "Phoibo" plus 's' and then
// '\0' after 7 characters, while unterminated gives 8 characters and no '\0'. A null record or
// buffer, or a zero capacity, writes nothing and still reports success to the caller.
void writeName(LStrHandleRec** record, const std::string& name, bool terminate = true) {
    if (!record || !*record || !(*record)->buffer || (*record)->capacity == 0)
        return;
    LStrHandleRec& r = **record;
    const std::size_t n = std::min<std::size_t>(name.size(), terminate ? r.capacity - 1 : r.capacity);
    std::memcpy(r.buffer, name.data(), n);
    if (n < r.capacity)
        r.buffer[n] = '\0';
}

// Used both for the log and for name comparisons, so a null name logs as "(null)" and never
// matches "Ekin".
std::string text(const char* s) {
    return s ? std::string(s) : std::string("(null)");
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void fake_reset() {
    recorder.reset();
    // The device object itself stays in place, so the handle address from an earlier Initialize
    // still matches after a reset.
    device = Device{};
}

__attribute__((visibility("default"))) void fake_failAt(const char* name, int first, int times) {
    recorder.failAt(name, first, times);
}

__attribute__((visibility("default"))) const char* fake_calls() {
    return recorder.calls();
}

// Unknown keys are ignored. "longName" replaces the analyzer list with one name of N 'A's;
// Phoibos_ListDevices writes it without a terminator once it is longer than 100 characters.
__attribute__((visibility("default"))) void fake_configure(const char* key, const char* value) {
    const std::string k = key, v = value;
    if (k == "analyzers")
        device.analyzers = fake::split(v, ';');
    else if (k == "detectors")
        device.detectors = fake::split(v, ';');
    else if (k == "modes")
        device.modes = fake::split(v, ';');
    else if (k == "dims") {
        // "9x4" gives parts {"9","4"}, so dimCount 2 and dims {9,4}; "9" gives dimCount 1 and dims
        // {9,1}.
        const auto parts = fake::split(v, 'x');
        device.dimCount = static_cast<std::uint32_t>(parts.size());
        device.dims[0] = static_cast<std::uint32_t>(fake::toInt(parts.at(0)));
        device.dims[1] = parts.size() > 1 ? static_cast<std::uint32_t>(fake::toInt(parts[1])) : 1;
    } else if (k == "stateAfterOn")
        device.stateAfterOn = static_cast<std::int32_t>(fake::toInt(v));
    else if (k == "longName")
        device.analyzers = {std::string(static_cast<std::size_t>(fake::toInt(v)), 'A')};
}

// The EC_ look-ups go through no recorder call, so they never appear in the log and cannot be made
// to fail.
__attribute__((visibility("default"))) std::int32_t EC_NONE() {
    return 0;
}
__attribute__((visibility("default"))) std::int32_t EC_ERROR() {
    return 1;
}
__attribute__((visibility("default"))) std::int32_t EC_PARAMETER() {
    return 2;
}
__attribute__((visibility("default"))) std::int32_t EC_SYNC() {
    return 3;
}
__attribute__((visibility("default"))) const char* EC_TO_TEXT(std::int32_t code) {
    // Only 0 and failureCode have their own text; every other code maps to "Unknown error".
    return code == 0 ? "No error" : code == failureCode ? "Fake failure 13" : "Unknown error";
}

__attribute__((visibility("default"))) const char* VoltageName_Ekin() {
    return "Ekin";
}
__attribute__((visibility("default"))) const char* VoltageName_Epass() {
    return "Epass";
}
__attribute__((visibility("default"))) const char* VoltageName_Edet() {
    return "Edet";
}
__attribute__((visibility("default"))) const char* VoltageName_Econv() {
    return "Econv";
}
// Escn has a name function but is not in device.voltages, so Phoibos_ListVoltages never lists it.
__attribute__((visibility("default"))) const char* VoltageName_Escn() {
    return "Escn";
}

__attribute__((visibility("default"))) std::int32_t Phoibos_ListDevices(std::int32_t kind, std::int32_t index,
                                                                        LStrHandleRec** name) {
    const bool fail = recorder.call("Phoibos_ListDevices", fake::num(kind) + " " + fake::num(index));
    // Kind 0 selects the analyzers; any other kind selects the detectors.
    const auto& list = kind == 0 ? device.analyzers : device.detectors;
    // An index past the list fails, which is how a caller finds the end: with the default
    // detectors, indexes 0 and 1 succeed and 2 returns 13.
    if (fail || index < 0 || static_cast<std::size_t>(index) >= list.size())
        return failureCode;
    // The length test looks at the first analyzer only but applies to every index of kind 0.
    const bool unterminated = kind == 0 && list[0].size() > 100;
    writeName(name, list[static_cast<std::size_t>(index)], !unterminated);
    return 0;
}

__attribute__((visibility("default"))) std::int32_t Phoibos_Initialize(void** handle, const char* analyzer,
                                                                       const char* detector) {
    // The call is logged even when it is made to fail.
    const bool fail = recorder.call("Phoibos_Initialize", text(analyzer) + " " + text(detector));
    if (fail)
        return failureCode;
    *handle = &device.handleObject;
    return 0;
}

__attribute__((visibility("default"))) std::int32_t Phoibos_Shutdown(void* handle) {
    // Shutdown does not invalidate the handle; later calls with it still pass the handle check.
    return result(recorder.call("Phoibos_Shutdown") || handle != &device.handleObject);
}

#ifndef FAKE_SL2_WITHOUT_TERMINATE
// Defining FAKE_SL2_WITHOUT_TERMINATE leaves this export out of the library.
__attribute__((visibility("default"))) std::int32_t Phoibos_Terminate() {
    return result(recorder.call("Phoibos_Terminate"));
}
#endif

__attribute__((visibility("default"))) std::int32_t Phoibos_SetDeviceState(void* handle, std::int32_t which,
                                                                           std::int32_t state) {
    // The log entry is made before the handle and range checks, so rejected calls appear in the
    // log too.
    if (recorder.call("Phoibos_SetDeviceState", fake::num(which) + " " + fake::num(state)) ||
        handle != &device.handleObject || which < 0 || which > 1)
        return failureCode;
    // Setting state 1 stores stateAfterOn instead: with stateAfterOn 3, a following
    // Phoibos_GetDeviceState reports 3. Any other state is stored as given.
    device.state[which] = state == 1 ? device.stateAfterOn : state;
    return 0;
}

__attribute__((visibility("default"))) std::int32_t Phoibos_GetDeviceState(void* handle, std::int32_t which,
                                                                           std::int32_t* state) {
    if (recorder.call("Phoibos_GetDeviceState", fake::num(which)) || handle != &device.handleObject ||
        which < 0 || which > 1)
        return failureCode;
    *state = device.state[which];
    return 0;
}

__attribute__((visibility("default"))) std::int32_t Phoibos_SetLocked(void* handle, std::int32_t locked) {
    return result(recorder.call("Phoibos_SetLocked", fake::num(locked)) || handle != &device.handleObject);
}

// *locked is written before the failure check, so it is 0 even when the call reports failure.
__attribute__((visibility("default"))) std::int32_t Phoibos_GetLocked(void*, std::int32_t* locked) {
    *locked = 0;
    return result(recorder.call("Phoibos_GetLocked"));
}

// Always reports 0x10, the id that Phoibos_ListDeviceModes gives the mode at index 0, and writes
// it even on failure; Phoibos_SetDeviceMode does not change it.
__attribute__((visibility("default"))) std::int32_t Phoibos_GetDeviceMode(void*, std::int32_t,
                                                                          std::uint32_t* mode) {
    *mode = 0x10;
    return result(recorder.call("Phoibos_GetDeviceMode"));
}

__attribute__((visibility("default"))) std::int32_t Phoibos_ListDeviceModes(void* handle, std::int32_t which,
                                                                            std::int32_t index,
                                                                            std::uint32_t* mode,
                                                                            LStrHandleRec** name) {
    // which is only logged. Mode ids are 0x10 + index, so index 2 of the defaults gives 0x12 "High
    // Magnification".
    const bool fail = recorder.call("Phoibos_ListDeviceModes", fake::num(which) + " " + fake::num(index));
    if (fail || handle != &device.handleObject || index < 0 ||
        static_cast<std::size_t>(index) >= device.modes.size())
        return failureCode;
    *mode = 0x10 + static_cast<std::uint32_t>(index);
    writeName(name, device.modes[static_cast<std::size_t>(index)]);
    return 0;
}

__attribute__((visibility("default"))) std::int32_t Phoibos_SetDeviceMode(void* handle, std::int32_t which,
                                                                          std::uint32_t mode) {
    return result(recorder.call("Phoibos_SetDeviceMode", fake::num(which) + " " + fake::num(mode)) ||
                  handle != &device.handleObject);
}

__attribute__((visibility("default"))) std::int32_t Phoibos_ListVoltages(void* handle, std::int32_t index,
                                                                         LStrHandleRec** name) {
    const bool fail = recorder.call("Phoibos_ListVoltages", fake::num(index));
    // Four names by default; index 4 fails, which ends the enumeration.
    if (fail || handle != &device.handleObject || index < 0 ||
        static_cast<std::size_t>(index) >= device.voltages.size())
        return failureCode;
    writeName(name, device.voltages[static_cast<std::size_t>(index)]);
    return 0;
}

__attribute__((visibility("default"))) std::int32_t Phoibos_GetVoltagesRange(void* handle, const char* name,
                                                                             double* lower, double* upper) {
    // Every name, including an unknown or null one, gets the range 0 .. 3500.5.
    if (recorder.call("Phoibos_GetVoltagesRange", text(name)) || handle != &device.handleObject)
        return failureCode;
    *lower = 0;
    *upper = 3500.5;
    return 0;
}

__attribute__((visibility("default"))) std::int32_t Phoibos_GetVoltage(void* handle, const char* name,
                                                                       double* value) {
    if (recorder.call("Phoibos_GetVoltage", text(name)) || handle != &device.handleObject)
        return failureCode;
    *value = std::string(text(name)) == "Ekin" ? device.ekin : 0;
    return 0;
}

__attribute__((visibility("default"))) std::int32_t Phoibos_SetVoltage(void* handle, const char* name,
                                                                       double value, std::int32_t flag) {
    if (recorder.call("Phoibos_SetVoltage", text(name) + " " + fake::num(value) + " " + fake::num(flag)) ||
        handle != &device.handleObject)
        return failureCode;
    // Only Ekin is stored; other names and the flag are only logged.
    if (text(name) == "Ekin")
        device.ekin = value;
    return 0;
}

__attribute__((visibility("default"))) std::int32_t Phoibos_ListDataChannels(void* handle, std::int32_t index,
                                                                             std::uint32_t* channel,
                                                                             LStrHandleRec** name,
                                                                             TLongWordArrHandleRec** dims) {
    const bool fail = recorder.call("Phoibos_ListDataChannels", fake::num(index));
    // There is a single channel, at index 0 with id 7; any other index fails.
    if (fail || handle != &device.handleObject || index != 0)
        return failureCode;
    *channel = 7;
    writeName(name, "Counts");
    // The dimensions are written only into an array with room for at least two. count is then set
    // to dimCount, so "dims" = "9" yields data {9,1} with count 1.
    if (dims && *dims && (*dims)->data && (*dims)->count >= 2) {
        (*dims)->data[0] = device.dims[0];
        (*dims)->data[1] = device.dims[1];
        (*dims)->count = device.dimCount;
    }
    return 0;
}

namespace {
// Shared by the three ROI calls. A write only logs the four values the caller passes; it stores
// nothing, so later reads still return the maximum. A read fills the full range: dims 9x1 gives
// {0, 8, 0, 0}.
std::int32_t roiCall(const char* what, void* handle, std::uint32_t channel, TLongWord2DArrHandleRec** roi,
                     bool write) {
    std::string arguments = fake::num(channel);
    if (write && roi && *roi && (*roi)->data)
        for (int i = 0; i < 4; ++i)
            arguments += " " + fake::num(static_cast<long long>((*roi)->data[i]));
    if (recorder.call(what, arguments) || handle != &device.handleObject)
        return failureCode;
    if (!write && roi && *roi && (*roi)->data) {
        (*roi)->data[0] = 0;
        (*roi)->data[1] = device.dims[0] - 1;
        (*roi)->data[2] = 0;
        (*roi)->data[3] = device.dims[1] - 1;
    }
    return 0;
}
} // namespace

__attribute__((visibility("default"))) std::int32_t
Phoibos_GetChannelMaxROI(void* handle, std::uint32_t channel, TLongWord2DArrHandleRec** roi) {
    return roiCall("Phoibos_GetChannelMaxROI", handle, channel, roi, false);
}
__attribute__((visibility("default"))) std::int32_t Phoibos_GetChannelROI(void* handle, std::uint32_t channel,
                                                                          TLongWord2DArrHandleRec** roi) {
    return roiCall("Phoibos_GetChannelROI", handle, channel, roi, false);
}
__attribute__((visibility("default"))) std::int32_t Phoibos_SetChannelROI(void* handle, std::uint32_t channel,
                                                                          TLongWord2DArrHandleRec** roi) {
    return roiCall("Phoibos_SetChannelROI", handle, channel, roi, true);
}

// Counts of acquisition number a (from 1), channel i: 1000 a + i. A failing attempt still scribbles
// into the buffer, as a real device may, so that the caller must not take its contents.
__attribute__((visibility("default"))) std::int32_t
Phoibos_AquireAndGetData(void* handle, std::uint32_t dwell, std::uint32_t channel,
                         TLongWordArrHandleRec** data, std::int32_t reserved) {
    const bool fail =
        recorder.call("Phoibos_AquireAndGetData", fake::num(static_cast<long long>(dwell)) + " " +
                                                      fake::num(static_cast<long long>(channel)) + " " +
                                                      fake::num(reserved));
    // A bad handle or a missing buffer fails before anything is written; only a scripted failure
    // fills the buffer.
    if (handle != &device.handleObject || !data || !*data || !(*data)->data)
        return failureCode;
    if (fail) {
        // All count entries get the same fixed value, so a caller that keeps failed data would see
        // it.
        for (std::uint32_t i = 0; i < (*data)->count; ++i)
            (*data)->data[i] = 0xDEAD;
        return failureCode;
    }
    // The counter advances only on success. After a failed first attempt, the next success still
    // yields 1000, 1001, ... for channels 0, 1, ....
    ++device.acquisitions;
    for (std::uint32_t i = 0; i < (*data)->count; ++i)
        (*data)->data[i] = 1000u * static_cast<std::uint32_t>(device.acquisitions) + i;
    return 0;
}

} // extern "C"
