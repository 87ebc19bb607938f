// The image-filter plug-in "waves_2D": Smooth2D and LocalEqualization2D on 2-D wave records, with
// the filters the 2-D wave itself uses (the same source file is compiled into this library).
#include "waves/Double2DFilters.h"
#include "plugins/OrdexaPluginAbi.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

namespace {

using ordexa::filters2d::Filter;

// Set by SetProgressProc and read on each filter run; atomic, so a store and a load on different
// threads do not race.
std::atomic<OrdexaProgressProc> g_progress{nullptr};

// The description refers to these defaults by address, so they need static storage that lasts
// while the library is loaded.
const double kDefaultWidth = 1;
const int32_t kDefaultHow = 0;

// Both operations share this list, so their arguments arrive in one order: source, destination,
// xWidth, yWidth, how. runFilter indexes args by that order.
const OrdexaPrmInfo kFilterParameters[] = {
    {"source", "The 2-D wave to filter", ORDEXA_VT_WAVE2D, nullptr, ORDEXA_PRM_IN},
    {"destination", "Receives the result; the same size as the source", ORDEXA_VT_WAVE2D, nullptr, ORDEXA_PRM_OUT},
    {"xWidth", "Half-width of the window along x, in axis units", ORDEXA_VT_DOUBLE, &kDefaultWidth, ORDEXA_PRM_IN},
    {"yWidth", "Half-width of the window along y, in axis units", ORDEXA_VT_DOUBLE, &kDefaultWidth, ORDEXA_PRM_IN},
    {"how", "Weighting over the window: 0 flat, 1 linear, 2 quadratic, 3 square root", ORDEXA_VT_INTEGER,
     &kDefaultHow, ORDEXA_PRM_IN},
};

// The count 5 and the array length 5 both match the five entries of kFilterParameters.
const OrdexaFuncInfo kOperations[] = {
    {"Smooth2D", "Weighted mean over an elliptical window around each value", 5, {kFilterParameters, 5}},
    {"LocalEqualization2D", "Position of each value between the extremes of its weighted neighbourhood (0..1)", 5,
     {kFilterParameters, 5}},
};

const OrdexaFuncTypeInfo kCategories[] = {
    {"Operation", 2, {kOperations, 2}},
};

// GetPluginInfo returns this by address; it stays valid as long as the library is loaded.
const OrdexaPluginInfo kInfo = {
    ORDEXA_PLUGIN_ABI_VERSION, "waves_2D", "2-D wave filters", "Smoothing and local equalisation of 2-D waves",
    1, {kCategories, 1},
};

struct ProgressContext {
    const char* operation;
};

// The filter reports a percentage and the callback wants a fraction, so 50 becomes 0.5. Returns
// true only when a callback is set and asks to stop; with none set, the filter always runs to the
// end.
bool reportProgress(void* context, double percent) {
    const OrdexaProgressProc proc = g_progress.load();
    return proc && proc(percent / 100, "waves_2D", static_cast<ProgressContext*>(context)->operation) != 0;
}

// std::less gives a total order even for pointers into different arrays. Two ranges of n values
// overlap when each starts before the other ends: starts 0 and 3 overlap for n 4 but not for n 3.
bool overlaps(const double* a, const double* b, std::size_t n) {
    const std::less<const double*> before;
    return n > 0 && before(a, b + n) && before(b, a + n);
}

// high is the index of the last argument, so the five expected arguments give 4.
int32_t runFilter(Filter which, const char* operation, void* const* args, int32_t high) {
    if (!args || high != 4)
        return ORDEXA_RESULT_BAD_ARGUMENTS;
    for (int i = 0; i <= 4; ++i)
        if (!args[i])
            return ORDEXA_RESULT_BAD_ARGUMENTS;
    const auto* src = static_cast<const OrdexaWave2DRecord*>(args[0]);
    const auto* dst = static_cast<const OrdexaWave2DRecord*>(args[1]);
    const double xWid = *static_cast<const double*>(args[2]);
    const double yWid = *static_cast<const double*>(args[3]);
    const int32_t how = *static_cast<const int32_t*>(args[4]);
    // Negative sizes are refused, and the destination must match the source's size exactly.
    if (src->xLen < 0 || src->yLen < 0 || dst->xLen != src->xLen || dst->yLen != src->yLen)
        return ORDEXA_RESULT_BAD_ARGUMENTS;
    // The multiplication is done in size_t, so 50000 by 50000 does not overflow int32_t.
    const std::size_t n = std::size_t(src->xLen) * std::size_t(src->yLen);
    // An empty grid may have null data; any other grid needs both buffers.
    if (n > 0 && (!src->pdata || !dst->pdata))
        return ORDEXA_RESULT_BAD_ARGUMENTS;

    const ordexa::filters2d::GridView grid{src->pdata, src->xLen,  src->yLen, src->xStart,
                                           src->xStep, src->yStart, src->yStep};
    // Every result is computed from the unfiltered values; a destination over the source waits.
    std::vector<double> scratch;
    double* out = dst->pdata;
    // With scratch, the filter writes into its own buffer and the destination is filled only after
    // the filter has finished.
    if (overlaps(src->pdata, dst->pdata, n)) {
        scratch.resize(n);
        out = scratch.data();
    }
    ProgressContext context{operation};
    // A false result means the callback asked to stop; with scratch in use, the destination is
    // still untouched at this point.
    if (!ordexa::filters2d::filter2D(which, grid, xWid, yWid, false, how, out, &reportProgress, &context))
        return ORDEXA_RESULT_STOPPED;
    if (!scratch.empty())
        std::copy(scratch.begin(), scratch.end(), dst->pdata);
    return ORDEXA_RESULT_OK;
}

} // namespace

// The program compares this, ignoring case, with the ID it expects.
ORDEXA_PLUGIN_EXPORT const char* OrdexaPluginID() {
    return ORDEXA_PLUGIN_ID;
}

ORDEXA_PLUGIN_EXPORT const OrdexaPluginInfo* GetPluginInfo() {
    return &kInfo;
}

// Passing null switches progress reports off, since reportProgress then returns false.
ORDEXA_PLUGIN_EXPORT void SetProgressProc(OrdexaProgressProc proc) {
    g_progress.store(proc);
}

// The exported name must be the category, "_", then the function name from the description.
ORDEXA_PLUGIN_EXPORT int32_t Operation_Smooth2D(void* const* args, int32_t high) {
    return runFilter(Filter::Smooth, "Smooth2D", args, high);
}

ORDEXA_PLUGIN_EXPORT int32_t Operation_LocalEqualization2D(void* const* args, int32_t high) {
    return runFilter(Filter::LocalEqualization, "LocalEqualization2D", args, high);
}
