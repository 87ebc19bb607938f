// The exporter's Igor Text and table writers, read back by the import's readers: the layouts, the names
// made from titles, and the files of the one-file-per-curve layouts.
#include "formats/DataExporter.h"
#include "formats/ColumnReaders.h"

#include <gtest/gtest.h>

#include "SettingsScope.h"
#include "TestHelpers.h"

#include "support/Config.h"
#include "support/Errors.h"
#include "support/Progress.h"
#include "support/TextLines.h"

#include <algorithm>
#include <cmath>

namespace ordexa {
namespace {

namespace fs = std::filesystem;

// n points from x0 in steps of dx, computed as the reader computes a scaled axis so that a round
// trip can be compared bit for bit.
TWave scaled(int n, double x0, double dx, double y0, double dy) {
    // X = x0 + i·dx and Y = y0 + i·dy. For example, scaled(3, 280, 0.25, 1, 1) gives X 280,
    // 280.25, 280.5 and Y 1, 2, 3.
    TWave w(n);
    for (int i = 0; i < n; ++i) {
        w.X[std::size_t(i)] = x0 + i * dx;
        w.Y[std::size_t(i)] = y0 + i * dy;
    }
    w.setFullRange();
    return w;
}

TWave points(std::vector<double> x, std::vector<double> y) {
    // The size comes from x; y is expected to have the same length.
    TWave w(int(x.size()));
    w.X = std::move(x);
    w.Y = std::move(y);
    w.setFullRange();
    return w;
}

StringList itxLines(const TDataExporter& e, int format, const fs::path& file) {
    // Saves in the given ITX format, then returns the file's lines for exact comparison.
    e.saveToITX(file, format);
    return readTextFileLines(file);
}

bool has(const StringList& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

StringList captionsOf(const TReadColumns& columns) {
    StringList captions;
    for (const TReadColumn& c : columns)
        captions.push_back(c.caption);
    return captions;
}

int countStarting(const StringList& lines, const std::string& start) {
    // Counts the lines that begin with start. An empty start matches every line.
    return int(std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.compare(0, start.size(), start) == 0; }));
}

// Each test gets its own temporary folder, and file() names a path inside it.
class ExporterTest : public testing::Test {
protected:
    fs::path file(const std::string& name) const { return dir_ / name; }
    test::TempFolder dir_{"exporter"};
};

TEST_F(ExporterTest, ItxLayoutScaledWavesPairsAndGraphCommands) {
    TDataExporter e;
    // Both waves have even steps, so each is written as one Y block plus a SetScale/P line with
    // its start and step. The first curve opens a graph with Display, and the others are appended.
    const TWave a = scaled(3, 280, 0.25, 1, 1);
    const TWave b = scaled(3, 10, 0.5, 4, 1);
    e.addWave(&a, "a");
    e.addWave(&b, "b");
    EXPECT_EQ(itxLines(e, 0, file("two.itx")),
              (StringList{"IGOR", "WAVES 'a'", "BEGIN", "1", "2", "3", "END", "X SetScale/P x 280,0.25,\"\",'a'",
                          "WAVES 'b'", "BEGIN", "4", "5", "6", "END", "X SetScale/P x 10,0.5,\"\",'b'", "X Display 'a'", "X AppendToGraph 'b'"}))
        << "no note pieces are written for an empty note";

    // Uneven X, or format 1: a Y wave and an X wave, plotted one against the other.
    TDataExporter u;
    // X steps of 1 then 2 are uneven, so this curve is written as the pair Y_u and X_u.
    const TWave uneven = points({1, 2, 4}, {7, 8, 9});
    u.addWave(&uneven, "u");
    u.addWave(&a, "even");
    // With the topmost graph every curve is appended, so no Display line is written.
    u.display = TIgorGraph::topmost;
    // The reversed axis adds a SetAxis/A/R bottom line.
    u.reverseAxis = true;
    const StringList lines = itxLines(u, 0, file("pairs.itx"));
    EXPECT_TRUE(has(lines, "WAVES 'Y_u'"));
    EXPECT_TRUE(has(lines, "WAVES 'X_u'"));
    EXPECT_TRUE(has(lines, "WAVES 'even'"));
    EXPECT_TRUE(has(lines, "X AppendToGraph 'Y_u' vs 'X_u'")) << "the topmost graph takes even the first curve";
    EXPECT_TRUE(has(lines, "X AppendToGraph 'even'"));
    EXPECT_EQ(countStarting(lines, "X Display"), 0);
    EXPECT_TRUE(has(lines, "X SetAxis/A/R bottom"));
    const auto y = std::find(lines.begin(), lines.end(), "WAVES 'Y_u'");
    const auto x = std::find(lines.begin(), lines.end(), "WAVES 'X_u'");
    EXPECT_LT(y, x) << "the Y block comes first";

    // Format 1 writes pairs even for the evenly spaced wave, so no SetScale line appears.
    const StringList forced = itxLines(u, 1, file("forced.itx"));
    EXPECT_TRUE(has(forced, "X AppendToGraph 'Y_even' vs 'X_even'"));
    EXPECT_EQ(countStarting(forced, "X SetScale"), 0);

    // With no graph, none of the graph commands is written.
    u.display = TIgorGraph::none;
    const StringList none = itxLines(u, 0, file("none.itx"));
    for (const char* command : {"X Display", "X AppendToGraph", "X SetAxis", "X ModifyGraph"})
        EXPECT_EQ(countStarting(none, command), 0) << command;
}

// The first field of TLineFormat is the colour, with −1 meaning none. The second feeds lsize or
// msize, and the mode picks lines or markers. Each 8-bit channel is multiplied by 256, with the
// low byte as red. For example, 0x804020 gives red 0x20·256 = 8192, green 16384 and blue 32768.
TEST_F(ExporterTest, ModifyGraphSettingsFollowModeColourAndWidth) {
    struct Case {
        TLineFormat format;
        std::string line; // "" when no ModifyGraph line is written
    } cases[] = {
        {{-1, 1, 1}, ""},
        {{-1, 3, 1}, "X ModifyGraph /Z lsize('c')=3"},
        {{0x0000FF, 1, 1}, "X ModifyGraph /Z rgb('c')=(65280,0,0)"},
        {{0x804020, 2, 1}, "X ModifyGraph /Z rgb('c')=(8192,16384,32768),lsize('c')=2"},
        {{-1, 4, 2}, "X ModifyGraph /Z mode('c')=3,msize('c')=4,marker('c')=16,mrkThick('c')=0"},
        {{0x00FF00, 5, 3}, "X ModifyGraph /Z mode('c')=4,rgb('c')=(0,65280,0),msize('c')=5,marker('c')=16,"
                           "mrkThick('c')=0"},
    };
    // A fresh exporter is used for each case, so formats[0] applies only to the one curve "c". A
    // case that expects no ModifyGraph line checks that none is written at all.
    for (const Case& c : cases) {
        TDataExporter e;
        const TWave w = scaled(2, 0, 1, 0, 1);
        e.addWave(&w, "c");
        e.formats[0] = c.format;
        const StringList lines = itxLines(e, 0, file("style.itx"));
        if (c.line.empty())
            EXPECT_EQ(countStarting(lines, "X ModifyGraph"), 0) << int(c.format.mode);
        else
            EXPECT_TRUE(has(lines, c.line)) << c.line;
    }
}

TEST_F(ExporterTest, ItxRoundTripKeepsEveryNumberNameAndNote) {
    TDataExporter e;
    // Steps and counts that six significant digits would spoil. A scaled axis comes back as
    // X0 + i·(X1 − X0), so its start and step are numbers the 15 digits hold exactly.
    const TWave counts = scaled(4, 1486.6123456789, 0.0078125, 1234567.25, 0.125);
    // The X steps are uneven, so this curve is written as a pair. Its extreme values and its note,
    // with CR LF, quote, backslash and tab, must come back exactly.
    TWave uneven = points({0.1, 0.2, 0.35, 1e-300}, {-2.5e-12, 3.14159265358979, 1e300, 999999999.5});
    uneven.note = "line one\r\nsays \"hi\" \\ back\tslash";
    TWave inf = points({1, 2}, {INFINITY, -INFINITY});
    std::string longNote;
    // 100 × 7 bytes make a 700-byte note. It must be split into pieces on writing and joined again
    // on reading.
    for (int i = 0; i < 100; ++i)
        longNote += "word\xC3\xA9 ";
    inf.note = longNote;
    e.addWave(&counts, "C 1s");
    e.addWave(&uneven, "uneven");
    e.addWave(&inf, "inf");
    e.exportWaveNames = true;

    for (int format : {0, 1}) {
        const fs::path f = file("round" + std::to_string(format) + ".itx");
        e.saveToITX(f, format);
        const TReadColumns back = readIgorTextColumns(f);
        // In format 0 the counts and inf curves are scaled (one column each) and the uneven curve
        // is a pair, which makes 4 columns. In format 1 all three are pairs, which makes 6. The
        // step skips the X column of the first pair.
        const bool pairs = format == 1;
        // Pairs come back as their Y and X waves; the names block is passed over.
        ASSERT_EQ(int(back.size()), pairs ? 6 : 4) << format;
        const int step = pairs ? 2 : 1;
        EXPECT_EQ(back[0].caption, pairs ? "Y_C 1s" : "C 1s");
        EXPECT_EQ(back[0].wave->Y, counts.Y);
        if (pairs)
            EXPECT_EQ(back[1].wave->Y, counts.X);
        else
            EXPECT_EQ(back[0].wave->X, counts.X);
        EXPECT_EQ(back[std::size_t(step)].wave->Y, uneven.Y);
        EXPECT_EQ(back[std::size_t(step) + 1].wave->Y, uneven.X);
        EXPECT_EQ(back[std::size_t(step)].wave->note, uneven.note);
        const TWave& infBack = *back[std::size_t(pairs ? 4 : 3)].wave;
        EXPECT_EQ(infBack.Y, inf.Y);
        EXPECT_EQ(infBack.note, longNote) << "a long note comes back whole from its pieces";
    }
}

// A title holding quotes and a command must stay inside quotes in every line. Equal titles, and a
// title equal to an automatic name, must still give waves with different names.
TEST_F(ExporterTest, TitlesNeverBecomeCommandsAndEqualCaptionsStayApart) {
    const std::string injection = "a';KillWaves/A/Z;'";
    TDataExporter e;
    const TWave a = scaled(3, 0, 1, 1, 1);
    const TWave b = scaled(3, 0, 1, 7, 1);
    e.addWave(&a, injection);
    e.addWave(&b, injection);
    e.addWave(&b, "");
    e.addWave(&a, "Wave2"); // the automatic name of the third curve
    e.labels.push_back({"label\"; KillWaves/A/Z; \"\r\nX KillWaves", 0, 1, 2});
    e.exportWaveNames = true;
    const fs::path f = file("inject.itx");
    for (int format : {0, 1}) {
        e.saveToITX(f, format);
        for (const std::string& line : readTextFileLines(f)) {
            // What Igor runs: the line without its quoted names and string literals.
            std::string outside;
            // quote holds the open quote character, or 0 outside quotes. The loop collects only
            // the text Igor would run as commands.
            char quote = 0;
            for (std::size_t i = 0; i < line.size(); ++i) {
                const char c = line[i];
                if (quote) {
                    // Inside double quotes a backslash escapes the next character, so an escaped
                    // quote does not close the string.
                    if (c == '\\' && quote == '"')
                        ++i;
                    else if (c == quote)
                        quote = 0;
                } else if (c == '\'' || c == '"') {
                    quote = c;
                } else {
                    outside += c;
                }
            }
            EXPECT_EQ(quote, 0) << "a quote left open: " << line;
            EXPECT_EQ(outside.find("KillWaves"), std::string::npos) << line;
        }
        StringList names = captionsOf(readIgorTextColumns(f));
        std::sort(names.begin(), names.end());
        EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "no two waves share a name";
    }
    // The second save used format 1, so each of the four curves comes back as a Y and an X column,
    // giving 8.
    const TReadColumns back = readIgorTextColumns(f); // format 1 last
    ASSERT_EQ(int(back.size()), 8);
    // The quote and semicolon of the title become underscores. The second copy gets "_2", and the
    // title "Wave2", which clashes with the third curve's automatic name, becomes "Wave2_2".
    EXPECT_EQ(back[0].caption, "Y_a__KillWaves/A/Z__");
    EXPECT_EQ(back[2].caption, "Y_a__KillWaves/A/Z___2");
    EXPECT_EQ(back[0].wave->Y, a.Y);
    EXPECT_EQ(back[2].wave->Y, b.Y) << "the second curve does not overwrite the first";
    EXPECT_EQ(back[6].caption, "Y_Wave2_2");
}

TEST_F(ExporterTest, NamesKeepToThirtyOneBytesWithRoomForThePairPrefix) {
    TDataExporter e;
    const TWave w = points({0, 1, 3}, {1, 2, 3});
    const std::string longTitle(40, 'n');
    e.addWave(&w, longTitle);
    e.addWave(&w, longTitle);
    e.prefix = "p_";
    const StringList lines = itxLines(e, 0, file("long.itx"));
    // 2 (Y_) + 2 (p_) + 27 = 31 bytes. The suffixed name keeps 25 bytes of title so that "_2"
    // still fits in 31.
    EXPECT_TRUE(has(lines, "WAVES 'Y_p_" + std::string(27, 'n') + "'"));
    EXPECT_TRUE(has(lines, "WAVES 'Y_p_" + std::string(25, 'n') + "_2'"));
}

TEST_F(ExporterTest, TheScaleStepIsWrittenAtThePrecisionOfTheData) {
    TDataExporter e;
    const TWave w = points({70.1, 70.2, 70.3}, {1, 2, 3});
    e.addWave(&w, "w");
    // 70.2 − 70.1 is not exactly 0.1 in binary. The step is still written as 0.1, at the digits of
    // the data.
    EXPECT_TRUE(has(itxLines(e, 0, file("step.itx")), "X SetScale/P x 70.1,0.1,\"\",'w'"));
}

TEST_F(ExporterTest, ZeroAndOnePointCurvesGetAValidScale) {
    TDataExporter e;
    const TWave empty;
    const TWave one = points({5}, {9});
    e.addWave(&empty, "empty");
    e.addWave(&one, "one");
    const StringList lines = itxLines(e, 0, file("short.itx"));
    // Without two points there is no step, so 1 is written. The start is 0 when there are no
    // points, or the single X when there is one.
    EXPECT_TRUE(has(lines, "X SetScale/P x 0,1,\"\",'empty'"));
    EXPECT_TRUE(has(lines, "X SetScale/P x 5,1,\"\",'one'"));
    const TReadColumns back = readIgorTextColumns(file("short.itx"));
    ASSERT_EQ(int(back.size()), 2);
    EXPECT_EQ(back[0].wave->N(), 0);
    EXPECT_EQ(back[1].wave->X, (std::vector<double>{5}));
    EXPECT_EQ(back[1].wave->Y, (std::vector<double>{9}));
}

TEST_F(ExporterTest, TableLayoutsAndTheirReadBack) {
    TDataExporter e;
    const TWave a = scaled(3, 1, 1, 10.5, 1);
    const TWave sameX = scaled(3, 1, 1, 20.123456789012, 1);
    const TWave shorter = points({0.5, 0.75}, {1e-7, 1234567.125});
    e.addWave(&a, "a");
    e.addWave(&sameX, "b");
    e.addWave(&shorter, "c");
    struct Case {
        int format;
        StringList lines;
    } cases[] = {
        {0, {"a\tb\tc", "10.5\t20.123456789012\t1E-7", "11.5\t21.123456789012\t1234567.125", "12.5\t22.123456789012\t"}},
        {1, {"\ta\tb\t\tc", "1\t10.5\t20.123456789012\t0.5\t1E-7", "2\t11.5\t21.123456789012\t0.75\t1234567.125",
             "3\t12.5\t22.123456789012\t\t"}},
        {2, {"\ta\t\tb\t\tc", "1\t10.5\t1\t20.123456789012\t0.5\t1E-7",
             "2\t11.5\t2\t21.123456789012\t0.75\t1234567.125", "3\t12.5\t3\t22.123456789012\t\t"}},
        {3, {"a", "10.5", "11.5", "12.5", "", "b", "20.123456789012", "21.123456789012", "22.123456789012", "", "c",
             "1E-7", "1234567.125", ""}},
        {4, {"a", "1\t10.5", "2\t11.5", "3\t12.5", "", "b", "1\t20.123456789012", "2\t21.123456789012",
             "3\t22.123456789012", "", "c", "0.5\t1E-7", "0.75\t1234567.125", ""}},
    };
    for (const Case& c : cases) {
        const fs::path f = file("t" + std::to_string(c.format) + ".dat");
        ASSERT_TRUE(e.saveToTXT(f, c.format));
        EXPECT_EQ(readTextFileLines(f), c.lines) << "format " << c.format;
    }

    // Read back: every numeric run of a column is a curve named by the cell above it.
    const TReadColumns back = readTableColumns(file("t2.dat"), "", "");
    ASSERT_EQ(int(back.size()), 6);
    EXPECT_EQ(captionsOf(back), (StringList{"A1", "a", "C1", "b", "E1", "c"})) << "an empty heading names nothing";
    EXPECT_EQ(back[1].wave->Y, a.Y);
    EXPECT_EQ(back[2].wave->Y, sameX.X);
    EXPECT_EQ(back[3].wave->Y, sameX.Y);
    EXPECT_EQ(back[5].wave->Y, shorter.Y);
    // The table reader gives X as the row index from 0.
    EXPECT_EQ(back[1].wave->X, (std::vector<double>{0, 1, 2}));
}

TEST_F(ExporterTest, TableReaderDelimitersRunsAndCaptions) {
    struct Case {
        std::string text, delims, ignore;
        StringList captions;
        std::vector<std::vector<double>> ys;
    } cases[] = {
        // A tab wins over ";" and ","; the cell above names the run.
        {"E\tI;x\n1\t2\n2\t3\n", "", "", {"E", "I;x"}, {{1, 2}, {2, 3}}},
        {"1;2.5\n2;3.5\n", "", "", {"A1", "B1"}, {{1, 2}, {2.5, 3.5}}},
        {"1,2\n3,4\n", "", "", {"A1", "B1"}, {{1, 3}, {2, 4}}},
        // Runs of blanks; a column may have several runs, ordered run by run.
        {"1  2\n3 4\nhead x\n5 6\n7 8\n", "", "", {"A1", "B1", "head", "x"}, {{1, 3}, {2, 4}, {5, 7}, {6, 8}}},
        // One-point runs are dropped, comment lines skipped, the delimiter given.
        {"#c\n1|2\n3|\n", "|", "#", {"A1"}, {{1, 3}}},
        {"no numbers here\n", "", "", {}, {}},
    };
    for (const Case& c : cases) {
        // The delimiter and comment arguments are empty in most cases, so the reader chooses the
        // delimiter itself.
        const TReadColumns read = readTableColumns(splitLines(c.text), c.delims, c.ignore);
        EXPECT_EQ(captionsOf(read), c.captions) << c.text;
        for (std::size_t i = 0; i < c.ys.size() && i < read.size(); ++i)
            EXPECT_EQ(read[i].wave->Y, c.ys[i]) << c.text << " curve " << i;
    }
    // Column 27 is "AA".
    std::string wide;
    // Two rows of 27 tab-ended cells; the trailing tab adds no 28th curve.
    for (int row = 0; row < 2; ++row) {
        for (int c = 0; c < 27; ++c)
            wide += std::to_string(c) + "\t";
        wide += "\n";
    }
    const TReadColumns read = readTableColumns(splitLines(wide), "", "");
    ASSERT_EQ(read.size(), 27u);
    EXPECT_EQ(read[25].caption, "Z1");
    EXPECT_EQ(read[26].caption, "AA1");
}

TEST_F(ExporterTest, OwnFilesAreSafeUniqueAndNeverOverwrittenUnasked) {
    TDataExporter e;
    const TWave w = scaled(2, 0, 1, 1, 1);
    for (const char* caption : {".", "..", "../up", "a/b", "x", "X", "tab\there"})
        e.addWave(&w, caption);
    const fs::path target = file("out.dat");
    // Each caption becomes a file name in the target's folder. Slashes and tabs become
    // underscores, and "." and ".." get a leading underscore. "X" clashes with "x" regardless of
    // case and takes "_2".
    const auto files = e.ownFileNames(target);
    StringList names;
    for (const fs::path& f : files) {
        EXPECT_EQ(f.parent_path(), dir_.path()) << f;
        names.push_back(f.filename().string());
    }
    EXPECT_EQ(names, (StringList{"_..dat", "_...dat", ".._up.dat", "a_b.dat", "x.dat", "X_2.dat", "tab_here.dat"}));

    // Format 6 writes one file per curve: its name, then X and Y rows and an empty last line. The
    // ".." caption writes nothing outside the folder.
    ASSERT_TRUE(e.saveToTXT(target, 6));
    EXPECT_EQ(readTextFileLines(file("X_2.dat")), (StringList{"X_2", "0\t1", "1\t2", ""}));
    EXPECT_FALSE(fs::exists(dir_.path().parent_path() / "up.dat"));

    // Again: the files exist now. Without anyone to ask nothing is written; a No writes nothing.
    writeTextFileLines(file("x.dat"), {"mine"});
    // x.dat now exists and there is no prompter, so the save throws. A prompter that answers No
    // makes it return false and leave x.dat as it was.
    EXPECT_THROW(e.saveToTXT(target, 5), EFileError);
    NullPrompter no(false), yes(true);
    EXPECT_FALSE(e.saveToTXT(target, 5, &no));
    EXPECT_EQ(readTextFileLines(file("x.dat")), StringList{"mine"});
    EXPECT_TRUE(e.saveToTXT(target, 5, &yes));
    // Format 5 writes the name and the Y values only.
    EXPECT_EQ(readTextFileLines(file("x.dat")), (StringList{"x", "1", "2", ""}));
}

// The dialogs scripted: names accepted or not, a file chosen (or Cancel) with the filter given.
class ScriptedDialogs : public IExportDialogs {
public:
    // These fields script the two dialogs: whether the names are accepted, the file returned
    // (empty for Cancel), and the filter picked. offeredFilter records the filter index the
    // exporter offered.
    bool namesOk = true;
    fs::path file;
    int chosenFilter = 1;
    int offeredFilter = 0;
    bool editNames(TDataExporter&) override { return namesOk; }
    fs::path chooseFile(const StringList& filters, int& filterIndex) override {
        EXPECT_EQ(filters.size(), 9u);
        offeredFilter = filterIndex;
        filterIndex = chosenFilter;
        return file;
    }
};

TEST_F(ExporterTest, InteractiveSaveRemembersTheFilterAndAddsTheExtension) {
    test::SettingsScope settings{"export"};
    TDataExporter e;
    const TWave a = scaled(2, 0, 1, 1, 1);
    const TWave b = scaled(2, 0, 1, 1, 1);
    e.addWave(&a, "a");
    e.addWave(&b, "b");
    ScriptedDialogs d;
    d.namesOk = false;
    EXPECT_FALSE(e.save(d, nullptr));
    EXPECT_EQ(d.offeredFilter, 0) << "Cancel in the names dialog asks for no file";
    // The line colours are set before the names dialog, even when that dialog is cancelled.
    EXPECT_EQ(e.formats[0].color, 0xFF0200) << "the ramp starts blue";
    EXPECT_EQ(e.formats[1].color, 0x0000FF) << "and ends red";

    d.namesOk = true;
    d.chosenFilter = 5; // "Table: XYXYXYXY"; cancelled, yet remembered
    EXPECT_FALSE(e.save(d, nullptr));
    // Before anything is remembered, filter 1 is offered.
    EXPECT_EQ(d.offeredFilter, 1);
    EXPECT_EQ(getDefault("Ordexa", "lastExportFilter", 0), 5);

    d.file = file("chosen");
    d.chosenFilter = 2;
    EXPECT_TRUE(e.save(d, nullptr));
    // The cancelled choice of filter 5 is offered next time.
    EXPECT_EQ(d.offeredFilter, 5);
    // Filter 2 gives an Igor Text file in the pair layout, shown by 'Y_a', and the missing
    // extension is added.
    EXPECT_TRUE(has(readTextFileLines(file("chosen.itx")), "WAVES 'Y_a'"));
    d.chosenFilter = 3;
    EXPECT_TRUE(e.save(d, nullptr));
    // Filter 3 gives a .dat table whose first line is the headings of the Y-only layout.
    EXPECT_EQ(readTextFileLines(file("chosen.dat")).front(), "a\tb");
}

} // namespace
} // namespace ordexa
