// TWave persistence: the text form (golden lines and reading), the binary block, the plain-text/CSV
// reader and saveToFile.
#include "waves/Wave.h"
#include "waves/WaveTextForm.h"

#include "support/BinaryStream.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/TextLineCursor.h"
#include "support/TextLines.h"

#include <gtest/gtest.h>

#include "WaveTestHelpers.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <unistd.h>
#include <vector>

namespace ordexa {
namespace {

using test::Inf;
using test::makeWave;
using test::NaN;

// Equidistant X, a NaN in Y, a range, a note with "#" and fit coefficients with an infinity.
TWave richWave() {
    // The X step of 0.5 is equal throughout, so compressed saving can write "#X Eq". The NaN and
    // the infinity test how special values are written.
    TWave w = makeWave({100, 100.5, 101}, {1234.5, 1e-5, NaN});
    w.x1 = 100;
    w.x2 = 101;
    w.note = "C 1s #2";
    w.fitCoefs = {1.5, -0.000123456789012345, Inf};
    return w;
}

// The flags choose X, Y, the "#" header lines, and the compressed form of X; the lines come back
// as a new list.
StringList save(const TWave& w, bool x, bool y, bool other, bool compress) {
    StringList lines;
    w.saveToStringList(lines, x, y, other, compress);
    return lines;
}

// Vectors with NaN cannot be compared by EXPECT_EQ, since NaN never equals itself. A NaN in b only
// requires a NaN at the same place in a, and every other value must be equal.
void expectSameDoubles(const std::vector<double>& a, const std::vector<double>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::isnan(b[i]))
            EXPECT_TRUE(std::isnan(a[i])) << i;
        else
            EXPECT_EQ(a[i], b[i]) << i;
    }
}

// --- text form: golden lines -------------------------------------------------------------------------

TEST(WaveTextForm, GoldenLines) {
    const TWave rich = richWave();
    const StringList header = {"#Range 100 101", "#Note C 1s #2", "#FitCoefs 1.5 -0.000123456789012345 INF"};
    struct Case {
        const char* name;
        bool x, y, other, compress;
        StringList expected;
    };
    // Compression replaces equidistant X by "#X Eq start step" and leaves Y-only point lines. With
    // X alone, the point count can no longer be told from the lines, so "#Count" is written. The
    // headers follow the other-data flag only, and compression does not depend on it.
    const std::vector<Case> cases = {
        {"X Y compressed: #X Eq, no #Count, Y-only lines",
         true,
         true,
         true,
         true,
         {header[0], header[1], header[2], "#X Eq 100 0.5", "1234.5", "1E-5", "NAN"}},
        {"X Y plain",
         true,
         true,
         true,
         false,
         {header[0], header[1], header[2], "100\t1234.5", "100.5\t1E-5", "101\tNAN"}},
        {"X only compressed: #Count and #X Eq, no point lines",
         true,
         false,
         true,
         true,
         {header[0], header[1], header[2], "#Count 3", "#X Eq 100 0.5"}},
        {"X only plain", true, false, false, false, {"100", "100.5", "101"}},
        {"Y only (no X to compress)", false, true, false, true, {"1234.5", "1E-5", "NAN"}},
        {"nothing requested", false, false, true, true, {}},
        {"no other data", true, true, false, true, {"#X Eq 100 0.5", "1234.5", "1E-5", "NAN"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(save(rich, c.x, c.y, c.other, c.compress), c.expected) << c.name;
}

// Values keep twelve significant digits: 1234.56789012345 becomes 1234.56789012. -0.0 is written
// "0". An unset x1 is written "NAN" while x2 still gives the line. X 1234.56.., 2, 4 is not
// equidistant, so it stays in the point lines even with compress on.
TEST(WaveTextForm, GoldenNumbersAndHeaders) {
    // Twelve significant digits, the program's exponent form, infinities.
    TWave w = makeWave({1234.56789012345, 2, 4}, {1.5e20, -Inf, -0.0});
    w.x1 = NaN;
    w.x2 = 5;
    EXPECT_EQ(save(w, true, true, true, true),
              (StringList{"#Range NAN 5", "1234.56789012\t1.5E20", "2\t-INF", "4\t0"}));

    // Both ends unset, or no points: no #Range. One point is never compressed.
    TWave one = makeWave({7}, {8});
    EXPECT_EQ(save(one, true, true, true, true), (StringList{"7\t8"}));
    // The wave has no points, so x1 alone writes no range line, but the note is still written.
    TWave empty;
    empty.x1 = 1;
    empty.note = "n";
    EXPECT_EQ(save(empty, true, true, true, true), (StringList{"#Note n"}));

    // Appends to what the list already holds.
    StringList lines = {"[Region]"};
    one.saveToStringList(lines, true, false, false, false);
    EXPECT_EQ(lines, (StringList{"[Region]", "7"}));
}

// Each note is saved, then read back, and must come back unchanged with the read position just
// past the last line.
TEST(WaveTextForm, NotesWithLineBreaksAreEscaped) {
    TWave w = makeWave({1, 2}, {3, 4});
    struct Case {
        const char* note;
        const char* line;
    };
    // In the escaped form CR is written "#0D" and LF is written "#0A", and a literal '#' is
    // doubled to "##", so the escapes cannot be confused with text.
    const Case cases[] = {
        // Written as is: nothing in them can break the line.
        {"plain # note", "#Note plain # note"},
        {"tab\there", "#Note tab\there"},
        {" leading blank", "#Note  leading blank"},
        // A line break switches to the escaped keyword.
        {"two\r\nlines #1", "#NoteEsc two#0D#0Alines ##1"},
        {"lf\nonly", "#NoteEsc lf#0Aonly"},
        {"cr\r", "#NoteEsc cr#0D"},
    };
    for (const auto& c : cases) {
        w.note = c.note;
        const StringList lines = save(w, true, true, true, false);
        ASSERT_EQ(lines.size(), 3u) << c.note;
        EXPECT_EQ(lines[0], c.line);
        TWave back;
        std::size_t from = 0;
        back.loadFromStringList(lines, from, true, true, true);
        EXPECT_EQ(back.note, c.note);
        EXPECT_EQ(back.Y, w.Y);
        EXPECT_EQ(from, lines.size());
    }
}

// --- text form: reading ------------------------------------------------------------------------------

TEST(WaveTextForm, RoundTripsEveryFlagCombination) {
    // The "[Next]" line added after the form must stop the reader, and must be where the read
    // position is left.
    const TWave rich = richWave();
    for (bool compress : {false, true}) {
        StringList lines = save(rich, true, true, true, compress);
        lines.push_back("[Next]");
        TWave back;
        std::size_t from = 0;
        back.loadFromStringList(lines, from, true, true, true);
        EXPECT_EQ(lines[from], "[Next]");
        expectSameDoubles(back.X, rich.X);
        expectSameDoubles(back.Y, rich.Y);
        expectSameDoubles(back.fitCoefs, rich.fitCoefs);
        EXPECT_EQ(back.note, rich.note);
        EXPECT_EQ(back.x1, 100);
        EXPECT_EQ(back.x2, 101);
    }

    // X only, compressed: "#Count" and "#X Eq" without point lines give back N and X.
    const StringList xOnly = save(rich, true, false, true, true);
    TWave back;
    std::size_t from = 0;
    back.loadFromStringList(xOnly, from, true, false, true);
    EXPECT_EQ(back.X, rich.X);
    EXPECT_EQ(back.Y, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(from, xOnly.size());

    // Y only.
    const StringList yOnly = save(rich, false, true, false, false);
    // Reading Y alone into a wave with three points replaces Y and keeps that wave's X.
    TWave yBack = makeWave({5, 6, 7}, {0, 0, 0});
    from = 0;
    yBack.loadFromStringList(yOnly, from, false, true, false);
    expectSameDoubles(yBack.Y, rich.Y);
    EXPECT_EQ(yBack.X, (std::vector<double>{5, 6, 7})); // X untouched
}

// Keywords are matched without regard to case. "#Unknown" and a bare "#" are skipped. The
// unreadable "x" among the fit coefficients becomes 0. "#x EQ 10 0.25" builds X from the three Y
// lines. The read stops at "end", index 9.
TEST(WaveTextForm, ReadsHeaders) {
    const StringList lines = {"#RANGE nan 5",
                              "#fitcoefs 1 x  2.5\t-inf",
                              "#Unknown whatever",
                              "#",
                              "#x EQ 10 0.25",
                              "#Note  two blanks",
                              "1",
                              "2",
                              "3",
                              "end"};
    TWave w;
    std::size_t from = 0;
    w.loadFromStringList(lines, from, true, true, true);
    EXPECT_TRUE(std::isnan(w.x1));
    EXPECT_EQ(w.x2, 5);
    expectSameDoubles(w.fitCoefs, {1, 0, 2.5, -Inf}); // an unreadable coefficient gives 0
    EXPECT_EQ(w.note, " two blanks");                 // one separator dropped, the rest kept
    EXPECT_EQ(w.X, (std::vector<double>{10, 10.25, 10.5}));
    EXPECT_EQ(w.Y, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(from, 9u);

    // "#X Eq" without numbers: start 0, step 1.
    TWave d;
    from = 0;
    d.loadFromStringList({"#X Eq", "5", "6"}, from, true, true, true);
    EXPECT_EQ(d.X, (std::vector<double>{0, 1}));
}

// Without a range line, x1 and x2 are the smallest and largest X (1 and 3), not the first and
// last. A space separates the values as well as a tab.
TEST(WaveTextForm, FullSpanRangeWithoutRangeLine) {
    TWave w;
    std::size_t from = 0;
    w.loadFromStringList({"3\t1", "1\t2", "2 3"}, from, true, true, true);
    EXPECT_EQ(w.x1, 1);
    EXPECT_EQ(w.x2, 3);
    EXPECT_EQ(w.X, (std::vector<double>{3, 1, 2}));
    EXPECT_EQ(w.Y, (std::vector<double>{1, 2, 3}));
}

// Reading starts at index 1, and with other data off every "#" line is skipped, "#X Eq" included,
// so X comes from the point lines. Leading blanks are allowed. The empty line ends the block, and
// from stops on it at 6.
TEST(WaveTextForm, HeadersAreSkippedWithoutOtherData) {
    TWave w;
    w.note = "old";
    std::size_t from = 1;
    w.loadFromStringList({"[Wave]", "#Range 0 1", "#Note new", "#X Eq 0 1", "  5\t6", "7 8", ""}, from, true,
                         true, false);
    EXPECT_EQ(w.note, "old");
    EXPECT_EQ(w.X, (std::vector<double>{5, 7})); // X read from the lines: "#X Eq" was not read
    EXPECT_EQ(w.Y, (std::vector<double>{6, 8}));
    EXPECT_EQ(w.x1, 5); // no range read: the full span
    EXPECT_EQ(from, 6u);
}

TEST(WaveTextForm, BadDataRaisesTheConversionError) {
    struct Case {
        const char* name;
        StringList lines;
        bool x, y;
    };
    // Each case must throw EConvertError: an unreadable or missing Y token, a non-numeric range
    // end, and a count that is not a number.
    const std::vector<Case> cases = {
        {"bad Y token", {"1\t2", "3\tabc"}, true, true},
        {"missing Y token", {"1\t2", "3"}, true, true},
        {"bad range number", {"#Range 1 x", "1 2"}, true, true},
        {"bad count", {"#Count many", "#X Eq 0 1"}, true, false},
    };
    for (const auto& c : cases) {
        TWave w;
        std::size_t from = 0;
        EXPECT_THROW(w.loadFromStringList(c.lines, from, c.x, c.y, true), EConvertError) << c.name;
    }
}

TEST(WaveTextForm, DeclaredCountIsCheckedAgainstTheData) {
    // More points declared than data lines: the lines after the block are not data.
    struct Refused {
        const char* name;
        StringList lines;
        bool x, y;
    };
    // A declared count larger than the block is refused rather than read from later lines. A blank
    // line ends the block. A count of 2000000000 is refused whether X comes from lines or from "#X
    // Eq", and with no data lines it is still over the limit.
    const std::vector<Refused> refused = {
        {"count beyond the block, next section follows",
         {"#Count 5", "1\t2", "3\t4", "[Region]"},
         true,
         true},
        {"count beyond the block, end of list", {"#Count 5", "1\t2"}, true, true},
        {"numbers after a blank line are not the rest of the block",
         {"#Count 4", "1 2", "3 4", "", "5 6", "7 8"},
         true,
         true},
        {"huge count, X from lines", {"#Count 2000000000", "1 2"}, true, true},
        {"huge count, Y wanted beside #X Eq", {"#Count 2000000000", "#X Eq 0 1"}, true, true},
        {"count without data beyond the limit", {"#Count 2000000000", "#X Eq 0 1"}, true, false},
    };
    for (const auto& c : refused) {
        TWave w;
        std::size_t from = 0;
        EXPECT_THROW(w.loadFromStringList(c.lines, from, c.x, c.y, true), EConvertError) << c.name;
    }

    // Accepted: a count with an equidistant X and no point lines, up to the limit.
    TWave w;
    std::size_t from = 0;
    // Exactly the limit is accepted: X is 1 + 2 (i - 1) for point i. The read stops on "[Next]",
    // at index 2.
    const int n = TWave::maxPointsWithoutData;
    w.loadFromStringList({"#Count " + std::to_string(n), "#X Eq 1 2", "[Next]"}, from, true, false, true);
    ASSERT_EQ(w.N(), n);
    EXPECT_EQ(w.X[n - 1], 1 + 2.0 * (n - 1));
    EXPECT_EQ(from, 2u);

    // A count smaller than the block: the block decides.
    from = 0;
    // Three point lines against "#Count 1" give three points.
    w.loadFromStringList({"#Count 1", "1 2", "3 4", "5 6"}, from, true, true, true);
    EXPECT_EQ(w.N(), 3);
    // A negative count counts for nothing.
    from = 0;
    // A negative count is ignored, and the single line gives one point.
    w.loadFromStringList({"#Count -7", "1 2"}, from, true, true, true);
    EXPECT_EQ(w.N(), 1);
}

// Twenty-six hand-picked edge values are followed by random decimal values and random bit
// patterns. Every line written must equal formatGeneral(value, 12). The bit patterns reach
// subnormals, NaNs and infinities.
TEST(WaveTextForm, PointLinesWriteNumbersAsFormatGeneral) {
    // Point lines are written without the intermediate strings of formatGeneral; every value must
    // still come out as formatGeneral(value, 12) writes it.
    std::vector<double> values = {0,
                                  -0.0,
                                  1e-5,
                                  -1e-5,
                                  0.0001,
                                  0.00001234,
                                  999999999999.5,
                                  1e12,
                                  99999999999.95,
                                  123456789012.4,
                                  1e100,
                                  1e-100,
                                  5e-324,
                                  1.7976931348623157e308,
                                  0.1,
                                  1.0 / 3,
                                  1e15,
                                  1.5e20,
                                  -2.5e-5,
                                  100,
                                  NaN,
                                  Inf,
                                  -Inf,
                                  1e-4,
                                  9.99999999999e-5,
                                  0.000999999999999951};
    // A fixed seed makes every run test the same values.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 20000; ++i)
        values.push_back(mantissa(rng) * std::pow(10.0, exponent(rng)));
    // Any 64-bit pattern reinterpreted as a double, including NaN payloads and denormals.
    std::uniform_int_distribution<std::uint64_t> bits;
    for (int i = 0; i < 5000; ++i) {
        const std::uint64_t b = bits(rng);
        double v;
        std::memcpy(&v, &b, sizeof v);
        values.push_back(v);
    }
    TWave w(int(values.size()));
    w.Y = values;
    const StringList lines = save(w, false, true, false, false);
    ASSERT_EQ(lines.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(lines[i], formatGeneral(values[i], 12)) << i;
}

// Each token is tried first as X, then as Y after a valid X. As X, an unreadable token is not a
// data line, so the wave gets no points. As Y after a readable X, the same token must raise
// EConvertError.
TEST(WaveTextForm, DataTokensReadAsTryParseDoubleEx) {
    // The data block reads plain numbers without the general parser; every token must still be
    // taken or refused exactly as tryParseDoubleEx does.
    const char* tokens[] = {"1",    "-1",   "+1",    ".5",   "-.5",      "5.",    ".",        "-",
                            "1e5",  "1E-5", "1e",    "1e+",  "1.5.5",    "--1",   "inf",      "-INF",
                            "+inf", "nan",  "NaN",   "-nan", "infinity", "1e999", "-1e999",   "1e-400",
                            "0x10", "1,5",  "12abc", "1e5x", "00012",    "-0",    "\xC2\xB5", "4.9e-324"};
    for (const char* token : tokens) {
        double expected;
        const bool number = tryParseDoubleEx(token, expected);
        TWave w;
        std::size_t from = 0;
        w.loadFromStringList({std::string("  ") + token + "\t7"}, from, true, true, false);
        ASSERT_EQ(w.N(), number ? 1 : 0) << token;
        if (number) {
            expectSameDoubles(w.X, {expected});
            EXPECT_EQ(w.Y, (std::vector<double>{7})) << token;
        }

        TWave y;
        from = 0;
        if (number) {
            y.loadFromStringList({std::string("7 ") + token}, from, true, true, false);
            expectSameDoubles(y.Y, {expected});
        } else {
            EXPECT_THROW(y.loadFromStringList({std::string("7 ") + token}, from, true, true, false),
                         EConvertError)
                << token;
        }
    }
}

// Each case is checked with CR LF, LF and CR-only breaks, reading both from a list and through a
// cursor over the same text.
TEST(WaveTextForm, ReadInPlaceAsFromAList) {
    // A form read where it stands in a text gives what the list of the same lines gives, the cursor
    // ends on the line the list reader ends on, and a refused form leaves the cursor where it was.
    // The waves start with points of their own (as a scan's point starts from its region's spectrum),
    // more or fewer than the form has.
    struct Case {
        const char* name;
        StringList lines;
        bool x, y;
    };
    const std::vector<Case> cases = {
        {"Y only", {"#Range 90 75", "#Note measured", "1", "2.5", "-3e2", "[pol_0_az_1_reg_0]", "4"}, false, true},
        {"X and Y", {"#FitCoefs 1 2", "1\t10", " 2 20 junk", "3\t30", "", "4 40"}, true, true},
        {"equidistant X", {"#X Eq 10 0.5", "#NoteEsc a\\r\\nb", "7", "8", "9", "10", "11", "12", "13"}, true, true},
        {"no points", {"#Note none", "[next]", "1"}, false, true},
        {"careful tokens", {"+1", "inf", "  -nan", "1,5", "2"}, false, true},
        {"refused: bad Y", {"1\t2", "3\tabc"}, true, true},
        {"refused: count beyond the block", {"#Count 9", "1 2", "[next]"}, true, true},
    };
    for (const char* lineBreak : {"\r\n", "\n", "\r"}) {
        for (const auto& c : cases) {
            std::string text = "[head]";
            for (const std::string& line : c.lines)
                text += lineBreak + line;
            TWave fromList = makeWave({5, 6, 7, 8, 9}, {0, 0, 0, 0, 0});
            TWave inPlace = fromList;
            StringList lines = {"[head]"};
            lines.insert(lines.end(), c.lines.begin(), c.lines.end());
            std::size_t from = 1;
            TextLineCursor cursor(text);
            cursor.next();
            const std::string what = std::string(c.name) + " with " + testing::PrintToString(lineBreak);
            bool refused = false;
            try {
                fromList.loadFromStringList(lines, from, c.x, c.y, true);
            } catch (const EConvertError&) {
                refused = true;
            }
            if (refused) {
                EXPECT_THROW(readWaveTextForm(inPlace, cursor, c.x, c.y, true), EConvertError) << what;
                EXPECT_EQ(cursor.number(), 1) << what;
                EXPECT_EQ(cursor.current(), lines[1]) << what;
                continue;
            }
            readWaveTextForm(inPlace, cursor, c.x, c.y, true);
            expectSameDoubles(inPlace.X, fromList.X);
            expectSameDoubles(inPlace.Y, fromList.Y);
            EXPECT_EQ(inPlace.note, fromList.note) << what;
            expectSameDoubles({inPlace.x1, inPlace.x2}, {fromList.x1, fromList.x2});
            expectSameDoubles(inPlace.fitCoefs, fromList.fitCoefs);
            EXPECT_EQ(cursor.number(), int(from)) << what;
            // At the end of the text the cursor's current line is compared with an empty string.
            EXPECT_EQ(cursor.current(), from < lines.size() ? lines[from] : "") << what;
        }
    }
}

TEST(WaveTextForm, AWaveReadOverALargerOneKeepsNoRoomForItsOldPoints) {
    // The arrays are sized for the points the wave had; a shorter block must not keep that room (a
    // scan's every point would hold its region's size).
    for (bool x : {false, true}) {
        // The wave starts with 100000 points. The block read into it holds only two, and the
        // capacity of at most 16 shows that the old room is not kept.
        TWave w(100000);
        TextLineCursor cursor("1 10\r\n2 20\r\n[next]\r\n");
        readWaveTextForm(w, cursor, x, true, true);
        ASSERT_EQ(w.N(), 2) << x;
        EXPECT_EQ(w.Y, (std::vector<double>{x ? 10.0 : 1.0, x ? 20.0 : 2.0})) << x;
        EXPECT_LE(w.Y.capacity(), 16u) << x;
        if (x) {
            EXPECT_LE(w.X.capacity(), 16u);
        }
    }
}

// --- binary block ------------------------------------------------------------------------------------

TEST(WaveBinary, LayoutAndRoundTrip) {
    // The layout is the tag "wave", a 4-byte little-endian count of 2, 40 header bytes (five
    // doubles), then Y and X with 16 bytes each. Y therefore starts at byte 4 + 4 + 40 = 48. The
    // note is not part of the block.
    TWave w = makeWave({1, 2}, {3, NaN});
    w.area = 4;
    w.Az = 5;
    w.Pol = 6;
    w.x1 = 1;
    w.x2 = 2;
    w.note = "not stored";
    BinaryWriter out;
    w.saveToStream(out, true, true);
    const std::string& bytes = out.data();
    ASSERT_EQ(bytes.size(), 4u + 4 + 40 + 32);
    EXPECT_EQ(bytes.substr(0, 4), "wave");
    EXPECT_EQ(bytes.substr(4, 4), std::string("\x02\x00\x00\x00", 4));
    double firstY;
    std::memcpy(&firstY, bytes.data() + 48, 8);
    EXPECT_EQ(firstY, 3); // Y comes before X

    BinaryReader in(bytes);
    auto back = TWave::createFromStream(in, true, true);
    ASSERT_TRUE(back);
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(back->X, w.X);
    expectSameDoubles(back->Y, w.Y);
    EXPECT_EQ(back->area, 4);
    EXPECT_EQ(back->Az, 5);
    EXPECT_EQ(back->Pol, 6);
    EXPECT_EQ(back->x1, 1);
    EXPECT_EQ(back->x2, 2);
    EXPECT_TRUE(back->note.empty());

    // One array only: the other is zero-filled.
    for (bool x : {false, true}) {
        BinaryWriter one;
        w.saveToStream(one, x, !x);
        EXPECT_EQ(one.size(), 4u + 4 + 40 + 16);
        BinaryReader r(one.data());
        auto b = TWave::createFromStream(r, x, !x);
        EXPECT_EQ(b->X, x ? w.X : std::vector<double>({0, 0}));
        if (!x)
            expectSameDoubles(b->Y, w.Y);
        else
            EXPECT_EQ(b->Y, (std::vector<double>{0, 0}));
    }
}

TEST(WaveBinary, AbsentWave) {
    BinaryWriter out;
    // An absent wave is the tag followed by a count of -1.
    TWave::saveToStream(out, nullptr, true, true);
    EXPECT_EQ(out.data(), std::string("wave\xff\xff\xff\xff", 8));
    BinaryReader in(out.data());
    EXPECT_EQ(TWave::createFromStream(in, true, true), nullptr);
    EXPECT_TRUE(in.atEnd());

    TWave kept = makeWave({1}, {2});
    BinaryReader again(out.data());
    // loadFromStream returns false for the absent-wave block and leaves the existing points.
    EXPECT_FALSE(kept.loadFromStream(again, true, true));
    EXPECT_EQ(kept.X, (std::vector<double>{1}));
}

TEST(WaveBinary, RefusesBadBlocks) {
    // Builds a block from a tag and a count, five zero header doubles, and the given number of
    // payload doubles set to 1.
    auto block = [](std::string_view tag, std::int32_t count, std::size_t payloadDoubles) {
        BinaryWriter b;
        b.writeBytes(tag);
        b.writeInt32(count);
        for (int i = 0; i < 5; ++i)
            b.writeDouble(0);
        for (std::size_t i = 0; i < payloadDoubles; ++i)
            b.writeDouble(1);
        return b.take();
    };
    struct Case {
        const char* name;
        std::string bytes;
        bool x, y;
    };
    // A count of 3 with both arrays needs 6 payload doubles, but only 4 are present. Counts of
    // 0x7fffffff are refused both with and without arrays. A negative count other than the absent
    // marker is refused. A header cut to 20 bytes is refused too.
    const std::vector<Case> cases = {
        {"wrong tag", block("wavf", 1, 2), true, true},
        {"too short for the tag", std::string("wa"), true, true},
        {"count beyond the data", block("wave", 3, 4), true, true},
        {"huge count", block("wave", 0x7fffffff, 2), true, false},
        {"negative count", block("wave", -2, 0), true, true},
        {"truncated header", block("wave", 0, 0).substr(0, 20), true, true},
        {"huge count without arrays", block("wave", 0x7fffffff, 0), false, false},
    };
    for (const auto& c : cases) {
        TWave w = makeWave({9}, {9});
        BinaryReader in(c.bytes);
        EXPECT_THROW(w.loadFromStream(in, c.x, c.y), EStreamError) << c.name;
        // Every refused block must leave the wave's points as they were.
        EXPECT_EQ(w.X, (std::vector<double>{9})) << c.name; // unchanged
    }
    try {
        TWave w;
        // The tag is matched with its case, so "WAVE" is refused.
        const std::string wrongTag = block("WAVE", 0, 0);
        BinaryReader in(wrongTag);
        w.loadFromStream(in, true, true);
        FAIL();
    } catch (const EStreamError& e) {
        EXPECT_STREQ(e.what(), "not a wave block");
    }

    // Without arrays a count within the limit sizes zero-filled points.
    const std::string noArrays = block("wave", 3, 0);
    BinaryReader in(noArrays);
    auto w = TWave::createFromStream(in, false, false);
    EXPECT_EQ(w->X, (std::vector<double>{0, 0, 0}));
}

// --- plain text and CSV ------------------------------------------------------------------------------

TEST(WavePlainText, TitleMixedSeparatorsAndTrailingText) {
    TWave w;
    // The title line is skipped, and commas and semicolons separate values like blanks. The "#"
    // line ends the block, so "5 6" is not read. x1 and x2 span the X read.
    w.loadFromPlainTextLines({"Energy, Counts", "1,2", "3;4", "# written by hand", "5 6"});
    EXPECT_EQ(w.X, (std::vector<double>{1, 3}));
    EXPECT_EQ(w.Y, (std::vector<double>{2, 4}));
    EXPECT_EQ(w.x1, 1);
    EXPECT_EQ(w.x2, 3);
}

TEST(WavePlainText, Layouts) {
    struct Case {
        const char* name;
        StringList lines;
        std::vector<double> x, y;
    };
    // A single column is Y, with X the point index. The line with the fewest numbers sets the
    // column count for the block. A decimal comma separates values. Blank lines and text before
    // the block are skipped. A line with a word ends the block.
    const std::vector<Case> cases = {
        {"single numbers", {"5", "7", "9"}, {0, 1, 2}, {5, 7, 9}},
        {"the fewest tokens decide", {"1 2 3", "4", "7 8"}, {0, 1, 2}, {1, 4, 7}},
        {"extra columns ignored", {"1\t2\t3", "4 ,5;; 6"}, {1, 4}, {2, 5}},
        {"decimal comma is a separator", {"1,5"}, {1}, {5}},
        {"blank lines before the block", {"", "  ", "x", "2 3"}, {2}, {3}},
        {"inf and nan", {"1 inf", "NaN -INF"}, {1, NaN}, {Inf, -Inf}},
        {"a line with a word ends the block", {"1 2", "3 4 five", "6 7"}, {1}, {2}},
    };
    for (const auto& c : cases) {
        TWave w;
        w.loadFromPlainTextLines(c.lines);
        expectSameDoubles(w.X, c.x);
        expectSameDoubles(w.Y, c.y);
    }
}

TEST(WavePlainText, NoNumbers) {
    TWave w;
    try {
        // Lines with no numeric block at all are refused with this message, and an empty list is
        // refused too.
        w.loadFromPlainTextLines({"title", "", "x y"});
        FAIL();
    } catch (const EOrdexaError& e) {
        EXPECT_STREQ(e.what(), "No numeric data lines found.");
    }
    EXPECT_THROW(w.loadFromPlainTextLines({}), EOrdexaError);
}

// --- files -------------------------------------------------------------------------------------------

class WaveFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name holds the process id and the test name, so concurrent runs and tests do
        // not share files. TearDown removes the folder.
        folder_ = std::filesystem::temp_directory_path() /
                  ("ordexa-wave-test-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
};

TEST_F(WaveFiles, SaveToFileWritesTheFullTextForm) {
    TWave w = richWave();
    const auto path = folder_ / "wave.txt";
    // saveToFile writes every header and the compressed X. Each line ends with CR LF.
    w.saveToFile(path);
    EXPECT_EQ(readFileBytes(path),
              "#Range 100 101\r\n#Note C 1s #2\r\n#FitCoefs 1.5 -0.000123456789012345 INF\r\n"
              "#X Eq 100 0.5\r\n1234.5\r\n1E-5\r\nNAN\r\n");
}

TEST_F(WaveFiles, PlainTextFileWithBomAndCR) {
    const auto path = folder_ / "data.csv";
    // The byte order mark and the CR-only breaks must not stop the read. The "X;Y" title line is
    // skipped.
    writeFileAtomic(path, "\xEF\xBB\xBFX;Y\r1.5;2\r2.5;3\r");
    TWave w;
    w.loadFromPlainTextFile(path);
    EXPECT_EQ(w.X, (std::vector<double>{1.5, 2.5}));
    EXPECT_EQ(w.Y, (std::vector<double>{2, 3}));
    // Loading a file that does not exist raises EFileError.
    EXPECT_THROW(w.loadFromPlainTextFile(folder_ / "missing.csv"), EFileError);
}

} // namespace
} // namespace ordexa
