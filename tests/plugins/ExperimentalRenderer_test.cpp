// The experimental renderer: its three palettes, the filter stages in their order with their times,
// and the same picture through the filter plug-in and through the built-in filters.
#include "plugins/ExperimentalRenderer.h"
#include "plugins/OrdexaPlugin.h"
#include "plugins/WaveFilters.h"
#include "support/Colors.h"
#include "waves/Double2DWave.h"

#include <gtest/gtest.h>

#include "FakeVendorLibraries.h"

#include <cmath>

namespace ordexa {
namespace {

// Builds a 20 x 10 surface: x steps by 18 from 0 (0..342), y by 0.1 (0..0.9), values cos(0.6 x) +
// 0.2 y. Each call gives identical data, so two renders can be compared exactly.
TDouble2DWave surface() {
    TDouble2DWave w(20, 10);
    w.DimInfo[0] = {0, 18, "", "", false}; // angles 0..342
    w.DimInfo[1] = {0, 0.1, "", "", false};
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            w.setValue(x, y, std::cos(0.6 * x) + 0.2 * y);
    return w;
}

TEST(ExperimentalRenderer, ThreePalettes) {
    struct Case {
        int palette;
        double value;
        std::uint32_t colour;
    };
    const Case cases[] = {
        {0, 0.5, rgbColor(128, 128, 128)}, // 127.5 rounds to even
        {1, 0.3, rgbColor(255, 0, 0)},
        {1, 0.55, rgbColor(255, 128, 0)},
        {1, 1, rgbColor(255, 255, 255)},
        {2, 0.5, rgbColor(0, 255, 0)},
        {2, 0.75, rgbColor(128, 128, 0)},
        {2, 1, rgbColor(255, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rendererPalette(c.palette, 0).getColor(c.value), c.colour) << c.palette << " " << c.value;
    // A quarter of 255 is 63.75, which rounds to 64 in each channel.
    EXPECT_EQ(rendererPalette(0, 10).getColor(0.5), rgbColor(64, 64, 64)); // t² = 0.25
}

TEST(ExperimentalRenderer, StagesRunInOrderAndMatchTheWaveOperations) {
    TRendererSettings s;
    s.smoothBefore = {true, 40, 0.25, 1};
    s.highPass = {true, 60, 0.3, 0};
    s.palette = 1;
    s.range = {0, 0.9, 342, 0};
    s.width = 40;
    s.height = 20;
    TDouble2DWave rendered = surface();
    std::vector<TRendererStage> stages;
    // The wave is filtered in place, and the stage list receives each stage's name and time in the
    // order run.
    const TRgbImage image = renderExperimental(rendered, s, TWaveFilters(), &stages);
    ASSERT_EQ(stages.size(), 3u);
    EXPECT_EQ(stages[0].name, "Smooth Before");
    EXPECT_EQ(stages[1].name, "HighPass");
    EXPECT_EQ(stages[2].name, "Draw");
    for (const auto& stage : stages)
        EXPECT_GE(stage.milliseconds, 0);

    // Repeats the stages by hand: smooth first, then a high pass formed by subtracting a further
    // smoothed copy. The comparison below is exact, not within a tolerance.
    TDouble2DWave byHand = surface();
    byHand.smooth(40, 0.25, false, 1);
    TDouble2DWave smoothed = byHand;
    smoothed.smooth(60, 0.3, false, 0);
    for (std::size_t i = 0; i < byHand.Data.size(); ++i)
        byHand.Data[i] -= smoothed.Data[i];
    EXPECT_EQ(rendered.Data, byHand.Data);
    TRgbImage expected(40, 20);
    TVokPalette palette = rendererPalette(1, 0);
    // Draws with the same palette and range, so every pixel must match.
    byHand.drawToBitmap2(s.range, expected, {0, 0, 40, 20}, &palette, 4);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(image.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
}

TEST(ExperimentalRenderer, PluginAndBuiltInFiltersDrawTheSamePicture) {
    TRendererSettings s;
    s.smoothBefore = {true, 30, 0.2, 2};
    s.localEq = {true, 50, 0.3, 1};
    s.smoothAfter = {true, 20, 0.1, 3};
    s.polar = true;
    s.range = {0, 1, 342, 0};
    s.view = {-1, 1, 1, -1};
    s.width = s.height = 64;
    // Both waves are filtered in place; equal data afterwards shows that the plug-in filters
    // compute exactly what the built-in ones do.
    TDouble2DWave a = surface(), b = surface();
    const TRgbImage viaPlugin =
        renderExperimental(a, s, TWaveFilters(std::make_shared<TOrdexaPlugin>(ORDEXA_WAVES_2D_PLUGIN)));
    const TRgbImage builtIn = renderExperimental(b, s, TWaveFilters());
    EXPECT_EQ(a.Data, b.Data);
    int drawn = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            ASSERT_EQ(viaPlugin.pixel(x, y), builtIn.pixel(x, y)) << x << "," << y;
            // Counts every pixel that is not white (0xFFFFFF).
            drawn += viaPlugin.pixel(x, y) != 0xFFFFFFu;
        }
    EXPECT_GT(drawn, 1000); // the disc within radius 1 (the corners are outside the range)
}

} // namespace
} // namespace ordexa
