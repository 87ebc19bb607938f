// TDouble2DWave: values and size, statistics, interpolation, slices and profiles, local filters and the
// numeric-table reader.
#include "waves/Double2DWave.h"
#include "support/Progress.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestHelpers.h"
#include "WaveTestHelpers.h"

#include <cmath>
#include <fstream>
#include <vector>

namespace ordexa {
namespace {

using test::NaN;

// A wave of xLen columns and yLen rows whose values are given row by row, bottom row first.
TDouble2DWave grid(int xLen, int yLen, std::vector<double> rows) {
    TDouble2DWave w(xLen, yLen);
    w.Data = std::move(rows);
    return w;
}

MATCHER_P(SameDouble, expected, "") {
    return (std::isnan(arg) && std::isnan(expected)) || arg == expected;
}

// --- values and size ---------------------------------------------------------------------------------

TEST(Double2DWaveValues, OutsideTheGridGetIsNaNAndSetChangesNothing) {
    TDouble2DWave w = grid(2, 2, {1, 2, 3, 4});
    w.calcStat();
    for (auto [x, y] : std::initializer_list<std::pair<int, int>>{{2, 0}, {0, -1}, {-1, 0}, {0, 2}}) {
        EXPECT_TRUE(std::isnan(w.getValue(x, y))) << x << "," << y;
        w.setValue(x, y, 99);
    }
    EXPECT_EQ(w.Data, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_TRUE(w.statValid);
    w.setValue(1, 1, 5);
    EXPECT_EQ(w.getValue(1, 1), 5);
    EXPECT_EQ(w.Data[3], 5);
    EXPECT_FALSE(w.statValid);
    EXPECT_EQ(w.getSize(0), 2);
    EXPECT_EQ(w.getSize(2), -1);
}

TEST(Double2DWaveValues, SetSizeKeepsStorageOrderAndCopyKeepsAxes) {
    TDouble2DWave w = grid(2, 2, {1, 2, 3, 4});
    w.DimInfo[0] = {10, 0.5, "Azimuth", "deg", false};
    w.Name = "img";
    w.setSize(3, 2);
    EXPECT_EQ(w.Data, (std::vector<double>{1, 2, 3, 4, 0, 0}));
    EXPECT_EQ(w.getValue(0, 1), 4);

    auto shape = TDouble2DWave::createCopy(w, false);
    EXPECT_TRUE(shape->isSameSize(&w));
    EXPECT_EQ(shape->Data, std::vector<double>(6, 0.0));
    EXPECT_EQ(shape->DimInfo[0].caption, "Azimuth");
    EXPECT_EQ(shape->DimInfo[0].start, 10);
    EXPECT_EQ(shape->Name, "img");
    EXPECT_EQ(TDouble2DWave::createCopy(w, true)->Data, w.Data);
    EXPECT_FALSE(w.isSameSize(nullptr));

    TWave2DRecord r = w.getRecord();
    EXPECT_EQ(r.xLen, 3);
    EXPECT_EQ(r.yLen, 2);
    EXPECT_EQ(r.pdata, w.Data.data());
}

// --- statistics --------------------------------------------------------------------------------------

TEST(Double2DWaveStat, CountsNaNsAndFindsTheRange) {
    TDouble2DWave w = grid(3, 2, {4, NaN, -2, 7, NaN, 0});
    w.calcStat();
    EXPECT_EQ(w.stat.min, -2);
    EXPECT_EQ(w.stat.max, 7);
    EXPECT_EQ(w.stat.Count, 6);
    EXPECT_EQ(w.stat.NaNCount, 2);
    EXPECT_TRUE(w.statValid);
}

TEST(Double2DWaveStat, RangeIsWidenedToWholeIndexesNormalisedAndClipped) {
    // x values 0, 10, 20, 30; y values 0, 1, 2.
    TDouble2DWave w = grid(4, 3, {1, 2, 3, 4, 5, 6, NaN, 8, 9, 10, 11, 12});
    w.DimInfo[0].step = 10;
    // x 11..19 widens to indexes 1..2, y 0.5..0.2 (given top below bottom) to rows 0..1.
    TWaveStat s = w.calcStatFromRange({19, 0.2, 11, 0.5}, false);
    EXPECT_EQ(s.Count, 4);
    EXPECT_EQ(s.NaNCount, 1);
    EXPECT_EQ(s.min, 2);
    EXPECT_EQ(s.max, 6);
    // A range beyond the grid is clipped to it.
    s = w.calcStatFromRange({-100, 100, 1000, -5}, false);
    EXPECT_EQ(s.Count, 12);
    EXPECT_EQ(s.max, 12);
    // Entirely outside: the start values remain.
    s = w.calcStatFromRange({100, 10, 200, 5}, false);
    EXPECT_EQ(s.Count, 0);
    EXPECT_EQ(s.min, 1e300);
    EXPECT_EQ(s.max, -1e300);
}

TEST(Double2DWaveStat, PolarRangeSelectsPointsByTheirPlanePosition) {
    // Angles 0, 90, 180, 270 degrees; radii 1 (values 1..4) and 2 (values 5..8).
    TDouble2DWave w = grid(4, 2, {1, 2, 3, 4, 5, 6, 7, 8});
    w.DimInfo[0].step = 90;
    w.DimInfo[1].start = 1;
    // x in 0..3, y in -0.5..3 (Top and Bottom given the wrong way round): (1, 0), (2, 0) and the
    // points at 90 degrees, whose plane x is a rounding error above 0.
    TWaveStat s = w.calcStatFromRange({0, -0.5, 3, 3}, true);
    EXPECT_EQ(s.Count, 4);
    EXPECT_EQ(s.NaNCount, 0);
    EXPECT_EQ(s.min, 1);
    EXPECT_EQ(s.max, 6);
}

// --- interpolation -----------------------------------------------------------------------------------

TEST(Double2DWaveInterpolate, ModesOnASmallGrid) {
    // 3 x 2, x axis start 10 step 2, y axis start 0 step 1.
    TDouble2DWave w = grid(3, 2, {0, 10, NaN, 100, 110, 120});
    w.DimInfo[0] = {10, 2, "", "", false};
    struct Case {
        double x, y;
        int how;
        double expected;
    };
    const Case cases[] = {
        {0.6, 0.6, 0, 0},       // floor
        {0.6, 0.6, 2, 110},     // nearest
        {0.5, 0.5, 2, 0},       // nearest rounds ties to even: (0, 0)
        {1.5, 0.5, 2, NaN},     // ... and 1.5 to 2: (2, 0) holds NaN
        {0.5, 0, 4, 5},         // bilinear along a row
        {0.5, 0.5, 4, 55},      // bilinear inside a cell
        {1, 0, 4, 10},          // on a grid point whose right neighbour is NaN
        {1.5, 0, 4, NaN},       // between a value and a NaN
        {2, 1, 4, 120},         // the last point
        {0.9999999, 0, 0, 10},  // indexes are rounded to 6 decimals before the floor
        {3, 0, 0, NaN},         // outside
        {-0.5, 0, 0, NaN},      // floor of -0.5 is -1: outside
        {1e300, 0, 4, NaN},     // far outside
        {NaN, 0, 2, NaN},       // not a number
        {0.5, 0.5, 6, 0},       // mode 3
        {12, 1, 1, 110},        // axis values: x 12 is index 1
        {11, 0.5, 5, 55},       // axis values, bilinear
        {13, 1, 5, 115},        // axis values, bilinear on the top row
    };
    for (const Case& c : cases)
        EXPECT_THAT(w.interpolate(c.x, c.y, c.how), SameDouble(c.expected))
            << "x=" << c.x << " y=" << c.y << " how=" << c.how;
    EXPECT_EQ(w.interpolate(TDoublePoint{0.5, 0.5}, 4), 55);
}

// --- slices and profiles -----------------------------------------------------------------------------

TEST(Double2DWaveProfiles, ReduceSumsColumnsOrRowsAndNaNSpoilsItsSum) {
    TDouble2DWave w = grid(3, 2, {1, 2, NaN, 10, 20, 30});
    w.DimInfo[0] = {5, 1, "", "", false};
    w.DimInfo[1] = {-1, 0.5, "", "", false};
    auto columns = w.reduce(1);
    ASSERT_EQ(columns->N(), 3);
    EXPECT_EQ(columns->X, (std::vector<double>{5, 6, 7}));
    EXPECT_EQ(columns->Y[0], 11);
    EXPECT_EQ(columns->Y[1], 22);
    EXPECT_TRUE(std::isnan(columns->Y[2]));
    auto rows = w.reduce(0);
    ASSERT_EQ(rows->N(), 2);
    EXPECT_EQ(rows->X, (std::vector<double>{-1, -0.5}));
    EXPECT_TRUE(std::isnan(rows->Y[0]));
    EXPECT_EQ(rows->Y[1], 60);
    EXPECT_EQ(w.reduce(2), nullptr);
}

TEST(Double2DWaveProfiles, SlicesReadAndWriteAlongEitherDimension) {
    TDouble2DWave w = grid(3, 2, {1, 2, 3, 4, 5, 6});
    w.DimInfo[1] = {100, -10, "", "", false};
    auto row = w.getSlice(0, 1);
    EXPECT_EQ(row->X, (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(row->Y, (std::vector<double>{4, 5, 6}));
    auto column = w.getSlice(1, 2);
    EXPECT_EQ(column->X, (std::vector<double>{100, 90}));
    EXPECT_EQ(column->Y, (std::vector<double>{3, 6}));
    EXPECT_EQ(w.getSlice(-1, 0), nullptr);

    w.setSlice(1, 0, 7, test::makeWave({0, 1, 2}, {-1, -2, -3})); // longer than the column
    w.setSlice(0, 0, 0, test::makeWave({0}, {9}));                 // shorter than the row
    EXPECT_EQ(w.Data, (std::vector<double>{9, 2, 3, -2, 5, 6}));
}

TEST(Double2DWaveProfiles, AddMultiplyAndShift) {
    TDouble2DWave w = grid(3, 2, {1, 2, 3, 4, 5, 6});
    EXPECT_FALSE(w.add(grid(2, 3, {1, 1, 1, 1, 1, 1})));
    EXPECT_EQ(w.Data, (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(w.add(grid(3, 2, {1, 1, 1, 1, 1, 1})));
    EXPECT_EQ(w.Data, (std::vector<double>{2, 3, 4, 5, 6, 7}));

    w.multiplyDim(0, test::makeWave({0, 1, 2}, {1, 10, 100}));
    EXPECT_EQ(w.Data, (std::vector<double>{2, 30, 400, 5, 60, 700}));
    w.multiplyDim(1, test::makeWave({0, 1}, {1, -1}));
    EXPECT_EQ(w.Data, (std::vector<double>{2, 30, 400, -5, -60, -700}));
    w.multiplyDim(1, test::makeWave({0, 1, 2}, {0, 0, 0})); // wrong length: nothing
    EXPECT_EQ(w.Data[0], 2);

    // Row 0 shifted by +1 along x (its values move one step right), row 1 by -0.5.
    TDouble2DWave s = grid(4, 2, {0, 10, 20, 30, 0, 10, 20, 30});
    s.shiftSlices(0, test::makeWave({0, 1}, {1, -0.5}));
    EXPECT_EQ(s.Data, (std::vector<double>{0, 0, 10, 20, 5, 15, 25, 30}));
    s.shiftSlices(0, test::makeWave({0}, {1})); // shorter than the slice count: nothing
    EXPECT_EQ(s.Data[1], 0);
}

// --- local filters -----------------------------------------------------------------------------------

struct FilterCase {
    const char* name;
    bool equalise;
    double xWid, yWid;
    int how;
    std::vector<double> expected;
};

TEST(Double2DWaveFilters, HandComputedWindowsOnOneRow) {
    // One row 0, 3, 6, NaN, 12 with x step 1.
    const std::vector<double> values{0, 3, 6, NaN, 12};
    const FilterCase cases[] = {
        // Flat weights, half-width 1: the mean of the neighbours that have values.
        {"smooth how 0", false, 1, 0, 0, {1.5, 3, 4.5, NaN, 12}},
        // 1 - r is 0 at the window's edge: only the point itself weighs.
        {"smooth how 1 edge", false, 1, 0, 1, {0, 3, 6, NaN, 12}},
        // (1 - r)^2 with half-width 2 at x = 0: weights 1, 0.25, 0 -> 0.75 / 1.25.
        // (1 - r)^2 with half-width 2: weights 1, 0.25 and 0 at distances 0, 1 and 2.
        {"smooth how 2", false, 2, 0, 2, {0.75 / 1.25, 3, 6.75 / 1.25, NaN, 12}},
        // Zero widths keep to the point itself.
        {"smooth zero width", false, 0, 0, 1, {0, 3, 6, NaN, 12}},
        // Position of the centre between its neighbours' weighted deviations.
        {"equalise how 0", true, 1, 0, 0, {0, 0.5, 1, NaN, 0.5}},
        {"equalise zero width", true, 0, 0, 0, {0.5, 0.5, 0.5, NaN, 0.5}},
    };
    for (const FilterCase& c : cases) {
        TDouble2DWave w = grid(5, 1, values);
        if (c.equalise)
            w.localEqualization(c.xWid, c.yWid, false, c.how);
        else
            w.smooth(c.xWid, c.yWid, false, c.how);
        ASSERT_EQ(w.Data.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_THAT(w.Data[i], SameDouble(c.expected[i])) << c.name << " at " << i;
    }
}

TEST(Double2DWaveFilters, WindowIsInAxisUnitsAndElliptical) {
    // 3 x 3 with steps 2 (x) and 0.5 (y); only the centre is 1.
    TDouble2DWave w = grid(3, 3, {0, 0, 0, 0, 1, 0, 0, 0, 0});
    w.DimInfo[0].step = 2;
    w.DimInfo[1].step = 0.5;
    // Half-widths 2 and 0.5 reach the direct neighbours (r = 1, weight 0 with how 1) and the
    // corners (r = sqrt 2, outside): the centre stays 1 and its neighbours see only themselves.
    TDouble2DWave a = w;
    a.smooth(2, 0.5, false, 1);
    EXPECT_EQ(a.Data, w.Data);
    // Half-widths 4 and 1: direct neighbours at r = 0.5 weigh 0.5 with how 1.
    TDouble2DWave b = w;
    b.smooth(4, 1, false, 1);
    // At (1, 0): itself 0 (w 1), centre (r 0.5, w 0.5), (0,0) and (2,0) (r 0.5, w 0.5),
    // (0,1), (2,1) (r = hypot(0.5, 0.5), w = 1 - 0.7071), row 2 (r 1, w 0) and (1, 2) r 1.
    const double wd = 1 - std::hypot(0.5, 0.5);
    EXPECT_DOUBLE_EQ(b.getValue(1, 0), 0.5 / (1 + 0.5 + 0.5 + 0.5 + 2 * wd));
}

TEST(Double2DWaveFilters, PolarWindowUsesThePlane) {
    // Angles 0 and 180 degrees, radii 1 and 2: plane points (1, 0), (-1, 0), (2, 0), (-2, 0).
    TDouble2DWave w = grid(2, 2, {1, 2, 3, 4});
    w.DimInfo[0].step = 180;
    w.DimInfo[1].start = 1;
    TDouble2DWave near = w;
    near.smooth(1.5, 0.1, true, 0); // (1, 0) and (2, 0) are neighbours; (1, 0) and (-1, 0) are not
    EXPECT_DOUBLE_EQ(near.getValue(0, 0), 2);
    EXPECT_DOUBLE_EQ(near.getValue(0, 1), 2);
    EXPECT_DOUBLE_EQ(near.getValue(1, 0), 3);
    TDouble2DWave wide = w;
    wide.smooth(5, 0.1, true, 0);
    for (double v : wide.Data)
        EXPECT_DOUBLE_EQ(v, 2.5);
}

class RecordingProgress : public IProgress {
public:
    std::vector<double> seen;
    ProgressAnswer FitEvent(double percent) override {
        seen.push_back(percent);
        return ProgressAnswer::Continue;
    }
    void ProgressCaption(const std::string&) override {}
};

TEST(Double2DWaveFilters, ProgressBeforeEachColumnAndZeroAtTheEnd) {
    TDouble2DWave w = grid(4, 2, std::vector<double>(8, 1.0));
    RecordingProgress p;
    w.smooth(1, 1, false, 0, &p);
    EXPECT_EQ(p.seen, (std::vector<double>{0, 25, 50, 75, 0}));
}

// --- numeric-table reader ----------------------------------------------------------------------------

TEST(Double2DWaveText, FindsTheWidestBlockWithItsSeparator) {
    struct Case {
        const char* name;
        StringList lines;
        int xLen, yLen;
        std::vector<double> data;
    };
    const Case cases[] = {
        {"header then data", {"a b", "1 2", "1 2 3 4", "5 6 7 8"}, 2, 4, {1, 5, 2, 6, 3, 7, 4, 8}},
        {"tabs, empty field", {"x\ty", "1\t\t3", "4\t5\t6"}, 2, 3, {1, 4, NaN, 5, 3, 6}},
        {"semicolons beat commas", {"1,5;2", "3;4"}, 2, 2, {NaN, 3, 2, 4}},
        {"commas", {"1,2", "3,4"}, 2, 2, {1, 3, 2, 4}},
        {"shorter row ends the block", {"1 2", "3 4", "5", "6 7"}, 2, 2, {1, 3, 2, 4}},
        {"wider row starts anew", {"1 2", "3 4", "5 6 7"}, 1, 3, {5, 6, 7}},
    };
    for (const Case& c : cases) {
        TDouble2DWave w;
        w.loadFromTXTLines(c.lines);
        EXPECT_EQ(w.xLen(), c.xLen) << c.name;
        EXPECT_EQ(w.yLen(), c.yLen) << c.name;
        ASSERT_EQ(w.Data.size(), c.data.size()) << c.name;
        for (std::size_t i = 0; i < c.data.size(); ++i)
            EXPECT_THAT(w.Data[i], SameDouble(c.data[i])) << c.name << " at " << i;
    }
}

TEST(Double2DWaveText, FileWithoutRowsLeavesTheWaveAndAxesAlone) {
    test::TempFolder folder("table");
    {
        std::ofstream(folder / "empty.txt") << "\r\n\r\n";
        std::ofstream(folder / "table.txt") << "x y\r\n1 2 3\r\n4 5 6\r\n";
    }
    TDouble2DWave w = grid(1, 2, {7, 8});
    w.DimInfo[0].start = 3;
    w.loadFromTXT(folder / "empty.txt");
    EXPECT_EQ(w.Data, (std::vector<double>{7, 8}));
    w.loadFromTXT(folder / "table.txt");
    EXPECT_EQ(w.xLen(), 2);
    EXPECT_EQ(w.yLen(), 3);
    EXPECT_EQ(w.Data, (std::vector<double>{1, 4, 2, 5, 3, 6}));
    EXPECT_EQ(w.DimInfo[0].start, 3);
}

} // namespace
} // namespace ordexa
