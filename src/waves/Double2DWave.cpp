/*
 * Holds the grid's values in Data, x fastest. Every change that could alter them sets statValid
 * false, so calcStat must run again before stat is trusted. Reads go through getValue, which
 * answers NaN off the grid, and interpolation, slices and profiles are built on it. shiftSlices
 * combines getSlice, TWave resampling and setSlice. Axis values enter through DimInfo and the
 * index/value conversions.
 */
#include "waves/Double2DWave.h"

#include "support/NumberText.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ordexa {

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180;

// Linear mix where t = 0 gives b and t = 1 gives a exactly, so that a point on the grid never
// borrows its neighbour's NaN.
double lin(double a, double b, double t) {
    // Exact ends let a point on a grid line, or at the last index, skip the neighbour beyond it:
    // lin(NaN, 5, 0) is 5.
    if (t == 0)
        return b;
    if (t == 1)
        return a;
    if (std::isnan(a) || std::isnan(b))
        return TDouble2DWave::NaN;
    return b * (1 - t) + t * a;
}

// Whole-number index bounds [lo, hi] of [a, b] clipped to 0..len-1; false when nothing is left.
bool clipIndexRange(double a, double b, int len, int& lo, int& hi) {
    if (std::isnan(a) || std::isnan(b) || len <= 0)
        return false;
    // Widens to whole indexes and clips: a = 2.3, b = 5.6 with len 5 gives 2 .. 4. A range wholly
    // outside the grid, such as 7 .. 9, gives false.
    const double from = std::max(std::floor(std::min(a, b)), 0.0);
    const double to = std::min(std::ceil(std::max(a, b)), double(len - 1));
    if (from > to)
        return false;
    lo = int(from);
    hi = int(to);
    return true;
}

} // namespace

// --- construction and size ---------------------------------------------------------------------------

TDouble2DWave::TDouble2DWave(int xSize, int ySize) {
    setSize(xSize, ySize);
}

std::unique_ptr<TDouble2DWave> TDouble2DWave::createCopy(const TDouble2DWave& w, bool copyData) {
    auto copy = std::make_unique<TDouble2DWave>();
    copy->Name = w.Name;
    copy->Note = w.Note;
    copy->Palette = w.Palette;
    copy->DimInfo[0] = w.DimInfo[0];
    copy->DimInfo[1] = w.DimInfo[1];
    // setSize comes first so that, without copyData, the copy holds zeros of the right size.
    copy->setSize(w.xLen_, w.yLen_);
    if (copyData) {
        // Data replaces the zeros wholesale; it already has xLen·yLen values.
        copy->Data = w.Data;
        copy->stat = w.stat;
        copy->statValid = w.statValid;
    }
    return copy;
}

void TDouble2DWave::setSize(int XSize, int YSize) {
    xLen_ = std::max(XSize, 0);
    yLen_ = std::max(YSize, 0);
    // resize keeps the flat order, so a changed xLen moves values: going from 3×2 to 2×3, the
    // value at (0, 1), stored at 3, becomes (1, 1).
    Data.resize(std::size_t(xLen_) * std::size_t(yLen_), 0.0);
    statValid = false;
}

int TDouble2DWave::getSize(int dim) const {
    return dim == 0 ? xLen_ : dim == 1 ? yLen_ : -1;
}

double TDouble2DWave::getValue(int x, int y) const {
    if (x < 0 || y < 0 || x >= xLen_ || y >= yLen_)
        return NaN;
    return Data[std::size_t(x) + std::size_t(y) * std::size_t(xLen_)];
}

void TDouble2DWave::setValue(int x, int y, double v) {
    if (x < 0 || y < 0 || x >= xLen_ || y >= yLen_)
        return;
    Data[std::size_t(x) + std::size_t(y) * std::size_t(xLen_)] = v;
    statValid = false;
}

bool TDouble2DWave::isSameSize(const TDouble2DWave* w) const {
    return w && w->xLen_ == xLen_ && w->yLen_ == yLen_;
}

TWave2DRecord TDouble2DWave::getRecord() {
    // The pointer is into Data, so a later setSize may invalidate it; an empty grid gives nullptr.
    return {xLen_, yLen_, Data.empty() ? nullptr : Data.data()};
}

// --- statistics --------------------------------------------------------------------------------------

void TDouble2DWave::calcStat() {
    // Count takes every point, NaN included; a wave without any number leaves min above max.
    stat = {1.7e308, -1.7e308, xLen_ * yLen_, 0};
    for (double v : Data) {
        if (std::isnan(v)) {
            ++stat.NaNCount;
            continue;
        }
        stat.min = std::min(stat.min, v);
        stat.max = std::max(stat.max, v);
    }
    statValid = true;
}

TWaveStat TDouble2DWave::calcStatFromRange(const TDoubleRect& range, bool polar) const {
    TWaveStat s{1e300, -1e300, 0, 0};
    auto count = [&s](double v) {
        ++s.Count;
        if (std::isnan(v)) {
            ++s.NaNCount;
            return;
        }
        s.min = std::min(s.min, v);
        s.max = std::max(s.max, v);
    };
    if (!polar) {
        // In index space Bottom and Top may come out in either order; clipIndexRange sorts each
        // pair.
        const TDoubleRect r = DimValue2Index(DimInfo, range);
        int x0, x1, y0, y1;
        if (!clipIndexRange(r.Left, r.Right, xLen_, x0, x1) || !clipIndexRange(r.Bottom, r.Top, yLen_, y0, y1))
            return s;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                count(getValue(x, y));
        return s;
    }
    // Plane bounds are sorted first, so the rectangle's corner order does not matter; every grid
    // point is converted and tested.
    const double left = std::min(range.Left, range.Right), right = std::max(range.Left, range.Right);
    const double bottom = std::min(range.Bottom, range.Top), top = std::max(range.Bottom, range.Top);
    for (int y = 0; y < yLen_; ++y) {
        const double radius = DimIndex2Value(DimInfo[1], y);
        for (int x = 0; x < xLen_; ++x) {
            const double angle = DimIndex2Value(DimInfo[0], x) * kDegToRad;
            const double px = radius * std::cos(angle), py = radius * std::sin(angle);
            if (px >= left && px <= right && py >= bottom && py <= top)
                count(getValue(x, y));
        }
    }
    return s;
}

// --- interpolation -----------------------------------------------------------------------------------

double TDouble2DWave::interpolate(double x, double y, int how) const {
    if (how & 1) {
        x = DimValue2Index(DimInfo[0], x);
        y = DimValue2Index(DimInfo[1], y);
    }
    // Indexes computed from axis values land a rounding error off the grid point they mean.
    x = roundHalfEven(x * 1e6) / 1e6;
    y = roundHalfEven(y * 1e6) / 1e6;
    // how 5 means axis values with bilinear; how 2 means indexes with nearest.
    const int mode = (how >> 1) & 3;
    if (mode == 3)
        return 0;
    // Indexes far outside the grid (or not numbers) are rejected before they become integers.
    auto at = [this](double xi, double yi) {
        // The negated test also catches NaN, which would otherwise reach the int conversion.
        if (!(xi >= 0 && yi >= 0 && xi < xLen_ && yi < yLen_))
            return NaN;
        return getValue(int(xi), int(yi));
    };
    if (mode == 0)
        return at(std::floor(x), std::floor(y));
    if (mode == 1)
        return at(roundHalfEven(x), roundHalfEven(y));
    const double x0 = std::floor(x), y0 = std::floor(y);
    const double fx = x - x0, fy = y - y0;
    const double lower = lin(at(x0 + 1, y0), at(x0, y0), fx);
    // On a grid row the upper row is not read, so the top row interpolates without touching y0 + 1
    // beyond the grid.
    if (fy == 0)
        return lower;
    const double upper = lin(at(x0 + 1, y0 + 1), at(x0, y0 + 1), fx);
    return lin(upper, lower, fy);
}

// --- slices and profiles -----------------------------------------------------------------------------

std::unique_ptr<TWave> TDouble2DWave::getSlice(int dim, int sliceIndex) const {
    if (dim != 0 && dim != 1)
        return nullptr;
    const int n = getSize(dim);
    auto w = TWave::create(n);
    for (int i = 0; i < n; ++i) {
        w->X[i] = DimIndex2Value(DimInfo[dim], i);
        // A sliceIndex outside the other dimension gives a slice of NaN values.
        w->Y[i] = dim == 0 ? getValue(i, sliceIndex) : getValue(sliceIndex, i);
    }
    return w;
}

void TDouble2DWave::setSlice(int dim, int sliceIndex, int /*srcIndexOffset*/, const TWave& src) {
    if (dim != 0 && dim != 1)
        return;
    // Writes only as many points as both lengths allow; setValue drops writes that fall off the
    // grid.
    const int n = std::min(getSize(dim), src.N());
    for (int i = 0; i < n; ++i) {
        if (dim == 0)
            setValue(i, sliceIndex, src.Y[i]);
        else
            setValue(sliceIndex, i, src.Y[i]);
    }
}

bool TDouble2DWave::add(const TDouble2DWave& w) {
    if (!isSameSize(&w))
        return false;
    for (std::size_t i = 0; i < Data.size(); ++i)
        Data[i] += w.Data[i];
    statValid = false;
    return true;
}

std::unique_ptr<TWave> TDouble2DWave::reduce(int dim, int /*how*/) const {
    if (dim != 0 && dim != 1)
        return nullptr;
    // dim names the dimension summed over; the profile runs along the other one.
    const int along = 1 - dim;
    const int n = getSize(along);
    auto w = TWave::create(n);
    for (int i = 0; i < n; ++i) {
        w->X[i] = DimIndex2Value(DimInfo[along], i);
        double sum = 0;
        for (int k = 0; k < getSize(dim); ++k)
            sum += along == 0 ? getValue(i, k) : getValue(k, i);
        w->Y[i] = sum;
    }
    return w;
}

void TDouble2DWave::multiplyDim(int dim, const TWave& w) {
    if ((dim != 0 && dim != 1) || w.N() != getSize(dim))
        return;
    for (int y = 0; y < yLen_; ++y)
        for (int x = 0; x < xLen_; ++x)
            Data[std::size_t(x) + std::size_t(y) * std::size_t(xLen_)] *= w.Y[dim == 0 ? x : y];
    statValid = false;
}

void TDouble2DWave::shiftSlices(int dim, const TWave& w) {
    if (dim != 0 && dim != 1)
        return;
    const int slices = getSize(1 - dim);
    if (w.N() < slices)
        return;
    for (int s = 0; s < slices; ++s) {
        // Each slice is read, shifted and sampled at the unshifted axis values before it is
        // written back. Slices are independent, so the order of s does not matter.
        auto slice = getSlice(dim, s);
        slice->shiftX(w.Y[s]);
        TWave resampled(slice->N());
        for (int i = 0; i < slice->N(); ++i)
            resampled.Y[i] = slice->interpolateByX(DimIndex2Value(DimInfo[dim], i));
        setSlice(dim, s, 0, resampled);
    }
}

} // namespace ordexa
