/*
 * Pure functions behind the parameter dialog: where a field's column is and how wide it is, the
 * default caption, and for each field kind its name, whether it is integer or real, its numeric
 * range and its display digits. Nothing here touches a widget.
 */
#include "ui/logic/EditFormLayout.h"

#include <cstdint>
#include <limits>

namespace ordexa {

// Spreads n fields evenly: with n = 10 and 3 columns, fields 1–4 go to column 0, 5–7 to column 1
// and 8–10 to column 2, and for k from 1 to n the result stays below columns. No fields, or one
// column, puts everything in column 0.
int editFormColumnOf(int k, int n, int columns) {
    if (n <= 0 || columns <= 1)
        return 0;
    // Integer arithmetic: (k - 1) * columns / n truncates as the real quotient does for k >= 1.
    return (k - 1) * columns / n;
}

// The splitters come off first: 300 pixels in 3 columns gives (300 − 6) / 3 = 98.
int editFormColumnWidth(int clientWidth, int columns) {
    if (columns <= 1)
        return clientWidth;
    return (clientWidth - editFormSplitterWidth * (columns - 1)) / columns;
}

// editFormDefaultCaption(2, "double") gives [2:double].
std::string editFormDefaultCaption(int n, std::string_view typeName) {
    return "[" + std::to_string(n) + ":" + std::string(typeName) + "]";
}

const char* editFieldKindName(EditFieldKind kind) {
    switch (kind) {
    case EditFieldKind::Int8:
        return "int8";
    case EditFieldKind::UInt8:
        return "uint8";
    case EditFieldKind::Int16:
        return "int16";
    case EditFieldKind::UInt16:
        return "uint16";
    case EditFieldKind::Int32:
        return "int32";
    case EditFieldKind::UInt32:
        return "uint32";
    case EditFieldKind::Int64:
        return "int64";
    case EditFieldKind::Single:
        return "single";
    case EditFieldKind::Double:
        return "double";
    case EditFieldKind::Currency:
        return "currency";
    case EditFieldKind::Text:
        return "text";
    case EditFieldKind::Boolean:
        return "boolean";
    case EditFieldKind::Color:
        return "colour";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

// Int64 is not counted among them.
bool isIntegerKind(EditFieldKind kind) {
    switch (kind) {
    case EditFieldKind::Int8:
    case EditFieldKind::UInt8:
    case EditFieldKind::Int16:
    case EditFieldKind::UInt16:
    case EditFieldKind::Int32:
    case EditFieldKind::UInt32:
        return true;
    default:
        return false;
    }
}

bool isRealKind(EditFieldKind kind) {
    return kind == EditFieldKind::Single || kind == EditFieldKind::Double || kind == EditFieldKind::Currency;
}

namespace {

template <class T> double lowest() {
    return double(std::numeric_limits<T>::lowest());
}
template <class T> double highest() {
    return double(std::numeric_limits<T>::max());
}

// A 64-bit fixed-point number with four decimals.
constexpr double currencyLimit = 922337203685477.5807;

} // namespace

double editFieldMin(EditFieldKind kind) {
    switch (kind) {
    case EditFieldKind::Int8:
        return lowest<std::int8_t>();
    case EditFieldKind::UInt8:
    case EditFieldKind::UInt16:
    case EditFieldKind::UInt32:
        return 0;
    case EditFieldKind::Int16:
        return lowest<std::int16_t>();
    case EditFieldKind::Int32:
        return lowest<std::int32_t>();
    case EditFieldKind::Int64:
        return lowest<std::int64_t>();
    case EditFieldKind::Single:
        // lowest, not min: the most negative finite float, not the smallest positive one.
        return lowest<float>();
    case EditFieldKind::Currency:
        return -currencyLimit;
    // Double, and the non-numeric Text, Boolean and Color, all get the full double range.
    default:
        return lowest<double>();
    }
}

double editFieldMax(EditFieldKind kind) {
    switch (kind) {
    case EditFieldKind::Int8:
        return highest<std::int8_t>();
    case EditFieldKind::UInt8:
        return highest<std::uint8_t>();
    case EditFieldKind::Int16:
        return highest<std::int16_t>();
    case EditFieldKind::UInt16:
        return highest<std::uint16_t>();
    case EditFieldKind::Int32:
        return highest<std::int32_t>();
    case EditFieldKind::UInt32:
        return highest<std::uint32_t>();
    case EditFieldKind::Int64:
        return highest<std::int64_t>();
    case EditFieldKind::Single:
        return highest<float>();
    case EditFieldKind::Currency:
        return currencyLimit;
    default:
        return highest<double>();
    }
}

int editFieldDigits(EditFieldKind kind) {
    // Every kind other than Single gets 15, the non-real kinds included.
    return kind == EditFieldKind::Single ? 7 : 15;
}

} // namespace ordexa
