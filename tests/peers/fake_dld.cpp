// A stand-in for the delay-line detector library: a detector with a configurable channel count that
// records every call and fails on command.
//
// Controls (exported for the tests):
//   fake_dld_reset()                      5 channels, exposures succeed, empty call log
//   fake_dld_configure(key, value)        "channels": channel count; "exposure": "0" makes every
//                                         exposure report failure
//   fake_dld_failAt(name, first, times)   those exposures report failure
//   fake_dld_calls()                      the call log, one call per line
#include <cstdint>
#include <string>

#include "FakeRecorder.h"

namespace {

fake::Recorder recorder;
std::int32_t channels = 5;
bool exposureWorks = true;
int exposures = 0;
bool opened = false;
const std::u16string description = u"Fake delay-line detector 1.0 \u00b5s";

} // namespace

extern "C" {

__attribute__((visibility("default"))) void fake_dld_reset() {
    recorder.reset();
    channels = 5;
    exposureWorks = true;
    exposures = 0;
    opened = false;
}

__attribute__((visibility("default"))) void fake_dld_configure(const char* key, const char* value) {
    const std::string k = key, v = value;
    if (k == "channels")
        channels = static_cast<std::int32_t>(fake::toInt(v));
    else if (k == "exposure")
        exposureWorks = v != "0";
}

__attribute__((visibility("default"))) void fake_dld_failAt(const char* name, int first, int times) {
    recorder.failAt(name, first, times);
}

__attribute__((visibility("default"))) const char* fake_dld_calls() {
    return recorder.calls();
}

__attribute__((visibility("default"))) std::int32_t _Dll_Info(char16_t* buffer, std::int32_t size) {
    recorder.call("_Dll_Info", buffer ? fake::num(static_cast<long long>(size)) : "null");
    if (buffer)
        for (std::int32_t i = 0; i < size && static_cast<std::size_t>(i) < description.size(); ++i)
            buffer[i] = description[static_cast<std::size_t>(i)];
    return static_cast<std::int32_t>(description.size());
}

__attribute__((visibility("default"))) void _Dld_Open() {
    recorder.call("_Dld_Open");
    opened = true;
}

__attribute__((visibility("default"))) void _Dld_Close() {
    recorder.call("_Dld_Close");
    opened = false;
}

__attribute__((visibility("default"))) std::int32_t _Dld_IsOpened() {
    recorder.call("_Dld_IsOpened");
    return opened;
}

__attribute__((visibility("default"))) std::int32_t _Dld_IsSimulation() {
    recorder.call("_Dld_IsSimulation");
    return 1;
}

__attribute__((visibility("default"))) std::int32_t _Dld_GetChannelCount() {
    recorder.call("_Dld_GetChannelCount");
    return channels;
}

#ifndef FAKE_DLD_WITHOUT_EXPOSURE
// Counts of exposure e (from 1), counter i: 500 + 10 e + i.
__attribute__((visibility("default"))) std::int32_t
_Dld_Exposure(std::int32_t milliseconds, std::uint32_t* counters, std::int32_t count) {
    const bool fail = recorder.call("_Dld_Exposure", fake::num(static_cast<long long>(milliseconds)) + " " +
                                                         fake::num(static_cast<long long>(count)));
    if (fail || !exposureWorks)
        return 0;
    ++exposures;
    for (std::int32_t i = 0; i < count; ++i)
        counters[i] = 500u + 10u * static_cast<std::uint32_t>(exposures) + static_cast<std::uint32_t>(i);
    return 1;
}
#endif

} // extern "C"
