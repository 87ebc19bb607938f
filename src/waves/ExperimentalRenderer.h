#pragma once
// The experimental renderer of 2-D waves (the image view's page "New"): optional filters on a copy of
// the wave (smooth before, high-pass, local equalisation, smooth after, each replacing the wave with
// its result), then one of three palettes of its own with a gamma, drawn into a bitmap rectangle over a
// data range, or over a plane view as a polar plot. It reports the time each stage took.
#include "support/RgbImage.h"
#include "waves/DimInfo.h"
#include "waves/VokPalette.h"

#include <string>
#include <utility>
#include <vector>

namespace ordexa {

class TDouble2DWave;

struct TExperimentalRenderer {
    // The size of the wave the fields were assigned from.
    int sizeX = 0, sizeY = 0;
    bool smoothBefore = false;
    bool highPass = false;
    bool localEq = false;
    bool smoothAfter = false;
    // The filters' half-widths along x and y (the wave's axis units) and their mode.
    double filterX = 1, filterY = 1;
    int filterHow = 0;
    // 0 black to white; 1 black, red, yellow, white; 2 black, green, red.
    int palette = 0;
    double gamma = 0;
    bool polar = false;
    // The 2-D wave's interpolation: bit 0 axis values (else indexes), bits 1-2 floor, nearest,
    // bilinear.
    int interpolation = 0;
    TDoubleRect dataRange;
    TPixelRect bitmapRect;
    TDoubleRect viewRect;

    // "Assign": the fields for a wave of n x m values: data range 0 .. n − 1 (left, right) and m − 1 ..
    // 0 (top, bottom), bitmap 0 .. n by 0 .. m, view −70 .. 70 both ways (top 70, bottom −70).
    void assign(int n, int m);

    struct Stage {
        std::string name;
        double ms = 0;
    };
    struct Result {
        TRgbImage picture;
        std::vector<Stage> stages;
    };
    // Draws `wave` (not changed) into a white bitmap as large as the bitmap rectangle's right and
    // bottom edges. ERangeError for a bitmap beyond TRgbImage::maxPixels.
    Result render(const TDouble2DWave& wave) const;

    // The palette `palette` with `gamma`.
    static TVokPalette makePalette(int palette, double gamma);
};

} // namespace ordexa
