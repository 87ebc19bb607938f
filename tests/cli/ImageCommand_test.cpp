// ordexa-cli image: the picture and the values of a scan's image, with the item's parameters or the
// options' overrides, and the refusals.
#include <gtest/gtest.h>

#include "CliTestHelpers.h"
#include "TestHelpers.h"

#include "support/NumberText.h"
#include "support/RgbImage.h"
#include "support/TextLines.h"
#include "data/Palettes.h"

#include <cmath>
#include <filesystem>

namespace ordexa {
namespace {

const std::string kMap = std::string(test::fixtures()) + "/scans/map-acq.xpd";

// The values file as rows of numbers, NAN as NaN.
std::vector<std::vector<double>> readValues(const std::filesystem::path& file) {
    std::vector<std::vector<double>> rows;
    for (const std::string& line : splitLines(readFileBytes(file))) {
        if (line.empty())
            continue;
        std::vector<double> row;
        std::size_t from = 0;
        for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
            row.push_back(StrToFloatEx(line.substr(from, tab - from)));
        row.push_back(StrToFloatEx(line.substr(from)));
        rows.push_back(row);
    }
    return rows;
}

TEST(CliImage, WritesThePictureAndTheValuesOfTheItemsProjection) {
    test::TempFolder out("cli-image");
    const auto png = out / "map.png";
    const auto values = out / "map.txt";
    // The CLI runs inside the test process; stdout, stderr and the exit status are returned in r.
    const auto r = test::runCliInProcess(
        {"image", kMap, "[Au(111) map]", "--out", png.string(), "--values", values.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // Polar 0..4 and azimuth 0..20 in steps of 2 and 10: 3 x 3 grid points, expansion 1.
    EXPECT_NE(r.out.find("projection\t0\tCartesian\n"), std::string::npos) << r.out;
    // Grid: polar 0, 2, 4 and azimuth 0, 10, 20 give 3 x 3 points.
    EXPECT_NE(r.out.find("size\t3\t3\n"), std::string::npos) << r.out;
    const auto rows = readValues(values);
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(rows[0].size(), 3u);
    const TRgbImage image = decodePng(readFileBytes(png));
    EXPECT_EQ(image.width(), 3);
    EXPECT_EQ(image.height(), 3);
    // The smallest value is drawn in the palette's first colour, on the picture's row for its image row.
    double lowest = 1e300;
    int lowC = 0, lowR = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            if (!std::isnan(rows[std::size_t(y)][std::size_t(x)]) && rows[std::size_t(y)][std::size_t(x)] < lowest) {
                lowest = rows[std::size_t(y)][std::size_t(x)];
                lowC = x;
                lowR = y;
            }
    // Value row y is drawn on picture row 2 - y, so row 0 of the file lies at the bottom of the
    // 3-pixel picture; the expected colour is what getPaletteColor gives for palette 0 at its
    // lowest end.
    EXPECT_EQ(image.pixel(lowC, 2 - lowR), getPaletteColor(0, 0, 1, 0, 0));
}

TEST(CliImage, SizeAndProjectionOverrideTheItem) {
    test::TempFolder out("cli-image-size");
    const auto values = out / "pizza.txt";
    const auto png = out / "pizza.png";
    // The size is given width first: 41 columns, 21 rows.
    const auto r = test::runCliInProcess({"image", kMap, "[Au(111) map]", "--projection", "2", "--size", "41", "21",
                                          "--values", values.string(), "--out", png.string(), "--palette", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("projection\t2\tFull Pizza\n"), std::string::npos) << r.out;
    const auto rows = readValues(values);
    // One line per image row, one value per column.
    ASSERT_EQ(rows.size(), 21u);
    EXPECT_EQ(rows[0].size(), 41u);
    // The corners lie beyond the largest polar angle: no value, white.
    EXPECT_TRUE(std::isnan(rows[0][0]));
    // The top-left corner lies beyond the largest polar angle too and is drawn white.
    EXPECT_EQ(decodePng(readFileBytes(png)).pixel(0, 0), 0xFFFFFFu);
}

TEST(CliImage, RefusesWhatCannotBeAnImage) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each message is checked as a substring of stderr, not the whole text.
    const Case cases[] = {
        {{"image", kMap, "[Au(111) map]", "--projection", "7"}, "The projection must be 0 to 6"},
        {{"image", kMap, "[Au(111) map]", "--size", "0", "5"}, "The size must be at least 1 x 1"},
        {{"image", kMap, "[Au(111) map]", "--region", "3"}, "has no region 3"},
        {{"image", kMap, "[Au(111) map]", "--size", "100000", "100000"}, "cannot compute image"},
        {{"image", kMap, "[Au(111) map]\\[Au 4f]"}, "is not a scan"},
        {{"image", kMap, "[Au(111) map]", "--bogus"}, "Unknown option --bogus"},
    };
    // Every case must fail with a non-zero status.
    for (const Case& k : cases) {
        const auto r = test::runCliInProcess(k.args);
        EXPECT_NE(r.status, 0) << k.message;
        EXPECT_NE(r.err.find(k.message), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace ordexa
