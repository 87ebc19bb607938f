/*
 * Holds a top-down 24-bit RGB picture in one byte vector and converts it to and from PNG bytes
 * with libpng's simplified interface. Every row is reached through stride, and the PNG calls get
 * the same stride, so the padding at the end of each row is never read or written as a pixel.
 */
#include "support/RgbImage.h"

#include "support/Colors.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/TextLines.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace ordexa {

TRgbImage::TRgbImage(int width, int height) {
    if (width < 0 || height < 0 || static_cast<long long>(width) * height > maxPixels)
        throw ERangeError("Image size " + formatInt(width) + " x " + formatInt(height) + " is not possible.");
    width_ = width;
    height_ = height;
    // Rounds each row up to a multiple of 4 bytes: width 5 gives (15 + 3) / 4 * 4 = 16, so one
    // byte of padding.
    stride_ = (3 * width + 3) / 4 * 4;
    // Every byte is 0xFF, which is what makes a new picture white; the padding is set too.
    pixels_.assign(std::size_t(stride_) * std::size_t(height_), 0xFF);
}

void TRgbImage::setPixel(int x, int y, std::uint32_t color) {
    setPixel(x, y, std::uint8_t(redOf(color)), std::uint8_t(greenOf(color)), std::uint8_t(blueOf(color)));
}

void TRgbImage::setPixel(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    if (!contains(x, y))
        return;
    std::uint8_t* p = row(y) + 3 * std::size_t(x);
    p[0] = r;
    p[1] = g;
    p[2] = b;
}

std::uint32_t TRgbImage::pixel(int x, int y) const {
    if (!contains(x, y))
        return 0;
    const std::uint8_t* p = row(y) + 3 * std::size_t(x);
    return rgbColor(p[0], p[1], p[2]);
}

void TRgbImage::fill(std::uint32_t color) {
    // Goes through setPixel, so the bounds check runs for each pixel and the padding bytes keep
    // their value.
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            setPixel(x, y, color);
}

// libpng's simplified interface: no setjmp, errors come back as a flag and a message.
std::string encodePng(const TRgbImage& image) {
    if (image.width() == 0 || image.height() == 0)
        throw EFileError("An empty image cannot be written as PNG.");
    // The simplified interface expects the structure zeroed, with only version set, before the
    // first call.
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width());
    png.height = png_uint_32(image.height());
    png.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // This call only measures the encoded size. The second call writes into a buffer of that size
    // and sets size to the bytes it used, which the resize keeps.
    if (!png_image_write_get_memory_size(png, size, 0, image.bits(), image.stride(), nullptr))
        throw EFileError(std::string("PNG encoding failed: ") + png.message);
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.bits(), image.stride(), nullptr))
        throw EFileError(std::string("PNG encoding failed: ") + png.message);
    bytes.resize(size);
    return bytes;
}

void writePng(const TRgbImage& image, const std::filesystem::path& fileName) {
    writeFileAtomic(fileName, encodePng(image));
}

TRgbImage decodePng(const std::string& bytes) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        throw EFileError(std::string("Not a PNG image: ") + png.message);
    // Set after the header is read, so that finish_read converts whatever the file holds to 8-bit
    // RGB.
    png.format = PNG_FORMAT_RGB;
    // Checked before the picture is allocated; the reader state is freed by hand because
    // finish_read is not reached.
    if (static_cast<long long>(png.width) * png.height > TRgbImage::maxPixels) {
        png_image_free(&png);
        throw EFileError("The PNG image is too large.");
    }
    TRgbImage image(int(png.width), int(png.height));
    if (!png_image_finish_read(&png, nullptr, image.bits(), image.stride(), nullptr))
        throw EFileError(std::string("Not a PNG image: ") + png.message);
    return image;
}

} // namespace ordexa
