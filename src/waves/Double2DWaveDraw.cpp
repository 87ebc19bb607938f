/*
 * Paints a 2-D wave's values into an RGB bitmap in one of three ways: index by index at a pixel
 * offset, resampled over a data range into a pixel rectangle, or as a polar plot where each
 * pixel's plane position becomes an angle and a radius. Every path first builds a ValueColours,
 * which recomputes stale statistics and writes the wave's min and max into the palette passed in,
 * so that palette is changed by drawing. The two resampling paths clip the destination to the
 * bitmap, map pixel positions linearly onto the range with PixelMap, and ask interpolate for each
 * value. NaN values leave their pixels as they were.
 */
#include "waves/Double2DWave.h"
#include "waves/VokPalette.h"

#include <algorithm>
#include <cmath>

namespace ordexa {

namespace {

// Degrees per radian, so atan2's result can be compared with an angle axis given in degrees.
constexpr double kRadToDeg = 180 / 3.14159265358979323846;

// Colours the values of one wave: through the palette set to the wave's range, or as grey.
class ValueColours {
public:
    // The wave is taken by non-const reference because stale statistics are recomputed here; a
    // shared palette keeps this wave's range afterwards.
    ValueColours(TDouble2DWave& wave, TVokPalette* palette) : palette_(palette) {
        if (!wave.statValid)
            wave.calcStat();
        min_ = wave.stat.min;
        max_ = wave.stat.max;
        if (palette_) {
            palette_->min = min_;
            palette_->max = max_;
        }
    }

    // False for NaN: the pixel keeps what it shows.
    bool paint(TRgbImage& bitmap, int x, int y, double v) const {
        if (std::isnan(v))
            return false;
        // Each pixel is three consecutive bytes, written in the order the palette or the grey
        // branch fills them.
        std::uint8_t* p = bitmap.row(y) + 3 * std::size_t(x);
        if (palette_) {
            palette_->convertValue(v, p[0], p[1], p[2]);
        } else {
            // Grey maps min to 0 and max to 255, truncating: with min 0, max 10 and v 5, level is
            // 127.5, giving 127. A flat wave (max equals min) paints black, and values outside the
            // range are clamped.
            const double level = max_ == min_ ? 0 : 255 * (v - min_) / (max_ - min_);
            p[0] = p[1] = p[2] = level <= 0 ? 0 : level >= 255 ? 255 : std::uint8_t(level);
        }
        return true;
    }

private:
    TVokPalette* palette_;
    double min_;
    double max_;
};

// The pixels of dstRect that lie in the bitmap.
TPixelRect clipToBitmap(const TPixelRect& r, const TRgbImage& bitmap) {
    // The result is empty (Left not below Right) when dstRect lies wholly outside the bitmap, and
    // then the drawing loops do nothing.
    return {std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, bitmap.width()),
            std::min(r.Bottom, bitmap.height())};
}

// Pixel edges map onto the range: column dst.Left onto Left, column dst.Right onto Right.
struct PixelMap {
    // The scale is range units per pixel: with dst columns 0..100 and range 0..50, sx_ is 0.5, so
    // column 10 maps to 5. When Top is above Bottom in the range, sy_ is negative, and the rows
    // run downward through the values.
    PixelMap(const TPixelRect& dst, const TDoubleRect& to)
        : dst_(dst), to_(to), sx_((to.Right - to.Left) / double(dst.Right - dst.Left)),
          sy_((to.Bottom - to.Top) / double(dst.Bottom - dst.Top)) {}
    double x(int column) const { return to_.Left + (column - dst_.Left) * sx_; }
    double y(int row) const { return to_.Top + (row - dst_.Top) * sy_; }

private:
    TPixelRect dst_;
    TDoubleRect to_;
    double sx_, sy_;
};

// The bounds may come in either order, and both are inclusive.
bool between(double v, double a, double b) {
    return v >= std::min(a, b) && v <= std::max(a, b);
}

} // namespace

void TDouble2DWave::drawToBitmap(TRgbImage& bitmap, TPixelPoint offset, TVokPalette* palette, bool xMirror,
                                 bool yMirror) {
    const ValueColours colours(*this, palette);
    // Only the rows and columns that land inside the bitmap after the offset are visited: for
    // example, offset.Y of -3 gives r0 = 3.
    const int r0 = std::max(0, -offset.Y), r1 = std::min(yLen_, bitmap.height() - offset.Y);
    const int i0 = std::max(0, -offset.X), i1 = std::min(xLen_, bitmap.width() - offset.X);
    for (int r = r0; r < r1; ++r) {
        // Bitmap rows grow downward, so without yMirror the wave's last row is drawn at the top
        // and the y axis points up.
        const int y = yMirror ? r : yLen_ - 1 - r;
        for (int i = i0; i < i1; ++i) {
            const int x = xMirror ? xLen_ - 1 - i : i;
            colours.paint(bitmap, offset.X + i, offset.Y + r, getValue(x, y));
        }
    }
}

void TDouble2DWave::drawToBitmap2(const TDoubleRect& range, TRgbImage& bitmap, const TPixelRect& dstRect,
                                  TVokPalette* palette, int howInterpolate) {
    const ValueColours colours(*this, palette);
    const TPixelRect clip = clipToBitmap(dstRect, bitmap);
    const PixelMap map(dstRect, range);
    for (int row = clip.Top; row < clip.Bottom; ++row)
        for (int column = clip.Left; column < clip.Right; ++column)
            colours.paint(bitmap, column, row, interpolate(map.x(column), map.y(row), howInterpolate));
}

void TDouble2DWave::drawToBitmapPolar(const TDoubleRect& range, const TDoubleRect& view, TRgbImage& bitmap,
                                      const TPixelRect& dstRect, TVokPalette* palette, int howInterpolate) {
    const ValueColours colours(*this, palette);
    const TPixelRect clip = clipToBitmap(dstRect, bitmap);
    const PixelMap map(dstRect, view);
    for (int row = clip.Top; row < clip.Bottom; ++row) {
        const double py = map.y(row);
        for (int column = clip.Left; column < clip.Right; ++column) {
            const double px = map.x(column);
            // The radius is measured from the view plane's origin, and range.Bottom..Top is the
            // band of radii that is drawn; pixels outside the band are left untouched.
            const double radius = std::hypot(px, py);
            if (!between(radius, range.Bottom, range.Top))
                continue;
            // atan2 gives -180..180; an angle axis running 0..360 finds the lower half one turn on.
            double angle = std::atan2(py, px) * kRadToDeg;
            // For example, a pixel straight below the origin gives -90; with an axis of 0..360 it
            // is retried as 270.
            if (!between(angle, range.Left, range.Right)) {
                angle += 360;
                if (!between(angle, range.Left, range.Right))
                    continue;
            }
            // Bit 0 is forced on, whatever mode the caller gave, because angle and radius here are
            // coordinates in the range's units rather than indexes.
            colours.paint(bitmap, column, row, interpolate(angle, radius, howInterpolate | 1));
        }
    }
}

} // namespace ordexa
