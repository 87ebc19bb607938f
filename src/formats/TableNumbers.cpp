/*
 * Reads table cells as numbers, taking a decimal comma only on lines cut by semicolons or tabs.
 */
#include "formats/TableNumbers.h"

#include "support/NumberText.h"

#include <algorithm>
#include <string>

namespace ordexa {

bool decimalCommaLine(std::string_view line) {
    return line.find_first_of(";\t") != std::string_view::npos;
}

bool tableNumber(std::string_view cell, bool decimalComma, double& value) {
    if (tryParseDoubleEx(cell, value))
        return true;
    // Cells such as "1,234.5" or "1,2,3" stay unread rather than being guessed.
    if (!decimalComma || std::count(cell.begin(), cell.end(), ',') != 1 || cell.find('.') != std::string_view::npos)
        return false;
    std::string pointed(cell);
    std::replace(pointed.begin(), pointed.end(), ',', '.');
    return tryParseDoubleEx(pointed, value);
}

} // namespace ordexa
