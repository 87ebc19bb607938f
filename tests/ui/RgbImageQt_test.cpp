// The core's RGB picture seen by Qt: same bytes, same colours, rows of any width.
#include "ui/RgbImageQt.h"

#include <gtest/gtest.h>

using namespace ordexa;

TEST(RgbImageQt, QImageSharesTheBytesAndReadsTheColours) {
    for (int width : {1, 3, 5}) {
        TRgbImage image(width, 2);
        image.setPixel(width - 1, 1, std::uint8_t(10), std::uint8_t(20), std::uint8_t(30));
        const QImage q = asQImage(image);
        EXPECT_EQ(q.constBits(), image.bits()) << width;
        EXPECT_EQ(q.bytesPerLine(), image.stride());
        EXPECT_EQ(q.pixel(width - 1, 1), qRgb(10, 20, 30));
        EXPECT_EQ(q.pixel(0, 0), qRgb(255, 255, 255));
    }
}
