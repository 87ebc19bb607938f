#include "ui/logic/PointTable.h"

#include "data/RegionOperations.h"
#include "support/NumberText.h"

namespace ordexa::PointTable {

int rowCount(const TWave& wave) {
    return wave.N() == 0 ? 1 : wave.N();
}

std::string cellText(const TWave& wave, int row, int column) {
    if (wave.N() == 0)
        return column == 0 ? "#0" : "<empty>";
    if (row < 0 || row >= wave.N())
        return {};
    switch (column) {
    case 0:
        return formatInt(row);
    case 1:
        return formatFixed(wave.X[row], 4);
    case 2:
        return formatFixed(wave.Y[row], 2);
    default:
        return {};
    }
}

std::string indexHeader(const TWave& wave) {
    return "#" + formatInt(wave.N());
}

int indexColumnWidth(const TWave& wave) {
    return 6 * int(formatInt(wave.N()).size()) + 15;
}

std::optional<TWave> editedWave(const TWave& wave, int row, int column, std::string_view text) {
    if (row < 0 || row >= wave.N() || (column != 1 && column != 2))
        return std::nullopt;
    const std::optional<double> v = parseNumber(text);
    if (!v)
        return std::nullopt;
    TWave out = wave;
    (column == 1 ? out.X : out.Y)[row] = *v;
    return out;
}

std::string copyText(const TWave& wave, int row1, int row2, int col1, int col2) {
    std::string out;
    for (int r = row1; r <= row2; ++r) {
        if (r > row1)
            out += "\r\n";
        for (int c = col1; c <= col2; ++c) {
            if (c > col1)
                out += '\t';
            out += cellText(wave, r, c);
        }
    }
    return out;
}

} // namespace ordexa::PointTable
