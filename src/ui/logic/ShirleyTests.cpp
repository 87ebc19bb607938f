/*
 * Estimates three iterative Shirley-type backgrounds of a spectrum. Each starts from a flat
 * background and rebuilds it from the right end leftwards as a scaled, accumulated integral of the
 * signal above the current background. It then changes the scale factor until the left end meets
 * the left mean. Each iteration first calls the optional callback, which can stop the run.
 * resultOf packs the background and Y minus the background together with the iteration count and
 * the last convergence value.
 */
#include "ui/logic/ShirleyTests.h"

#include <algorithm>
#include <cmath>

namespace ordexa {

namespace {

double meanOf(const std::vector<double>& y, int from, int count) {
    if (count <= 0)
        return 0;
    double s = 0;
    for (int i = from; i < from + count; ++i)
        s += y[std::size_t(i)];
    return s / count;
}

ShirleyTestResult resultOf(const TWave& src, const std::vector<double>& B, int iterations, double c) {
    ShirleyTestResult r;
    r.background = TWave(src.N());
    r.background.X = src.X;
    r.background.Y = B;
    r.residual = TWave(src.N());
    r.residual.X = src.X;
    for (int i = 0; i < src.N(); ++i)
        r.residual.Y[std::size_t(i)] = src.Y[std::size_t(i)] - B[std::size_t(i)];
    r.iterations = iterations;
    r.convergence = c;
    return r;
}

bool report(const ShirleyIteration& f, int iteration, const std::vector<double>& B) {
    return !f || f(iteration, B);
}

// The rescaling of the classic 2 and cross-section variants: the background meets the left end.
// Returns the factor.
double rescale(std::vector<double>& B, double yL, double yR) {
    // Scales about yR, so the right end stays and B[0] lands on yL; e.g. yR 10, yL 50, B[0] 30
    // gives f 2 and B[0] 50. A B[0] equal to yR cannot be scaled and gives -1, which the callers
    // do not apply to their factor.
    const double f = B[0] == yR ? -1 : (yL - yR) / (B[0] - yR);
    for (double& b : B)
        b = yR + (b - yR) * f;
    return f;
}

} // namespace

int shirleyEndPoints(int n) {
    // E.g. 120 points average 3 at each end; from 500 points on, 10.
    return std::clamp(n / 50 + 1, 1, 10);
}

ShirleyTestResult shirleyClassic(const TWave& src, double k, const ShirleyIteration& onIteration) {
    const int n = src.N();
    if (n < 2) {
        ShirleyTestResult r;
        r.background = TWave(2);
        r.residual = TWave(2);
        return r;
    }
    const std::vector<double>& Y = src.Y;
    // The right mean covers up to the last 5 points but leaves the first point out; the left mean
    // covers up to the first 5.
    const double yR = meanOf(Y, n - std::min(5, n - 1), std::min(5, n - 1));
    const double yL = meanOf(Y, 0, std::min(5, n));
    // The first pass starts from the spectrum's minimum at every point.
    std::vector<double> B(std::size_t(n), *std::min_element(Y.begin(), Y.end()));
    int it = 0;
    double c = 1;
    for (;;) {
        ++it;
        if (!report(onIteration, it, B))
            break;
        B[std::size_t(n - 1)] = yR;
        const double p = B[0];
        double S = 0;
        // Summed from the right, so B[i] = k times the signal above B over all points right of i,
        // plus yR.
        for (int i = n - 2; i >= 0; --i) {
            S += Y[std::size_t(i + 1)] - B[std::size_t(i + 1)];
            B[std::size_t(i)] = k * S + yR;
        }
        // f = 2 - B[0]/yL; e.g. yL 100 and B[0] 80 give 1.2 and raise k. A non-positive f (B[0] at
        // least twice yL) halves k instead.
        const double f = yL == 0 ? -1 : (yL - B[0]) / yL + 1;
        k = f > 0 ? k * f : k / 2;
        // The relative change of the left end between iterations.
        c = p == 0 ? 1 : std::fabs(p - B[0]) / p;
        if (c < 1e-6 || yL == 0)
            break;
        // Stops once B[0] is within 0.1% of yL or after 1000 iterations; the negated comparison
        // also stops on NaN.
        if (!(std::fabs((yL - B[0]) / yL) >= 0.001) || it >= 1000)
            break;
    }
    return resultOf(src, B, it, c);
}

ShirleyTestResult shirleyClassic2(const TWave& src, bool monotonic, const ShirleyIteration& onIteration) {
    const int n = src.N();
    if (n < 2)
        return resultOf(src, std::vector<double>(std::size_t(n), n ? src.Y[0] : 0.0), 0, 0);
    const std::vector<double>& X = src.X;
    const std::vector<double>& Y = src.Y;
    const int d = shirleyEndPoints(n);
    const double yR = meanOf(Y, n - std::min(d, n - 1), std::min(d, n - 1));
    const double yL = meanOf(Y, 0, std::min(d, n));
    std::vector<double> B(std::size_t(n), yR);
    double k = 1;
    int it = 0;
    double c = 0;
    for (;;) {
        ++it;
        if (!report(onIteration, it, B))
            break;
        B[std::size_t(n - 1)] = yR;
        const double m = B[std::size_t(n / 2)];
        double S = 0, A = 0;
        for (int i = n - 2; i >= 0; --i) {
            const auto u = std::size_t(i);
            // The signal above B times the X spacing to the point on the right, so unevenly spaced
            // data is weighted by width.
            S += (Y[u + 1] - B[u + 1]) * (X[u + 1] - X[u]);
            B[u] = k * S + yR;
            // A accumulates the fall of B going left, and a rise takes it back down, never below
            // 0. When monotonic, a fall is flattened once A exceeds one hundredth of yL - yR.
            A = std::max(0.0, A + B[u + 1] - B[u]);
            if (monotonic && B[u] < B[u + 1] && 100 * A > yL - yR)
                B[u] = B[u + 1];
        }
        const double f = rescale(B, yL, yR);
        if (f > 0)
            k *= f;
        // Convergence is the relative change of the middle point; the run ends below 1e-4 or after
        // 21 iterations.
        c = std::fabs(m - B[std::size_t(n / 2)]) / m;
        if (c < 1e-4 || it >= 21)
            break;
    }
    return resultOf(src, B, it, c);
}

double shirleyKernel(const ShirleyCrossSection& p, double x) {
    // E.g. with a 1 and x 1 the Lorentzian factor is 1/2; kernel 1 also multiplies by 1 - exp(-b
    // x), which is 0 at x 0.
    const double lorentz = 1 / (x * x / p.a + 1);
    return p.kernel == 1 ? (1 - std::exp(-p.b * x)) * lorentz : lorentz;
}

ShirleyTestResult shirleyCrossSection(const TWave& src, const ShirleyCrossSection& p,
                                      const ShirleyIteration& onIteration) {
    const int n = src.N();
    if (n < 2)
        return resultOf(src, std::vector<double>(std::size_t(n), n ? src.Y[0] : 0.0), 0, 0);
    const std::vector<double>& X = src.X;
    const std::vector<double>& Y = src.Y;
    const int d = shirleyEndPoints(n);
    const double yR = meanOf(Y, n - std::min(d, n - 1), std::min(d, n - 1));
    const double yL = meanOf(Y, 0, std::min(d, n));
    std::vector<double> B(std::size_t(n), yR);
    double w = p.w;
    int it = 0;
    double c = 0;
    for (;;) {
        ++it;
        if (!report(onIteration, it, B))
            break;
        B[std::size_t(n - 1)] = yR;
        const double m = B[std::size_t(n / 2)];
        for (int i = n - 2; i >= 0; --i) {
            double S = 0;
            // Each point sums the kernel-weighted signal of every point to its right at the energy
            // loss X[j] - X[i], so one iteration costs about n squared / 2 kernel calls.
            for (int j = i + 1; j < n; ++j) {
                const auto u = std::size_t(j);
                S += shirleyKernel(p, X[u] - X[std::size_t(i)]) * (Y[u] - B[u]) * (X[u] - X[u - 1]);
            }
            B[std::size_t(i)] = w * S + yR;
            if (p.monotonic && B[std::size_t(i)] < B[std::size_t(i + 1)])
                B[std::size_t(i)] = B[std::size_t(i + 1)];
        }
        const double f = rescale(B, yL, yR);
        if (f > 0)
            w *= f;
        c = std::fabs(m - B[std::size_t(n / 2)]) / m;
        // p.iterations caps the run; a value of 1 or less allows exactly one pass.
        if (c < 1e-4 || it >= p.iterations)
            break;
    }
    return resultOf(src, B, it, c);
}

} // namespace ordexa
