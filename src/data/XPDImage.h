#pragma once
// Scan images: the raster of one region of a scan in one of seven projections, with the image
// parameters the item keeps (frPlot .. frWF), drawn through a standard palette; and the 2-D wave of
// the same data for export.
//
// Implementation files: XPDImageGeometry.cpp (parameters, sizes, axes and the pixel-to-angle mapping
// of each projection), XPDImage.cpp (computing the values, the reusable pixel map, drawing, the 2-D
// wave), XPDImageFilters.cpp (normalisation, smoothing and high-pass of the computed rows and columns).
#include "support/RgbImage.h"
#include "waves/DimInfo.h"
#include "waves/Wave.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ordexa {

class IProgress;
class TDouble2DWave;
class TXPD;
class TXPSRegion;

// The projections, the values of frPlot.
enum TImagePlot : int {
    ipCartesian = 0,
    ipPolar = 1,
    ipPizza = 2,
    ipEnergyAzimuth = 3,
    ipEnergyPolar = 4,
    ipEnergyMomentum = 5,
    ipMomentum = 6,
};
inline constexpr int imagePlotCount = 7;

// The largest image we compute: beyond it a size is a wrong parameter, never a picture someone wants.
inline constexpr long long maxImagePixels = 1LL << 24;

// A pixel value in single precision: beyond its range an infinity, never an out-of-range conversion.
inline float toPixelValue(double v) {
    constexpr double largest = 3.4028234663852886e38;
    return v > largest ? HUGE_VALF : v < -largest ? -HUGE_VALF : float(v);
}

// The image parameters of the current region, read from the item.
struct TImageParams {
    int plot = 0;
    int expand = 1; // pixels per grid step, 1..20
    double rMin = 0, rMax = 100;
    bool absoluteRange = false;
    double aMin = 0, aMax = 1;
    double az1 = 0, az2 = 60; // measured sector the pizza repeats
    double rangeWidth = 360;  // width of one symmetry sector (0 reads as 360)
    bool mirror = false;
    double rotation = 0;
    double gamma = 0;
    int interpolation = 1; // 0 nearest grid value, else bilinear
    int palette = 0;
    bool xNorm = false, yNorm = false;
    bool feNorm = false;
    std::string fePos;
    double feWid = 0;
    bool xHighPass = false, yHighPass = false;
    double xHighPassWidth = 0, yHighPassWidth = 0;
    bool xSmooth = false, ySmooth = false;
    double xSmoothWidth = 0, ySmoothWidth = 0;
    double kmax = 2; // Å⁻¹ (0 reads as 2)
    double workFunction = 5.22;
    double polComp = 0; // frPolComp, below -9 read as 0

    static TImageParams fromItem(const TXPD& x);
};

// The projection's caption: "Cartesian", "Polar", "Full Pizza", "E vs. " and the azimuth or polar
// caption, "E vs. k||", "k||x vs. k||y"; "" for another number.
std::string imagePlotCaption(const TXPD& x, int plot);

// Where one pixel looks: the angles (degrees) and, for the energy maps, the energy; `valid` false
// when the pixel shows nothing.
struct TPixelSample {
    bool valid = false;
    double polar = 0;
    double azimuth = 0;
    double energy = 0;
};

// Size, axes and pixel mapping of one projection. Built for the scan's current region.
class TImageGeometry {
public:
    // width, height > 0 ask for a computed image of that many pixels over the same data (the circle
    // plots keep their aspect ratio and stay centred); 0 takes the size the parameters give.
    // EOrdexaError "cannot compute image: ..." for a size the parameters cannot give.
    TImageGeometry(const TXPD& x, const TImageParams& params, int width = 0, int height = 0);

    int plot() const { return plot_; }
    int lastColumn() const { return lastCol_; }
    int lastRow() const { return lastRow_; }
    const TDimInfo& dimX() const { return dimX_; }
    const TDimInfo& dimY() const { return dimY_; }
    // PizzaPrms [4]..[7].
    const double* axisParams() const { return prms_; }
    bool isCircle() const { return plot_ == ipPolar || plot_ == ipPizza || plot_ == ipMomentum; }
    bool readsGrid() const { return plot_ <= ipPizza || plot_ == ipMomentum; }

    // True when the scan holds no spectrum at all: the image is one pixel without a value.
    bool empty() const { return empty_; }
    TPixelSample sample(int column, int row) const;
    // Where the point at (polar, azimuth) shows: the column and row (row 0 the image's first row) in
    // the plane projections; in the maps along the energy the row of the angle they run along, with
    // the column NaN (the point is the whole row). False when the projection does not show the point
    // (E vs. k||, a momentum map below the work function, an empty scan).
    bool pixelOf(double polar, double azimuth, double& column, double& row) const;
    // Everything a pixel map built over this geometry depends on: what sample() reads, the grid's
    // ranges, steps and shape, the interpolation and the polar compensation. Two equal keys give the
    // same map.
    std::vector<double> mapKey(const TXPD& x) const;

private:
    void setCircle(const TXPD& x, int width, int height);
    double foldAzimuth(double phi, bool& valid) const;

    TImageParams p_;
    int plot_ = 0;
    bool empty_ = false;
    int lastCol_ = 0, lastRow_ = 0;
    TDimInfo dimX_, dimY_;
    double prms_[4] = {0, 1, 0, 1};
    // Data per pixel step along each axis and the starts.
    double x0_ = 0, dx_ = 1, y0_ = 0, dy_ = 1;
    // Circle plots: centre, and data per pixel of distance from it.
    double cx_ = 0, cy_ = 0, perPixel_ = 0;
    // The grid's ranges and the cursor.
    double polStart_ = 0, polEnd_ = 0, azStart_ = 0, azEnd_ = 0, polA_ = 0, azA_ = 0;
    // Energy maps: kinetic = binding ? excitation - E : E.
    bool binding_ = false;
    double excitation_ = 0;
    double momentumEnergy_ = 0; // plot 6: kinetic energy at the cursor's evaluation range
};

// The pixels of a grid-reading projection (0, 1, 2, 6) mapped once onto the grid: where each pixel
// reads the grid and what it is divided by. A redraw then only reads the grid's values; the mapping
// is computed again only when the geometry or the parameters change.
//
// A grid cell covers tens of pixels, so the map groups the pixels by the cell they read and by which of
// its corners their stencil takes (a slot). A redraw works out each slot's interpolation polynomial
// v00 + fa·(v10 − v00) + fb·((v01 − v00) + fa·(v11 − v01 − v10 + v00)) once, and a pixel only evaluates
// its slot's polynomial at its own fractions, in single precision like the pixels themselves: a pixel
// agrees with the per-pixel interpolation to a few single-precision steps of its cell's corner values,
// a nearest-point pixel is its grid value rounded to single precision. A slot with a corner it uses
// without a value gives no value. The rows are shared out among the processor's cores.
class TImagePixelMap {
public:
    TImagePixelMap(const TXPD& x, const TImageGeometry& geometry, const TImageParams& params);

    int width() const { return width_; }
    int height() const { return height_; }
    // The values of the current region's grid points, [polar row][azimuth], row length the longest row.
    // Points without a value are NaN.
    struct Grid {
        int rows = 0, points = 0;
        std::vector<double> values; // (rows + 2) x (points + 2), NaN beyond the grid
        double at(int a, int p) const { return values[std::size_t(p) * std::size_t(points + 2) + std::size_t(a)]; }
    };
    static Grid readGrid(TXPD& x);
    // Pixel values, row 0 first, NaN where invalid. The grid must have the shape of the scan the map
    // was made for (EOrdexaError otherwise).
    void apply(const Grid& grid, std::vector<std::vector<float>>& rows) const;

private:
    // A grid cell (the index in Grid::values of its point below left) and the steps a stencil takes
    // from it.
    struct Slot {
        std::uint32_t cell = 0;
        bool valid = false;
        bool alongAz = false;
        bool alongPol = false;
    };
    // The slots' polynomial coefficients for one grid, four floats per slot.
    std::vector<float> slotCoefficients(const Grid& grid) const;

    // The columns of a row that the map keeps, and where they start in the per-pixel lists; the
    // columns outside show no value.
    struct RowSpan {
        int first = 0, count = 0;
        std::size_t offset = 0;
    };

    int width_ = 0, height_ = 0;
    int gridRows_ = 0, gridStride_ = 0;
    std::vector<Slot> slots_;                // slot 0 is the one of pixels without a value
    std::vector<RowSpan> rowSpans_;
    // Per kept pixel, row 0 first: its slot, the fractions towards az + 1 and pol + 1, the divisor
    // (none when every divisor is 1).
    std::vector<std::uint32_t> pixelSlots_;
    std::vector<float> fa_, fb_;
    std::vector<double> compensation_;
};

// The cursor the scan views left in the form (frPol, frAz), clamped into the grid, as the scan's
// current point with its angles: where the views and ordexa-cli cut the energy maps.
void applyFormCursor(TXPD& x);

// The pixel map a view keeps between its images: computeImage builds it again only when its key
// (TImageGeometry::mapKey) changed, so a change of the values alone costs one pass over the grid.
struct TImageMapCache {
    std::vector<double> key;
    std::unique_ptr<TImagePixelMap> map;
    int builds = 0; // how often a map was built
};

// Computes ImgData, PizzaPrms and the image axes of the current region (nothing without one);
// progress, when given, receives percentages. width/height as for TImageGeometry.
// `axisX`/`axisY` receive the image axes when given. With `cache` the grid-reading projections reuse
// its pixel map while the geometry stays the same.
void computeImage(TXPD& x, IProgress* progress = nullptr, int width = 0, int height = 0,
                  TDimInfo* axisX = nullptr, TDimInfo* axisY = nullptr, TImageMapCache* cache = nullptr);

// The last step of the Cartesian and energy images, in this order: "Y" and "X" normalisation by the
// mean of the valid values, then X and Y Gaussian smoothing and X and Y high-pass (widths times the
// expansion, in pixels; invalid pixels count as 0 and become numbers). Progress per line.
void filterImageRows(std::vector<std::vector<float>>& rows, const TImageParams& params, IProgress* progress);

// The colour scale of the image parameters: the relative range over PizzaPrms [0]..[1] or the
// absolute one.
void imageColorRange(const TXPD& x, const TImageParams& params, double& minimum, double& maximum);

// The current region's ImgData as a picture of (last column + 1) x (last row + 1): pixel (c, r) at
// (c, last row - r), white for NaN, else the standard palette's colour between minimum and maximum
// (equal values take PizzaPrms [0] and [1]).
TRgbImage drawImage(const TXPD& x, int palette, double gamma, double minimum, double maximum,
                    IProgress* progress = nullptr);

// The current region's computed image as a 2-D wave of (pixels per row) x (rows), pixel (c, r) of
// row r at (c, r), NaN kept, with the image axes as its dimensions; palettes 0, 1 and 2 name the
// wave's palette "Grays", "YellowHot" and "BlueHot", others none. Null before an image was computed.
std::unique_ptr<TDouble2DWave> imageDataWave(const TXPD& x, const TDimInfo& axisX, const TDimInfo& axisY, int palette);

// The current region's computed image as one curve per row, row 0 first, one point per pixel: X of
// pixel i = EStart + i·EStep / expansion (the region's energy window; the expansion the image is
// computed with, 1 .. 20), Y the pixel's value with NaN kept. Empty before an image was computed.
std::vector<TWave> imageRowWaves(const TXPD& x);

// A new 2-D wave of the current region's data in the current projection.
std::unique_ptr<TDouble2DWave> make2DWave(TXPD& x);

} // namespace ordexa
