#pragma once
// The local filters of 2-D data (weighted smoothing and local equalisation), on a plain grid view.
//
// This file and its .cpp use the standard library only: the same source is compiled into the 2-D
// wave and into the image-filter plug-in, so that both give the same numbers to the last bit.
#include <cstddef>

namespace ordexa::filters2d {

// Values at x + y·xLen (x fastest); the axis value of index i is start + i·step.
struct GridView {
    const double* data = nullptr;
    int xLen = 0;
    int yLen = 0;
    double xStart = 0;
    double xStep = 1;
    double yStart = 0;
    double yStep = 1;
};

enum class Filter { Smooth, LocalEqualization };

// Called with 100·column/xLen before each column and with 0 at the end; returning true stops the
// filter.
using ProgressFn = bool (*)(void* context, double percent);

// The weight of a point at normalised elliptical distance r (0 at the centre, 1 on the window's
// edge): how 1 → 1 − r, 2 → (1 − r)², 3 → √(1 − r), each 0 beyond the edge; any other how → 1.
double windowWeight(double r, int how);

// Filters every point that has a value, with the window of half-widths xWid and yWid centred on it
// (in axis units, or in the polar plane x′ = y·cos x°, y′ = y·sin x° when polar is set), and writes
// xLen·yLen results to `out` (which must not overlap the data). Points without a value give NaN.
// A width of 0 keeps the window to the points on the centre's own line. Returns false when the
// progress callback asked to stop; `out` is then incomplete.
bool filter2D(Filter which, const GridView& grid, double xWid, double yWid, bool polar, int how, double* out,
              ProgressFn progress = nullptr, void* context = nullptr);

} // namespace ordexa::filters2d
