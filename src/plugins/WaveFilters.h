#pragma once
// The image filters of the renderer, "Smooth2D" and "LocalEqualization2D": through the filter
// plug-in when it is installed, through the 2-D wave's own filters otherwise. Both give the same
// numbers; the plug-in lets a site replace the filters without rebuilding the program.
#include <memory>

namespace ordexa {

class TDouble2DWave;
class TOrdexaPlugin;

// The file name of the filter plug-in in the plug-in folders.
inline constexpr const char* kWaveFilterPluginFile = "waves_2D.so";

class TWaveFilters {
public:
    // Without a plug-in the built-in filters run.
    explicit TWaveFilters(std::shared_ptr<TOrdexaPlugin> plugin = nullptr);

    // The filters of this program: the plug-in found in the plug-in folders on first use (kept
    // loaded until the program ends), or the built-in ones when there is none or it does not load.
    static TWaveFilters& installed();

    bool usesPlugin() const { return plugin_ != nullptr; }
    const std::shared_ptr<TOrdexaPlugin>& plugin() const { return plugin_; }

    // Each replaces the wave's values by the result; widths are in axis units, `how` is the
    // window's weighting (TDouble2DWave::smooth). EOrdexaPluginException when the plug-in fails,
    // EUserBreak when the user stopped it.
    void smooth(TDouble2DWave& wave, double xWid, double yWid, int how) const;
    void localEqualization(TDouble2DWave& wave, double xWid, double yWid, int how) const;
    // The wave minus its smoothed copy.
    void highPass(TDouble2DWave& wave, double xWid, double yWid, int how) const;

private:
    void run(const char* operation, TDouble2DWave& wave, double xWid, double yWid, int how) const;

    std::shared_ptr<TOrdexaPlugin> plugin_;
};

} // namespace ordexa
