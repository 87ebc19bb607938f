#pragma once
// TVokPalette: a colour scale of its own (independent of the standard palettes) that maps a value
// between `min` and `max` onto a colour: by stops, as grey, or as a blend of two colours, with gamma,
// repetition and inversion. The experimental renderer, the 2-D wave's drawing and the colour bars
// use it.
#include "support/RgbImage.h"

#include <cstdint>
#include <vector>

namespace ordexa {

enum class TPaletteDirection { pdVertical, pdHorizontal };

class TVokPalette {
public:
    // 0 stops, 1 grey from the raw value (0..1), 2 grey, 3 blend of two colours.
    int simple = 2;
    std::uint32_t simpleColor0 = 0x000000;
    std::uint32_t simpleColor1 = 0xFFFFFF;
    double min = 0;
    double max = 1;
    // Values above 1 repeat the scale that many times over the range.
    int repeating = 0;
    bool invert = false;
    // Stop positions 0..1, ascending, with three colour bytes (red, green, blue) per stop in rgb.
    std::vector<double> point;
    double gamma = 0;
    std::vector<std::uint8_t> rgb;
    // Shown for every value when min = max: magenta.
    std::uint32_t rgbError = 0xFF00FF;
    std::uint8_t rgbSimple0[3] = {0, 0, 0};
    int rgbSimple01[3] = {255, 255, 255};

    void convertValue(double value, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const;
    // The colour of `value`, red in the lowest byte.
    std::uint32_t getColor(double value) const;

    // Stops with their red, green and blue bytes; selects mode 0. EOrdexaError
    // "TVokPalette.setPalette: Bad number of rgbValues" or "...: Must be at least 2 points".
    void setByRGB(const std::vector<double>& points, const std::vector<std::uint8_t>& rgbValues);
    // Stops with colours (red in the lowest byte); selects mode 0.
    void setByColors(const std::vector<double>& points, const std::vector<std::uint32_t>& colors);
    // Selects mode 3.
    void setTwoColors(std::uint32_t minColor, std::uint32_t maxColor);

    // One line per pixel across `rect`: vertically from max on the first row down to min on the
    // last, horizontally from min on the first column to max on the last.
    void drawPalette(TRgbImage& canvas, const TPixelRect& rect, TPaletteDirection direction) const;

private:
    double relative(double value) const;
};

} // namespace ordexa
