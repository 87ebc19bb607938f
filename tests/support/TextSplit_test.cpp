/*
 * Pins down the field splitters, the number readers and the small lookup helpers on fixed inputs.
 * The parse functions refill the list they are given and return its size. The getTokens functions
 * also cut what they consumed off the front of the text, so a later call goes on from there.
 * String2DToDouble2D turns a string table into numbers, with flag bits that trim rows and cells
 * holding no number.
 */
#include "support/Errors.h"
#include "support/TextSplit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ordexa {

namespace {

// Runs of spaces count as one separator and the ends give no empty field, while the tab is no
// separator; the stale entry is replaced.
TEST(ParseBySpace, DropsEmptyFields) {
    StringList fields = {"stale"};
    EXPECT_EQ(parseBySpace("  a  b c  ", fields), 3);
    EXPECT_EQ(fields, (StringList{"a", "b", "c"}));
    EXPECT_EQ(parseBySpace("a\tb", fields), 1); // blanks only
    EXPECT_EQ(parseBySpace("", fields), 0);
    EXPECT_TRUE(fields.empty());
}

// With flags 18 each delimiter ends a field, so "1,,3" gives three fields, the middle one empty.
TEST(ParseByDelimiters, EmptyFieldsAndTheLastStep) {
    StringList fields;
    EXPECT_EQ(parseByDelimiters("1,,3", ",", fields, 18), 3);
    EXPECT_EQ(fields, (StringList{"1", "", "3"}));
    // A trailing delimiter: the final empty step leaves nothing and is not stored.
    EXPECT_EQ(parseByDelimiters("1,2,", ",", fields, 18), 2);
    EXPECT_EQ(parseByDelimiters(" a  b ", " ", fields, 7), 2);
    EXPECT_EQ(fields, (StringList{"a", "b"}));
}

// These checks also require that these flag values let the call return, including on ",,x", where
// nothing is stored.
TEST(ParseByDelimiters, FlagsThatConsumeNothingStillEnd) {
    StringList fields;
    EXPECT_EQ(parseByDelimiters("a,b", ",", fields, 2), 2);
    EXPECT_EQ(fields, (StringList{"a", "b"}));
    EXPECT_EQ(parseByDelimiters(",,x", ",", fields, 0), 0);
}

// A count of 2 takes two tokens, and the tab after them goes too. Quotes group "two words" into
// one token and are removed. A count of 0 takes all that is left.
TEST(GetTokensBySpace, CountQuotesAndRest) {
    std::string text = "one \"two words\"\tthree four";
    StringList fields;
    EXPECT_EQ(getTokensBySpace(text, 2, fields), 2);
    EXPECT_EQ(fields, (StringList{"one", "two words"}));
    EXPECT_EQ(text, "three four");
    EXPECT_EQ(getTokensBySpace(text, 0, fields), 2);
    EXPECT_EQ(fields, (StringList{"three", "four"}));
    EXPECT_EQ(text, "");
}

TEST(GetTokensByDelimiters, LastEmptyFieldOnlyWithFlag16) {
    StringList fields;
    std::string text = "a;;b;";
    EXPECT_EQ(getTokensByDelimiters(text, ";", 0, fields, 18), 3);
    EXPECT_EQ(fields, (StringList{"a", "", "b"}));

    // With flag 16 a step that yields an empty token and leaves nothing is stored.
    text = "a;;";
    EXPECT_EQ(getTokensByDelimiters(text, ";", 0, fields, 18), 2);
    EXPECT_EQ(fields, (StringList{"a", ""}));
    // Without it, such a step is not.
    text = "a; ";
    EXPECT_EQ(getTokensByDelimiters(text, "; ", 0, fields, 2 | 4), 1);
    EXPECT_EQ(fields, (StringList{"a"}));
    text = "a;;b";
    // Taking one token consumes "a" and only the ';' that ended it, leaving ";b".
    EXPECT_EQ(getTokensByDelimiters(text, ";", 1, fields, 18), 1);
    EXPECT_EQ(text, ";b");
}

// An empty line gives an empty row, not a missing one, so row indexes match line indexes.
TEST(StringsToGrid, OneRowPerLine) {
    const StringGrid grid = StringsToGrid({"1,2,3", "", "x,,y"}, ",", 18);
    ASSERT_EQ(grid.size(), 3u);
    EXPECT_EQ(grid[0], (StringList{"1", "2", "3"}));
    EXPECT_TRUE(grid[1].empty());
    EXPECT_EQ(grid[2], (StringList{"x", "", "y"}));
}

const double nan_ = std::numeric_limits<double>::quiet_NaN();

// Compares with NaN equal to NaN.
void expectGrid(const DoubleGrid& actual, const DoubleGrid& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t r = 0; r < actual.size(); ++r) {
        ASSERT_EQ(actual[r].size(), expected[r].size()) << "row " << r;
        for (std::size_t c = 0; c < actual[r].size(); ++c) {
            if (std::isnan(expected[r][c]))
                EXPECT_TRUE(std::isnan(actual[r][c])) << r << "," << c;
            else
                EXPECT_EQ(actual[r][c], expected[r][c]) << r << "," << c;
        }
    }
}

// Bit 1 drops the rows before the first row holding a number, and bit 2 drops those after the
// last, so "note" stays. Bit 4 drops the cells before a row's first number, and bit 8 drops those
// after its last. Other non-numbers take the default, NaN here.
TEST(String2DToDouble2D, FlagsTrimRowsAndCells) {
    const StringGrid table = {{"Title"}, {""}, {"a", "1", "2.5", "b"}, {"note"}, {"3", "x", "4"}, {"end"}};
    const double d = nan_;
    struct Case {
        unsigned flags;
        DoubleGrid expected;
    };
    const Case cases[] = {
        {0, {{d}, {}, {d, 1, 2.5, d}, {d}, {3, d, 4}, {d}}},
        {1, {{d, 1, 2.5, d}, {d}, {3, d, 4}, {d}}},
        {2, {{d}, {}, {d, 1, 2.5, d}, {d}, {3, d, 4}}},
        {3, {{d, 1, 2.5, d}, {d}, {3, d, 4}}},
        {4, {{}, {}, {1, 2.5, d}, {}, {3, d, 4}, {}}},
        {8, {{}, {}, {d, 1, 2.5}, {}, {3, d, 4}, {}}},
        {15, {{1, 2.5}, {}, {3, d, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        expectGrid(String2DToDouble2D(table, c.flags, d), c.expected);
    }
}

TEST(String2DToDouble2D, DefaultAndNoNumbersAtAll) {
    expectGrid(String2DToDouble2D({{"1", "-"}}, 0, -1.0), {{1, -1}});
    // With no number anywhere, bit 1 or bit 2 alone removes every row.
    EXPECT_TRUE(String2DToDouble2D({{"a"}, {"b"}}, 1, 0).empty());
    EXPECT_TRUE(String2DToDouble2D({{"a"}, {"b"}}, 2, 0).empty());
    EXPECT_TRUE(String2DToDouble2D({}, 15, 0).empty());
}

// Integers are found among any text: "a=1, b=-2;c=30 - x" gives 1, -2 and 30, and the lone "-" is
// no number. The third argument caps the count. 2147483648 is one past the int range and throws.
TEST(StringToIntArray, FindsIntegersAnywhere) {
    std::vector<int> values = {9, 9, 9, 9, 9};
    EXPECT_EQ(StringToIntArray("a=1, b=-2;c=30 - x", values), 3);
    EXPECT_EQ(values, (std::vector<int>{1, -2, 30}));
    EXPECT_EQ(StringToIntArray("1 2 3 4", values, 2), 2);
    EXPECT_EQ(values, (std::vector<int>{1, 2}));
    EXPECT_EQ(StringToIntArray("none", values), 0);
    EXPECT_TRUE(values.empty());
    EXPECT_THROW(StringToIntArray("1 2147483648", values), EConvertError);
}

TEST(StringToIntArray, ManyValuesKeepExactCount) {
    std::string text;
    for (int i = 0; i < 2500; ++i)
        text += std::to_string(i) + " ";
    std::vector<int> values;
    EXPECT_EQ(StringToIntArray(text, values), 2500);
    ASSERT_EQ(values.size(), 2500u);
    EXPECT_EQ(values[1234], 1234);
}

// 4294967295 is the largest 32-bit unsigned value and passes; one more, a negative value, or a
// value too large for 64 bits throws.
TEST(StringToUIntArray, RefusesValuesOutOfRange) {
    std::vector<std::uint32_t> values;
    EXPECT_EQ(StringToUIntArray("0 4294967295 7", values), 3);
    EXPECT_EQ(values, (std::vector<std::uint32_t>{0u, 4294967295u, 7u}));
    for (const char* bad : {"4294967296", "-1", "1 99999999999999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(StringToUIntArray(bad, values), EConvertError);
    }
    try {
        StringToUIntArray("1 -5", values);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_NE(e.message().find("'-5'"), std::string::npos) << e.message();
    }
}

// Any whitespace, CR and LF included, separates numbers, and reading stops at "x", so 8 is never
// read.
TEST(StringToDoubleArray, StopsAtTheFirstNonNumber) {
    std::vector<double> values;
    EXPECT_EQ(StringToDoubleArray(" 1.5\t-2e3\r\n 7 x 8", values), 3);
    EXPECT_EQ(values, (std::vector<double>{1.5, -2000, 7}));
    EXPECT_EQ(StringToDoubleArray("1 2 3", values, 2), 2);
    // A comma is no decimal separator: "1" is read, then "," is no number.
    EXPECT_EQ(StringToDoubleArray("1,5 2", values), 1);
    EXPECT_EQ(values, (std::vector<double>{1}));
    EXPECT_EQ(StringToDoubleArray("1-2 3", values), 0); // the run "1-2" is no number
}

// Rows of 2-D images and long number lists come as single long lines; splitting them must not copy
// the rest of the line at every field (that would take minutes here instead of milliseconds).
TEST(LongLines, SplitInOnePass) {
    // Field i holds (i % 10) followed by ".5": the last field, 99999, is "9.5", and index 12345
    // gives 5.5. The closing tab adds no field.
    std::string line;
    for (int i = 0; i < 100000; ++i)
        line += std::to_string(i % 10) + ".5\t";
    const StringGrid grid = StringsToGrid({line}, "\t", 18);
    ASSERT_EQ(grid.size(), 1u);
    EXPECT_EQ(grid[0].size(), 100000u);
    EXPECT_EQ(grid[0][99999], "9.5");
    std::vector<double> values;
    EXPECT_EQ(StringToDoubleArray(line, values), 100000);
    EXPECT_EQ(values[12345], 5.5);
    std::string rest = line;
    StringList fields;
    EXPECT_EQ(getTokensBySpace(rest, 0, fields), 100000);
}

// An index outside the table gives "", 0.0, 0 or nullptr. With the span of the first two elements,
// index 2 is already outside.
TEST(SmallTables, SelectOutsideGivesEmpty) {
    const std::vector<std::string> s = {"a", "b"};
    const std::vector<double> d = {1.5, 2.5};
    const std::vector<int> n = {4, 5, 6};
    EXPECT_EQ(selectStr(1, s), "b");
    EXPECT_EQ(selectStr(2, s), "");
    EXPECT_EQ(selectStr(-1, s), "");
    EXPECT_EQ(selectDouble(0, d), 1.5);
    EXPECT_EQ(selectDouble(5, d), 0.0);
    EXPECT_EQ(selectInteger(2, n), 6);
    EXPECT_EQ(selectInteger(2, std::span<const int>(n).first(2)), 0); // a smaller "high"
    ASSERT_NE(selectPInteger(1, n), nullptr);
    EXPECT_EQ(*selectPInteger(1, n), 5);
    EXPECT_EQ(selectPInteger(3, n), nullptr);
}

// The third argument bounds the last index searched: with 2, the 9 at index 3 is missed, while 99
// still finds it. The fourth sets where the search starts, and -5 acts as 0.
TEST(SmallTables, FindInteger) {
    const std::vector<int> v = {3, 7, 3, 9};
    EXPECT_EQ(findInteger(3, v), 0);
    EXPECT_EQ(findInteger(3, v, -1, 1), 2);
    EXPECT_EQ(findInteger(9, v, 2), -1);
    EXPECT_EQ(findInteger(9, v, 99), 3);
    EXPECT_EQ(findInteger(3, v, -1, -5), 0);
    EXPECT_EQ(findInteger(1, v), -1);
    EXPECT_EQ(findInteger(1, std::vector<int>{}), -1);
}

// A difference equal to the tolerance does not match, but with tolerance 0 an exact value does.
// addToDoubleValueList adds 1.02 but not 1.005, which lies within 0.01 of 1.0, and returns the
// list's size.
TEST(SmallTables, FindDoubleAndList) {
    const std::vector<double> v = {1.0, 2.0, 2.5};
    EXPECT_EQ(findDouble(v, 0, 2.5), 2);
    EXPECT_EQ(findDouble(v, 0, 2.4), -1);
    EXPECT_EQ(findDouble(v, 0.2, 2.4), 2);
    EXPECT_EQ(findDouble(v, 0.5, 2.5), 2); // |2.0 - 2.5| is not below 0.5
    EXPECT_EQ(findDouble(v, 0.75, 2.5), 1);
    std::vector<double> list;
    EXPECT_EQ(addToDoubleValueList(list, 0.01, 1.0), 1);
    EXPECT_EQ(addToDoubleValueList(list, 0.01, 1.005), 1);
    EXPECT_EQ(addToDoubleValueList(list, 0.01, 1.02), 2);
}

TEST(SmallTables, FindStringAndAppend) {
    StringList v = {"Alpha", "beta"};
    EXPECT_EQ(FindString("beta", v, false), 1);
    EXPECT_EQ(FindString("BETA", v, false), -1);
    EXPECT_EQ(FindString("BETA", v, true), 1);
    EXPECT_EQ(addToStringArray("gamma", v), 2);
    EXPECT_EQ(v.back(), "gamma");
}

// Parts compare as numbers, so 10 beats 9, and missing parts equal 0. A nonzero count compares
// only that many leading parts. Each case is also run reversed, so the sign must flip.
TEST(CompareVersions, NumericParts) {
    struct Case {
        const char* a;
        const char* b;
        int count;
        int result;
    };
    const Case cases[] = {{"1.2.3", "1.2.3", 0, 0}, {"1.10", "1.9", 0, 1},    {"1.2", "1.2.0.0", 0, 0},
                          {"1.2", "1.2.1", 0, -1},  {"2.0.1", "2.0.9", 2, 0}, {"1.x.5", "1.0.5", 0, 0},
                          {"", "0", 0, 0},          {"3", "2.99", 0, 1},      {"1.2.3.4", "1.2.3.5", 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(compareVersions(c.a, c.b, c.count), c.result);
        EXPECT_EQ(compareVersions(c.b, c.a, c.count), -c.result);
    }
}

} // namespace

} // namespace ordexa
