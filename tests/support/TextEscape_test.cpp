/*
 * Checks the '#' escaping both ways: StringToTxt doubles each '#' and writes each byte below 0x20
 * as '#' and two upper-case hex digits, leaving printable ASCII, 0x7F and UTF-8 bytes as they are.
 * TxtToString reverses this. linesToString joins lines with an escaped CR LF, so the result has no
 * raw CR or LF, and stringToLines splits it back.
 */
#include "support/TextEscape.h"

#include <gtest/gtest.h>

#include "TestHelpers.h"

#include <string>

namespace ordexa {

namespace {

struct EscapeCase {
    std::string plain;
    std::string escaped;
};

class EscapeTable : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeTable, BothWays) {
    EXPECT_EQ(StringToTxt(GetParam().plain), GetParam().escaped);
    EXPECT_EQ(TxtToString(GetParam().escaped), GetParam().plain);
}

// "#0D" in plain text becomes "##0D", so it cannot be read back as an escaped CR.
INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeTable,
    testing::Values(EscapeCase{"a#b", "a##b"}, EscapeCase{"line1\r\nline2", "line1#0D#0Aline2"},
                    EscapeCase{"\t", "#09"}, EscapeCase{std::string("\0", 1), "#00"},
                    EscapeCase{"\x1F", "#1F"}, EscapeCase{"##", "####"}, EscapeCase{"#0D", "##0D"},
                    EscapeCase{" ~\x7F", " ~\x7F"},
                    EscapeCase{"\xC3\xA4\xE2\x82\xAC", "\xC3\xA4\xE2\x82\xAC"}, // UTF-8 copied unchanged
                    EscapeCase{"", ""}),
    [](const auto& info) { return test::caseName(info.index, info.param.plain); });

TEST(TxtToString, LenientDecoding) {
    EXPECT_EQ(TxtToString("#0d#0a"), "\r\n"); // lower-case hex digits
    EXPECT_EQ(TxtToString("#41"), "A");
    EXPECT_EQ(TxtToString("a#zzb"), "ab"); // an invalid pair is dropped
    EXPECT_EQ(TxtToString("a#1"), "a");    // cut short at the end
    EXPECT_EQ(TxtToString("a#"), "a");
}

TEST(Lines, JoinEscapeAndSplit) {
    EXPECT_EQ(linesToString({"first #1", "second"}), "first ##1#0D#0Asecond");
    EXPECT_EQ(stringToLines("first ##1#0D#0Asecond"), (StringList{"first #1", "second"}));
    // An escaped LF or an escaped CR on its own also ends a line, so this gives three lines.
    EXPECT_EQ(stringToLines("a#0Ab#0Dc"), (StringList{"a", "b", "c"}));
    EXPECT_TRUE(stringToLines("").empty());
}

TEST(Lines, RoundTrips) {
    const StringList cases[] = {
        {"one"}, {"a", "", "b"}, {"a", ""}, {"", "x"}, {"tab\there", "#hash", "\xC3\xA4"}};
    for (const StringList& lines : cases) {
        const std::string oneLine = linesToString(lines);
        EXPECT_EQ(oneLine.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(stringToLines(oneLine), lines) << oneLine;
    }
}

} // namespace

} // namespace ordexa
