#pragma once
// Axes and geometry of 2-D data: the scaled axis of one dimension, value statistics, points and
// rectangles in data space, and the conversions between index and value.
#include <string>

namespace ordexa {

// One axis: the value of index i is start + i·step.
struct TDimInfo {
    double start = 0;
    double step = 1;
    std::string caption;
    std::string units;
    bool reverse = false;
};

struct TWaveStat {
    double min = 0;
    double max = 0;
    int Count = 0;
    int NaNCount = 0;
};

struct TDoublePoint {
    double X = 0;
    double Y = 0;
};

// In data space rectangles run bottom to top: Top is the larger y value.
struct TDoubleRect {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
};

// Index ↔ value along one axis, for points (x by dimension 0, y by 1) and rectangles (Left/Right by
// dimension 0, Top/Bottom by 1).
double DimIndex2Value(const TDimInfo& dim, double index);
double DimValue2Index(const TDimInfo& dim, double value);
TDoublePoint DimIndex2Value(const TDimInfo dims[2], TDoublePoint p);
TDoublePoint DimValue2Index(const TDimInfo dims[2], TDoublePoint p);
TDoubleRect DimIndex2Value(const TDimInfo dims[2], const TDoubleRect& r);
TDoubleRect DimValue2Index(const TDimInfo dims[2], const TDoubleRect& r);

} // namespace ordexa
