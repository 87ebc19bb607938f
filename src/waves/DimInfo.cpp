/*
 * Converts between grid indexes and axis values by the linear rule start + index·step, for single
 * numbers, points and rectangles, each coordinate through its own axis.
 */
#include "waves/DimInfo.h"

namespace ordexa {

double DimIndex2Value(const TDimInfo& dim, double index) {
    return dim.start + index * dim.step;
}

// Inverts the rule: with start 10 and step 0.5, value 11 gives index 2; a step of 0 gives an
// infinite or NaN index.
double DimValue2Index(const TDimInfo& dim, double value) {
    return (value - dim.start) / dim.step;
}

TDoublePoint DimIndex2Value(const TDimInfo dims[2], TDoublePoint p) {
    return {DimIndex2Value(dims[0], p.X), DimIndex2Value(dims[1], p.Y)};
}

TDoublePoint DimValue2Index(const TDimInfo dims[2], TDoublePoint p) {
    return {DimValue2Index(dims[0], p.X), DimValue2Index(dims[1], p.Y)};
}

TDoubleRect DimIndex2Value(const TDimInfo dims[2], const TDoubleRect& r) {
    return {DimIndex2Value(dims[0], r.Left), DimIndex2Value(dims[1], r.Top), DimIndex2Value(dims[0], r.Right),
            DimIndex2Value(dims[1], r.Bottom)};
}

TDoubleRect DimValue2Index(const TDimInfo dims[2], const TDoubleRect& r) {
    return {DimValue2Index(dims[0], r.Left), DimValue2Index(dims[1], r.Top), DimValue2Index(dims[0], r.Right),
            DimValue2Index(dims[1], r.Bottom)};
}

} // namespace ordexa
