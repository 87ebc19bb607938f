// TVokPalette: stops, grey and two-colour modes, gamma, repetition, inversion, values outside the
// range, the error colour, the stop checks and the colour bar.
#include "waves/VokPalette.h"
#include "support/Colors.h"
#include "support/Errors.h"

#include <gtest/gtest.h>

#include <limits>

namespace ordexa {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A named value and the colour it must map to, with the name printed when the check fails.
struct ColourCase {
    const char* name;
    double value;
    std::uint32_t expected; // red in the lowest byte
};

// A grey of the given level in each of the three channels.
std::uint32_t grey(unsigned level) {
    return rgbColor(level, level, level);
}

// Stops at 0, 0.5 and 1 are scaled over min..max 0..10, with three channel values per stop. Value
// 2.5 is t = 0.25, halfway to the second stop, so green is 200 / 2 = 100. Value 7.5 is halfway
// from (0,200,0) to (255,0,100), giving (127.5,100,50). Values outside the range are clamped to
// the end stops, and NaN takes the first stop.
TEST(VokPalette, StopsFromZeroToTenWithOutOfRangeValues) {
    TVokPalette p;
    p.setByRGB({0, 0.5, 1}, {0, 0, 0, 0, 200, 0, 255, 0, 100});
    p.min = 0;
    p.max = 10;
    const ColourCase cases[] = {
        {"first stop", 0, rgbColor(0, 0, 0)},
        {"half way to the second stop", 2.5, rgbColor(0, 100, 0)},
        {"on the second stop", 5, rgbColor(0, 200, 0)},
        {"channels rounded, ties to even (127.5 -> 128)", 7.5, rgbColor(128, 100, 50)},
        {"last stop", 10, rgbColor(255, 0, 100)},
        {"above the range", 20, rgbColor(255, 0, 100)},
        {"below the range", -5, rgbColor(0, 0, 0)},
        {"not a number", NaN, rgbColor(0, 0, 0)},
    };
    for (const ColourCase& c : cases)
        EXPECT_EQ(p.getColor(c.value), c.expected) << c.name;
}

// Mode 2 maps 0..1 to grey and drops the fraction: 0.5 gives 127.5, which is 127. With gamma 10,
// 0.5 squared is 0.25, and 63.75 gives 63. With gamma 5, 0.25^1.414 is about 0.141, giving 35.
// Repeat 2 takes 0.75 to 1.5, which wraps to 0.5. Invert takes 0.25 to 0.75, and 191.25 gives 191.
TEST(VokPalette, GammaRepeatInvertAndGreyModes) {
    struct Case {
        const char* name;
        int simple;
        double gamma;
        int repeating;
        bool invert;
        double value;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"grey", 2, 0, 0, false, 0.5, grey(127)},
        {"gamma 10 squares t", 2, 10, 0, false, 0.5, grey(63)},
        {"gamma 5: t^1.414", 2, 5, 0, false, 0.25, grey(35)},
        // Clamped before the power: a value below the range is black, not a colour of NaN.
        {"gamma 5 below the range", 2, 5, 0, false, -0.5, grey(0)},
        {"gamma 5 below the range, inverted", 2, 5, 0, true, -0.5, grey(255)},
        {"gamma -10 above the range", 2, -10, 0, false, 3, grey(255)},
        {"repeat twice", 2, 0, 2, false, 0.75, grey(127)},
        {"repeat wraps at the top", 2, 0, 2, false, 1, grey(0)},
        {"repeat 1 is no repeat", 2, 0, 1, false, 1, grey(255)},
        {"invert", 2, 0, 0, true, 0.25, grey(191)},
        {"invert after repeat", 2, 0, 2, true, 0.75, grey(127)},
        {"raw grey", 1, 0, 0, false, 0.5, grey(127)},
        // The raw value is clamped to the scale: no wrapped byte.
        {"raw grey above 1", 1, 0, 0, false, 2, grey(255)},
        {"raw grey below 0", 1, 0, 0, false, -1, grey(0)},
        {"raw grey NaN", 1, 0, 0, false, NaN, grey(0)},
    };
    for (const Case& c : cases) {
        TVokPalette p;
        p.simple = c.simple;
        p.gamma = c.gamma;
        p.repeating = c.repeating;
        p.invert = c.invert;
        EXPECT_EQ(p.getColor(c.value), c.expected) << c.name;
    }
}

// The colour difference per channel is stored: red goes 255 to 0, so -255. At 0.5 each channel is
// 127.5, cut to 127.
TEST(VokPalette, TwoColoursBlendAndTruncate) {
    TVokPalette p;
    p.setTwoColors(rgbColor(255, 0, 0), rgbColor(0, 0, 255));
    EXPECT_EQ(p.simple, 3);
    EXPECT_EQ(p.rgbSimple01[0], -255);
    EXPECT_EQ(p.getColor(0), rgbColor(255, 0, 0));
    EXPECT_EQ(p.getColor(0.5), rgbColor(127, 0, 127));
    EXPECT_EQ(p.getColor(1), rgbColor(0, 0, 255));
}

// When min equals max, every scaled mode returns magenta for any value, NaN included, rather than
// dividing by the zero span.
TEST(VokPalette, EmptyRangeGivesTheErrorColourInEveryScaledMode) {
    for (int mode : {0, 2, 3}) {
        TVokPalette p;
        p.setByColors({0, 1}, {rgbColor(0, 0, 0), rgbColor(255, 255, 255)});
        p.simple = mode;
        p.min = p.max = 4;
        for (double v : {-1.0, 4.0, 9.0, NaN})
            EXPECT_EQ(p.getColor(v), rgbColor(255, 0, 255)) << mode << " " << v;
    }
}

// setByRGB needs three channel values per stop and at least two stops, and setByColors needs one
// colour per stop. Each refusal throws with its own message.
TEST(VokPalette, StopChecks) {
    TVokPalette p;
    try {
        p.setByRGB({0, 1}, {1, 2, 3, 4, 5});
        FAIL();
    } catch (const EOrdexaError& e) {
        EXPECT_STREQ(e.what(), "TVokPalette.setPalette: Bad number of rgbValues");
    }
    try {
        p.setByRGB({0}, {1, 2, 3});
        FAIL();
    } catch (const EOrdexaError& e) {
        EXPECT_STREQ(e.what(), "TVokPalette.setPalette: Must be at least 2 points");
    }
    try {
        p.setByColors({0, 0.5, 1}, {1, 2});
        FAIL();
    } catch (const EOrdexaError& e) {
        EXPECT_STREQ(e.what(), "TVokPalette.setPalette: Bad number of colors");
    }
    EXPECT_EQ(p.simple, 2); // unchanged by the refused calls
}

// In the rectangle {1,2,3,5}, columns 1..2 and rows 2..4 are filled. The right and bottom edges
// are excluded, as the white pixels in column 3 and row 5 show. Vertically the top row gets the
// maximum, 255, and the bottom row the minimum.
TEST(VokPalette, ColourBarRunsMaxToMinDownAndMinToMaxAcross) {
    TVokPalette p; // grey 0..1
    TRgbImage image(6, 6);
    p.drawPalette(image, {1, 2, 3, 5}, TPaletteDirection::pdVertical);
    EXPECT_EQ(image.pixel(1, 2), grey(255));
    EXPECT_EQ(image.pixel(2, 3), grey(127));
    EXPECT_EQ(image.pixel(1, 4), grey(0));
    EXPECT_EQ(image.pixel(0, 2), grey(255)); // left of the rectangle: untouched white
    EXPECT_EQ(image.pixel(3, 4), grey(255)); // right of it
    EXPECT_EQ(image.pixel(1, 5), grey(255)); // below it

    TRgbImage across(4, 2);
    // Across, the three columns 0..2 run from the minimum to the maximum (0, 127, 255), and row 1
    // below the rectangle stays white.
    p.drawPalette(across, {0, 0, 3, 1}, TPaletteDirection::pdHorizontal);
    EXPECT_EQ(across.pixel(0, 0), grey(0));
    EXPECT_EQ(across.pixel(1, 0), grey(127));
    EXPECT_EQ(across.pixel(2, 0), grey(255));
    EXPECT_EQ(across.pixel(0, 1), grey(255));
}

} // namespace
} // namespace ordexa
