#include "data/Palettes.h"

#include <cmath>
#include <string>

#include "support/Errors.h"
#include "support/NumberText.h"

namespace ordexa {

namespace {

Palette fromHex(std::initializer_list<std::pair<int, std::uint32_t>> stops) {
    Palette palette;
    for (const auto& [position, rgb] : stops)
        palette.push_back({position, colorFromRgbHex(rgb)});
    return palette;
}

std::vector<Palette> buildPalettes() {
    std::vector<Palette> palettes;
    palettes.push_back(fromHex({{0, 0x000000}, {1000, 0xFFFFFF}}));
    palettes.push_back(fromHex({{0, 0x000000}, {300, 0xFF0000}, {800, 0xFFFF00}, {1000, 0xFFFFFF}}));
    palettes.push_back(
        fromHex({{0, 0x000000}, {200, 0xFF0000}, {500, 0xFFFF00}, {800, 0xFFFFFF}, {1000, 0x00FFFF}}));
    palettes.push_back(fromHex({{0, 0x000000},
                                {200, 0xFF00FF},
                                {350, 0x0000FF},
                                {500, 0x00FFFF},
                                {600, 0x00FF00},
                                {700, 0xFFFF00},
                                {800, 0xFF0000},
                                {1000, 0xFFFFFF}}));
    palettes.push_back(fromHex({{0, 0x000000},
                                {200, 0x0000FF},
                                {350, 0x00FFFF},
                                {500, 0x00FF00},
                                {600, 0xFFFF00},
                                {700, 0xFF0000},
                                {800, 0xFF00FF},
                                {1000, 0xFFFFFF}}));

    // Ten black-to-white ramps.
    Palette ramps;
    for (int k = 0; k <= 8; ++k) {
        ramps.push_back({k * 100, colorFromRgbHex(0x000000)});
        ramps.push_back({k * 100 + 99, colorFromRgbHex(0xFFFFFF)});
    }
    ramps.push_back({900, colorFromRgbHex(0x000000)});
    ramps.push_back({1000, colorFromRgbHex(0xFFFFFF)});
    palettes.push_back(std::move(ramps));

    // Palette 4 squeezed into each of ten bands; the band borders hold two stops.
    Palette bands;
    const Palette& rainbow = palettes[4];
    for (int k = 0; k <= 9; ++k)
        for (const PaletteStop& stop : rainbow)
            bands.push_back({stop.position / 10 + k * 100, stop.color});
    palettes.push_back(std::move(bands));

    palettes.push_back(
        fromHex({{0, 0xFF0000}, {250, 0xFFFF00}, {500, 0x00FF00}, {750, 0x00FFFF}, {1000, 0xFFFFFF}}));
    return palettes;
}

unsigned mixByte(unsigned from, unsigned to, double f) {
    const double mixed =
        static_cast<double>(from) + f * (static_cast<double>(to) - static_cast<double>(from));
    return static_cast<unsigned>(roundHalfEven(mixed));
}

} // namespace

const std::vector<Palette>& standardPalettes() {
    static const std::vector<Palette> palettes = buildPalettes();
    return palettes;
}

std::uint32_t getPaletteColor(int index, double gamma, double maximum, double minimum, double value) {
    if (maximum == minimum)
        return paletteMarkerColor;
    double t = (value - minimum) / (maximum - minimum);
    if (!(t >= 0))
        t = 0; // below the minimum, or not a number
    if (t > 1)
        t = 1;
    const double u = gamma != 0 ? 1000 * std::pow(t, std::pow(2.0, gamma / 10)) : 1000 * t;

    const auto& palettes = standardPalettes();
    if (index < 0 || static_cast<std::size_t>(index) >= palettes.size())
        throw ERangeError("Palette index " + formatInt(index) + " is out of range (0.." +
                          formatInt(static_cast<long long>(palettes.size()) - 1) + ").");
    const Palette& palette = palettes[static_cast<std::size_t>(index)];

    std::size_t i = 0;
    while (i < palette.size() && !(palette[i].position >= u))
        ++i;
    if (i == palette.size())
        return palette.back().color;
    if (i == 0)
        return palette.front().color;
    const PaletteStop& a = palette[i - 1];
    const PaletteStop& b = palette[i];
    const double f = (u - a.position) / (b.position - a.position);
    return rgbColor(mixByte(redOf(a.color), redOf(b.color), f),
                    mixByte(greenOf(a.color), greenOf(b.color), f),
                    mixByte(blueOf(a.color), blueOf(b.color), f));
}

} // namespace ordexa
