// TRgbImage: row layout, pixel access, size limits and the PNG round trip.
#include "support/RgbImage.h"
#include "support/Errors.h"
#include "support/TextLines.h"

#include <gtest/gtest.h>

#include "TestHelpers.h"

namespace ordexa {
namespace {

TEST(RgbImage, RowsArePaddedToFourBytesAndStartWhite) {
    // Each row holds 3 bytes per pixel, rounded up to a multiple of 4: width 5 needs 15 and gets
    // 16, width 4 fits 12 exactly.
    for (auto [width, stride] : std::initializer_list<std::pair<int, int>>{{1, 4}, {4, 12}, {5, 16}, {0, 0}}) {
        TRgbImage image(width, 2);
        EXPECT_EQ(image.stride(), stride) << width;
    }
    TRgbImage image(3, 1);
    EXPECT_EQ(image.pixel(2, 0), 0xFFFFFFu);
    image.setPixel(1, 0, 0x00332211); // red 0x11, green 0x22, blue 0x33
    EXPECT_EQ(image.row(0)[3], 0x11);
    EXPECT_EQ(image.row(0)[4], 0x22);
    EXPECT_EQ(image.row(0)[5], 0x33);
    EXPECT_EQ(image.pixel(1, 0), 0x00332211u);
    image.setPixel(3, 0, 0); // outside: nothing
    image.setPixel(-1, 0, 0);
    // A read outside the image gives 0, unlike the 0xFFFFFF white of an unset pixel inside it.
    EXPECT_EQ(image.pixel(3, 0), 0u);
    EXPECT_EQ(image.pixel(2, 0), 0xFFFFFFu);
}

TEST(RgbImage, ImpossibleSizesAreRefused) {
    EXPECT_THROW(TRgbImage(-1, 5), ERangeError);
    EXPECT_THROW(TRgbImage(1 << 15, 1 << 14), ERangeError); // 2^29 pixels
    EXPECT_NO_THROW(TRgbImage(0, 0));
}

TEST(RgbImage, PngRoundTripKeepsEveryPixel) {
    TRgbImage image(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, std::uint8_t(40 * x), std::uint8_t(100 * y), std::uint8_t(x + y));
    test::TempFolder folder("png");
    writePng(image, folder / "a.png");
    const std::string bytes = readFileBytes(folder / "a.png");
    ASSERT_GE(bytes.size(), 8u);
    // A PNG file starts with a signature whose bytes 1 to 3 spell "PNG".
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    TRgbImage back = decodePng(bytes);
    ASSERT_EQ(back.width(), 5);
    ASSERT_EQ(back.height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(back.pixel(x, y), image.pixel(x, y)) << x << "," << y;

    EXPECT_THROW(decodePng("not a png"), EFileError);
    // A zero-width image cannot be encoded, and bytes that are not a PNG cannot be decoded; both
    // throw EFileError.
    EXPECT_THROW(encodePng(TRgbImage(0, 4)), EFileError);
}

} // namespace
} // namespace ordexa
