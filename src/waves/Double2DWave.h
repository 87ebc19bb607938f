#pragma once
// TDouble2DWave: a rectangular grid of doubles with a scaled axis per dimension. It carries computed
// scan images, detector images and the data handed to plug-ins, and draws itself through a palette.
//
// Implementation files by topic: Double2DWave.cpp (size, values, statistics, interpolation, slices,
// profiles), Double2DWaveFilters.cpp (smooth, local equalisation), Double2DWaveDraw.cpp (drawing
// through a palette), Double2DWaveText.cpp (the numeric-table reader), Double2DWaveItx.cpp (Igor Text).
#include "support/RgbImage.h"
#include "waves/DimInfo.h"
#include "waves/Wave.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ordexa {

class IProgress;
class TVokPalette;

// The flat view of a 2-D wave: values at pdata[x + y·xLen], read and written in place.
struct TWave2DRecord {
    std::int32_t xLen = 0;
    std::int32_t yLen = 0;
    double* pdata = nullptr;
};

class TDouble2DWave {
public:
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

    bool statValid = false;
    std::string Name;
    std::string Note;
    // xLen·yLen values, (x, y) at x + y·xLen; NaN = no value. Resize only through setSize.
    std::vector<double> Data;
    TDimInfo DimInfo[2];
    TWaveStat stat;
    // The name of the palette to draw with.
    std::string Palette;

    TDouble2DWave() = default;
    TDouble2DWave(int xSize, int ySize);
    // Same axes, name, note, palette and size; the values too when copyData, else all 0.
    static std::unique_ptr<TDouble2DWave> createCopy(const TDouble2DWave& w, bool copyData);

    // Negative sizes count as 0. Existing values keep their storage positions; new ones are 0.
    void setSize(int XSize, int YSize);
    int xLen() const { return xLen_; }
    int yLen() const { return yLen_; }
    // xLen for dimension 0, yLen for 1, -1 for any other.
    int getSize(int dim) const;

    // NaN outside the grid.
    double getValue(int x, int y) const;
    // Ignored outside the grid (statistics stay valid).
    void setValue(int x, int y, double v);
    bool isSameSize(const TDouble2DWave* w) const;
    TWave2DRecord getRecord();

    // --- statistics --------------------------------------------------------------------------------

    void calcStat();
    // Statistics of the values inside `range`: in index space widened to whole indexes, or, when
    // polar, of the points whose (x as angle in degrees, y as radius) lie in the range in the plane.
    TWaveStat calcStatFromRange(const TDoubleRect& range, bool polar) const;

    // --- interpolation -----------------------------------------------------------------------------

    // how bit 0: x and y are axis values (else indexes); bits 1-2: 0 floor, 1 nearest, 2 bilinear,
    // 3 gives 0. NaN outside the grid.
    double interpolate(double x, double y, int how) const;
    double interpolate(TDoublePoint xy, int how) const { return interpolate(xy.X, xy.Y, how); }

    // --- slices and profiles -----------------------------------------------------------------------

    // The values along dimension dim at index sliceIndex of the other one, X the axis values of dim;
    // nullptr for dim outside 0..1.
    std::unique_ptr<TWave> getSlice(int dim, int sliceIndex) const;
    // Writes src's Y values along dimension dim at sliceIndex of the other one. srcIndexOffset is
    // kept for callers and not used.
    void setSlice(int dim, int sliceIndex, int srcIndexOffset, const TWave& src);
    // Element-wise sum; false (nothing changed) when the sizes differ.
    bool add(const TDouble2DWave& w);
    // dim 1: the sum of every column (xLen points over the x axis); dim 0: the sum of every row;
    // nullptr otherwise. `how` is reserved.
    std::unique_ptr<TWave> reduce(int dim, int how = 0) const;
    // Scales value (x, y) by w.Y[x] (dim 0) or w.Y[y] (dim 1); nothing when w's length differs.
    void multiplyDim(int dim, const TWave& w);
    // Shifts slice s along dim by w.Y[s] in axis units and resamples it onto the grid linearly;
    // nothing when w is shorter than the other dimension.
    void shiftSlices(int dim, const TWave& w);

    // --- local filters -----------------------------------------------------------------------------

    // Weighted mean over the window of half-widths xWid, yWid (axis units, or the polar plane);
    // progress receives 100·column/xLen before each column and 0 at the end.
    void smooth(double xWid, double yWid, bool polar, int how, IProgress* progress = nullptr);
    // The centre's relative position within its weighted neighbourhood, 0..1.
    void localEqualization(double xWid, double yWid, bool polar, int how, IProgress* progress = nullptr);

    // --- drawing -----------------------------------------------------------------------------------
    // With a palette its min and max become the wave's statistics; without one the pixel is grey,
    // level 255·(v − min)/(max − min) (0 when max = min). A NaN value leaves its pixel as it was.

    // Pixel (offset.X + i, offset.Y + r) shows column i (xLen − 1 − i when xMirror) and row
    // yLen − 1 − r (r when yMirror): y grows upward unless yMirror.
    void drawToBitmap(TRgbImage& bitmap, TPixelPoint offset, TVokPalette* palette, bool xMirror, bool yMirror);
    // Pixel columns dstRect.Left..Right map linearly onto range.Left..Right and rows Top..Bottom
    // onto range.Top..Bottom (axis values); each pixel shows interpolate(point, howInterpolate).
    void drawToBitmap2(const TDoubleRect& range, TRgbImage& bitmap, const TPixelRect& dstRect, TVokPalette* palette,
                       int howInterpolate);
    // As drawToBitmap2 over the plane rectangle `view`; a pixel is drawn where its polar form
    // (angle in degrees, radius) lies in `range` (x angle, y radius).
    void drawToBitmapPolar(const TDoubleRect& range, const TDoubleRect& view, TRgbImage& bitmap,
                           const TPixelRect& dstRect, TVokPalette* palette, int howInterpolate);

    // --- files -------------------------------------------------------------------------------------

    // A numeric table: the first block of rows with the largest field count, rows along x and
    // fields along y. A file without rows leaves the wave as it was; the axes are not changed.
    void loadFromTXT(const std::filesystem::path& fileName);
    void loadFromTXTLines(const StringList& lines);
    // Igor Text: one WAVES/D/N=(xLen,yLen) block (a line per x index), the scaling of both axes, the
    // note, the image and its colour table. An empty waveName is the file name up to its first ".";
    // the name is written as a liberal name (IgorText.h).
    void saveToITX(const std::filesystem::path& fileName, const std::string& waveName) const;
    // Reads the two-dimensional wave named waveName (any, when empty) with its scaling and note.
    // Sizes are checked against the file before anything is allocated. A file named *.ibw is an Igor
    // binary wave (IgorBinary.h), read whatever its wave is called.
    void loadFromITX(const std::filesystem::path& fileName, const std::string& waveName);
    void loadFromITXLines(const StringList& lines, const std::string& waveName, std::string_view fileName,
                          std::size_t fileBytes);

private:
    int xLen_ = 0;
    int yLen_ = 0;
};

} // namespace ordexa
