/*
 * Tests the number text routines: general and fixed formatting, rounding a measured axis step to
 * the precision of its data, and strict and extended parsing of floats, integers, booleans and
 * blank-separated tokens. Ties-to-even rounding is tested too. The tables pin exact output text,
 * so a change in exponent style, digit count or accepted spelling fails a named case. The try...
 * parsers report failure by their return value. The StrTo... forms throw EConvertError, and
 * roundToInt and roundToInt64 throw ERangeError.
 */
#include "support/Errors.h"
#include "support/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ordexa {

namespace {
// Shared special values for the tables below.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
} // namespace

// digits counts significant digits. The value is rounded to them, then trailing zeros and any bare
// point are dropped. The plain form is kept while the rounded integer part fits in the digit count
// and the value is at least 1E-4; otherwise an E form is used, with no plus sign or leading
// exponent zeros. So 1e14 stays plain at 15 digits, 1e15 needs 16 and gives 1E15, and
// 999999999999.5 rounds at 12 digits to 13 integer digits, giving 1E12.
TEST(NumberText, GeneralFormatGoldenTable) {
    struct Case {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        {0, 15, "0"},
        {-0.0, 15, "0"},
        {1, 15, "1"},
        {-1.5, 15, "-1.5"},
        {0.1, 15, "0.1"},
        {1e-5, 15, "1E-5"},
        {2.5e-5, 15, "2.5E-5"},
        {0.0001, 15, "0.0001"},
        {0.00012345, 15, "0.00012345"},
        {1.5e20, 15, "1.5E20"},
        {1e15, 15, "1E15"},
        {999999999999999, 15, "999999999999999"},
        {123456789012345678.0, 15, "1.23456789012346E17"},
        {1e14, 15, "100000000000000"},
        {1.0 / 3.0, 15, "0.333333333333333"},
        {2.0 / 3.0, 12, "0.666666666667"},
        {1253.6, 12, "1253.6"},
        {-1e-300, 15, "-1E-300"},
        {5e-324, 15, "4.94065645841247E-324"},
        {1e12, 12, "1E12"},
        {999999999999.5, 12, "1E12"},
        {9999995, 6, "1E7"},
        {9999985, 6, "9.99998E6"},
        {0.1 + 0.2, 15, "0.3"},
        {0.1 + 0.2, 17, "0.30000000000000004"},
        {kNaN, 15, "NAN"},
        {kInf, 15, "INF"},
        {-kInf, 15, "-INF"},
    };
    // The digit count goes into the failure text because some values appear at two precisions. 0.1
    // + 0.2 is 0.3 at 15 digits but shows its binary error at 17.
    for (const auto& c : cases)
        EXPECT_EQ(formatGeneral(c.value, c.digits), c.text) << "digits " << c.digits;
}

TEST(NumberText, GeneralFormatRoundTripsWith17Digits) {
    // Seventeen significant digits are enough for any double to parse back unchanged; 1e-310 also
    // checks a subnormal.
    for (double v : {0.1, 1.0 / 3.0, 6.02214076e23, -1.602176634e-19, 1253.6, 1e-310}) {
        double back = 0;
        ASSERT_TRUE(tryParseDouble(formatGeneral(v, 17), back));
        EXPECT_EQ(back, v);
    }
}

TEST(NumberText, NumbersForReadingAndStepsAtTheDataPrecision) {
    // Expected texts carry at most six significant digits, so residues such as 75.6999999999943
    // vanish and 1234567.8 becomes 1.23457E6.
    EXPECT_EQ(formatForReading(75.6999999999943), "75.7");
    EXPECT_EQ(formatForReading(70.09999999999999), "70.1");
    EXPECT_EQ(formatForReading(1234567.8), "1.23457E6");
    EXPECT_EQ(formatForReading(-0.000123456789), "-0.000123457");
    struct Case {
        double step, first;
        int count;
        double rounded;
    } cases[] = {
        {70.2 - 70.1, 70.1, 2, 0.1},              // 0.100000000000009 in doubles
        {(68 + 0.0999999999999) - 68, 68, 101, 0.1}, // 0.0999999999998948: a measured axis's step
        {-0.05, 284.6, 201, -0.05},              // falling binding energies
        {0.0999, 70, 101, 0.0999},               // a step meant as it is stays
        {2, 1, 3, 2},                            // whole numbers
        {0.25, -0.5, 5, 0.25},                   // exact steps stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(formatGeneral(c.step) + " from " + formatGeneral(c.first));
        // A step close enough to a short decimal becomes that decimal, so 0.100000000000009 comes
        // back as exactly 0.1. Steps already short, such as 0.0999 and 0.25, come back unchanged.
        EXPECT_EQ(stepAtDataPrecision(c.step, c.first, c.count), c.rounded);
    }
    EXPECT_EQ(formatGeneral(stepAtDataPrecision(70.2 - 70.1, 70.1, 2)), "0.1");
    EXPECT_TRUE(std::isnan(stepAtDataPrecision(std::nan(""), 1, 2)));
    // A step without a short form keeps every point within 1E-9 of the axis's magnitude.
    const double third = stepAtDataPrecision(1.0 / 3, 0, 4);
    // Three steps separate the first and fourth points, so the error times 3 is the last point's
    // drift. For an axis reaching about 1, that bound is 1E-9.
    EXPECT_LE(std::fabs(third - 1.0 / 3) * 3, 1e-9);
    EXPECT_EQ(stepAtDataPrecision(0.123456789, 5, 1), 0.123456789); // one point has no step to round
}

TEST(NumberText, FixedFormatAndF2S) {
    EXPECT_EQ(formatFixed(1.005, 2), "1.00"); // 1.005 is 1.00499999999999989... in binary
    // 2.5 is exact in binary, so this true tie shows rounding to even.
    EXPECT_EQ(formatFixed(2.5, 0), "2");
    // A negative value that rounds to zero loses its sign.
    EXPECT_EQ(formatFixed(-0.0001, 2), "0.00");
    EXPECT_EQ(formatFixed(-12.345, 1), "-12.3");
    // F2S takes width, decimals and value. It pads on the left to the width and never cuts text
    // longer than the width.
    EXPECT_EQ(F2S(8, 3, 3.14159), "   3.142");
    EXPECT_EQ(F2S(2, 3, 3.14159), "3.142");
}

TEST(NumberText, StrictParsing) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1.5", true, 1.5},     {" -2e3 ", true, -2000}, {"+.5", true, 0.5},   {"5.", true, 5},
        {"1E-5", true, 1e-5},   {"1e+2", true, 100},     {"1,5", false, 0},    {"", false, 0},
        {".", false, 0},        {"1e", false, 0},        {"e5", false, 0},     {"inf", false, 0},
        {"nan", false, 0},      {"0x10", false, 0},      {"1.5abc", false, 0}, {"1 2", false, 0},
        {"1e999", false, 0},    {"--1", false, 0},       {"1e-400", true, 0},
        {"0.0001e-320", true, 0}, {"1234e306", false, 0}, {"0.00001e309", true, 1e304},
    };
    // Accepted: one decimal number with an optional sign and outer blanks; underflow to zero
    // passes. Refused: commas, hex, inf, nan, trailing text and overflow. Mantissa and exponent
    // are judged together: "0.00001e309" is 1e304 and passes, while "1234e306" is 1.234e309 and
    // fails.
    for (const auto& c : cases) {
        // Starting at -99 exposes a success that never writes the value.
        double v = -99;
        EXPECT_EQ(tryParseDouble(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(NumberText, ExtendedParsingAcceptsInfinityAndNaN) {
    // The Ex form accepts INF and NaN in any case, signed or padded with blanks.
    EXPECT_EQ(StrToFloatEx("INF"), kInf);
    EXPECT_EQ(StrToFloatEx("-inf"), -kInf);
    EXPECT_EQ(StrToFloatEx("+Inf"), kInf);
    EXPECT_TRUE(std::isnan(StrToFloatEx("NaN")));
    EXPECT_TRUE(std::isnan(StrToFloatEx(" nan ")));
    // "infinity" is not an accepted spelling, so the default 7 comes back.
    EXPECT_EQ(strToFloatDefEx("infinity", 7), 7);
    EXPECT_EQ(strToFloatDefEx("2.5", 7), 2.5);
    try {
        StrToFloatEx("abc");
        FAIL() << "no error for abc";
    } catch (const EConvertError& e) {
        // The message quotes the input as given.
        EXPECT_STREQ(e.what(), "'abc' is not a valid floating point value");
    }
    // The plain form refuses nan, unlike StrToFloatEx.
    EXPECT_THROW(StrToFloat("nan"), EConvertError);
}

TEST(NumberText, IntegerParsing) {
    struct Case {
        const char* text;
        bool ok;
        long long value;
    } cases[] = {
        {"42", true, 42},
        {" -7 ", true, -7},
        {"$FF", true, 255},
        {"0x1f", true, 31},
        {"-$10", true, -16},
        {"9223372036854775807", true, 9223372036854775807LL},
        {"-9223372036854775808", true, std::numeric_limits<long long>::min()},
        {"9223372036854775808", false, 0},
        {"1.0", false, 0},
        {"", false, 0},
        {"+-1", false, 0},
        {"12a", false, 0},
    };
    // Hex is read after "$" or "0x", with the sign before it: "-$10" gives -16. The long long
    // limits parse, one past the maximum fails, and so do a fraction, a doubled sign and trailing
    // letters.
    for (const auto& c : cases) {
        long long v = 0;
        EXPECT_EQ(tryParseInt64(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    int small = 0;
    // tryParseInt keeps to the 32-bit range: 2147483648 is one past the maximum, while -2147483648
    // fits.
    EXPECT_FALSE(tryParseInt("2147483648", small));
    EXPECT_TRUE(tryParseInt("-2147483648", small));
    EXPECT_EQ(strToIntDef("x", 3), 3);
    EXPECT_THROW(StrToInt("3.5"), EConvertError);
}

TEST(NumberText, BooleanParsing) {
    struct Case {
        const char* text;
        bool ok;
        bool value;
    } cases[] = {{"true", true, true}, {"T", true, true},   {"False", true, false}, {"f", true, false},
                 {"1", true, true},    {"0", true, false},  {"-2.5", true, true},   {"yes", false, false},
                 {"", false, false},   {"1,5", false, false}};
    // T and F letters are accepted in any case, and any number reads as nonzero-is-true, so "-2.5"
    // gives true. "1,5" fails because a comma is no decimal separator.
    for (const auto& c : cases) {
        // v starts opposite to the expected value, so a success that leaves v unwritten fails.
        bool v = !c.value;
        EXPECT_EQ(tryParseBool(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(NumberText, RoundingIsTiesToEven) {
    struct Case {
        double in, out;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.4999999, 2},
                 {2.5000001, 3}, {-3.7, -4}, {1e300, 1e300}, {4503599627370497.0, 4503599627370497.0}};
    // Halves go to the even neighbour for both signs. Values too large to hold a fraction, such as
    // 1e300 and 2^52 + 1, must come back unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
    EXPECT_EQ(roundToInt(3.5), 4);
    // Near 1e15 doubles are spaced 0.125 apart, so -1e15 - 0.5 is an exact tie that rounds to the
    // even -1000000000000000.
    EXPECT_EQ(roundToInt64(-1e15 - 0.5), -1000000000000000LL);
    // NaN, infinity and values past the integer range, such as 3e9 above 2^31 - 1, throw
    // ERangeError.
    EXPECT_THROW(roundToInt(kNaN), ERangeError);
    EXPECT_THROW(roundToInt(3e9), ERangeError);
    EXPECT_THROW(roundToInt64(kInf), ERangeError);
}

TEST(NumberText, TokenParsingReadsOneBlankSeparatedToken) {
    struct Case {
        const char* line;
        bool ok;
        double value;
        std::size_t endPos;
    } cases[] = {
        {"  1.5\t2", true, 1.5, 5},  {"-3e2 x", true, -300, 4}, {"inf 1", true, kInf, 3},
        {"+2", true, 2, 2},          {"1,5 2", false, 0, 3},    {"1e 2", false, 0, 2},
        {"", false, 0, 0},           {"\t", false, 0, 1},       {"1e999 2", false, 0, 5},
        {"0x10", false, 0, 4},       {".5", true, 0.5, 2},      {"-", false, 0, 1},
    };
    for (const auto& c : cases) {
        std::size_t pos = 0;
        double v = -99;
        EXPECT_EQ(tryParseDoubleToken(c.line, pos, v), c.ok) << c.line;
        // pos is checked on failure too. It ends past the rejected token, 3 for "1,5 2", or past
        // skipped blanks, 1 for "\t". Unlike tryParseDouble, a token of "inf" is accepted.
        EXPECT_EQ(pos, c.endPos) << c.line;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.line;
        }
    }
}

} // namespace ordexa
