// TWave: construction, copying and arithmetic, queries, interpolation and lookup, integration, sorting.
#include "waves/Wave.h"

#include <gtest/gtest.h>

#include "WaveTestHelpers.h"

#include <cmath>
#include <limits>
#include <vector>

namespace ordexa {
namespace {

using test::Inf;
using test::makeWave;
using test::NaN;

// --- construction and size ---------------------------------------------------------------------------

TEST(WaveConstruction, CreateGivesZeroPointsAndUnsetValues) {
    // create(n) gives n points with X and Y zero-filled, while area and both range ends start as
    // NaN, the unset marker the other tests check with isnan; n = 0 is accepted and gives an empty
    // wave.
    auto w = TWave::create(3);
    ASSERT_EQ(w->N(), 3);
    EXPECT_EQ(w->X, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(w->Y, (std::vector<double>{0, 0, 0}));
    EXPECT_TRUE(std::isnan(w->area));
    EXPECT_TRUE(std::isnan(w->x1));
    EXPECT_TRUE(std::isnan(w->x2));
    EXPECT_EQ(w->Az, 0);
    EXPECT_EQ(w->Pol, 0);
    EXPECT_TRUE(w->fitCoefs.empty());
    EXPECT_EQ(TWave::create(0)->N(), 0);
}

TEST(WaveConstruction, CreateCopyIsDeepAndMissingSourceGivesEmptyWave) {
    TWave src = makeWave({1, 2}, {3, 4});
    src.area = 5;
    src.Az = 6;
    src.Pol = 7;
    src.x1 = 1;
    src.x2 = 2;
    src.note = "n";
    src.color = 0x00FF8040;
    src.fitCoefs = {1.5, 2.5};
    // The source's X and fitCoefs are changed after copying, so the expectations below only pass
    // if the copy owns its own vectors. Every scalar field, the note and the color come across
    // too.
    auto copy = TWave::createCopy(&src);
    src.X[0] = 100;
    src.fitCoefs[0] = 100;
    EXPECT_EQ(copy->X, (std::vector<double>{1, 2}));
    EXPECT_EQ(copy->Y, (std::vector<double>{3, 4}));
    EXPECT_EQ(copy->fitCoefs, (std::vector<double>{1.5, 2.5}));
    EXPECT_EQ(copy->area, 5);
    EXPECT_EQ(copy->Az, 6);
    EXPECT_EQ(copy->Pol, 7);
    EXPECT_EQ(copy->x1, 1);
    EXPECT_EQ(copy->x2, 2);
    EXPECT_EQ(copy->note, "n");
    EXPECT_EQ(copy->color, 0x00FF8040u);

    // A null source is not an error: it gives the same empty wave with unset area and range as
    // default construction.
    auto empty = TWave::createCopy(nullptr);
    EXPECT_EQ(empty->N(), 0);
    EXPECT_TRUE(std::isnan(empty->area));
    EXPECT_TRUE(std::isnan(empty->x1));
}

TEST(WaveConstruction, SetLenKeepsPointsAndZeroFillsNewOnes) {
    TWave w = makeWave({1, 2}, {3, 4});
    // Growing zero-fills X and Y together, so the two arrays stay the same length. Shrinking to 1
    // drops the tail, and add then appends and returns the new count, 2.
    w.setLen(4);
    EXPECT_EQ(w.X, (std::vector<double>{1, 2, 0, 0}));
    EXPECT_EQ(w.Y, (std::vector<double>{3, 4, 0, 0}));
    w.setLen(1);
    EXPECT_EQ(w.X, (std::vector<double>{1}));
    EXPECT_EQ(w.add(5, 6), 2);
    EXPECT_EQ(w.Y, (std::vector<double>{3, 6}));
    EXPECT_THROW(w.setLen(-1), std::exception);
}

// --- copying and arithmetic --------------------------------------------------------------------------

TEST(WaveArithmetic, CopiesTakeTheShorterLengthAndXCopiesCarryTheRange) {
    TWave src = makeWave({10, 11, 12}, {20, 21, 22});
    src.x1 = 10;
    src.x2 = 12;
    TWave a = makeWave({0, 0}, {0, 0});
    // copyY copies only min(2, 3) = 2 values and touches neither X nor the range, so x1 stays
    // unset. copyX below does bring x1 and x2 across.
    a.copyY(&src);
    EXPECT_EQ(a.Y, (std::vector<double>{20, 21}));
    EXPECT_EQ(a.X, (std::vector<double>{0, 0}));
    EXPECT_TRUE(std::isnan(a.x1));
    a.copyX(&src);
    EXPECT_EQ(a.X, (std::vector<double>{10, 11}));
    EXPECT_EQ(a.x2, 12);

    TWave b = makeWave({0, 0, 0, 0}, {0, 0, 0, 0});
    // Copying into a longer wave fills only the first three points; the fourth keeps its 0. The
    // range comes across as it does with copyX.
    b.copyXY(&src);
    EXPECT_EQ(b.X, (std::vector<double>{10, 11, 12, 0}));
    EXPECT_EQ(b.Y, (std::vector<double>{20, 21, 22, 0}));
    EXPECT_EQ(b.x1, 10);

    // addY adds factor times the source's Y over the shorter length: 20 + 2*20 = 60, 21 + 2*21 =
    // 63, 22 + 2*22 = 66, and the fourth point stays 0.
    b.addY(&src, 2);
    EXPECT_EQ(b.Y, (std::vector<double>{60, 63, 66, 0}));

    // A missing source does nothing.
    TWave c = b;
    // Every copy and add method treats a null source as a no-op; X and Y must equal b's unchanged.
    c.copyX(nullptr);
    c.copyY(nullptr);
    c.copyXY(nullptr);
    c.addY(nullptr, 1);
    c.addWave(nullptr, 1);
    EXPECT_EQ(c.X, b.X);
    EXPECT_EQ(c.Y, b.Y);
}

TEST(WaveArithmetic, AddWaveInterpolatesTheOtherWaveAndAddsItsArea) {
    TWave base = makeWave({0, 0.5, 1, 3}, {1, 1, 1, 1});
    base.area = 10;
    TWave other = makeWave({0, 1, 2}, {0, 10, 20});
    other.area = 4;
    TWave viaLinear = base;
    // The other wave is interpolated at each of base's X and scaled by 0.5: at 0.5 it gives 5, so
    // 1 + 2.5 = 3.5; at 1, 1 + 5 = 6; at 3 its held end value 20 gives 11. The area gets the same
    // treatment: 10 + 0.5 * 4 = 12.
    base.addWave(&other, 0.5);
    // 3 lies beyond the other wave's span: its last value holds.
    EXPECT_EQ(base.Y, (std::vector<double>{1, 3.5, 6, 11}));
    EXPECT_EQ(base.area, 12);

    // Descending X in the added wave takes the general path; same values.
    TWave reversed = makeWave({2, 1, 0}, {20, 10, 0});
    reversed.area = 4;
    // EXPECT_EQ rather than a tolerance: the descending path must reproduce the ascending result
    // exactly.
    viaLinear.addWave(&reversed, 0.5);
    EXPECT_EQ(viaLinear.Y, base.Y);

    // Added to itself, the values from before the addition are used.
    TWave self = makeWave({0, 1}, {2, 4});
    self.area = 1;
    // Each point doubles (2 to 4, 4 to 8) and the area becomes 1 + 1 = 2, so no point reads an
    // already updated value.
    self.addWave(&self, 1);
    EXPECT_EQ(self.Y, (std::vector<double>{4, 8}));
    EXPECT_EQ(self.area, 2);
}

TEST(WaveArithmetic, PointwiseOperations) {
    TWave w = makeWave({1, 2, 3}, {1, 2, 3});
    w.area = 2;
    // Scaling Y scales the area by the same factor: 2 * 3 = 6.
    w.multiplyYBy(3);
    EXPECT_EQ(w.Y, (std::vector<double>{3, 6, 9}));
    EXPECT_EQ(w.area, 6);
    // Y becomes Y*2 + 1 (3 to 7), and the area takes the same affine map, 6*2 + 1 = 13, rather
    // than just the factor.
    w.multiplyYByAndAdd(2, 1);
    EXPECT_EQ(w.Y, (std::vector<double>{7, 13, 19}));
    EXPECT_EQ(w.area, 13);
    w.fillY(4);
    EXPECT_EQ(w.Y, (std::vector<double>{4, 4, 4}));
    // fillX(start, step) writes start + i*step: 10, 10.5, 11.
    w.fillX(10, 0.5);
    EXPECT_EQ(w.X, (std::vector<double>{10, 10.5, 11}));

    w.x1 = 10;
    // shiftX moves every X and a set x1; a NaN end stays NaN.
    w.shiftX(-1);
    EXPECT_EQ(w.X, (std::vector<double>{9, 9.5, 10}));
    EXPECT_EQ(w.x1, 9);
    EXPECT_TRUE(std::isnan(w.x2)); // an unset end stays unset

    TWave unsorted = makeWave({3, -1, 2}, {0, 0, 0});
    // The full range comes from the smallest and largest X, not the first and last, so the
    // unsorted wave gives -1 and 3.
    unsorted.setFullRange();
    EXPECT_EQ(unsorted.x1, -1);
    EXPECT_EQ(unsorted.x2, 3);
    TWave empty;
    empty.setFullRange();
    EXPECT_TRUE(std::isnan(empty.x1));
}

// --- queries -----------------------------------------------------------------------------------------

TEST(WaveQueries, BasicStatistics) {
    // average is (1 + 4 + 4 + 3)/4 = 3. getStepFirst is X[1] - X[0] = 1 - 3 = -2 and keeps its
    // sign. getStep is defined only for equidistant X.
    TWave w = makeWave({3, 1, 2, 5}, {1, 4, 4, 3});
    EXPECT_EQ(w.average(), 3);
    EXPECT_EQ(w.maxYindex(), 1); // the first of two largest
    EXPECT_EQ(w.getMinX(), 1);
    EXPECT_EQ(w.getMaxX(), 5);
    EXPECT_EQ(w.getStepFirst(), -2);
    EXPECT_TRUE(std::isnan(w.getStep())); // not equidistant

    // Empty-wave results: average 0, maxYindex -1 as a "no index" value, and NaN for every X
    // query.
    TWave empty;
    EXPECT_EQ(empty.average(), 0);
    EXPECT_EQ(empty.maxYindex(), -1);
    EXPECT_TRUE(std::isnan(empty.getMinX()));
    EXPECT_TRUE(std::isnan(empty.getMaxX()));
    EXPECT_TRUE(std::isnan(empty.getStepFirst()));

    TWave two = makeWave({1, 1.5}, {0, 0});
    EXPECT_EQ(two.getStep(), 0.5);
    EXPECT_FALSE(two.XcontainNANs());
    two.Y[1] = NaN;
    EXPECT_TRUE(two.YcontainNANs());
}

TEST(WaveQueries, Equidistance) {
    struct Case {
        std::vector<double> v;
        bool expected;
    };
    // The tolerance is 1e-10 of the first step (1e-10 itself for a zero step). With a first step of 0.5
    // it is 5e-11: 11.00000000001 (1e-11 off) passes, 11.0000000001 (1e-10 off) does not.
    const Case cases[] = {
        {{10, 10.5, 11.00000000001}, true},
        {{10, 10.5, 11.0000000001}, false},
        {{10, 10.5, 11.01}, false},
        {{10, 10.5}, true},
        {{}, true},
        {{1, 1, 1}, true},
        {{1, 1, 1.00000000001}, true},
        {{1, 1, 1.0000000002}, false},
        {{3, 2, 1, 0}, true},
        {{0, NaN, 2}, false},
    };
    // The same vector serves as X and Y, so the X and Y checks must agree case by case. Empty and
    // two-point waves count as equidistant, a descending grid passes with its negative step, and a
    // NaN fails.
    for (const auto& c : cases) {
        TWave w = makeWave(c.v, c.v);
        EXPECT_EQ(w.isXEquidistant(), c.expected) << ::testing::PrintToString(c.v);
        EXPECT_EQ(w.isYEquidistant(), c.expected) << ::testing::PrintToString(c.v);
    }
}

TEST(WaveQueries, ConstantAndMonotonic) {
    // isConstant needs at least one point and all Y equal. An equidistant Y with a nonzero step is
    // not enough.
    EXPECT_FALSE(TWave().isConstant());
    EXPECT_TRUE(makeWave({0}, {5}).isConstant());
    EXPECT_TRUE(makeWave({0, 1, 2}, {5, 5, 5}).isConstant());
    EXPECT_FALSE(makeWave({0, 1, 2}, {5, 6, 7}).isConstant()); // equidistant but not constant
    EXPECT_FALSE(makeWave({0, 1, 2}, {5, 5, 6}).isConstant());

    struct Case {
        std::vector<double> v;
        int expected;
    };
    // Monotony is strict: one equal neighbour pair, a NaN or fewer than two points gives 0.
    // Otherwise 1 means rising and -1 falling.
    const Case cases[] = {
        {{}, 0},           {{1}, 0},    {{1, 2}, 1},    {{1, 2, 5}, 1},   {{5, 2, 1}, -1},
        {{1, 2, 2, 3}, 0}, {{1, 1}, 0}, {{1, 3, 2}, 0}, {{1, NaN, 3}, 0},
    };
    for (const auto& c : cases) {
        TWave w = makeWave(c.v, c.v);
        EXPECT_EQ(w.isXMonotonic(), c.expected) << ::testing::PrintToString(c.v);
        EXPECT_EQ(w.isYMonotonic(), c.expected) << ::testing::PrintToString(c.v);
    }
}

TEST(WaveQueries, SameX) {
    // X within 5e-11 counts as the same and 0.001 does not. A null, shorter or empty wave, and
    // even a one-point wave against itself, compares as different.
    TWave a = makeWave({1, 2, 3}, {0, 0, 0});
    TWave b = makeWave({1, 2, 3 + 5e-11}, {9, 9, 9});
    TWave c = makeWave({1, 2, 3.001}, {0, 0, 0});
    EXPECT_TRUE(a.isXSameAs(&b));
    EXPECT_FALSE(a.isXSameAs(&c));
    EXPECT_FALSE(a.isXSameAs(nullptr));
    const TWave shorter = makeWave({1, 2}, {0, 0});
    const TWave empty;
    EXPECT_FALSE(a.isXSameAs(&shorter));
    EXPECT_FALSE(a.isXSameAs(&empty));
    TWave one = makeWave({1}, {0});
    EXPECT_FALSE(one.isXSameAs(&one)); // a single point compares as different
}

// --- interpolation and lookup ------------------------------------------------------------------------

TEST(WaveInterpolation, ByXAscendingDescendingAndOutside) {
    // Both waves describe the same curve in opposite X order. Extrapolation extends the end
    // segments: slope 10 gives -10 at x = -1, and the last segment from (2, 20) to (4, 0) gives
    // -10 at x = 5.
    const TWave up = makeWave({0, 1, 2, 4}, {0, 10, 20, 0});
    const TWave down = makeWave({4, 2, 1, 0}, {0, 20, 10, 0});
    struct Case {
        double x, interpolated, extrapolated;
    };
    const Case cases[] = {
        {-1, 0, -10}, // before the span: end value / first segment extended
        {0, 0, 0},    {0.5, 5, 5}, {1, 10, 10}, {1.5, 15, 15},
        {3, 10, 10},  {4, 0, 0},   {5, 0, -10}, // after the span: end value / last segment extended
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(up.interpolateByX(c.x), c.interpolated) << "up " << c.x;
        EXPECT_DOUBLE_EQ(down.interpolateByX(c.x), c.interpolated) << "down " << c.x;
        EXPECT_DOUBLE_EQ(up.extrapolateByX(c.x), c.extrapolated) << "up " << c.x;
        EXPECT_DOUBLE_EQ(down.extrapolateByX(c.x), c.extrapolated) << "down " << c.x;
        EXPECT_DOUBLE_EQ(interpolate(up, c.x), c.interpolated) << c.x;
    }
    // An empty wave or a null pointer interpolates to 0. A single point returns its Y for any x,
    // whether held or extrapolated.
    EXPECT_EQ(TWave().interpolateByX(1), 0);
    EXPECT_EQ(TWave().extrapolateByX(1), 0);
    EXPECT_EQ(interpolate(nullptr, 1), 0);
    EXPECT_EQ(makeWave({3}, {7}).interpolateByX(-5), 7);
    EXPECT_EQ(makeWave({3}, {7}).extrapolateByX(-5), 7);
}

TEST(WaveInterpolation, ByIndex) {
    // X is ignored here: a fractional index blends neighbouring Y, e.g. 1.25 gives 3 + 0.25 * (7 -
    // 3) = 4. Indices outside [0, 2] clamp to the end values, and a NaN index propagates.
    const TWave w = makeWave({0, 0, 0}, {1, 3, 7});
    struct Case {
        double index, expected;
    };
    const Case cases[] = {{-2, 1}, {0, 1}, {0.5, 2}, {1, 3}, {1.25, 4}, {2, 7}, {9, 7}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(w.interpolateByIndex(c.index), c.expected) << c.index;
    EXPECT_TRUE(std::isnan(w.interpolateByIndex(NaN)));
    EXPECT_EQ(TWave().interpolateByIndex(1), 0);
}

TEST(WaveInterpolation, FindXAndYByX) {
    // YByX performs no interpolation: it returns Y at the index findX picks, as the per-case
    // checks below compare.
    const TWave up = makeWave({0, 1, 2, 3}, {10, 11, 12, 13});
    const TWave down = makeWave({3, 2, 1, 0}, {13, 12, 11, 10});
    struct Case {
        double x;
        int upIndex, downIndex;
    };
    const Case cases[] = {
        {-1, 0, 3},                                     // down: X[3] = 0 >= -1 already
        {0.5, 1, 2}, {1, 1, 2}, {2.5, 3, 1}, {5, 3, 1}, // none found: up gives N-1, down stops at index 1
    };
    for (const auto& c : cases) {
        EXPECT_EQ(up.findX(c.x), c.upIndex) << c.x;
        EXPECT_EQ(down.findX(c.x), c.downIndex) << c.x;
        EXPECT_EQ(up.YByX(c.x), up.Y[c.upIndex]);
        EXPECT_EQ(down.YByX(c.x), down.Y[c.downIndex]);
    }
    // With a single point, findX returns index 0 even when x lies beyond it; YByX on an empty wave
    // gives 0.
    EXPECT_EQ(makeWave({5}, {1}).findX(100), 0);
    EXPECT_EQ(TWave().YByX(1), 0);
}

// --- integration -------------------------------------------------------------------------------------

TEST(WaveIntegration, IntegrateWithEndPointBackground) {
    // Trapezoid sum of X 0..4, Y 1,3,5,3,1: 2 + 4 + 4 + 2 = 12.
    const TWave w = makeWave({0, 1, 2, 3, 4}, {1, 3, 5, 3, 1});
    const TWave reversed = makeWave({4, 3, 2, 1, 0}, {1, 3, 5, 3, 1});
    struct Case {
        int points;
        double expected;
    };
    const Case cases[] = {
        {0, 12},        // plain trapezoid integral
        {1, 12 - 4},    // background (1 + 1)/2 * 4
        {2, 12 - 8},    // A = B = 2
        {100, 12 - 13}, // clamped to N points: A = B = 13/5, background 13/5 * 4 = 10.4
        {-1, 4},        // the background area only
        {-2, 8},
    };
    for (const auto& c : cases) {
        // The table entry for 100 is overridden: points clamp to N = 5, so A = B = 13/5 = 2.6, the
        // background is 2.6 * 4 = 10.4, and the result is 12 - 10.4 = 1.6. For negative counts the
        // background itself is returned, e.g. -1 gives (1 + 1)/2 * 4 = 4.
        const double expected = c.points == 100 ? 12 - 10.4 : c.expected;
        EXPECT_NEAR(w.integrate(c.points), expected, 1e-12) << c.points;
        // X running backwards: sum and background change sign, and the result is turned back.
        EXPECT_NEAR(reversed.integrate(c.points), expected, 1e-12) << c.points;
    }
    // An empty wave integrates to 0. A single point returns its Y whatever the end-point count.
    EXPECT_EQ(TWave().integrate(1), 0);
    EXPECT_EQ(makeWave({3}, {7}).integrate(2), 7);
}

TEST(WaveIntegration, IntegrateRange) {
    const TWave w = makeWave({0, 1, 2, 3, 4}, {1, 3, 5, 3, 1});
    struct Case {
        double a, b, expected;
    };
    const Case cases[] = {
        {0, 4, 12},    {4, 0, 12},  {1, 3, 8},
        {0.5, 3.5, 8}, {1, 1.5, 0}, {NaN, 2, 12}, // a NaN bound admits every point
        {1, NaN, 12},  {10, 20, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(w.integrateRange(c.a, c.b), c.expected) << c.a << " " << c.b;
    // The sign follows the X order.
    EXPECT_DOUBLE_EQ(makeWave({4, 3, 2, 1, 0}, {1, 3, 5, 3, 1}).integrateRange(0, 4), -12);
    EXPECT_EQ(makeWave({2}, {7}).integrateRange(0, 4), 7);
    EXPECT_EQ(makeWave({5}, {7}).integrateRange(0, 4), 0);
    EXPECT_EQ(TWave().integrateRange(0, 4), 0);
}

TEST(WaveIntegration, IntegrateRangeByIndex) {
    const TWave w = makeWave({0, 1, 2, 3, 4}, {1, 3, 5, 3, 1});
    struct Case {
        int a, b;
        bool zero;
        double expected;
    };
    // Indices clamp to [0, 4] and may come in either order: -5..1 becomes 0..1, giving (1 + 3)/2 =
    // 2. When both meet at one point, the flag decides between 0 and that point's Y.
    const Case cases[] = {
        {0, 4, false, 12},  {4, 0, true, 12}, {1, 3, false, 8}, {-5, 1, false, 2},
        {3, 99, false, 2},  {2, 2, true, 0},  {2, 2, false, 5}, // a single point gives the Y of that point
        {7, 9, false, 1},                                       // both clamp to the last point
        {-3, -1, false, 1},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(w.integrateRangeByIndex(c.a, c.b, c.zero), c.expected) << c.a << " " << c.b;
    EXPECT_EQ(TWave().integrateRangeByIndex(0, 1, false), 0);
}

// --- sorting -----------------------------------------------------------------------------------------

TEST(WaveSort, SortsByXAndMovesY) {
    // sortWave orders by X and moves each Y with its X; the 1 and 1.5 keys check that Y pairs
    // follow.
    TWave w = makeWave({3, 1, 4, 1.5, 5, 9, 2, 6}, {30, 10, 40, 15, 50, 90, 20, 60});
    sortWave(w);
    EXPECT_EQ(w.X, (std::vector<double>{1, 1.5, 2, 3, 4, 5, 6, 9}));
    EXPECT_EQ(w.Y, (std::vector<double>{10, 15, 20, 30, 40, 50, 60, 90}));

    // Long runs of sorted, reversed and equal values stay fast and correct.
    TWave big;
    // X = (i * 7919) mod 1000 repeats each value many times. Y keeps i, so the second loop
    // recomputes every X from its Y and proves no pair was split.
    for (int i = 0; i < 100000; ++i)
        big.add(double((i * 7919) % 1000), double(i));
    sortWave(big);
    for (int i = 1; i < big.N(); ++i)
        ASSERT_LE(big.X[i - 1], big.X[i]);
    for (int i = 0; i < big.N(); ++i)
        ASSERT_EQ(double((int(big.Y[i]) * 7919) % 1000), big.X[i]);

    TWave withNaN = makeWave({2, NaN, 1}, {0, 0, 0});
    sortWave(withNaN); // must terminate and keep every point
    EXPECT_EQ(withNaN.N(), 3);
    // Infinities sort to the ends, -Inf first, so Y follows as 2, 3, 1.
    TWave infinite = makeWave({Inf, -Inf, 0}, {1, 2, 3});
    sortWave(infinite);
    EXPECT_EQ(infinite.Y, (std::vector<double>{2, 3, 1}));
}

} // namespace
} // namespace ordexa
