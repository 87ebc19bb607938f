/*
 * Tests the tokenizer functions: GetToken and getTokenFirst under flag combinations, the
 * single-character and quote-pair splitters, and the position-based scanners for words, integers
 * and reals. The flag table checks both the returned token and what stays in the text. The scanner
 * tables check the token and where the 1-based position ends; a scan that takes nothing leaves the
 * position as it was.
 */
#include "support/Tokens.h"

#include <gtest/gtest.h>

#include "TestHelpers.h"

#include <cmath>
#include <string>
#include <vector>

namespace ordexa {

namespace {

// One GetToken row: input text, delimiter set, flag bits, expected token and expected remainder.
struct TokenCase {
    const char* text;
    const char* delimiters;
    unsigned flags;
    const char* token;
    const char* rest;
};

class GetTokenTable : public testing::TestWithParam<TokenCase> {};

TEST_P(GetTokenTable, TakesTokenAndLeavesRest) {
    const TokenCase& c = GetParam();
    std::string text = c.text;
    // GetToken cuts the token out of its argument. getTokenFirst gets the untouched case text, and
    // only its token is compared, which must be the same.
    EXPECT_EQ(GetToken(text, c.delimiters, c.flags), c.token);
    EXPECT_EQ(text, c.rest);
    EXPECT_EQ(getTokenFirst(c.text, c.delimiters, c.flags), c.token);
}

// The literal flags are the named sets checked further down: 7 is WordSkipAfter, 15 QuotedWord, 10
// QuotedArgument, 6 VersionPart and 18 Field. 15 | 64 adds KeepQuotes, and 2 | 32 adds TrimBlanks
// to taking alone.
INSTANTIATE_TEST_SUITE_P(
    Flags, GetTokenTable,
    testing::Values(TokenCase{"  a b", " ", 7, "a", "b"},                 // skip, take, skip after
                    TokenCase{"  a b", " ", 2, "", "  a b"},              // take only: a delimiter first
                    TokenCase{"  a b", " ", 3, "a", " b"},                // the ending delimiter stays
                    TokenCase{"  a b", " ", 1, "", "a b"},                // skipping alone takes nothing
                    TokenCase{"\"a b\" c", " ", 15, "a b", "c"},          // quoted word with its blank
                    TokenCase{"'a,b',c", ",", 10, "a,b", ",c"},           // apostrophes quote too
                    TokenCase{"\"a b\" c", " ", 15 | 64, "\"a b\"", "c"}, // quotes kept
                    TokenCase{"\"a b", " ", 15, "a b", ""},               // unclosed: up to the end
                    TokenCase{"\"a b\" c", " ", 7, "\"a", "b\" c"},       // without bit 8 quotes are text
                    TokenCase{" a ,b", ",", 2 | 32, "a", ",b"},           // trimmed
                    TokenCase{" a ,b", ",", 2, " a ", ",b"},              // not trimmed
                    TokenCase{"a,,,b", ",", 18, "a", ",,b"},              // exactly one delimiter dropped
                    TokenCase{"a,,,b", ",", 6, "a", "b"},                 // all delimiters dropped
                    TokenCase{"1.2.3", ".", 6, "1", "2.3"},               // version parts
                    TokenCase{"abc", "", 7, "abc", ""},                   // no delimiters
                    TokenCase{"", " ", 15, "", ""}),
    [](const auto& info) {
        // Each case name joins the index with the input text and flags, so a failing row can be
        // found in the output.
        return test::caseName(info.index,
                              std::string(info.param.text) + " flags " + std::to_string(info.param.flags));
    });

TEST(GetToken, FieldsWithEmptyOnes) {
    std::string text = "1,,3";
    std::vector<std::string> tokens;
    // Field mode drops exactly one delimiter per call, so the empty field comes out as "". "1,,3"
    // gives "1" and leaves ",3", which gives "" and leaves "3".
    while (!text.empty())
        tokens.push_back(GetToken(text, ",", 18));
    EXPECT_EQ(tokens, (std::vector<std::string>{"1", "", "3"}));
}

TEST(GetToken, NamedFlagsMatchTheirBits) {
    EXPECT_EQ(tokenflags::Word, 3u);
    EXPECT_EQ(tokenflags::WordSkipAfter, 7u);
    EXPECT_EQ(tokenflags::QuotedWord, 15u);
    EXPECT_EQ(tokenflags::VersionPart, 6u);
    EXPECT_EQ(tokenflags::Field, 18u);
    EXPECT_EQ(tokenflags::QuotedArgument, 10u);
    EXPECT_EQ(tokenflags::TrimBlanks | tokenflags::KeepQuotes, 96u);
}

TEST(GetTokenC, SplitsAtTheFirstCharacter) {
    std::string text = "key=value=more";
    // getTokenC splits at the first occurrence only. When the character is absent, the whole text
    // becomes the token and the text is emptied.
    EXPECT_EQ(getTokenC(text, '='), "key");
    EXPECT_EQ(text, "value=more");
    EXPECT_EQ(getTokenC(text, ';'), "value=more");
    EXPECT_EQ(text, "");
}

TEST(GetTokenQ, DelimitersInsideQuotePairsDoNotCount) {
    std::string text = " f(a, b) , \"x,y\",  last ";
    // The pairs string lists opening and closing characters two at a time: "(" with ")" and the
    // quote with itself. The token comes back trimmed, and the comma and the blanks before the
    // next token are dropped from the text.
    EXPECT_EQ(getTokenQ(text, ",", "()\"\""), "f(a, b)");
    EXPECT_EQ(text, "\"x,y\",  last ");
    EXPECT_EQ(getTokenQ(text, ",", "()\"\""), "\"x,y\"");
    EXPECT_EQ(text, "last ");
    EXPECT_EQ(getTokenQ(text, ",", "()\"\""), "last");
    EXPECT_EQ(text, "");
}

TEST(GetTokenQ, UnclosedQuoteRunsToTheEnd) {
    std::string text = "(a,b";
    // The unclosed "(" keeps the comma from counting all the way to the end, so the whole text is
    // one token.
    EXPECT_EQ(getTokenQ(text, ",", "()"), "(a,b");
    EXPECT_EQ(text, "");
}

TEST(GetTokenText, LettersAndExtraCharacters) {
    // Positions are 1-based: 3 points at the "a" of "1 abc_d9". Letters and the extra "_" are
    // taken, and the digit 9 at position 8 stops the scan and is where pos is left.
    int pos = 3;
    EXPECT_EQ(getTokenText("1 abc_d9", pos, "_"), "abc_d");
    EXPECT_EQ(pos, 8);
    pos = 1;
    // A scan that takes nothing, whether it meets a digit or starts past the end, leaves pos
    // unchanged.
    EXPECT_EQ(getTokenText("9a", pos, ""), "");
    EXPECT_EQ(pos, 1);
    pos = 5;
    EXPECT_EQ(getTokenText("ab", pos, ""), "");
    EXPECT_EQ(pos, 5);
}

// One scanner row: the text, the 1-based start, whether a leading sign is allowed, the extra form,
// the expected token and the position after the scan.
struct ScanCase {
    const char* text;
    int pos;
    bool allowSign;
    bool allowOther; // hex for integers, exponent for reals
    const char* token;
    int newPos;
};

class GetTokenIntTable : public testing::TestWithParam<ScanCase> {};

TEST_P(GetTokenIntTable, Scans) {
    const ScanCase& c = GetParam();
    int pos = c.pos;
    EXPECT_EQ(getTokenInt(c.text, pos, c.allowSign, c.allowOther), c.token);
    EXPECT_EQ(pos, c.newPos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GetTokenIntTable,
    testing::Values(ScanCase{"x123y", 2, false, false, "123", 5}, ScanCase{"-12", 1, true, false, "-12", 4},
                    ScanCase{"-12", 1, false, false, "", 1}, ScanCase{"+7", 1, true, false, "+7", 3},
                    ScanCase{"-x", 1, true, false, "", 1}, ScanCase{"$1Fg", 1, false, true, "$1F", 4},
                    ScanCase{"-$ff", 1, true, true, "-$ff", 5}, ScanCase{"$", 1, false, true, "", 1},
                    ScanCase{"$12", 1, false, false, "", 1}, ScanCase{"12", 3, true, true, "", 3},
                    ScanCase{"12", 0, true, true, "", 0}),
    [](const auto& info) {
        return test::caseName(info.index,
                              std::string(info.param.text) + " at " + std::to_string(info.param.pos));
    });

class GetTokenFloatTable : public testing::TestWithParam<ScanCase> {};

TEST_P(GetTokenFloatTable, Scans) {
    const ScanCase& c = GetParam();
    int pos = c.pos;
    EXPECT_EQ(getTokenFloat(c.text, pos, c.allowSign, c.allowOther), c.token);
    EXPECT_EQ(pos, c.newPos);
}

INSTANTIATE_TEST_SUITE_P(Cases, GetTokenFloatTable,
                         testing::Values(ScanCase{"1.5e-3", 1, true, true, "1.5e-3", 7},
                                         ScanCase{"1.5e", 1, true, true, "", 1}, // fails as a whole
                                         ScanCase{"1.5e+x", 1, true, true, "", 1},
                                         ScanCase{"1.5e-3", 1, true, false, "1.5", 4}, // no exponent
                                         ScanCase{".", 1, true, true, "", 1},          // no digit
                                         ScanCase{"-.", 1, true, true, "", 1},
                                         ScanCase{"5.", 1, true, true, "5.", 3},
                                         ScanCase{"a.5b", 2, true, true, ".5", 4},
                                         ScanCase{"-2.5E10", 1, true, true, "-2.5E10", 8},
                                         ScanCase{"-2.5", 1, false, true, "", 1},
                                         ScanCase{"x", 1, true, true, "", 1}),
                         [](const auto& info) {
                             return test::caseName(info.index, std::string(info.param.text) + " at " +
                                                                   std::to_string(info.param.pos));
                         });

// findToken_Int searches forward from pos and sets pos past the number it finds. "-12" ends at
// position 5, so pos becomes 6; "7" at 9 leaves pos at 10, one past the text, and a further call
// finds nothing.
TEST(FindTokenInt, FindsIntegersAnywhere) {
    const std::string text = "x=-12;y=7";
    int pos = 1;
    EXPECT_EQ(findToken_Int(text, pos, true), "-12");
    EXPECT_EQ(pos, 6);
    EXPECT_EQ(findToken_Int(text, pos, true), "7");
    EXPECT_EQ(pos, 10);
    EXPECT_EQ(findToken_Int(text, pos, true), "");
}

TEST(FindTokenInt, MinusWithoutDigitIsSkipped) {
    int pos = 1;
    // Neither lone "-" is followed by a digit, so the search goes on to 5 at position 8 and pos
    // becomes 9. From there the "-" before 6 counts as its sign.
    EXPECT_EQ(findToken_Int("a - -b 5-6", pos, true), "5");
    EXPECT_EQ(findToken_Int("a - -b 5-6", pos, true), "-6");
}

TEST(FindTokenInt, WithoutSkipOnlyAtPos) {
    int pos = 1;
    // With skipping off, a non-digit at pos ends the search at once and pos stays put.
    EXPECT_EQ(findToken_Int("a12", pos, false), "");
    EXPECT_EQ(pos, 1);
    pos = 2;
    EXPECT_EQ(findToken_Int("a12", pos, false), "12");
    EXPECT_EQ(pos, 4);
}

TEST(GetTokenFloatRun, TakesAValidRunOnly) {
    std::string text = "12.5abc";
    // The default start is the first character, and only the number is cut out of the text.
    EXPECT_EQ(getToken_Float(text), "12.5");
    EXPECT_EQ(text, "abc");

    text = "x 3.5e2 y";
    // Starting at position 3 cuts "3.5e2" out of the middle and keeps the blanks on both sides.
    EXPECT_EQ(getToken_Float(text, 3), "3.5e2");
    EXPECT_EQ(text, "x  y");

    text = "1-2 rest"; // the run "1-2" is no number: nothing taken
    EXPECT_EQ(getToken_Float(text), "");
    EXPECT_EQ(text, "1-2 rest");

    text = "abc";
    EXPECT_EQ(getToken_Float(text), "");
    EXPECT_EQ(text, "abc");
}

TEST(GetTokenTwoFloat, BothOrNaN) {
    // getTokenTwoFloat skips leading delimiters, reads two numbers separated by them, and leaves
    // what follows the delimiters after the second number.
    std::string text = "  1.5\t-2e3 rest";
    double x = 0, y = 0;
    EXPECT_TRUE(getTokenTwoFloat(text, " \t", x, y));
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(y, -2000.0);
    EXPECT_EQ(text, "rest");

    text = "1,5 abc";
    // On failure a number that could not be read is set to NaN. A first number that was read keeps
    // its value, as "4" alone shows.
    EXPECT_FALSE(getTokenTwoFloat(text, " ", x, y));
    EXPECT_TRUE(std::isnan(x)); // a comma is no decimal separator, whatever the locale
    EXPECT_TRUE(std::isnan(y));

    text = "4";
    EXPECT_FALSE(getTokenTwoFloat(text, " ", x, y));
    EXPECT_EQ(x, 4.0);
    EXPECT_TRUE(std::isnan(y));
}

} // namespace

} // namespace ordexa
