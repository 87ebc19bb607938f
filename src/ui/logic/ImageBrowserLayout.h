#pragma once
// The rules of the image browser that are not about widgets: where each cell of the thumbnail grid
// sits, the browser's options as the settings keep them ([ImageBrowser] Columns, Ratio, LabelColor),
// and the colour names those settings use ("clLime", "$0000FF00", or a decimal number).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ordexa {

struct BrowserCellRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const BrowserCellRect&) const = default;
};

// Cell `index` of a grid `clientWidth` pixels wide: w = clientWidth div columns, h = round(w / ratio);
// the cell sits at column index mod columns, row index div columns, at (w·column, h·row), w − 1 by
// h − 1, so that a pixel's gap separates the cells. Columns below 1 count as 1; a ratio that is not
// positive as 1.
BrowserCellRect browserCellRect(int index, int clientWidth, int columns, double ratio);
// The height of the whole grid of `count` cells.
int browserGridHeight(int count, int clientWidth, int columns, double ratio);

// A colour as documents store it (red in the lowest byte). Names are the sixteen standard ones
// ("clBlack" .. "clWhite", any letter case), "$" followed by hexadecimal digits in that byte order, or
// a decimal number; nothing for anything else.
std::optional<std::int32_t> colorFromName(std::string_view name);
// The standard name where the colour has one, else "$" and eight hexadecimal digits.
std::string colorToName(std::int32_t color);

struct BrowserOptions {
    int columns = 4;
    double ratio = 1.33;
    std::int32_t labelColor = 0x00FF00; // clLime

    // [ImageBrowser]; a value that does not read keeps its default.
    static BrowserOptions fromSettings();
    void saveToSettings() const;
    // Columns at least 1, a ratio that is a positive finite number (else the default).
    BrowserOptions valid() const;
};

} // namespace ordexa
