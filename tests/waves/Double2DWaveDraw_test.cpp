// TDouble2DWave drawing: orientation, mirrors, offsets and clipping, NaN pixels, grey and palette
// colouring, the mapped and the polar drawing, and pictures one row high.
#include "waves/Double2DWave.h"
#include "support/Colors.h"
#include "waves/VokPalette.h"

#include <gtest/gtest.h>

#include <limits>

namespace ordexa {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::uint32_t kWhite = 0xFFFFFF;

std::uint32_t grey(unsigned level) {
    return rgbColor(level, level, level);
}

// 2 columns, 3 rows; row 0 (the bottom of the picture) holds 0 and 1.
TDouble2DWave sample() {
    TDouble2DWave w(2, 3);
    w.Data = {0, 1, 2, NaN, 4, 5};
    return w;
}

TEST(Double2DWaveDraw, RowZeroIsAtTheBottomAndNaNLeavesThePixel) {
    TDouble2DWave w = sample();
    TRgbImage image(4, 5);
    w.drawToBitmap(image, {1, 1}, nullptr, false, false);
    // Grey over 0..5: level 255·v/5.
    EXPECT_EQ(image.pixel(1, 3), grey(0));   // (0, 0)
    EXPECT_EQ(image.pixel(2, 3), grey(51));  // (1, 0)
    EXPECT_EQ(image.pixel(1, 2), grey(102)); // (0, 1)
    EXPECT_EQ(image.pixel(2, 2), kWhite);    // (1, 1) is NaN
    EXPECT_EQ(image.pixel(1, 1), grey(204)); // (0, 2)
    EXPECT_EQ(image.pixel(2, 1), grey(255)); // (1, 2)
    EXPECT_EQ(image.pixel(0, 0), kWhite);
    EXPECT_EQ(image.pixel(3, 4), kWhite);
    EXPECT_TRUE(w.statValid);
}

TEST(Double2DWaveDraw, MirrorsAndClipping) {
    TDouble2DWave w = sample();
    TRgbImage mirrored(2, 3);
    w.drawToBitmap(mirrored, {0, 0}, nullptr, true, true);
    EXPECT_EQ(mirrored.pixel(0, 0), grey(51));  // column 1 of row 0
    EXPECT_EQ(mirrored.pixel(1, 0), grey(0));
    EXPECT_EQ(mirrored.pixel(0, 2), grey(255)); // row 2 at the bottom

    // Half outside on the left and the top: only the overlap is written.
    TRgbImage clipped(2, 2);
    w.drawToBitmap(clipped, {-1, -1}, nullptr, false, false);
    EXPECT_EQ(clipped.pixel(0, 0), kWhite);   // (1, 1) NaN
    EXPECT_EQ(clipped.pixel(0, 1), grey(51)); // (1, 0)
    EXPECT_EQ(clipped.pixel(1, 1), kWhite);   // beyond the grid
}

TEST(Double2DWaveDraw, ConstantWaveIsLevelZeroAndPaletteTakesTheWaveRange) {
    TDouble2DWave flat(2, 1);
    flat.Data = {7, 7};
    TRgbImage image(2, 1); // one row: no second scan line to measure a stride from
    flat.drawToBitmap(image, {0, 0}, nullptr, false, false);
    EXPECT_EQ(image.pixel(0, 0), grey(0));
    EXPECT_EQ(image.pixel(1, 0), grey(0));

    TDouble2DWave w = sample();
    TVokPalette palette;
    palette.setTwoColors(rgbColor(0, 0, 0), rgbColor(0, 0, 250));
    TRgbImage coloured(2, 3);
    w.drawToBitmap(coloured, {0, 0}, &palette, false, false);
    EXPECT_EQ(palette.min, 0);
    EXPECT_EQ(palette.max, 5);
    EXPECT_EQ(coloured.pixel(1, 2), rgbColor(0, 0, 50)); // value 1
    EXPECT_EQ(coloured.pixel(1, 0), rgbColor(0, 0, 250)); // value 5
}

TEST(Double2DWaveDraw, MappedDrawingInterpolatesPixelEdgesOntoTheRange) {
    TDouble2DWave w(2, 2);
    w.Data = {0, 1, 2, 3};
    TRgbImage image(3, 3);
    // Columns 0, 1 onto x 0, 1; rows 0, 1 onto y 1, 0 (Top is the larger y); nearest values.
    w.drawToBitmap2({0, 1, 2, -1}, image, {0, 0, 2, 2}, nullptr, 3);
    EXPECT_EQ(image.pixel(0, 0), grey(170));
    EXPECT_EQ(image.pixel(1, 0), grey(255));
    EXPECT_EQ(image.pixel(0, 1), grey(0));
    EXPECT_EQ(image.pixel(1, 1), grey(85));
    EXPECT_EQ(image.pixel(2, 2), kWhite); // outside dstRect
    // Bilinear at half steps: column 1 of a 4-pixel rectangle over x 0..2 is x 0.5.
    TRgbImage fine(4, 1);
    w.drawToBitmap2({0, 0, 2, -1}, fine, {0, 0, 4, 1}, nullptr, 4);
    EXPECT_EQ(fine.pixel(1, 0), grey(42)); // 0.5 of 3 -> 42.5
    EXPECT_EQ(fine.pixel(3, 0), kWhite);   // x 1.5: beyond the last column
}

TEST(Double2DWaveDraw, PolarDrawingFindsAngleAndRadius) {
    // Angles 0, 90, 180, 270, 360 (value = angle index), radii 0 and 1.
    TDouble2DWave w(5, 2);
    w.Data = {0, 1, 2, 3, 4, 0, 1, 2, 3, 4};
    w.DimInfo[0].step = 90;
    // The plane -1..1 on 4 x 4 pixels: pixel (c, r) is at (-1 + c/2, 1 - r/2).
    TRgbImage image(4, 4);
    w.drawToBitmapPolar({0, 1, 360, 0}, {-1, 1, 1, -1}, image, {0, 0, 4, 4}, nullptr, 2);
    EXPECT_EQ(image.pixel(3, 2), grey(0));   // (0.5, 0): 0 degrees
    EXPECT_EQ(image.pixel(2, 1), grey(63));  // (0, 0.5): 90
    EXPECT_EQ(image.pixel(1, 2), grey(127)); // (-0.5, 0): 180
    EXPECT_EQ(image.pixel(2, 3), grey(191)); // (0, -0.5): -90 is 270 on this axis
    EXPECT_EQ(image.pixel(0, 0), kWhite);    // radius 1.41: outside
    EXPECT_EQ(image.pixel(2, 2), grey(0));   // the centre

    TRgbImage half(4, 4);
    w.drawToBitmapPolar({0, 1, 180, 0}, {-1, 1, 1, -1}, half, {0, 0, 4, 4}, nullptr, 2);
    EXPECT_EQ(half.pixel(2, 1), grey(63));
    EXPECT_EQ(half.pixel(2, 3), kWhite); // 270 is outside 0..180
}

} // namespace
} // namespace ordexa
