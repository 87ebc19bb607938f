// Igor Text: names and literals as they go into a file, the one-dimensional reader and
// TWave::loadFromITX.
#include "waves/IgorText.h"

#include <gtest/gtest.h>

#include "TestHelpers.h"
#include "WaveTestHelpers.h"

#include "support/Errors.h"
#include "support/Progress.h"
#include "support/TextLines.h"

#include <cmath>

namespace ordexa {
namespace {

namespace fs = std::filesystem;
using igor::ItxCurves;

// Splits the text into lines and reads them under the file name "test.itx", which is the name the
// "not an Igor Text File" message quotes; the curves come back whether or not they are complete.
ItxCurves read(const std::string& text) {
    ItxCurves curves;
    igor::readCurves(splitLines(text), "test.itx", curves);
    return curves;
}

// Returns the message of the first EOrdexaError the read throws, or "(no error)" so that a text
// that parses fails the comparison instead of the test; any other exception type passes through.
std::string errorOf(const std::string& text) {
    try {
        read(text);
    } catch (const EOrdexaError& e) {
        return e.message();
    }
    return "(no error)";
}

// Each forbidden character becomes one underscore, so the two-byte CR LF gives "__"; blanks at the
// ends are trimmed first. In the last case 30 letters plus a 2-byte letter are 32 bytes, over the
// 31-byte limit, so the whole letter is dropped and 30 bytes remain.
TEST(IgorNames, LiberalNamesKeepNothingThatEndsANameOrACommand) {
    struct Case {
        std::string text, name;
    } cases[] = {
        {"C 1s", "C 1s"},                                 // blanks are fine inside quotes
        {"a';KillWaves/A/Z;'", "a__KillWaves/A/Z__"},     // quote and semicolons would end the name
        {"x:\"y\"", "x__y_"},                             // colon and double quotes
        {"line\r\nbreak\ttab", "line__break_tab"},        // control characters
        {"  padded  ", "padded"},                         // blanks at the ends say nothing
        {"", "wave"},                                     // nothing left: the fallback
        {"'''", "___"},                                   // only forbidden characters
        {std::string(40, 'a'), std::string(31, 'a')},     // 31 bytes at most
        {std::string(30, 'a') + "\xC3\xA9", std::string(30, 'a')}, // a 2-byte letter is not split
    };
    for (const Case& c : cases)
        EXPECT_EQ(igor::liberalName(c.text), c.name) << c.text;
    // The second and third arguments give the byte limit and the name used when nothing is left.
    EXPECT_EQ(igor::liberalName("", 31, "Wave3"), "Wave3");
}

// Names are compared without regard to case, so "au 4f" clashes with "Au 4f" and gets "_2". Once
// "_2" is taken the next free suffix is "_3". A 31-byte name is cut to 29 bytes so that "_2" still
// fits within 31.
TEST(IgorNames, UniqueNamesIgnoreCaseAndStayWithinTheLimit) {
    igor::NameSet used;
    used.insert("Au 4f");
    EXPECT_TRUE(used.contains("AU 4F"));
    EXPECT_EQ(used.unique("au 4f"), "au 4f_2");
    used.insert("au 4f_2");
    EXPECT_EQ(used.unique("Au 4f"), "Au 4f_3");
    const std::string longName(31, 'b');
    used.insert(longName);
    const std::string second = used.unique(longName);
    EXPECT_EQ(second, std::string(29, 'b') + "_2");
    EXPECT_EQ(used.unique("free"), "free");
}

TEST(IgorNames, StringLiteralsEscapeAndNeverBreakTheLine) {
    // Quotes and backslashes get a backslash each, and the literal is wrapped in double quotes.
    EXPECT_EQ(igor::stringLiteral("a\"b\\c"), "\"a\\\"b\\\\c\"");
    // By default CR LF becomes one blank so the literal stays on one line, while a tab is written
    // as the escape \t.
    EXPECT_EQ(igor::stringLiteral("one\r\ntwo\tthree"), "\"one two\\tthree\"");
    // With the second argument true, line breaks are kept as \r and \n escapes instead.
    EXPECT_EQ(igor::stringLiteral("one\r\ntwo", true), "\"one\\r\\ntwo\"");
    // The NUL and the bell character are dropped; the explicit length 9 is needed so the string
    // keeps the embedded NUL.
    EXPECT_EQ(igor::stringLiteral(std::string("nul\0bell\a", 9)), "\"nulbell\"");
    // Pieces of a long text never split a UTF-8 letter.
    const auto pieces = igor::splitLiteralText("ab\xC3\xA9" "cd", 3);
    // With a 3-byte limit, "ab" plus the 2-byte letter would be 4 bytes, so the first piece stops
    // at "ab". The letter plus "c" is exactly 3 bytes.
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], "ab");
    EXPECT_EQ(pieces[1], "\xC3\xA9" "c");
    EXPECT_EQ(pieces[2], "d");
}

// Two names on one WAVES line read the block column by column. Without SetScale, X is the point
// index 0, 1, 2. The SetScale/P x 10, 0.5 on 'b' gives 10, 10.5 and 11, and x1 and x2 follow the
// first and last X.
TEST(IgorReader, AWavesLineWithTwoNamesAndALaterScaleOfOne) {
    const ItxCurves curves = read("IGOR\r\n"
                                  "WAVES/D a b\r\n"
                                  "BEGIN\r\n"
                                  "1 4\r\n"
                                  "2 5\r\n"
                                  "3 6\r\n"
                                  "END\r\n"
                                  "X SetScale/P x 10,0.5,\"\", 'b'\r\n");
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0].name, "a");
    EXPECT_EQ(curves[0].wave->X, (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(curves[0].wave->Y, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(curves[1].wave->X, (std::vector<double>{10, 10.5, 11}));
    EXPECT_EQ(curves[1].wave->Y, (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(curves[1].wave->x1, 10);
    EXPECT_EQ(curves[1].wave->x2, 11);
}

TEST(IgorReader, TokensNotesAndTextWaves) {
    const ItxCurves curves = read("IGOR\n"
                                  "WAVES 'C 1s'\tplain\n"
                                  "BEGIN\n"
                                  "inf -INF\n"
                                  "nan what\n"
                                  "7\n"
                                  "END\n"
                                  "WAVES/T 'names'\n"
                                  "BEGIN\n"
                                  "\"2\"\n"
                                  "\"C 1s\"\n"
                                  "END\n"
                                  "X Note 'c 1S', \"first\\tline\\\\ \\\"q\\\"\"\n"
                                  "X Note 'C 1s', \"second\"\n"
                                  "X Note/NOCR 'C 1s', \" continued\"\n"
                                  "X Display 'C 1s'\n");
    ASSERT_EQ(curves.size(), 2u) << "the text wave gives no curve";
    const TWave& a = *curves[0].wave;
    EXPECT_EQ(curves[0].name, "C 1s");
    EXPECT_TRUE(std::isinf(a.Y[0]) && a.Y[0] > 0);
    EXPECT_TRUE(std::isnan(a.Y[1]));
    EXPECT_EQ(a.Y[2], 7);
    const TWave& b = *curves[1].wave;
    EXPECT_TRUE(std::isinf(b.Y[0]) && b.Y[0] < 0);
    EXPECT_TRUE(std::isnan(b.Y[1])) << "an unreadable token";
    EXPECT_TRUE(std::isnan(b.Y[2])) << "a missing token";
    EXPECT_EQ(a.note, "first\tline\\ \"q\"\r\nsecond continued");
}

// The IGOR header is matched with its case, and an empty text fails the same way. Line numbers
// count from 1. A SetScale before its WAVES block cannot find the wave, and in "0;5" the semicolon
// leaves an empty token for the step.
TEST(IgorReader, BadFilesGiveTheirErrors) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"igor\r\n", "\"test.itx\" is not an Igor Text File"},
        {"", "\"test.itx\" is not an Igor Text File"},
        {"IGOR\nWAVES a\n1\n", "BEGIN expected at line 3"},
        {"IGOR\nWAVES a\n", "BEGIN expected at line 3"},
        {"IGOR\nWAVES a\nBEGIN\n1\n2\n", "END expected after BEGIN at line 3"},
        {"IGOR\nWAVES a\nBEGIN\n1\nEND\nX SetScale x 0,1,\"\",a\n", "\"SetScale/P\" expected at line 6"},
        {"IGOR\nWAVES a\nBEGIN\n1\nEND\nX SetScale/P y 0,1,\"\",a\n", "\"SetScale/P x\" expected at line 6"},
        {"IGOR\nWAVES a\nBEGIN\n1\nEND\nX SetScale/P x 0,1,\"\",'b'\n", "Wave \"b\" not found at line 6"},
        {"IGOR\nX SetScale/P x 0,1,\"\",'a'\nWAVES a\nBEGIN\n1\nEND\n", "Wave \"a\" not found at line 2"},
        {"IGOR\nWAVES a\nBEGIN\n1\nEND\nX Note 'z', \"n\"\n", "Wave \"z\" not found at line 6"},
        {"IGOR\nWAVES a\nBEGIN\n1\nEND\nX SetScale/P x 0,1e,\"\",a\n", "'1e' is not a valid floating point value"},
        {"IGOR\nWAVES a\nBEGIN\n1\nEND\nX SetScale/P x 0;5,\"\",a\n", "'' is not a valid floating point value"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.text), c.message) << c.text;
}

// Wave b never reaches END. Curve a, completed before the error, stays in the output list with its
// x range set.
TEST(IgorReader, CurvesCompletedBeforeAnErrorStay) {
    ItxCurves curves;
    EXPECT_THROW(igor::readCurves(splitLines("IGOR\nWAVES a\nBEGIN\n1\n2\nEND\nWAVES b\nBEGIN\n3\n"), "f", curves),
                 EConvertError);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0].name, "a");
    EXPECT_EQ(curves[0].wave->x2, 1) << "its range is set all the same";
}

// 20000 names over 20000 one-number lines declare far more values than the lines hold. The reader
// refuses this with a message that names the WAVES line, before it allocates the arrays.
TEST(IgorReader, AHugeDeclarationOverFewNumbersIsRefusedBeforeAllocating) {
    std::string names;
    for (int i = 0; i < 20000; ++i)
        names += " w" + std::to_string(i);
    std::string text = "IGOR\nWAVES" + names + "\nBEGIN\n";
    for (int i = 0; i < 20000; ++i)
        text += "1\n";
    text += "END\n";
    const std::string message = errorOf(text);
    EXPECT_EQ(message, "The WAVES block at line 2 declares more values than its lines hold");
    // Flags such as an absurd /N= size are not read by the one-dimensional reader at all.
    const ItxCurves curves = read("IGOR\nWAVES/N=(2000000000, 2000000000) a\nBEGIN\n1\nEND\n");
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0].wave->N(), 1);
}

// Answers UserBreak to every progress event, and ignores captions.
class BreakingProgress : public IProgress {
public:
    ProgressAnswer FitEvent(double) override { return ProgressAnswer::UserBreak; }
    void ProgressCaption(const std::string&) override {}
};

TEST(IgorReader, EscapeBreaksALongRead) {
    std::string text = "IGOR\nWAVES a\nBEGIN\n";
    for (int i = 0; i < 10000; ++i)
        text += "1\n";
    text += "END\n";
    // While the scope holds this progress, the long read must stop with EUserBreak instead of
    // finishing.
    BreakingProgress escape;
    ProgressScope scope(escape);
    EXPECT_THROW(read(text), EUserBreak);
}

// Each test writes its files atomically into its own temporary folder and gets the full path back.
class WaveFromItx : public testing::Test {
protected:
    fs::path write(const std::string& name, const std::string& bytes) {
        writeFileAtomic(dir_ / name, bytes);
        return dir_ / name;
    }
    test::TempFolder dir_{"itx-wave"};
};

// The name is matched without regard to case, so "SECOND" finds "Second" and the note given for
// 'second'. An empty name takes the first curve. A name that is not found empties the wave and its
// note.
TEST_F(WaveFromItx, TheCurveByNameTheFirstOrNone) {
    const fs::path f = write("two.itx", "IGOR\r\nWAVES a Second\r\nBEGIN\r\n1 3\r\n2 4\r\nEND\r\n"
                                        "X Note 'second', \"hello\"\r\n");
    TWave w = test::makeWave({9}, {9});
    w.loadFromITX(f, "SECOND");
    EXPECT_EQ(w.Y, (std::vector<double>{3, 4}));
    EXPECT_EQ(w.note, "hello");
    w.loadFromITX(f, "");
    EXPECT_EQ(w.Y, (std::vector<double>{1, 2}));
    w.loadFromITX(f, "missing");
    EXPECT_EQ(w.N(), 0);
    EXPECT_EQ(w.note, "");

    // A file with no curves at all leaves the wave's points and note as they were, unlike the
    // missing-name case above.
    const fs::path none = write("none.itx", "IGOR\r\nX Display nothing\r\n");
    TWave kept = test::makeWave({1, 2}, {5, 6});
    kept.note = "kept";
    kept.loadFromITX(none, "a");
    EXPECT_EQ(kept.Y, (std::vector<double>{5, 6}));
    EXPECT_EQ(kept.note, "kept");
}

// A file whose lines end in CR alone, or that starts with a UTF-8 byte order mark, must read like
// a plain one.
TEST_F(WaveFromItx, CrOnlyAndByteOrderMarkFilesReadAlike) {
    const std::string body = "WAVES a\rBEGIN\r1\r2\rEND\r";
    for (const std::string& bytes : {"IGOR\r" + body, "\xEF\xBB\xBFIGOR\r" + body}) {
        TWave w;
        w.loadFromITX(write("f.itx", bytes), "a");
        EXPECT_EQ(w.Y, (std::vector<double>{1, 2}));
    }
}

} // namespace
} // namespace ordexa
