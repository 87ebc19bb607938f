#pragma once
// Locale-free number text. Every number the program reads or writes goes through these helpers,
// never through the C locale: "." is the decimal separator whatever the user's settings.
#include <cstdint>
#include <string>
#include <string_view>

namespace ordexa {

// The program's general format: `digits` significant digits (1..17), trailing zeros dropped,
// scientific exactly where C's %G switches (decimal exponent below -4, or not below `digits`),
// written "1E-5", "2.5E-5", "1.5E20"; "NAN", "INF", "-INF"; negative zero is written "0".
std::string formatGeneral(double value, int digits = 15);
// Appends formatGeneral(value, digits) to `out` without building a temporary string; the writers
// of long number columns use it.
void appendGeneral(std::string& out, double value, int digits = 15);

// A number as a person reads it in a table or a readout: six significant digits in the general
// format, so that a value that went through arithmetic shows as "75.7", not "75.6999999999943".
// Files, tool tips and edit fields keep formatGeneral's full precision.
std::string formatForReading(double value);

// The step of an equidistant axis as the data mean it: `step` rounded to the fewest significant
// digits (up to 15) at which `count` points from `first` stay within 10^-9 of the axis's magnitude
// of where the unrounded step puts them, far below what any measured axis resolves. The step
// 0.0999999999998948 of a measured axis from 68 gives 0.1; a step of 0.0999 stays 0.0999.
double stepAtDataPrecision(double step, double first, int count);

// Fixed-point text with exactly `decimals` decimals (0..40), "." always, rounded to nearest.
std::string formatFixed(double value, int decimals);

// F2S: fixed-point text with `decimals` decimals, left-padded with blanks to `width`.
std::string F2S(int width, int decimals, double value);

// Integer text (plain decimal, "-" for negatives).
std::string formatInt(long long value);

// Strict real parsing: optional blanks around, optional sign, digits with an optional "." and an
// optional exponent ("1.5", ".5", "5.", "-1e-3"). No thousands separators, no ",", no hex, no
// "inf"/"nan". Returns false on anything else or when the value overflows.
bool tryParseDouble(std::string_view text, double& value);

// As tryParseDouble, and also "inf", "+inf", "-inf", "nan" in any letter case.
bool tryParseDoubleEx(std::string_view text, double& value);

// Reads the blank/tab-separated token that starts at `pos` (after skipping blanks and tabs) as
// tryParseDoubleEx reads it; `pos` moves past the token either way. The readers of number columns
// use it: a plain decimal token costs about one std::from_chars.
bool tryParseDoubleToken(std::string_view line, std::size_t& pos, double& value);

// StrToFloatEx: tryParseDoubleEx or EConvertError "'text' is not a valid floating point value".
double StrToFloatEx(std::string_view text);
// strToFloatDefEx: tryParseDoubleEx or the default.
double strToFloatDefEx(std::string_view text, double defaultValue);
// Strict (no inf/nan) parsing that throws the conversion error.
double StrToFloat(std::string_view text);

// Integers: optional blanks around, optional sign, decimal digits, or "$" / "0x" followed by
// hexadecimal digits. False when out of range for the type.
bool tryParseInt(std::string_view text, int& value);
bool tryParseInt64(std::string_view text, long long& value);
// Throws EConvertError "'text' is not a valid integer value".
int StrToInt(std::string_view text);
long long StrToInt64(std::string_view text);
int strToIntDef(std::string_view text, int defaultValue);

// Booleans as the settings store reads them: "true"/"t"/"false"/"f" in any case, or a number
// (non-zero is true). Written as "true"/"false".
bool tryParseBool(std::string_view text, bool& value);
inline const char* formatBool(bool value) { return value ? "true" : "false"; }

// The program's "round": to the nearest integer, ties to even (0.5 -> 0, 1.5 -> 2, -2.5 -> -2).
double roundHalfEven(double value);
// roundHalfEven as an integer; ERangeError for NaN, infinities and values outside 64 bits.
long long roundToInt64(double value);
// roundHalfEven as a 32-bit integer; ERangeError outside its range.
int roundToInt(double value);

} // namespace ordexa
