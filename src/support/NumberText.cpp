/*
 * Converts between numbers and text with fixed, locale-free rules. Reading goes through
 * tryParseDouble and tryParseInt64: the first tries std::from_chars directly and falls back to its
 * own syntax check, which adds a leading "+" and turns underflow into zero; tryParseDoubleEx adds
 * "inf" and "nan". Writing goes through std::to_chars in general or fixed form, rewriting its
 * exponent and sign of zero. The throwing and defaulting variants wrap the try functions and share
 * their rules. Rounding to integers uses half-to-even and refuses values outside the target type
 * with ERangeError.
 */
#include "support/NumberText.h"
#include "support/NumberToken.h"

#include "support/Errors.h"
#include "support/TextUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace ordexa {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Checks the plain decimal syntax from_chars would otherwise stretch (it accepts "inf", "nan",
// "infinity" and refuses a leading "+").
bool isDecimalSyntax(std::string_view s) {
    std::size_t i = 0;
    // The syntax is a sign, digits with an optional point and fraction, then an optional exponent;
    // "5." and ".5" pass, "." and "1e" do not, and any character left over fails.
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    // digits counts both sides of the point, so a lone sign or point is refused here.
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    return i == s.size();
}

// The decimal exponent of the leading significant digit of a text that passed isDecimalSyntax
// (1 for "12", -1 for "0.05"); only its sign matters to the caller.
long long decimalMagnitude(std::string_view s) {
    std::size_t i = (s.front() == '+' || s.front() == '-') ? 1 : 0;
    bool found = false, afterPoint = false;
    long long integerDigits = 0, fractionPosition = 0, magnitude = 0;
    // Example: "123.4E5" counts three integer digits, giving magnitude 2, and exponent 5, giving
    // 7; "1e-30" gives 0 plus -30. Leading zeros are not counted until a nonzero digit is found.
    for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
        char c = s[i];
        if (c == '.') {
            afterPoint = true;
        } else if (!afterPoint) {
            if (found || c != '0') {
                found = true;
                ++integerDigits;
            }
        } else {
            ++fractionPosition;
            if (!found && c != '0') {
                found = true;
                magnitude = -fractionPosition;
            }
        }
    }
    // A text with no nonzero digit gets a strongly negative result, so the caller reads it as
    // underflow.
    if (!found)
        return -1000000;
    if (integerDigits > 0)
        magnitude = integerDigits - 1;
    long long exponent = 0;
    if (i < s.size()) {
        std::string_view e = s.substr(i + 1);
        // isDecimalSyntax guaranteed digits after the exponent mark and any sign, so e is not
        // empty here; from_chars takes a leading "-" but not "+".
        if (e.front() == '+')
            e.remove_prefix(1);
        // An exponent too long for 64 bits is huge either way.
        if (std::from_chars(e.data(), e.data() + e.size(), exponent).ec != std::errc())
            exponent = e.front() == '-' ? -1000000 : 1000000;
    }
    return magnitude + exponent;
}

[[noreturn]] void throwFloatError(std::string_view text) {
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

[[noreturn]] void throwIntError(std::string_view text) {
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

} // namespace

void appendGeneral(std::string& out, double value, int digits) {
    if (std::isnan(value)) {
        out += "NAN";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "INF" : "-INF";
        return;
    }
    // Negative zero also compares equal to 0 and is written as "0".
    if (value == 0) {
        out += '0';
        return;
    }
    // std::to_chars' general format with a precision is C's %G: the same switch to scientific
    // notation and the same dropped zeros. Only the exponent is written our way: "e+20" becomes
    // "E20", "e-05" becomes "E-5".
    char buf[48];
    const auto r =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, std::clamp(digits, 1, 17));
    const char* e = static_cast<const char*>(std::memchr(buf, 'e', std::size_t(r.ptr - buf)));
    if (!e) {
        out.append(buf, std::size_t(r.ptr - buf));
        return;
    }
    // Example: to_chars gives "1.5e+20", which becomes "1.5E20"; "1e-05" becomes "1E-5". The plus
    // sign and leading zeros of the exponent are dropped, but the loop always keeps its last
    // digit.
    out.append(buf, std::size_t(e - buf));
    out += 'E';
    const char* q = e + 1;
    if (*q == '-')
        out += '-';
    ++q; // past the sign
    while (q + 1 < r.ptr && *q == '0')
        ++q;
    out.append(q, std::size_t(r.ptr - q));
}

std::string formatGeneral(double value, int digits) {
    std::string text;
    appendGeneral(text, value, digits);
    return text;
}

std::string formatForReading(double value) {
    // Six significant digits, the precision C's %G uses by default.
    return formatGeneral(value, 6);
}

double stepAtDataPrecision(double step, double first, int count) {
    if (!std::isfinite(step) || !std::isfinite(first) || count < 2)
        return step;
    // The tolerance is relative to the largest magnitude the series reaches, and the difference is
    // scaled by count - 1 because a step error grows over that many steps.
    const double span = step * (count - 1);
    const double tolerance = 1e-9 * std::max({std::fabs(first), std::fabs(first + span), std::fabs(span)});
    // Example: step 0.1000000000000001, first 0, count 11: span is about 1, tolerance about 1e-9;
    // one digit gives "0.1", whose error times 10 is near 1e-15, so 0.1 is returned. If no
    // precision up to 15 digits is close enough, the step stays as given.
    for (int digits = 1; digits <= 15; ++digits) {
        double rounded = 0;
        if (!tryParseDouble(formatGeneral(step, digits), rounded))
            break;
        if (std::fabs(rounded - step) * (count - 1) <= tolerance)
            return rounded;
    }
    return step;
}

std::string formatFixed(double value, int decimals) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    // decimals is clamped to 0 to 40; the buffer holds the longest finite double (about 309
    // integer digits) plus sign, point and 40 decimals.
    decimals = std::clamp(decimals, 0, 40);
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    std::string text(buf, res.ptr);
    // A value that rounds to zero is written without its sign.
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

std::string F2S(int width, int decimals, double value) {
    std::string text = formatFixed(value, decimals);
    // The text is padded on the left to width; a width of zero or less, or a text already as long,
    // leaves it unchanged.
    if (width > 0 && text.size() < std::size_t(width))
        text.insert(0, std::size_t(width) - text.size(), ' ');
    return text;
}

std::string formatInt(long long value) {
    return std::to_string(value);
}

bool tryParseDouble(std::string_view text, double& value) {
    std::string_view s = trimBlanks(text);
    // Almost every number read is plain decimal: when from_chars takes the whole text, and the text
    // starts (after a minus) with a digit or a point, it was decimal syntax and the value is exact.
    if (!s.empty()) {
        // A leading "+" or blank-free "inf" fails this test and goes to the checked path; only
        // spaces and tabs were trimmed.
        const char* first = s.data() + (s.front() == '-' ? 1 : 0);
        const char* end = s.data() + s.size();
        if (first < end && ((*first >= '0' && *first <= '9') || *first == '.')) {
            double v;
            const auto r = std::from_chars(s.data(), end, v, std::chars_format::general);
            // Out-of-range values and partial matches fall through to the checked path rather than
            // failing here.
            if (r.ec == std::errc() && r.ptr == end) {
                value = v;
                return true;
            }
        }
    }
    if (!isDecimalSyntax(s))
        return false;
    // from_chars refuses a leading "+", so it is removed after the syntax check allowed it.
    if (s.front() == '+')
        s.remove_prefix(1);
    double v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Too small to hold is a readable zero; too large is not a number we can keep.
        if (decimalMagnitude(s) >= 0)
            return false;
        value = s.front() == '-' ? -0.0 : 0.0;
        return true;
    }
    if (res.ec != std::errc() || res.ptr != s.data() + s.size())
        return false;
    value = v;
    return true;
}

bool tryParseDoubleEx(std::string_view text, double& value) {
    if (tryParseDouble(text, value))
        return true;
    std::string_view s = trimBlanks(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Only "inf" and "nan" in any case are added; "infinity" is refused, and a sign before "nan"
    // is accepted but the result is always the same quiet NaN.
    if (sameTextAscii(s, "inf")) {
        value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    if (sameTextAscii(s, "nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    return false;
}

bool tryParseDoubleToken(std::string_view line, std::size_t& pos, double& value) {
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;
    // The plain decimal token in one pass; anything else ("+1", "inf", "1,5", an overflow) goes the
    // careful way.
    if (tryParsePlainDoubleToken(line, pos, value))
        return true;
    // The fallback token runs to the next blank or the end of the line, and pos is left after it
    // whether or not it parses, so "1,5" is consumed and refused whole.
    const std::size_t start = pos;
    while (pos < line.size() && !isBlank(line[pos]))
        ++pos;
    return tryParseDoubleEx(line.substr(start, pos - start), value);
}

double StrToFloatEx(std::string_view text) {
    double v;
    if (!tryParseDoubleEx(text, v))
        throwFloatError(text);
    return v;
}

double strToFloatDefEx(std::string_view text, double defaultValue) {
    double v;
    return tryParseDoubleEx(text, v) ? v : defaultValue;
}

double StrToFloat(std::string_view text) {
    double v;
    // Unlike StrToFloatEx, "inf" and "nan" are refused here.
    if (!tryParseDouble(text, v))
        throwFloatError(text);
    return v;
}

bool tryParseInt64(std::string_view text, long long& value) {
    std::string_view s = trimBlanks(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    // "$" or "0x"/"0X" after the sign selects hexadecimal, digits in either case: "-$80" gives
    // -128. "0x" alone is too short for the prefix test and fails as decimal.
    if (!s.empty() && s.front() == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    // A second sign after the prefix, as in "-+5" or "$-5", is refused.
    if (s.empty() || s.front() == '-' || s.front() == '+')
        return false;
    // The magnitude is read unsigned so that the most negative value, one larger than the largest
    // positive, can be parsed before the sign is applied.
    unsigned long long magnitude = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size())
        return false;
    constexpr unsigned long long maxPositive = std::numeric_limits<long long>::max();
    if (negative) {
        if (magnitude > maxPositive + 1)
            return false;
        // The minimum is assigned directly because its magnitude does not fit a signed 64-bit
        // value and cannot be negated.
        value = magnitude == maxPositive + 1 ? std::numeric_limits<long long>::min() : -(long long)magnitude;
    } else {
        if (magnitude > maxPositive)
            return false;
        value = (long long)magnitude;
    }
    return true;
}

bool tryParseInt(std::string_view text, int& value) {
    long long v;
    // Values that parse as 64-bit but lie outside int, such as "3000000000", are refused rather
    // than truncated.
    if (!tryParseInt64(text, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    value = int(v);
    return true;
}

int StrToInt(std::string_view text) {
    int v;
    if (!tryParseInt(text, v))
        throwIntError(text);
    return v;
}

long long StrToInt64(std::string_view text) {
    long long v;
    if (!tryParseInt64(text, v))
        throwIntError(text);
    return v;
}

int strToIntDef(std::string_view text, int defaultValue) {
    int v;
    return tryParseInt(text, v) ? v : defaultValue;
}

bool tryParseBool(std::string_view text, bool& value) {
    std::string_view s = trimBlanks(text);
    if (sameTextAscii(s, "true") || sameTextAscii(s, "t")) {
        value = true;
        return true;
    }
    if (sameTextAscii(s, "false") || sameTextAscii(s, "f")) {
        value = false;
        return true;
    }
    double number;
    // Any other decimal number is accepted, nonzero meaning true: "0.0" gives false, "2" gives
    // true; "inf" and "nan" are refused because only tryParseDouble is used.
    if (tryParseDouble(s, number)) {
        value = number != 0;
        return true;
    }
    return false;
}

double roundHalfEven(double value) {
    if (!std::isfinite(value))
        return value;
    double lower = std::floor(value);
    double diff = value - lower;
    if (diff < 0.5)
        return lower;
    if (diff > 0.5)
        return lower + 1;
    // At exactly half the even neighbour is chosen: 2.5 gives 2, 3.5 gives 4, and -2.5 has lower
    // -3, odd, so it gives -2. Infinity and NaN were returned unchanged above.
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

long long roundToInt64(double value) {
    double r = roundHalfEven(value);
    // 2^63 is exactly representable; everything below it fits.
    if (!std::isfinite(r) || r < -9223372036854775808.0 || r >= 9223372036854775808.0)
        throw ERangeError("Invalid floating point operation: cannot round " + formatGeneral(value) +
                          " to an integer");
    return (long long)r;
}

int roundToInt(double value) {
    long long r = roundToInt64(value);
    // The value is first rounded to 64 bits, so a double beyond that range reports the 64-bit
    // error message instead of this one.
    if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
        throw ERangeError("Integer overflow: " + formatGeneral(value) + " does not fit 32 bits");
    return int(r);
}

} // namespace ordexa
