// The experimental renderer: Assign's ranges, the three palettes over the data range, NaN left
// white, the filters on a copy, the polar plot's ring, and the stages it times.
#include "waves/ExperimentalRenderer.h"

#include <gtest/gtest.h>

#include "waves/Double2DWave.h"

#include <cmath>

namespace ordexa {
namespace {

// 4 x 3 values 0 .. 11 (x fastest), with (1, 1) missing.
TDouble2DWave ramp() {
    TDouble2DWave w(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            w.setValue(x, y, x + 4 * y);
    w.setValue(1, 1, TDouble2DWave::NaN);
    return w;
}

constexpr std::uint32_t white = 0xFFFFFF, black = 0;

TEST(ExperimentalRenderer, AssignDrawsEveryValueIntoItsPixel) {
    TExperimentalRenderer r;
    r.assign(4, 3);
    EXPECT_EQ(r.sizeX, 4);
    EXPECT_EQ(r.sizeY, 3);
    EXPECT_DOUBLE_EQ(r.dataRange.Right, 3);
    EXPECT_DOUBLE_EQ(r.dataRange.Top, 2);
    EXPECT_EQ(r.bitmapRect.Right, 4);
    EXPECT_EQ(r.bitmapRect.Bottom, 3);
    EXPECT_DOUBLE_EQ(r.viewRect.Left, -70);
    EXPECT_DOUBLE_EQ(r.viewRect.Top, 70);

    const TDouble2DWave w = ramp();
    const auto result = r.render(w);
    ASSERT_EQ(result.picture.width(), 4);
    ASSERT_EQ(result.picture.height(), 3);
    // The 4 pixel columns span the data range 0 .. 3 (column c at x = 0.75 c, floored), the rows run
    // from y = 2 at the top down (row r at 2 - 2r/3): black at the smallest value, the colours
    // between for the others, NaN left white.
    EXPECT_EQ(result.picture.pixel(0, 2), black); // (0, 0) = 0
    EXPECT_EQ(result.picture.pixel(2, 1), white); // (1, 1) is NaN
    const std::uint32_t high = result.picture.pixel(3, 0); // (2, 2) = 10 of 0 .. 11
    EXPECT_NE(high, black);
    EXPECT_NE(high, white);
    EXPECT_NE(result.picture.pixel(1, 0), high); // (0, 2) = 8
    // The wave itself is not touched.
    EXPECT_EQ(w.getValue(2, 2), 10);
    EXPECT_TRUE(std::isnan(w.getValue(1, 1)));
    std::vector<std::string> names;
    for (const auto& s : result.stages) {
        names.push_back(s.name);
        EXPECT_GE(s.ms, 0);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"2D wave", "Draw"}));
}

TEST(ExperimentalRenderer, PalettesFiltersAndThePolarRing) {
    struct Case {
        int palette;
        std::uint32_t top; // the colour of the largest value
    } cases[] = {{0, 0xFFFFFF}, {1, 0xFFFFFF}, {2, 0x0000FF}};
    for (const Case& c : cases) {
        const TVokPalette p = TExperimentalRenderer::makePalette(c.palette, 0);
        EXPECT_EQ(p.getColor(p.max), c.top) << c.palette;
        EXPECT_EQ(p.getColor(p.min), black) << c.palette;
    }
    EXPECT_EQ(TExperimentalRenderer::makePalette(1, 0).getColor(0.8), 0x00FFFFu); // yellow

    // The filters run in order on a copy, each timed.
    TDouble2DWave flat(5, 5);
    for (double& v : flat.Data)
        v = 7;
    TExperimentalRenderer r;
    r.assign(5, 5);
    r.highPass = true;
    r.smoothBefore = true;
    const auto filtered = r.render(flat);
    EXPECT_EQ(filtered.stages.size(), 4u);
    EXPECT_EQ(filtered.stages[1].name, "Smooth Before");
    EXPECT_EQ(filtered.stages[2].name, "HighPass");
    EXPECT_EQ(filtered.picture.width(), 5);
    EXPECT_EQ(flat.getValue(2, 2), 7);

    // Polar: x the angle, y the radius; a ring of radius 10 .. 20 over the full circle in a view of
    // -30 .. 30 leaves the centre and the corners white.
    TDouble2DWave polar(37, 3);
    polar.DimInfo[0].start = 0;
    polar.DimInfo[0].step = 10;
    polar.DimInfo[1].start = 10;
    polar.DimInfo[1].step = 5;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 37; ++x)
            polar.setValue(x, y, 1 + y);
    TExperimentalRenderer ring;
    ring.polar = true;
    ring.dataRange = {0, 20, 360, 10};
    ring.bitmapRect = {0, 0, 61, 61};
    ring.viewRect = {-30, 30, 30, -30};
    const auto drawn = ring.render(polar);
    EXPECT_EQ(drawn.picture.pixel(30, 30), white);  // the centre, radius 0
    EXPECT_EQ(drawn.picture.pixel(0, 0), white);    // a corner, radius 42
    EXPECT_NE(drawn.picture.pixel(45, 30), white);  // radius 15
}

} // namespace
} // namespace ordexa
