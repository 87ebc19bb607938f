#pragma once
// The point table of the region view, without the grid: one row per point with its index, X (4
// decimals) and Y (2 decimals); "#" + N heads the index column; an empty wave shows one row "#0",
// "<empty>", "<empty>". Edited cells and copied selections follow the rules here.
#include "waves/Wave.h"

#include <optional>
#include <string>
#include <string_view>

namespace ordexa {

namespace PointTable {

int rowCount(const TWave& wave);
// Column 0 index, 1 X, 2 Y.
std::string cellText(const TWave& wave, int row, int column);
std::string indexHeader(const TWave& wave);
// The index column's width in pixels: 6 per digit of N, plus 15.
int indexColumnWidth(const TWave& wave);
// The wave with X (column 1) or Y (column 2) of point `row` replaced by the number typed; nothing
// when the text is not a number or the cell cannot be edited (the old value stays).
std::optional<TWave> editedWave(const TWave& wave, int row, int column, std::string_view text);
// The cells of rows [row1, row2] and columns [col1, col2] as text: tabs between columns, CR LF
// between rows (none after the last).
std::string copyText(const TWave& wave, int row1, int row2, int col1, int col2);

} // namespace PointTable

} // namespace ordexa
