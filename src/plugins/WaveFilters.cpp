/*
 * Runs the two image filters either through a loaded filter plug-in or through TDouble2DWave's own
 * methods. installed() loads the plug-in once, on first use, into a function-local static. run()
 * copies the wave and passes source and copy to the plug-in as ABI records, along with the widths
 * and the weighting. It maps the plug-in's result code to exceptions and swaps the filtered values
 * into the wave only on success. highPass is built on smooth, so it takes whichever path smooth
 * takes.
 */
#include "plugins/WaveFilters.h"

#include "waves/Double2DWave.h"
#include "support/Progress.h"
#include "plugins/OrdexaPlugin.h"
#include "plugins/PluginFolders.h"
#include "support/NumberText.h"

#include <cstring>

namespace ordexa {

namespace {

// The record points into the wave's own storage, so the plug-in reads or writes those values
// directly; it stays valid only while that storage is not reallocated.
OrdexaWave2DRecord recordOf(TDouble2DWave& w) {
    const TWave2DRecord r = w.getRecord();
    return {r.xLen, r.yLen, r.pdata, w.DimInfo[0].start, w.DimInfo[0].step, w.DimInfo[1].start, w.DimInfo[1].step};
}

// Gives null, and so the built-in filters, when the file is missing, fails to load, or lacks
// either operation.
std::shared_ptr<TOrdexaPlugin> loadInstalledPlugin() {
    const auto file = findPluginFile(pluginFolders(), kWaveFilterPluginFile);
    if (!file)
        return nullptr;
    // A broken filter plug-in must not take the images with it: the built-in filters serve.
    try {
        auto plugin = std::make_shared<TOrdexaPlugin>(*file);
        // A plug-in missing either operation is refused as a whole, so run never meets a missing
        // function later.
        for (const char* operation : {"Smooth2D", "LocalEqualization2D"})
            if (!plugin->loadFunction("Operation", operation))
                return nullptr;
        return plugin;
    } catch (const EOrdexaPluginException&) {
        return nullptr;
    }
}

} // namespace

TWaveFilters::TWaveFilters(std::shared_ptr<TOrdexaPlugin> plugin) : plugin_(std::move(plugin)) {}

TWaveFilters& TWaveFilters::installed() {
    // Initialised on the first call only; a failed load is not retried while the program runs.
    static TWaveFilters filters(loadInstalledPlugin());
    return filters;
}

void TWaveFilters::run(const char* operation, TDouble2DWave& wave, double xWid, double yWid, int how) const {
    // Any operation name other than "Smooth2D" takes the local-equalization path in the built-in
    // fallback.
    const bool smoothing = std::strcmp(operation, "Smooth2D") == 0;
    if (!plugin_) {
        if (smoothing)
            wave.smooth(xWid, yWid, false, how);
        else
            wave.localEqualization(xWid, yWid, false, how);
        return;
    }
    // The destination starts as a copy of the source and receives the result.
    auto result = TDouble2DWave::createCopy(wave, true);
    OrdexaWave2DRecord src = recordOf(wave);
    OrdexaWave2DRecord dst = recordOf(*result);
    // The ABI's INTEGER parameter is an int32_t, so how is narrowed into a local of that width
    // before its address is passed.
    std::int32_t mode = how;
    const TPluginArg args[] = {{ORDEXA_VT_WAVE2D, &src},
                               {ORDEXA_VT_WAVE2D, &dst},
                               {ORDEXA_VT_DOUBLE, &xWid},
                               {ORDEXA_VT_DOUBLE, &yWid},
                               {ORDEXA_VT_INTEGER, &mode}};
    // Set before every call, so the plug-in reports its progress through the program's callback.
    plugin_->SetProgressProc(&ordexaPluginProgress);
    const int code = plugin_->invokeOperation(operation, args);
    // On a stop or any failure the exception leaves the wave's values untouched, because only
    // result was written.
    if (code == ORDEXA_RESULT_STOPPED)
        throw EUserBreak("User break");
    if (code != 0)
        throw EOrdexaPluginException(std::string(operation) + " of the plugin \"" + plugin_->fileName().string() +
                                     "\" failed (code " + formatInt(code) + ")");
    // The swap replaces the values but keeps the wave's axes; result then owns the old values.
    // statValid false makes the statistics be recomputed.
    wave.Data.swap(result->Data);
    wave.statValid = false;
}

void TWaveFilters::smooth(TDouble2DWave& wave, double xWid, double yWid, int how) const {
    run("Smooth2D", wave, xWid, yWid, how);
}

void TWaveFilters::localEqualization(TDouble2DWave& wave, double xWid, double yWid, int how) const {
    run("LocalEqualization2D", wave, xWid, yWid, how);
}

// Subtracts element by element; smoothed is a same-size copy, so the indices match. A value of 5
// whose smoothed value is 3 becomes 2.
void TWaveFilters::highPass(TDouble2DWave& wave, double xWid, double yWid, int how) const {
    auto smoothed = TDouble2DWave::createCopy(wave, true);
    smooth(*smoothed, xWid, yWid, how);
    for (std::size_t i = 0; i < wave.Data.size(); ++i)
        wave.Data[i] -= smoothed->Data[i];
    wave.statValid = false;
}

} // namespace ordexa
