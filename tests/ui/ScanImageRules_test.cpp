// The image view's rules without a display: when the redraw counter computes, where a pointer lands
// in a picture shown with its aspect ratio kept, and the polar cursor's status text.
#include "ui/logic/ScanImageRules.h"

#include <gtest/gtest.h>

using namespace ordexa;

TEST(ScanImageRules, TheImageIsComputedOnceASecondAfterTheLastChange) {
    TImageRedrawCounter counter;
    // Idle: a thousand seconds of ticks never compute.
    for (int i = 0; i < 20000; ++i)
        ASSERT_FALSE(counter.tick()) << i;
    // Three changes 200 ms apart: one computation, 20 ticks after the last.
    int computed = 0, lastChange = 0;
    for (int t = 0; t < 100; ++t) {
        if (t == 0 || t == 4 || t == 8) {
            counter.schedule();
            lastChange = t;
        }
        if (counter.tick()) {
            ++computed;
            EXPECT_EQ(t - lastChange + 1, TImageRedrawCounter::kTrigger);
            counter.settle();
        }
    }
    EXPECT_EQ(computed, 1);
    // ReDraw: at the next tick.
    counter.redrawSoon();
    EXPECT_TRUE(counter.tick());
}

TEST(ScanImageRules, APointerLandsOnThePixelOfThePictureShownCentred) {
    struct Case {
        int w, h, cw, ch, px, py;
        TShownRect rect;
        TImagePixel pixel;
    };
    const Case cases[] = {
        // Wider panel: full height, centred horizontally.
        {100, 50, 400, 100, 100, 0, {100, 0, 200, 100}, {0, 0}},
        {100, 50, 400, 100, 50, 0, {100, 0, 200, 100}, {-25, 0}},
        {100, 50, 400, 100, 300, 100, {100, 0, 200, 100}, {100, 50}},
        {100, 50, 400, 100, 200, 50, {100, 0, 200, 100}, {50, 25}},
        // Taller panel: full width, centred vertically; left of the picture lies outside it.
        {10, 10, 100, 300, 0, 100, {0, 100, 100, 100}, {0, 0}},
        {10, 10, 100, 300, 55, 50, {0, 100, 100, 100}, {6, -5}},
    };
    for (const Case& c : cases) {
        const TShownRect r = shownImageRect(c.w, c.h, c.cw, c.ch);
        EXPECT_EQ(r.left, c.rect.left);
        EXPECT_EQ(r.top, c.rect.top);
        EXPECT_EQ(r.width, c.rect.width);
        EXPECT_EQ(r.height, c.rect.height);
        const TImagePixel p = pointerToImage(c.w, c.h, c.cw, c.ch, c.px, c.py);
        EXPECT_EQ(p.x, c.pixel.x) << c.px << "," << c.py;
        EXPECT_EQ(p.y, c.pixel.y) << c.px << "," << c.py;
    }
}

TEST(ScanImageRules, ThePolarCursorTellsRadiusAndAngleOnlyWhileDrawn) {
    TPolarCursor cursor;
    cursor.setCenter(50, 50);
    cursor.setPerPixel(0.5);
    EXPECT_EQ(cursor.status(), "");
    // 20 pixels straight up: angle 90 degrees counter-clockwise, radius 10 plot units.
    cursor.moveTo(50, 30);
    EXPECT_TRUE(cursor.visible());
    EXPECT_EQ(cursor.status(), "(r=10.00, a=90.00)");
    cursor.moveTo(80, 50);
    EXPECT_EQ(cursor.status(), "(r=15.00, a=-0.00)");
    cursor.leave();
    EXPECT_EQ(cursor.status(), "");
    // A projection without the cursor never shows it.
    cursor.setEnabled(false);
    cursor.moveTo(60, 60);
    EXPECT_FALSE(cursor.visible());
}
