#pragma once
// How the readers of tables of numbers (the import's columns, ColumnReaders.h; the X/Y runs of RawXY)
// read a cell, so that a table reads the same whichever of them takes it. A line cut by ";" or tabs
// may write its decimals with "," (spreadsheets of many countries save CSV that way: "529,75;1240");
// on a line with neither, "," separates cells.
#include <string_view>

namespace ordexa {

// Whether the cells of `line` may write their decimals with ",": it is cut by ";" or tabs.
bool decimalCommaLine(std::string_view line);

// The cell as a number (tryParseDoubleEx), or with `decimalComma` a cell of one "," and no "." read
// with the "," as its decimal point; false when it is neither.
bool tableNumber(std::string_view cell, bool decimalComma, double& value);

} // namespace ordexa
