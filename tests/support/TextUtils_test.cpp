/*
 * Checks the text helpers on fixed inputs: trimming, case-insensitive comparison, key=value reads,
 * position-based copies, comment cutting, unquoting, backslash escapes, file-name cleaning, menu
 * captions, column codes and [Name] sections. The parameterized tables name each case after its
 * input.
 */
#include "support/Errors.h"
#include "support/TextUtils.h"

#include <gtest/gtest.h>

#include "TestHelpers.h"

#include <string>

namespace ordexa {

namespace {

// Spaces and control bytes such as tab, CR, LF and 0x01 are trimmed.
TEST(Trim, BlanksAndControlCharactersButNotUtf8) {
    EXPECT_EQ(trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(trimLeft("  a "), "a ");
    EXPECT_EQ(trimRight("  a \x01"), "  a");
    EXPECT_EQ(trim("\xC2\xA0x\xC2\xA0"), "\xC2\xA0x\xC2\xA0"); // no-break spaces are text
    EXPECT_EQ(trim("   "), "");
}

// × and ÷ differ by 0x20, like the letter pairs around them, yet they do not fold together.
TEST(SameText, FoldsCaseBeyondAscii) {
    EXPECT_TRUE(sameText("Region", "rEGION"));
    EXPECT_TRUE(sameText("\xC3\x84rger", "\xC3\xA4RGER")); // Ärger
    EXPECT_TRUE(sameText("\xD0\x96", "\xD0\xB6"));         // Cyrillic Zhe
    EXPECT_TRUE(sameText("\xCE\xA3", "\xCF\x83"));         // Greek sigma
    EXPECT_FALSE(sameText("a", "b"));
    EXPECT_FALSE(sameText("\xC3\x97", "\xC3\xB7")); // multiplication and division signs stay apart
    EXPECT_FALSE(sameText("ab", "abc"));
}

// The value is all text after the first '='; without one, the whole text comes back.
TEST(KeyValue, StringValue) {
    EXPECT_EQ(getStringValue("Ep=20=x"), "20=x");
    EXPECT_EQ(getStringValue("no equals"), "no equals");
    EXPECT_EQ(getStringValue("key="), "");
}

// The value is the first word after '='; it must be a whole number, and only '.' is a decimal
// point.
TEST(KeyValue, NumbersFromTheFirstWord) {
    EXPECT_EQ(getIntValue("  Count=42 trailing words"), 42);
    EXPECT_EQ(getIntValue("17"), 17);
    EXPECT_DOUBLE_EQ(getDoubleValue("Ep=1.5e-3\tmore"), 1.5e-3);
    EXPECT_DOUBLE_EQ(getDoubleValue("x=-0.25"), -0.25);
    EXPECT_THROW(getIntValue("Count=4.5"), EConvertError);
    EXPECT_THROW(getIntValue("Count="), EConvertError);
    EXPECT_THROW(getDoubleValue("x=1,5"), EConvertError); // "." only, whatever the locale
    EXPECT_THROW(getDoubleValue("x=abc"), EConvertError);
}

struct CopyCase {
    int from;
    int count;
    const char* result;
};

class CopyExTable : public testing::TestWithParam<CopyCase> {};

TEST_P(CopyExTable, OnAbcdef) {
    const CopyCase& c = GetParam();
    EXPECT_EQ(copyEx("abcdef", c.from, c.count), c.result) << "from " << c.from << " count " << c.count;
}

// From 1-based "from", count 0 runs to the end, and count -n ends n-1 letters before the end: 2
// with -2 gives "bcde". A negative "from" counts back from the end and clamps at the start. From 0
// takes the last count letters.
INSTANTIATE_TEST_SUITE_P(Positions, CopyExTable,
                         testing::Values(CopyCase{2, -2, "bcde"}, CopyCase{2, -1, "bcdef"},
                                         CopyCase{2, 0, "bcdef"}, CopyCase{2, 3, "bcd"},
                                         CopyCase{5, 10, "ef"}, CopyCase{7, 1, ""}, CopyCase{1, -6, "a"},
                                         CopyCase{1, -7, ""}, CopyCase{-2, 0, "ef"}, CopyCase{-1, 5, "f"},
                                         CopyCase{-10, 0, "abcdef"}, CopyCase{0, 3, "def"},
                                         CopyCase{0, 10, "abcdef"}, CopyCase{0, 0, ""}, CopyCase{0, -1, ""}),
                         [](const auto& info) {
                             return test::caseName(info.index, "from " + std::to_string(info.param.from) +
                                                                   " count " +
                                                                   std::to_string(info.param.count));
                         });

// Only the right end is trimmed, and only when something was cut off.
TEST(UnComment, CutsAtMarkerAndRightTrims) {
    EXPECT_EQ(unComment("  1 2  // note", "//"), "  1 2");
    EXPECT_EQ(unComment("1 2  ", "//"), "1 2  ");
    EXPECT_EQ(unComment("; all comment", ";"), "");
    EXPECT_EQ(unComment("a;b", ""), "a;b");
}

struct Pair {
    const char* in;
    const char* out;
};

class DequoteTable : public testing::TestWithParam<Pair> {};

TEST_P(DequoteTable, Unquotes) {
    EXPECT_EQ(dequote(GetParam().in, '"'), GetParam().out);
}

// Only text wrapped in quotes on both sides is unquoted, and doubled quotes inside become one, as
// does a lone inner quote.
INSTANTIATE_TEST_SUITE_P(Cases, DequoteTable,
                         testing::Values(Pair{"\"a\"\"b\"", "a\"b"}, Pair{"\"\"\"\"", "\""}, Pair{"\"\"", ""},
                                         Pair{"\"", "\""}, Pair{"\"abc", "\"abc"}, Pair{"abc\"", "abc\""},
                                         Pair{"plain", "plain"}, Pair{"\"a\"b\"", "a\"b"}),
                         [](const auto& info) { return test::caseName(info.index, info.param.in); });

TEST(Dequote, OtherQuoteCharacter) {
    EXPECT_EQ(dequote("'it''s'", '\''), "it's");
    EXPECT_EQ(dequote("\"x\"", '\''), "\"x\"");
}

// A backslash before any other character yields that character, and a trailing backslash is
// dropped.
TEST(CppFormatToStr, Escapes) {
    EXPECT_EQ(CppFormatToStr("a\\tb\\nc\\rd"), "a\tb\nc\rd");
    EXPECT_EQ(CppFormatToStr("\\b\\f\\v"), "\b\f\v");
    EXPECT_EQ(CppFormatToStr("x\\0y"), std::string("x\0y", 3));
    EXPECT_EQ(CppFormatToStr("\\\\ \\\" \\q"), "\\ \" q");
    EXPECT_EQ(CppFormatToStr("end\\"), "end");
    EXPECT_EQ(CppFormatToStr("plain"), "plain");
}

// '/' becomes '%', ':' becomes '-', and each other reserved character becomes a space.
TEST(FileNameSafe, ReplacesReservedCharacters) {
    EXPECT_EQ(StrToFileNameSafeStr("a*b<c>d?e\\f|g/h:i"), "a b c d e f g%h-i");
    EXPECT_EQ(StrToFileNameSafeStr("C 1s [2].xps"), "C 1s [2].xps");
}

// A single '&' is removed and '&&' gives one '&'. sameCaptions compares the results without regard
// to case.
TEST(Captions, AmpersandsAndCase) {
    EXPECT_EQ(removeAmpersands("&File"), "File");
    EXPECT_EQ(removeAmpersands("Save && &Close"), "Save & Close");
    EXPECT_EQ(removeAmpersands("trailing&"), "trailing");
    EXPECT_TRUE(sameCaptions("&Open...", "open..."));
    EXPECT_TRUE(sameCaptions("A&&B", "a&&b"));
    EXPECT_FALSE(sameCaptions("A&&B", "a&b")); // "&b" is a mark: that caption reads "ab"
    EXPECT_FALSE(sameCaptions("&Open", "Close"));
}

TEST(FirstLine, UpToCrOrLf) {
    EXPECT_EQ(getFirstLine("one\r\ntwo"), "one");
    EXPECT_EQ(getFirstLine("one\ntwo"), "one");
    EXPECT_EQ(getFirstLine("one\rtwo"), "one");
    EXPECT_EQ(getFirstLine("only"), "only");
    EXPECT_EQ(getFirstLine("\nx"), "");
}

// There is no zero digit, so 27 is AA and 702 (26·26+26) is ZZ; numbers of 0 or less give "".
TEST(IntToAzcode, SpreadsheetColumns) {
    const std::pair<long long, const char*> cases[] = {{0, ""},     {-3, ""},     {1, "A"},      {26, "Z"},
                                                       {27, "AA"},  {28, "AB"},   {52, "AZ"},    {53, "BA"},
                                                       {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
    for (const auto& [n, code] : cases)
        EXPECT_EQ(IntToAzcode(n), code) << n;
}

// Names match without regard to case, and the copy runs from the header to the next blank line or
// header.
TEST(StringsSectionCopy, TakesOneSection) {
    const StringList lines = {"[Head]", "a=1", "[Data]", "x=1", "y=2", "  ", "[Next]", "z=3"};
    EXPECT_EQ(stringsSectionCopy(lines, "Data"), (StringList{"x=1", "y=2"}));
    EXPECT_EQ(stringsSectionCopy(lines, "data"), (StringList{"x=1", "y=2"}));
    EXPECT_EQ(stringsSectionCopy(lines, "Next"), (StringList{"z=3"}));
    EXPECT_TRUE(stringsSectionCopy(lines, "Missing").empty());
}

TEST(StringsSectionCopy, StopsAtEmptyLine) {
    const StringList lines = {"[S]", "a", "", "b", "[T]"};
    EXPECT_EQ(stringsSectionCopy(lines, "S"), (StringList{"a"}));
}

// Lines holding only spaces and tabs count as empty, and the return value is how many lines were
// removed.
TEST(RemoveEmptyLines, CountsRemoved) {
    StringList lines = {"a", "", "  \t", "b", " "};
    EXPECT_EQ(removeEmptyLines(lines), 3);
    EXPECT_EQ(lines, (StringList{"a", "b"}));
    EXPECT_EQ(removeEmptyLines(lines), 0);
}

} // namespace

} // namespace ordexa
