// The image as Igor Text: written and read back, the scaling forms of other writers, and sizes
// that a file cannot hold.
#include "waves/Double2DWave.h"

#include <gtest/gtest.h>

#include "TestHelpers.h"
#include "TestPaths.h"

#include "support/Errors.h"
#include "support/TextLines.h"

#include <cmath>

namespace ordexa {
namespace {

namespace fs = std::filesystem;

TDouble2DWave readLines(const std::string& text, const std::string& name = "") {
    TDouble2DWave w;
    w.loadFromITXLines(splitLines(text), name, "image.itx", text.size());
    return w;
}

std::string errorOf(const std::string& text) {
    try {
        readLines(text);
    } catch (const EOrdexaError& e) {
        return e.message();
    }
    return "(no error)";
}

TEST(Double2DItx, WrittenAndReadBackWithScalingNoteAndName) {
    test::TempFolder dir{"itx2d"};
    TDouble2DWave w;
    w.setSize(3, 2);
    const double values[] = {1.5, -2.25e-9, 123456789.125, NAN, 0, 3.14159265358979};
    for (int i = 0; i < 6; ++i)
        w.Data[std::size_t(i)] = values[i];
    w.DimInfo[0] = {-12.5, 0.25, "Polar \"deg\"", "", true};
    w.DimInfo[1] = {0, 1.5, "Azimuth", "", false};
    w.Note = "first\r\nsecond; X KillWaves/A/Z";
    w.Palette = "Rainbow";
    const fs::path f = dir / "map.v1.itx";
    w.saveToITX(f, "");
    const StringList lines = readTextFileLines(f);
    EXPECT_EQ(lines[1], "WAVES/D/N=(3,2) 'map'") << "named after the file up to its first dot";
    EXPECT_EQ(lines[3], "\t1.5\tNAN") << "a line per x index";
    EXPECT_NE(std::find(lines.begin(), lines.end(), "X SetAxis/A/R bottom"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "X ModifyImage 'map' ctab= {*,*,Rainbow,0}"), lines.end());

    TDouble2DWave back;
    back.loadFromITX(f, "MAP");
    ASSERT_EQ(back.getSize(0), 3);
    ASSERT_EQ(back.getSize(1), 2);
    for (int i = 0; i < 6; ++i) {
        if (std::isnan(values[i]))
            EXPECT_TRUE(std::isnan(back.Data[std::size_t(i)]));
        else
            EXPECT_EQ(back.Data[std::size_t(i)], values[i]) << i;
    }
    EXPECT_EQ(back.DimInfo[0].start, -12.5);
    EXPECT_EQ(back.DimInfo[0].step, 0.25);
    EXPECT_EQ(back.DimInfo[0].caption, "Polar \"deg\"");
    EXPECT_EQ(back.DimInfo[1].step, 1.5);
    EXPECT_EQ(back.Note, w.Note);
    EXPECT_EQ(back.Name, "map");

    // A palette name that is not a plain word never reaches a command.
    w.Palette = "x,0};KillWaves/A/Z;{";
    w.saveToITX(f, "");
    for (const std::string& line : readTextFileLines(f))
        EXPECT_EQ(line.find("KillWaves/A/Z;{"), std::string::npos) << line;
}

TEST(Double2DItx, ScalingFormsAndTheWaveByName) {
    struct Case {
        const char* command;
        double start, step;
    } cases[] = {
        {"X SetScale/I x 0,10,\"\",'m'", 0, 1},     // inclusive: last point at 10 over 11 rows
        {"X SetScale/P x 5,0.5,\"\",'m'", 5, 0.5},  // start and step
        {"X SetScale x 0,11,\"\",'m'", 0, 1},       // full scaling: one step past the last point
        {"X SetScale/P x 5,0.5,\"\",'other'", 0, 1}, // another wave's: ignored
    };
    std::string rows;
    for (int i = 0; i < 11; ++i)
        rows += "\t" + std::to_string(i) + "\t1\n";
    for (const Case& c : cases) {
        const TDouble2DWave w = readLines("IGOR\nWAVES/D/N=(11,2) 'm'\nBEGIN\n" + rows + "END\n" + c.command + "\n");
        EXPECT_EQ(w.DimInfo[0].start, c.start) << c.command;
        EXPECT_EQ(w.DimInfo[0].step, c.step) << c.command;
    }
    // Two waves in a file: the one asked for; a one-dimensional block is passed over.
    const std::string two = "IGOR\nWAVES/D a\nBEGIN\n1\n2\nEND\nWAVES/N=(1,2) b\nBEGIN\n7 8\nEND\n"
                            "WAVES/N=(1,2) c\nBEGIN\n9 10\nEND\nX Note 'c',\"for c\"\n";
    const TDouble2DWave c = readLines(two, "C");
    EXPECT_EQ(c.Data, (std::vector<double>{9, 10}));
    EXPECT_EQ(c.Note, "for c");
    const TDouble2DWave first = readLines("IGOR X SetScale/P y 2,3,\"\",'b'\n" + two.substr(5), "b");
    EXPECT_EQ(first.Data, (std::vector<double>{7, 8}));
}

TEST(Double2DItx, BadInputIsAClearError) {
    struct Case {
        std::string text, message;
    } cases[] = {
        {"IGR\n", "\"image.itx\" is not an Igor Text File"},
        {"IGOR\nWAVES/N=(2000000000,2000000000) m\nBEGIN\n1\nEND\n",
         "Wave size (2000000000,2000000000) at line 2 is larger than the file"},
        {"IGOR\nWAVES/N=(9223372036854775807,3) m\nBEGIN\n1\nEND\n",
         "Wave size (9223372036854775807,3) at line 2 is larger than the file"},
        {"IGOR\nWAVES/N=(5000000000,0) m\nBEGIN\nEND\n", "Wave size (5000000000,0) at line 2 is larger than the file"},
        {"IGOR\nWAVES/N=(-1,2) m\nBEGIN\nEND\n", "Negative wave size at line 2"},
        {"IGOR\nWAVES/N=(1,x) m\nBEGIN\nEND\n", "Wave size expected at line 2"},
        {"IGOR\nWAVES/N=(1,2 m\nBEGIN\nEND\n", "\")\" expected at line 2"},
        {"IGOR\nWAVES/N=(1,2) m\n1 2\nEND\n", "BEGIN expected at line 3"},
        {"IGOR\nWAVES/N=(1,2) m\nBEGIN\n1 2\n", "END expected after BEGIN at line 3"},
        {"IGOR\nWAVES/N=(1,2) m\nBEGIN\n1 2\nEND\nX SetScale/P x 1,zz,\"\",'m'\n", "'zz' is not a valid floating point value"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.text), c.message) << c.text;
    // Short rows and unreadable numbers: what is there is read, the rest stays empty.
    const TDouble2DWave w = readLines("IGOR\r\rWAVES/N=(2,2) m\rBEGIN\r1 what\r\rEND\r");
    EXPECT_EQ(w.Data[0], 1);
    EXPECT_TRUE(std::isnan(w.Data[2]));
}

// The 2-D reader takes an Igor binary wave by its extension: the image with both axes, whatever name
// was asked for; a one-dimensional or single-precision wave is refused by name, the wave unchanged.
TEST(Double2DItx, IgorBinaryWaveIsReadAsTheImageItHolds) {
    const fs::path ibw = fs::path(test::fixtures()) / "formats" / "ibw";
    TDouble2DWave w;
    w.loadFromITX(ibw / "image.ibw", "other");
    EXPECT_EQ(w.Name, "map");
    ASSERT_EQ(w.xLen(), 3);
    ASSERT_EQ(w.yLen(), 2);
    EXPECT_EQ(w.Data, (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_DOUBLE_EQ(w.DimInfo[0].step, 0.5);
    EXPECT_DOUBLE_EQ(w.DimInfo[1].start, -10);
    EXPECT_EQ(w.DimInfo[0].caption, "deg");
    EXPECT_EQ(w.DimInfo[1].caption, "eV");
    EXPECT_DOUBLE_EQ(w.getValue(2, 1), 6);

    for (const char* file : {"binding.ibw", "float32.ibw", "version2.ibw"}) {
        SCOPED_TRACE(file);
        TDouble2DWave kept(1, 1);
        kept.setValue(0, 0, 42);
        try {
            kept.loadFromITX(ibw / file, "");
            ADD_FAILURE() << "read";
        } catch (const EOrdexaError& e) {
            EXPECT_NE(e.message().find("is not a two-dimensional version 5 wave"), std::string::npos) << e.message();
        }
        EXPECT_EQ(kept.Data, (std::vector<double>{42}));
    }
}

} // namespace
} // namespace ordexa
