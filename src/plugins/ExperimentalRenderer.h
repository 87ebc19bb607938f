#pragma once
// The experimental renderer of scan images: a 2-D wave (the current projection's data) optionally
// smoothed, high-pass filtered, locally equalised and smoothed again through the image filters
// (the filter plug-in when installed), then drawn through one of three palettes of its own, in
// Cartesian or polar form. Each stage's time is reported.
#include "support/RgbImage.h"
#include "waves/DimInfo.h"
#include "waves/VokPalette.h"

#include <string>
#include <vector>

namespace ordexa {

class TDouble2DWave;
class TWaveFilters;

struct TRendererFilter {
    bool on = false;
    double xWidth = 1; // axis units
    double yWidth = 1;
    int how = 0;
};

struct TRendererSettings {
    TRendererFilter smoothBefore, highPass, localEq, smoothAfter;
    int palette = 0; // 0 grey, 1 black-red-yellow-white, 2 black-green-red
    double gamma = 0;
    bool polar = false;
    int interpolation = 4; // TDouble2DWave::interpolate's how (bit 0 is set for the polar form)
    TDoubleRect range;     // the data drawn (axis values; angle and radius for the polar form)
    TDoubleRect view;      // the plane shown (polar form)
    int width = 0, height = 0;
};

struct TRendererStage {
    std::string name;
    double milliseconds = 0;
};

// The palette of the renderer's choice `index` (0, 1, 2; others are grey) with the gamma.
TVokPalette rendererPalette(int index, double gamma);

// Filters `wave` in place as the settings ask and draws it into a picture of width x height.
// `stages` (when given) receives "Smooth Before", "HighPass", "LocalEq", "Smooth After" for the
// filters that ran, then "Draw".
TRgbImage renderExperimental(TDouble2DWave& wave, const TRendererSettings& settings, const TWaveFilters& filters,
                             std::vector<TRendererStage>* stages = nullptr);

} // namespace ordexa
