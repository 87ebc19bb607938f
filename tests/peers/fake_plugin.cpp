// Test plug-ins: one source, built once as a sound plug-in and once per fault the loader must catch
// (selected by a compile definition).
//
// The sound plug-in's ID differs from "ordexa plugin" only in letter case. It describes:
//   Operation_Echo(value: Integer IN, result: Double OUT)  result = 2·value; reports progress 0.5
//   Operation_Block()        runs until fake_plugin_release() is called
//   Operation_Missing(...)   described but not exported
//   Calc (null hint) with one function whose name and hint are null texts
// Controls (exported for the tests): fake_plugin_release(), fake_plugin_blocking().
#include "plugins/OrdexaPluginAbi.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

#ifndef FAKE_PLUGIN_TYPE_COUNT
#define FAKE_PLUGIN_TYPE_COUNT 2
#endif
#ifndef FAKE_PLUGIN_FUNC_COUNT
#define FAKE_PLUGIN_FUNC_COUNT 3
#endif
#ifndef FAKE_PLUGIN_PRM_COUNT
#define FAKE_PLUGIN_PRM_COUNT 2
#endif
#ifndef FAKE_PLUGIN_ABI
#define FAKE_PLUGIN_ABI ORDEXA_PLUGIN_ABI_VERSION
#endif

std::atomic<bool> released{false};
std::atomic<bool> blocking{false};
std::atomic<OrdexaProgressProc> progress{nullptr};

const int32_t kDefaultValue = 7;
const char* const kDefaultText = "seven";

const OrdexaPrmInfo kEchoParameters[] = {
    {"value", "The number to double", ORDEXA_VT_INTEGER, &kDefaultValue, ORDEXA_PRM_IN},
    {"result", "Twice the value", ORDEXA_VT_DOUBLE, nullptr, ORDEXA_PRM_OUT},
};
const OrdexaPrmInfo kMissingParameters[] = {
    {"text", nullptr, ORDEXA_VT_STRING, &kDefaultText, ORDEXA_PRM_IN | ORDEXA_PRM_OUT},
};

const OrdexaFuncInfo kOperations[] = {
    {"Echo", "Doubles a number", FAKE_PLUGIN_PRM_COUNT, {kEchoParameters, 2}},
    {"Block", "Waits to be released", 0, {nullptr, 0}},
    {"Missing", "Described, never exported", 1, {kMissingParameters, 1}},
};
const OrdexaFuncInfo kCalc[] = {
    {nullptr, nullptr, 0, {nullptr, 0}},
};

const OrdexaFuncTypeInfo kCategories[] = {
    {"Operation", FAKE_PLUGIN_FUNC_COUNT, {kOperations, 3}},
    {"Calc", 1, {kCalc, 1}},
};

const OrdexaPluginInfo kInfo = {
    FAKE_PLUGIN_ABI, "fake", "Fake plug-in", nullptr, FAKE_PLUGIN_TYPE_COUNT, {kCategories, 2},
};

} // namespace

#ifndef FAKE_PLUGIN_NO_ID
ORDEXA_PLUGIN_EXPORT const char* OrdexaPluginID() {
#ifdef FAKE_PLUGIN_HYPHEN_ID
    return "ordexa-plugin";
#else
    return "ORDEXA Plugin";
#endif
}
#endif

#ifndef FAKE_PLUGIN_NO_INFO
ORDEXA_PLUGIN_EXPORT const OrdexaPluginInfo* GetPluginInfo() {
#ifdef FAKE_PLUGIN_NULL_INFO
    return nullptr;
#else
    return &kInfo;
#endif
}
#endif

ORDEXA_PLUGIN_EXPORT void SetProgressProc(OrdexaProgressProc proc) {
    progress.store(proc);
}

ORDEXA_PLUGIN_EXPORT int32_t Operation_Echo(void* const* args, int32_t high) {
    if (high != 1)
        return ORDEXA_RESULT_BAD_ARGUMENTS;
    if (const OrdexaProgressProc p = progress.load(); p && p(0.5, "fake", "echo") != 0)
        return ORDEXA_RESULT_STOPPED;
    *static_cast<double*>(args[1]) = 2.0 * *static_cast<const int32_t*>(args[0]);
    return ORDEXA_RESULT_OK;
}

ORDEXA_PLUGIN_EXPORT int32_t Operation_Block(void* const*, int32_t) {
    blocking = true;
    while (!released)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    blocking = false;
    return 42;
}

ORDEXA_PLUGIN_EXPORT void fake_plugin_release() {
    released = true;
}

ORDEXA_PLUGIN_EXPORT bool fake_plugin_blocking() {
    return blocking;
}
