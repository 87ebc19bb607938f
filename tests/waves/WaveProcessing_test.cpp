// TWave processing: backgrounds, range wave, reduction, equidistant resampling, convolution,
// normalisation and the mesh current in the note.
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

void expectNear(const std::vector<double>& actual, const std::vector<double>& expected, double tol = 1e-12) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tol) << "index " << i;
}

// --- linear background -------------------------------------------------------------------------------

TEST(WaveLinearBackground, LineThroughTheEndMeans) {
    const TWave w = makeWave({0, 1, 2, 3, 4}, {2, 3, 10, 5, 6});
    std::unique_ptr<TWave> bck;

    auto r = w.LinearBackground(1, bck);
    expectNear(bck->Y, {2, 3, 4, 5, 6});
    expectNear(r->Y, {0, 0, 6, 0, 0});
    EXPECT_EQ(r->X, w.X);

    // A = (2 + 3)/2, B = (5 + 6)/2.
    r = w.LinearBackground(2, bck);
    expectNear(bck->Y, {2.5, 3.25, 4, 4.75, 5.5});
    expectNear(r->Y, {-0.5, -0.25, 6, 0.25, 0.5});

    // Negative: the result is the background itself.
    r = w.LinearBackground(-2, bck);
    expectNear(r->Y, {2.5, 3.25, 4, 4.75, 5.5});
    expectNear(bck->Y, r->Y);

    for (int points : {0, 5, 9}) {
        r = w.LinearBackground(points, bck);
        EXPECT_EQ(r->Y, w.Y) << points;
        EXPECT_EQ(bck->Y, w.Y) << points;
    }

    // An empty wave has no end points; nothing is read outside it.
    r = TWave().LinearBackground(-1, bck);
    EXPECT_EQ(r->N(), 0);
    EXPECT_EQ(bck->N(), 0);

    // Equal end X values divide by zero without raising.
    r = makeWave({1, 1}, {1, 2}).LinearBackground(1, bck);
    EXPECT_FALSE(std::isfinite(bck->Y[0]));
}

// --- Shirley background ------------------------------------------------------------------------------

// The reference wave: X 0,1,2,3 and Y 10,8,3,2 without axis binding. With N = 4 one end point is
// averaged at each end: yStart = 10, yEnd = 2. Worked by hand:
//   Sweep 0 (k = 1, terms against yEnd): B = [9, 3, 2, 2]; scaled by h = 8/7 to reach yStart:
//   B = [10, 2 + 8/7, 2, 2] and k = 8/7.
//   Every later sweep with factor k gives B[2] = 2, B[1] = 2 + k, B[0] = 2 + k(7 - k); scaling by
//   h = 8/(k(7 - k)) turns k into 8/(7 - k) and B[1] into 2 + 8/(7 - k).
//   The mid value B[2] stays 2 while the convergence measure compares it with B[2] - yEnd = 0, so c
//   stays 1 and all 21 sweeps run; k converges to the root of k^2 - 7k + 8 = 0, (7 - sqrt 17)/2
//   (the error shrinks by about 0.26 per sweep, far below 1e-9 after 20).
const double kShirleyMid = 2 + (7 - std::sqrt(17.0)) / 2;

TEST(WaveShirleyBackground, HandWorkedReference) {
    const TWave w = makeWave({0, 1, 2, 3}, {10, 8, 3, 2});
    std::unique_ptr<TWave> bck;
    auto r = w.ShirleyBackground(bck, false);
    expectNear(bck->Y, {10, kShirleyMid, 2, 2}, 1e-9);
    expectNear(r->Y, {0, 8 - kShirleyMid, 1, 0}, 1e-9);
    EXPECT_EQ(bck->X, w.X);
    EXPECT_EQ(r->X, w.X);
}

TEST(WaveShirleyBackground, AxisBindingWorksOnTheMirroredWave) {
    // With axis binding the working arrays are Y reversed and -X reversed: this wave becomes the
    // reference wave, and the background comes back in the wave's own order.
    const TWave w = makeWave({0, 1, 2, 3}, {2, 3, 8, 10});
    std::unique_ptr<TWave> bck;
    auto r = w.ShirleyBackground(bck);
    expectNear(bck->Y, {2, 2, kShirleyMid, 10}, 1e-9);
    expectNear(r->Y, {0, 1, 8 - kShirleyMid, 0}, 1e-9);
}

TEST(WaveShirleyBackground, NegativeMidValueStillIterates) {
    // The reference wave shifted by -12: the mid value of the background is negative (-10). The
    // iteration must run exactly as for the unshifted wave; a signed divisor in the convergence
    // measure would stop it after one sweep with B[1] = -10 + 8/7.
    const TWave w = makeWave({0, 1, 2, 3}, {-2, -4, -9, -10});
    std::unique_ptr<TWave> bck;
    auto r = w.ShirleyBackground(bck, false);
    expectNear(bck->Y, {-2, kShirleyMid - 12, -10, -10}, 1e-9);
    EXPECT_GT(std::fabs(bck->Y[1] - (-10 + 8.0 / 7)), 0.1);
}

TEST(WaveShirleyBackground, DegenerateAndRisingWaves) {
    std::unique_ptr<TWave> bck;
    auto r = makeWave({5}, {7}).ShirleyBackground(bck);
    ASSERT_EQ(r->N(), 2);
    ASSERT_EQ(bck->N(), 2);
    EXPECT_EQ(r->Y, (std::vector<double>{0, 0}));
    EXPECT_EQ(bck->Y, (std::vector<double>{0, 0}));
    EXPECT_EQ(bck->X, (std::vector<double>{0, 0}));

    // Without binding, last points higher than the first: no sweep, the background is the level of
    // the start.
    const TWave rising = makeWave({0, 1, 2, 3}, {1, 2, 3, 4});
    r = rising.ShirleyBackground(bck, false);
    EXPECT_EQ(bck->Y, (std::vector<double>{1, 1, 1, 1}));
    EXPECT_EQ(r->Y, (std::vector<double>{0, 1, 2, 3}));

    // With binding the ends swap roles: a falling wave keeps the level of its last point.
    const TWave falling = makeWave({0, 1, 2, 3}, {4, 3, 2, 1});
    r = falling.ShirleyBackground(bck);
    EXPECT_EQ(bck->Y, (std::vector<double>{1, 1, 1, 1}));
}

TEST(WaveShirleyBackground, EndMeansGrowWithTheWave) {
    // 100 points: 100 div 50 + 1 = 3 points are averaged at each end. A flat wave at 5 with its
    // first three points at 9, 10, 11 and its last three at 0, 1, 2: the background runs from the
    // mean 10 down to the mean 1 (one or two end points would give other levels).
    TWave w;
    for (int i = 0; i < 100; ++i)
        w.add(i, 5);
    w.Y[0] = 9, w.Y[1] = 10, w.Y[2] = 11;
    w.Y[97] = 0, w.Y[98] = 1, w.Y[99] = 2;
    std::unique_ptr<TWave> bck;
    w.ShirleyBackground(bck, false);
    EXPECT_NEAR(bck->Y[0], 10, 1e-9);
    EXPECT_NEAR(bck->Y[99], 1, 1e-9);
}

// --- range wave, reduction ---------------------------------------------------------------------------

TEST(WaveTransform, RangeWave) {
    TWave w = makeWave({3, 1, 2, 5, 4}, {30, 10, 20, 50, 40});
    w.note = "n";
    w.area = 7;

    auto r = w.getRangeWave(4.5, 1.5);
    EXPECT_EQ(r->X, (std::vector<double>{2, 3, 4}));
    EXPECT_EQ(r->Y, (std::vector<double>{20, 30, 40}));
    EXPECT_EQ(r->x1, 2);
    EXPECT_EQ(r->x2, 4);
    EXPECT_EQ(r->note, "n");
    EXPECT_TRUE(std::isnan(r->area));

    // An unset bound gives the whole wave, sorted, with everything it carries.
    r = w.getRangeWave(NaN, 3);
    EXPECT_EQ(r->X, (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(r->Y, (std::vector<double>{10, 20, 30, 40, 50}));
    EXPECT_EQ(r->area, 7);
    r = w.getRangeWave(); // own range unset
    EXPECT_EQ(r->N(), 5);

    w.x1 = 5;
    w.x2 = 4;
    r = w.getRangeWave();
    EXPECT_EQ(r->X, (std::vector<double>{4, 5}));

    r = w.getRangeWave(10, 20);
    EXPECT_EQ(r->N(), 0);
    EXPECT_EQ(r->note, "n");
}

TEST(WaveTransform, Reduce) {
    TWave w = makeWave({0, 1, 2, 3, 4, 5, 6}, {0, 10, 20, 30, 40, 50, 60});
    w.note = "n";
    w.x1 = 0;
    auto r = w.reduce(3);
    EXPECT_EQ(r->X, (std::vector<double>{1, 4}));
    EXPECT_EQ(r->Y, (std::vector<double>{10, 40}));
    EXPECT_TRUE(r->note.empty());
    EXPECT_TRUE(std::isnan(r->x1));

    r = w.reduce(1);
    EXPECT_EQ(r->Y, w.Y);
    EXPECT_EQ(r->note, "n");

    r = w.reduce(10); // fewer points than the ratio: one point, the mean of all
    EXPECT_EQ(r->X, (std::vector<double>{3}));
    EXPECT_EQ(r->Y, (std::vector<double>{30}));

    r = TWave().reduce(4);
    ASSERT_EQ(r->N(), 1);
    EXPECT_TRUE(std::isnan(r->Y[0]));
}

// --- equidistant resampling --------------------------------------------------------------------------

TEST(WaveEquidistant, SplitsPointsBetweenNodes) {
    TWave w = makeWave({0.3, 1.0, 2.6}, {1, 2, 3});
    w.note = "kept";
    auto r = w.createEquidistant(0, 1);
    ASSERT_TRUE(r);
    expectNear(r->X, {0, 1, 2, 3});
    // Node 1 takes 0.3 of the first point and all of the second: (0.3 + 2) / 1.3.
    expectNear(r->Y, {1, 2.3 / 1.3, 3, 3});
    EXPECT_EQ(r->note, "kept");

    // Empty nodes between weighted ones are interpolated; the grid is aligned to someX.
    auto g = makeWave({0, 3}, {0, 3}).createEquidistant(0.5, -1); // the step's sign does not matter
    ASSERT_TRUE(g);
    expectNear(g->X, {-0.5, 0.5, 1.5, 2.5, 3.5});
    expectNear(g->Y, {0, 0, 1.5, 3, 3});

    // A NaN value leaves its node NaN, and NaN nodes end as 0.
    auto n = makeWave({0, 1, 2}, {1, NaN, 3}).createEquidistant(0, 1);
    ASSERT_TRUE(n);
    expectNear(n->Y, {1, 0, 3});
}

TEST(WaveEquidistant, NoResultWithoutAGrid) {
    EXPECT_FALSE(makeWave({1}, {1}).createEquidistant(0, 1));
    EXPECT_FALSE(makeWave({0, 1}, {1, 2}).createEquidistant(0, 0));
    EXPECT_FALSE(makeWave({0, 1}, {1, 2}).createEquidistant(0, NaN));
    EXPECT_FALSE(TWave().createEquidistant(0, 1));

    TWave w = makeWave({0, 2}, {0, 4});
    EXPECT_TRUE(w.makeEquidistant(0, 1));
    EXPECT_EQ(w.X, (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(w.Y, (std::vector<double>{0, 2, 4}));
    TWave single = makeWave({1}, {1});
    EXPECT_FALSE(single.makeEquidistant(0, 1));
    EXPECT_EQ(single.N(), 1);
}

// --- convolution -------------------------------------------------------------------------------------

TEST(WaveConvolution, GaussKernel) {
    const TWave w = makeWave({0, 1, 2}, {0, 0, 0});
    std::vector<double> k;
    // FWHM 2 with a step of 1: entry i is 2^(-i^2) before normalisation.
    w.computeArrayForConvolution(k, 2);
    const double sum = 1 + 2 * (0.5 + 1.0 / 16 + 1.0 / 512);
    expectNear(
        k, {1.0 / 512 / sum, 1.0 / 16 / sum, 0.5 / sum, 1 / sum, 0.5 / sum, 1.0 / 16 / sum, 1.0 / 512 / sum});

    w.computeArrayForConvolution(k, 0);
    EXPECT_EQ(k, (std::vector<double>{0, 0, 0, 1, 0, 0, 0}));
    makeWave({0}, {0}).computeArrayForConvolution(k, 1);
    EXPECT_EQ(k, (std::vector<double>{0, 0, 0}));
}

TEST(WaveConvolution, KernelIsRenormalisedOverTheWholeWave) {
    // Kernel 1,2,1 (half = 1); offsets outside the kernel clamp to its ends, so every point of the
    // wave contributes. Point 0: (1*4) / (2+1+1+1) = 0.8; point 1: (2*4) / 5 = 1.6.
    TWave w = makeWave({0, 1, 2, 3}, {0, 4, 0, 0});
    w.convolveWithWave({1, 2, 1});
    expectNear(w.Y, {0.8, 1.6, 0.8, 0.8});

    TWave same = makeWave({0, 1, 2, 3}, {1, 5, 2, 8});
    same.convolveWithGauss2(0);
    EXPECT_EQ(same.Y, (std::vector<double>{1, 5, 2, 8}));

    TWave one = makeWave({0}, {3});
    one.convolveWithGauss2(1);
    EXPECT_EQ(one.Y, (std::vector<double>{3}));

    // A wide Gaussian on a constant wave keeps it constant.
    TWave flat = makeWave({0, 1, 2, 3, 4}, {2, 2, 2, 2, 2});
    flat.convolveWithGauss2(3);
    expectNear(flat.Y, {2, 2, 2, 2, 2});
}

// --- normalisation -----------------------------------------------------------------------------------

TEST(WaveNormalize, FactorsByMode) {
    struct Case {
        int how;
        double a, b;   // passed in
        double x1, x2; // the wave's range
        double factor, offset;
    };
    // X 0..4, Y 1,3,5,3,1: whole integral 12, integral over [1, 3] 8, over [0, 2] 6, max 5.
    const Case cases[] = {
        {0, 0, 0, NaN, NaN, 1.0 / 12, 0},
        {1, 0, 0, 1, 3, 1.0 / 8, 0},
        {1, 0, 0, 10, 20, 1.0 / 12, 0}, // empty range integral: falls back to mode 0
        {2, 0, 2, 10, 20, 1.0 / 6, 0},
        {2, 10, 20, 1, 3, 1.0 / 8, 0}, // empty custom range: falls back to mode 1
        {3, 1.5, 0, NaN, NaN, 1.0 / 4, 0},
        {4, 0, 0, NaN, NaN, 1.0 / 5, 0},
        {5, 1, 0, NaN, NaN, 3.0 / 11, 0}, // mean of Y[1..3]
        {5, 0.9999995, 0, NaN, NaN, 3.0 / 11, 0},
        {5, 0, 0, NaN, NaN, 1.0 / 5, 0},
        {5, 100, 0, NaN, NaN, 1.0 / 2.6, 0}, // clamped to the wave
        {6, 0, 0, NaN, NaN, 1.0 / 4, -0.25},
        {7, 0, 0, NaN, NaN, 1, 0},
    };
    for (const auto& c : cases) {
        TWave w = makeWave({0, 1, 2, 3, 4}, {1, 3, 5, 3, 1});
        w.area = 12;
        w.x1 = c.x1;
        w.x2 = c.x2;
        double a = c.a, b = c.b;
        w.Normalize(c.how, a, b);
        EXPECT_NEAR(a, c.factor, 1e-12) << "how " << c.how;
        EXPECT_NEAR(b, c.offset, 1e-12) << "how " << c.how;
        EXPECT_NEAR(w.Y[2], c.offset + c.factor * 5, 1e-12) << "how " << c.how;
        EXPECT_NEAR(w.area, c.offset + c.factor * 12, 1e-12) << "how " << c.how;

        // With 256 added only the factor is computed.
        TWave untouched = makeWave({0, 1, 2, 3, 4}, {1, 3, 5, 3, 1});
        untouched.x1 = c.x1;
        untouched.x2 = c.x2;
        a = c.a, b = c.b;
        untouched.Normalize(c.how + 256, a, b);
        EXPECT_NEAR(a, c.factor, 1e-12) << "how " << c.how + 256;
        EXPECT_EQ(untouched.Y, (std::vector<double>{1, 3, 5, 3, 1}));
    }
}

TEST(WaveNormalize, ZeroDivisorsFallBack) {
    double a = 0, b = 0;
    TWave constant = makeWave({0, 1, 2}, {3, 3, 3});
    constant.Normalize(6, a, b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(constant.Y, (std::vector<double>{3, 3, 3}));

    TWave zeros = makeWave({0, 1, 2}, {0, 0, 0});
    for (int how : {0, 1, 2, 3, 4, 5}) {
        a = 1, b = 0;
        zeros.Normalize(how, a, b);
        EXPECT_EQ(a, 1) << how;
    }
    TWave empty;
    for (int how : {0, 4, 5, 6}) {
        a = 1, b = 0;
        empty.Normalize(how, a, b);
        EXPECT_EQ(a, 1) << how;
    }
}

TEST(WaveNormalize, ToArea) {
    TWave w = makeWave({0, 1, 2, 3, 4}, {1, 3, 5, 3, 1});
    w.area = 13;
    EXPECT_DOUBLE_EQ(w.NormalizeToArea(), 2.6);
    expectNear(w.Y, {1 / 2.6, 3 / 2.6, 5 / 2.6, 3 / 2.6, 1 / 2.6});
    EXPECT_DOUBLE_EQ(w.area, 5);

    TWave zeroMean = makeWave({0, 1}, {1, -1});
    EXPECT_EQ(zeroMean.NormalizeToArea(), 0);
    EXPECT_EQ(zeroMean.Y, (std::vector<double>{1, -1}));
    TWave empty;
    EXPECT_EQ(empty.NormalizeToArea(), 0);
}

// --- mesh current ------------------------------------------------------------------------------------

TEST(WaveMesh, ReadFromTheNote) {
    struct Case {
        const char* note;
        double expected;
    };
    const Case cases[] = {
        {"Ep=20, mc=1.5e-9", 1.5e-9},
        {"Ep=20", 1},
        {"", 1},
        {"mesh=2.5E-3 nA", 2.5e-3},
        {"mc=-4, mesh=3", -4}, // mc= comes first
        {"mesh=3, mc=.5", 0.5},
        {"mc=abc", 1}, // unreadable
        {"mc=7e", 7},  // an exponent letter without digits is not part of the number
        {"MC=2", 1},   // the key is case-sensitive
    };
    for (const auto& c : cases) {
        TWave w;
        w.note = c.note;
        EXPECT_DOUBLE_EQ(w.getMesh(), c.expected) << c.note;
    }
}

TEST(WaveMesh, WrittenIntoTheNote) {
    struct Case {
        const char* before;
        double value;
        const char* after;
    };
    const Case cases[] = {
        {"", 2, "mc=2"},          {"Ep=20", 3, "Ep=20, mc=3"},      {"a mc=1.5e-9, b", 4, "a mc=4, b"},
        {"mc=", 1e-5, "mc=1E-5"}, {"x mc=abc", 2.5, "x mc=2.5abc"},
    };
    for (const auto& c : cases) {
        TWave w;
        w.note = c.before;
        w.setMesh(c.value);
        EXPECT_EQ(w.note, c.after) << c.before;
        EXPECT_DOUBLE_EQ(w.getMesh(), c.value) << c.before;
    }
}

} // namespace
} // namespace ordexa
