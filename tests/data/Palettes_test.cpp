#include "data/Palettes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/Errors.h"

namespace ordexa {
namespace {

constexpr std::uint32_t rgb(std::uint32_t hex) {
    return colorFromRgbHex(hex);
}

TEST(PalettesTest, ColoursKeepRedInTheLowestByte) {
    EXPECT_EQ(rgb(0xFF0000), 0x0000FFu);
    EXPECT_EQ(rgb(0x00FFFF), 0xFFFF00u);
    EXPECT_EQ(rgb(0x123456), 0x563412u);
    EXPECT_EQ(rgbColor(0x12, 0x34, 0x56), 0x563412u);
}

TEST(PalettesTest, TheTableHasTheStandardStops) {
    const auto& palettes = standardPalettes();
    ASSERT_EQ(palettes.size(), 8u);
    const std::size_t counts[] = {2, 4, 5, 8, 8, 20, 80, 5};
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(palettes[i].size(), counts[i]) << i;

    const Palette three{{0, rgb(0x000000)},   {200, rgb(0xFF00FF)}, {350, rgb(0x0000FF)},
                        {500, rgb(0x00FFFF)}, {600, rgb(0x00FF00)}, {700, rgb(0xFFFF00)},
                        {800, rgb(0xFF0000)}, {1000, rgb(0xFFFFFF)}};
    for (std::size_t i = 0; i < three.size(); ++i) {
        EXPECT_EQ(palettes[3][i].position, three[i].position);
        EXPECT_EQ(palettes[3][i].color, three[i].color);
    }
    // Ramps: k*100 black, k*100+99 white, then 900 black and 1000 white.
    EXPECT_EQ(palettes[5][2].position, 100);
    EXPECT_EQ(palettes[5][3].position, 199);
    EXPECT_EQ(palettes[5][17].position, 899);
    EXPECT_EQ(palettes[5][18].position, 900);
    EXPECT_EQ(palettes[5][18].color, rgb(0x000000));
    EXPECT_EQ(palettes[5][19].position, 1000);
    // Bands: palette 4 at a tenth of the scale, repeated; the borders hold white then black.
    EXPECT_EQ(palettes[6][7].position, 100);
    EXPECT_EQ(palettes[6][7].color, rgb(0xFFFFFF));
    EXPECT_EQ(palettes[6][8].position, 100);
    EXPECT_EQ(palettes[6][8].color, rgb(0x000000));
    EXPECT_EQ(palettes[6][9].position, 120);
    EXPECT_EQ(palettes[6][9].color, rgb(0x0000FF));
    EXPECT_EQ(palettes[6][10].position, 135);
    EXPECT_EQ(palettes[6][79].position, 1000);
    EXPECT_EQ(palettes[7][0].color, rgb(0xFF0000));
}

TEST(PalettesTest, LooksUpColours) {
    struct Case {
        int index;
        double gamma, max, min, value;
        std::uint32_t expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {0, 0, 5, 5, 5, rgb(0x800080)},        // empty range: purple marker
        {3, 0, 5, 5, 100, rgb(0x800080)},      //
        {1, 0, 10, 0, 20, rgb(0xFFFFFF)},      // above the maximum: the last stop
        {7, 0, 10, 0, 11, rgb(0xFFFFFF)},      //
        {7, 0, 10, 0, -3, rgb(0xFF0000)},      // below the minimum: the first stop
        {7, 0, 10, 0, nan, rgb(0xFF0000)},     // not a number counts as the minimum
        {5, 0, 1000, 0, 950, rgb(0x808080)},   // mid-grey between 900 black and 1000 white
        {6, 0, 1000, 0, 100, rgb(0xFFFFFF)},   // closes the first band
        {1, 0, 1000, 0, 300, rgb(0xFF0000)},   // exactly on a stop
        {1, 0, 1000, 0, 550, rgb(0xFF8000)},   // half-way red to yellow: 127.5 -> 128
        {0, 0, 1000, 0, 300, rgb(0x4C4C4C)},   // 76.5 rounds to even 76
        {0, 0, 1000, 0, 700, rgb(0xB2B2B2)},   // 178.5 rounds to even 178
        {0, 10, 1000, 0, 500, rgb(0x404040)},  // gamma 10: t^2 = 0.25 -> 63.75 -> 64
        {0, -10, 1000, 0, 250, rgb(0x808080)}, // gamma -10: t^0.5 = 0.5 -> 127.5 -> 128
        {4, 0, 0, 1000, 1000, rgb(0x000000)},  // max below min: t = 0
        {2, 0, 2, 1, 1.9, rgb(0x80FFFF)},      // 800 white to 1000 cyan at u = 900
    };
    for (const Case& c : cases)
        EXPECT_EQ(getPaletteColor(c.index, c.gamma, c.max, c.min, c.value), c.expected)
            << "palette " << c.index << " value " << c.value;
}

TEST(PalettesTest, AnIndexOutsideTheTableIsAnError) {
    EXPECT_THROW(getPaletteColor(8, 0, 1, 0, 0.5), ERangeError);
    EXPECT_THROW(getPaletteColor(-1, 0, 1, 0, 0.5), ERangeError);
    EXPECT_NO_THROW(getPaletteColor(7, 0, 1, 0, 0.5));
}

} // namespace
} // namespace ordexa
