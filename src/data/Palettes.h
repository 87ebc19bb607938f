#pragma once
// The eight standard colour palettes of the image views and the colour lookup that maps a value
// between a minimum and a maximum onto a palette.
//
// Colours are stored in Windows colour order: red in the lowest byte, then green, then blue
// (0x00BBGGRR). Stop positions run from 0 to 1000.
#include "support/Colors.h"

#include <cstdint>
#include <vector>

namespace ordexa {

struct PaletteStop {
    int position;
    std::uint32_t color;
};
using Palette = std::vector<PaletteStop>;

// The colour returned when the value range is empty (maximum equals minimum): purple.
inline constexpr std::uint32_t paletteMarkerColor = colorFromRgbHex(0x800080);

// The standard palettes, built on first use (start-up builds them).
const std::vector<Palette>& standardPalettes();

// The colour of `value` between `minimum` and `maximum` in palette `index`. gamma 0 is linear;
// otherwise the relative value t becomes t^(2^(gamma/10)). ERangeError for an index outside the
// table.
std::uint32_t getPaletteColor(int index, double gamma, double maximum, double minimum, double value);

} // namespace ordexa
