#pragma once
// Colours as the program stores them: 0x00BBGGRR, red in the lowest byte (the Windows order the
// palettes and item colours use).
#include <cstdint>

namespace ordexa {

// A colour from its red, green and blue bytes.
constexpr std::uint32_t rgbColor(unsigned red, unsigned green, unsigned blue) {
    return (red & 0xFFu) | ((green & 0xFFu) << 8) | ((blue & 0xFFu) << 16);
}
// A colour written as RGB hex (0xRRGGBB, the way the palette table gives them).
constexpr std::uint32_t colorFromRgbHex(std::uint32_t rgb) {
    return rgbColor((rgb >> 16) & 0xFFu, (rgb >> 8) & 0xFFu, rgb & 0xFFu);
}
constexpr unsigned redOf(std::uint32_t color) {
    return color & 0xFFu;
}
constexpr unsigned greenOf(std::uint32_t color) {
    return (color >> 8) & 0xFFu;
}
constexpr unsigned blueOf(std::uint32_t color) {
    return (color >> 16) & 0xFFu;
}

} // namespace ordexa
