/*
 * Maps a value onto a colour in one of four modes chosen by `simple`: grey from the raw value,
 * grey over min..max, a blend of two colours, or interpolation between stops. relative turns a
 * value into a position from 0 to 1, clamped first and then shaped by gamma, repetition and
 * inversion. convertValue picks the mode and getColor packs its bytes. The setters fill the stops
 * or the two colours and switch the mode, and drawPalette paints a bar by calling getColor once
 * for each line.
 */
#include "waves/VokPalette.h"

#include "support/Colors.h"
#include "support/Errors.h"
#include "support/NumberText.h"

#include <algorithm>
#include <cmath>

namespace ordexa {

namespace {

// NaN also fails level >= 0 and gives 0.
std::uint8_t greyLevel(double level) {
    // A value outside the scale is drawn at its end, never as a wrapped byte.
    if (!(level >= 0))
        return 0;
    return level >= 255 ? 255 : std::uint8_t(level);
}

std::uint8_t byteOf(double channel) {
    return channel <= 0 ? 0 : channel >= 255 ? 255 : std::uint8_t(channel);
}

} // namespace

// The relative position 0..1 on the scale. Clamping comes before gamma: a power of a negative
// position is not a number, and such a value would otherwise get no colour at all.
double TVokPalette::relative(double value) const {
    // Example: min 0, max 10 and value 5 give t = 0.5; gamma 10 raises that to the power 2, giving
    // 0.25. A NaN value fails t >= 0 and becomes 0.
    double t = (value - min) / (max - min);
    if (!(t >= 0))
        t = 0;
    if (t > 1)
        t = 1;
    if (gamma != 0)
        t = std::pow(t, std::pow(2.0, gamma / 10));
    // Example: repeating 3 maps t = 0.5 to 1.5 and keeps 0.5; t = 1 maps to 3 and wraps to 0, the
    // start of the scale.
    if (repeating > 1) {
        const double scaled = repeating * t;
        t = scaled - std::trunc(scaled);
    }
    if (invert)
        t = 1 - t;
    return t;
}

void TVokPalette::convertValue(double value, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const {
    // Mode 1 uses the raw value, so min, max, gamma, repetition and inversion do not apply, and
    // min = max is not an error there.
    if (simple == 1) {
        r = g = b = greyLevel(value * 255);
        return;
    }
    if (min == max) {
        r = std::uint8_t(redOf(rgbError));
        g = std::uint8_t(greenOf(rgbError));
        b = std::uint8_t(blueOf(rgbError));
        return;
    }
    const double t = relative(value);
    if (simple == 2) {
        r = g = b = greyLevel(255 * t);
        return;
    }
    if (simple == 3) {
        r = byteOf(rgbSimple0[0] + t * rgbSimple01[0]);
        g = byteOf(rgbSimple0[1] + t * rgbSimple01[1]);
        b = byteOf(rgbSimple0[2] + t * rgbSimple01[2]);
        return;
    }
    // Stops: the first whose position is not below t.
    const std::size_t stops = std::min(point.size(), rgb.size() / 3);
    if (stops == 0) {
        r = g = b = 0;
        return;
    }
    std::size_t i = 0;
    while (i < stops && point[i] < t)
        ++i;
    const std::size_t k = i == stops ? stops - 1 : i;
    // Below the first stop or past the last, the end colour is used unmixed.
    if (i == 0 || i == stops) {
        r = rgb[3 * k];
        g = rgb[3 * k + 1];
        b = rgb[3 * k + 2];
        return;
    }
    const double span = point[i] - point[i - 1];
    // Example: stops at 0 and 0.5 with red 0 and 255, and t = 0.25, give f = 0.5; red 127.5 rounds
    // half-even to 128. Two stops at one position give f = 1, the later colour.
    const double f = span > 0 ? (t - point[i - 1]) / span : 1;
    auto mix = [&](int c) {
        const double a = rgb[3 * (i - 1) + c], z = rgb[3 * i + c];
        return byteOf(roundHalfEven(a + f * (z - a)));
    };
    r = mix(0);
    g = mix(1);
    b = mix(2);
}

std::uint32_t TVokPalette::getColor(double value) const {
    std::uint8_t r, g, b;
    convertValue(value, r, g, b);
    return rgbColor(r, g, b);
}

void TVokPalette::setByRGB(const std::vector<double>& points, const std::vector<std::uint8_t>& rgbValues) {
    // Both checks run before anything is assigned, so a refused call leaves the palette unchanged.
    if (rgbValues.size() != 3 * points.size())
        throw EOrdexaError("TVokPalette.setPalette: Bad number of rgbValues");
    if (points.size() < 2)
        throw EOrdexaError("TVokPalette.setPalette: Must be at least 2 points");
    point = points;
    rgb = rgbValues;
    simple = 0;
}

void TVokPalette::setByColors(const std::vector<double>& points, const std::vector<std::uint32_t>& colors) {
    if (colors.size() != points.size())
        throw EOrdexaError("TVokPalette.setPalette: Bad number of colors");
    std::vector<std::uint8_t> bytes;
    bytes.reserve(3 * colors.size());
    for (std::uint32_t c : colors) {
        bytes.push_back(std::uint8_t(redOf(c)));
        bytes.push_back(std::uint8_t(greenOf(c)));
        bytes.push_back(std::uint8_t(blueOf(c)));
    }
    setByRGB(points, bytes);
}

void TVokPalette::setTwoColors(std::uint32_t minColor, std::uint32_t maxColor) {
    simpleColor0 = minColor;
    simpleColor1 = maxColor;
    const unsigned from[3] = {redOf(minColor), greenOf(minColor), blueOf(minColor)};
    const unsigned to[3] = {redOf(maxColor), greenOf(maxColor), blueOf(maxColor)};
    for (int c = 0; c < 3; ++c) {
        rgbSimple0[c] = std::uint8_t(from[c]);
        // The step is signed: from 200 down to 50 it is -150, and byteOf clamps the blend.
        rgbSimple01[c] = int(to[c]) - int(from[c]);
    }
    simple = 3;
}

void TVokPalette::drawPalette(TRgbImage& canvas, const TPixelRect& rect, TPaletteDirection direction) const {
    const bool vertical = direction == TPaletteDirection::pdVertical;
    const int lines = vertical ? rect.Bottom - rect.Top : rect.Right - rect.Left;
    for (int k = 0; k < lines; ++k) {
        // A one-pixel bar gets f = 0, which is max when vertical and min when horizontal. An empty
        // or inverted rect draws nothing.
        const double f = lines > 1 ? double(k) / (lines - 1) : 0;
        const double value = vertical ? max + f * (min - max) : min + f * (max - min);
        const std::uint32_t color = getColor(value);
        if (vertical)
            for (int x = rect.Left; x < rect.Right; ++x)
                canvas.setPixel(x, rect.Top + k, color);
        else
            for (int y = rect.Top; y < rect.Bottom; ++y)
                canvas.setPixel(rect.Left + k, y, color);
    }
}

} // namespace ordexa
