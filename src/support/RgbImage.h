#pragma once
// A plain 24-bit picture in memory: rows top to bottom, three bytes per pixel in red, green, blue
// order, each row `stride` bytes long. The core draws into it; the GUI shows the same bytes as a
// QImage (Format_RGB888) without copying, and writePng stores it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ordexa {

struct TPixelPoint {
    int X = 0;
    int Y = 0;
};

// Pixel rectangle; Right and Bottom are one past the last column and row.
struct TPixelRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

class TRgbImage {
public:
    // The largest picture we make: 2^28 pixels (768 MB). Anything beyond is a wrong size, never a
    // picture someone wants.
    static constexpr long long maxPixels = 1LL << 28;

    TRgbImage() = default;
    // White. ERangeError for a negative size or one beyond maxPixels.
    TRgbImage(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // Bytes per row: 3·width rounded up to a multiple of 4, as bitmaps and QImage lay rows out.
    int stride() const { return stride_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    std::uint8_t* bits() { return pixels_.data(); }
    const std::uint8_t* bits() const { return pixels_.data(); }
    std::uint8_t* row(int y) { return pixels_.data() + std::size_t(y) * std::size_t(stride_); }
    const std::uint8_t* row(int y) const { return pixels_.data() + std::size_t(y) * std::size_t(stride_); }

    // Colours are 0x00BBGGRR (red in the lowest byte), as the palettes give them. Outside the
    // picture setPixel does nothing and pixel returns 0.
    void setPixel(int x, int y, std::uint32_t color);
    void setPixel(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    std::uint32_t pixel(int x, int y) const;
    void fill(std::uint32_t color);

private:
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    std::vector<std::uint8_t> pixels_;
};

// The picture as PNG file bytes (8-bit RGB). EFileError when the encoder fails.
std::string encodePng(const TRgbImage& image);
// Writes the PNG atomically (the old file stays until the new one is complete).
void writePng(const TRgbImage& image, const std::filesystem::path& fileName);
// Reads an 8-bit RGB picture back from PNG bytes (any PNG the library can convert to RGB).
// EFileError when the bytes are not a PNG.
TRgbImage decodePng(const std::string& bytes);

} // namespace ordexa
