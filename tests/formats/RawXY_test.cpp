// A table of numbers opened through the format registry: the region it becomes,
// and how naming the format changes what is tested.
#include "formats/RawXY.h"

#include <gtest/gtest.h>

#include "SettingsScope.h"
#include "TestHelpers.h"

#include "data/XPSRegion.h"
#include "formats/FormatRegistry.h"
#include "support/Errors.h"
#include "support/TextLines.h"

namespace ordexa {
namespace {

namespace fs = std::filesystem;

class RawXYTest : public testing::Test {
protected:
    fs::path fileWith(const std::string& name, const std::string& text) {
        writeFileAtomic(dir_ / name, text);
        return dir_ / name;
    }

    test::SettingsScope settings_{"plain-text"};
    test::TempFolder dir_{"plain-text"};
};

TEST_F(RawXYTest, ACsvOpensAsOneRegionWithTheNumbersTheWaveReaderTakes) {
    const fs::path csv = fs::path(test::fixtures()) / "c1s-counts.csv";
    const ExperimentItemPtr item = loadFromFile(csv);
    ASSERT_EQ(item->kind(), ItemKind::Region);
    const auto& region = static_cast<const TXPSRegion&>(*item);
    TWave expected;
    expected.loadFromPlainTextFile(csv);
    EXPECT_EQ(region.DispData.X, expected.X);
    EXPECT_EQ(region.DispData.Y, expected.Y);
    EXPECT_EQ(region.DispData.x1, 288.5);
    EXPECT_EQ(region.DispData.x2, 290);
    EXPECT_EQ(region.Title, "c1s-counts.csv");
    EXPECT_EQ(region.fileName, csv);
    // The window is the data's: falling X are binding energies, no excitation energy is known.
    EXPECT_EQ(region.EStart, 290);
    EXPECT_EQ(region.EEnd, 288.5);
    EXPECT_EQ(region.EStep, -0.5);
    EXPECT_TRUE(region.AxisBind);
    EXPECT_EQ(region.EExcit, 0);
}

TEST_F(RawXYTest, WindowOfOneColumnAndOfASinglePoint) {
    struct Case {
        const char* text;
        double start, end, step;
        bool bind;
    } cases[] = {
        {"5\r\n7\r\n9\r\n", 0, 2, 1, false}, // one column: X = 0, 1, 2
        {"10 3\r\n", 10, 10, 0, false},      // one point: no step, not falling
    };
    for (const Case& c : cases) {
        const auto item = loadFromFile(fileWith("t.txt", c.text));
        const auto& r = static_cast<const TXPSRegion&>(*item);
        EXPECT_EQ(r.EStart, c.start) << c.text;
        EXPECT_EQ(r.EEnd, c.end) << c.text;
        EXPECT_EQ(r.EStep, c.step) << c.text;
        EXPECT_EQ(r.AxisBind, c.bind) << c.text;
    }
}

TEST_F(RawXYTest, EachRunOfXYLinesIsARegionAndSeveralMakeAFolder) {
    // Through the dispatcher such a file meets the table import first, which sees other columns.
    const auto folder = loadFromRawXYFile(fileWith("runs.txt", "1 10\r\n2 20\r\nsome text\r\n5 50\r\n6 60\r\n"));
    ASSERT_EQ(folder->kind(), ItemKind::Folder);
    EXPECT_EQ(folder->Title, "runs.txt");
    ASSERT_EQ(folder->childCount(), 2u);
    const char* titles[] = {"#1", "#2"};
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& r = static_cast<const TXPSRegion&>(*folder->child(i));
        EXPECT_EQ(r.Title, titles[i]);
        EXPECT_EQ(r.DispData.N(), 2);
        EXPECT_EQ(r.EStep, 1);
        EXPECT_FALSE(r.AxisBind);
    }
    EXPECT_EQ(static_cast<const TXPSRegion&>(*folder->child(1)).DispData.Y, (std::vector<double>{50, 60}));

    const auto falling = loadFromRawXYFile(fileWith("falling.txt", "10;1\r\n9;2\r\n8;3\r\n"));
    ASSERT_EQ(falling->kind(), ItemKind::Region);
    const auto& r = static_cast<const TXPSRegion&>(*falling);
    EXPECT_EQ(r.Title, "falling.txt");
    EXPECT_TRUE(r.AxisBind);
    EXPECT_EQ(r.EStep, -1);
}

TEST_F(RawXYTest, NamedAsPlainTextAFileIsNotTestedForOtherFormats) {
    // By content this is an Igor text file, which this table cannot read; named, it is a table.
    const fs::path p = fileWith("looks-like-igor.txt", "IGOR\r\n1 2\r\n3 5\r\n4 4\r\n");
    EXPECT_THROW(loadFromFile(p), EOrdexaError);
    const auto item = loadFromFile(p, "plain text");
    ASSERT_EQ(item->kind(), ItemKind::Region);
    EXPECT_EQ(static_cast<const TXPSRegion&>(*item).DispData.N(), 3);
}

TEST_F(RawXYTest, AFileWithoutNumbersIsAnErrorAndNoItem) {
    try {
        loadFromFile(fs::path(test::fixtures()) / "no-numbers.txt");
        FAIL() << "a file without numbers was read";
    } catch (const EOrdexaError& e) {
        // No reader claims it; the table import, tried last, names what it looked for.
        EXPECT_EQ(e.message(), "\"" + (fs::path(test::fixtures()) / "no-numbers.txt").string() +
                                   "\": unknown file format (no reader recognises it, and as a table of "
                                   "numbers: No numeric columns found)");
    }
}

} // namespace
} // namespace ordexa
