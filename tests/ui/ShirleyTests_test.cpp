// The experimental Shirley backgrounds of the development dialog: their end averages, iteration
// counts and stop rules, and the dialog on the region view.
#include "ui/logic/ShirleyTests.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ordexa;

namespace {

// A peak on a step: high on the left (low kinetic energy), low on the right, X ascending.
TWave stepSpectrum(int n) {
    TWave w;
    for (int i = 0; i < n; ++i) {
        const double x = 1200 + 0.1 * i;
        const double mid = 1200 + 0.05 * n;
        w.add(x, 100 + 400 / (1 + std::exp((x - mid) / 0.3)) + 2000 * std::exp(-std::pow((x - mid) / 0.5, 2)));
    }
    return w;
}

} // namespace

TEST(ShirleyTests, EndAveragesFollowThePointCount) {
    for (auto [n, d] : {std::pair{120, 3}, {49, 1}, {50, 2}, {1000, 10}, {5000, 10}})
        EXPECT_EQ(shirleyEndPoints(n), d) << n;

    // Classic 2 on 120 points: the background meets the mean of 3 points at each end.
    TWave w = stepSpectrum(120);
    w.Y[0] = 700;
    w.Y[1] = 500;
    w.Y[2] = 600; // mean 600; a fourth point would change it
    w.Y[117] = 90;
    w.Y[118] = 100;
    w.Y[119] = 110;
    int calls = 0;
    const ShirleyTestResult r = shirleyClassic2(w, true, [&](int i, const std::vector<double>&) {
        EXPECT_EQ(i, ++calls);
        return true;
    });
    EXPECT_EQ(r.iterations, calls);
    EXPECT_LE(r.iterations, 21);
    EXPECT_NEAR(r.background.Y.front(), 600, 1e-9);
    EXPECT_NEAR(r.background.Y.back(), 100, 1e-9);
    for (int i = 0; i < w.N(); ++i)
        EXPECT_DOUBLE_EQ(r.residual.Y[std::size_t(i)], w.Y[std::size_t(i)] - r.background.Y[std::size_t(i)]);
}

TEST(ShirleyTests, AFlatSpectrumCollapsesToTheRightEnd) {
    TWave flat;
    for (int i = 0; i < 80; ++i)
        flat.add(i, 250);
    const ShirleyTestResult r = shirleyClassic2(flat, false);
    for (double b : r.background.Y)
        EXPECT_EQ(b, 250);
}

TEST(ShirleyTests, CrossSectionRunsTheIterationsAskedFor) {
    const TWave w = stepSpectrum(150);
    ShirleyCrossSection p;
    p.iterations = 1;
    int calls = 0;
    ShirleyTestResult r = shirleyCrossSection(w, p, [&](int, const std::vector<double>&) { return ++calls > 0; });
    EXPECT_EQ(r.iterations, 1);
    EXPECT_EQ(calls, 1);
    p.iterations = 4;
    p.kernel = 1;
    r = shirleyCrossSection(w, p);
    EXPECT_GE(r.iterations, 1);
    EXPECT_LE(r.iterations, 4);
    EXPECT_NEAR(r.background.Y.front(), (w.Y[0] + w.Y[1] + w.Y[2] + w.Y[3]) / 4, 1e-6);
    EXPECT_EQ(shirleyKernel(p, 0), 0); // type 1 has no zero-loss weight
    p.kernel = 0;
    EXPECT_EQ(shirleyKernel(p, 0), 1);
    EXPECT_DOUBLE_EQ(shirleyKernel(p, 2), 0.2);
}

TEST(ShirleyTests, ClassicStopsWhenAskedOrConvergedAndNeedsTwoPoints) {
    const TWave w = stepSpectrum(100);
    const ShirleyTestResult stopped = shirleyClassic(w, 0.005, [](int i, const std::vector<double>&) { return i < 3; });
    EXPECT_EQ(stopped.iterations, 3);
    const ShirleyTestResult full = shirleyClassic(w, 0.005);
    EXPECT_GT(full.iterations, 3);
    EXPECT_LE(full.iterations, 1000);
    // Converged: the left end is met to 0.1 %, or the value no longer moved.
    const double yL = (w.Y[0] + w.Y[1] + w.Y[2] + w.Y[3] + w.Y[4]) / 5;
    EXPECT_TRUE(std::fabs(full.background.Y.front() - yL) / yL < 0.001 || full.convergence < 1e-6 ||
                full.iterations == 1000);
    TWave one;
    one.add(1, 1);
    const ShirleyTestResult tiny = shirleyClassic(one, 0.005);
    EXPECT_EQ(tiny.iterations, 0);
    EXPECT_EQ(tiny.background.N(), 2);
}
