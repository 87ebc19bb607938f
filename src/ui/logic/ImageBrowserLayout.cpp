#include "ui/logic/ImageBrowserLayout.h"

#include "support/Config.h"
#include "support/NumberText.h"
#include "support/TextUtils.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ordexa {

namespace {

struct NamedColor {
    std::string_view name;
    std::int32_t color;
};

constexpr std::array<NamedColor, 16> standardColors{{
    {"clBlack", 0x000000},   {"clMaroon", 0x000080}, {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000},    {"clPurple", 0x800080}, {"clTeal", 0x808000},  {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},  {"clRed", 0x0000FF},    {"clLime", 0x00FF00},  {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},    {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF},
}};

int cellWidth(int clientWidth, int columns) {
    return std::max(0, clientWidth) / std::max(1, columns);
}

int cellHeight(int width, double ratio) {
    if (!(ratio > 0) || !std::isfinite(ratio))
        ratio = 1;
    return int(roundHalfEven(width / ratio));
}

} // namespace

BrowserCellRect browserCellRect(int index, int clientWidth, int columns, double ratio) {
    columns = std::max(1, columns);
    const int w = cellWidth(clientWidth, columns);
    const int h = cellHeight(w, ratio);
    const int column = index % columns;
    const int row = index / columns;
    return {w * column, h * row, std::max(0, w - 1), std::max(0, h - 1)};
}

int browserGridHeight(int count, int clientWidth, int columns, double ratio) {
    columns = std::max(1, columns);
    const int rows = (std::max(0, count) + columns - 1) / columns;
    return rows * cellHeight(cellWidth(clientWidth, columns), ratio);
}

std::optional<std::int32_t> colorFromName(std::string_view name) {
    const std::string text = trim(name);
    for (const NamedColor& c : standardColors)
        if (sameTextAscii(text, c.name))
            return c.color;
    long long value = 0;
    if (text.empty() || !tryParseInt64(text, value) || value < INT32_MIN || value > 0xFFFFFFFFLL)
        return std::nullopt;
    return std::int32_t(std::uint32_t(value));
}

std::string colorToName(std::int32_t color) {
    for (const NamedColor& c : standardColors)
        if (c.color == color)
            return std::string(c.name);
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "$";
    for (int shift = 28; shift >= 0; shift -= 4)
        text += digits[(std::uint32_t(color) >> shift) & 0xF];
    return text;
}

BrowserOptions BrowserOptions::fromSettings() {
    BrowserOptions o;
    o.columns = getDefault("ImageBrowser", "Columns", o.columns);
    o.ratio = getDefault("ImageBrowser", "Ratio", o.ratio);
    o.labelColor = colorFromName(getDefault("ImageBrowser", "LabelColor", std::string("clLime"))).value_or(o.labelColor);
    return o.valid();
}

void BrowserOptions::saveToSettings() const {
    setDefault("ImageBrowser", "Columns", columns);
    setDefault("ImageBrowser", "Ratio", ratio);
    setDefault("ImageBrowser", "LabelColor", colorToName(labelColor));
}

BrowserOptions BrowserOptions::valid() const {
    BrowserOptions o = *this;
    o.columns = std::max(1, o.columns);
    if (!(o.ratio > 0) || !std::isfinite(o.ratio))
        o.ratio = BrowserOptions().ratio;
    return o;
}

} // namespace ordexa
