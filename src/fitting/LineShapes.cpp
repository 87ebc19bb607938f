#include "fitting/LineShapes.h"

#include "fitting/WideRegisters.h"
#include "waves/Wave.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ordexa::lineshape {

namespace {

// Complex arithmetic written out component by component, so that every product and quotient is
// formed in double precision exactly as the routine prescribes.
struct Cx {
    double re;
    double im;
};

Cx operator*(Cx a, Cx b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
Cx operator+(double a, Cx b) {
    return {a + b.re, b.im};
}
Cx operator-(double a, Cx b) {
    return {a - b.re, -b.im};
}
Cx operator*(double a, Cx b) {
    return {a * b.re, a * b.im};
}
// Re(n / d).
double realOfQuotient(Cx n, Cx d) {
    return (n.re * d.re + n.im * d.im) / (d.re * d.re + d.im * d.im);
}

} // namespace

double humlicekW4(double X, double Y) {
    const double s = std::fabs(X) + Y;
    if (s >= 15) {
        const double r2 = X * X + Y * Y;
        return 0.5641896 * Y * (r2 + 0.5) / (r2 * r2 + Y * Y - X * X + 0.25);
    }
    const Cx t{Y, -X};
    const Cx u = t * t;
    if (s >= 5.5)
        return realOfQuotient(t * (1.410474 + 0.5641896 * u), 0.75 + u * (3 + u));
    if (Y >= 0.195 * std::fabs(X) - 0.176) {
        const Cx n = 16.4955 + t * (20.20933 + t * (11.96482 + t * (3.778987 + 0.5642236 * t)));
        const Cx d = 16.4955 + t * (38.82363 + t * (39.27121 + t * (21.69274 + t * (6.699398 + t))));
        return realOfQuotient(n, d);
    }
    const Cx n =
        t *
        (36183.31 -
         u * (3321.9905 - u * (1540.787 - u * (219.0313 - u * (35.76683 - u * (1.320522 - 0.56419 * u))))));
    const Cx d = 32066.6 -
                 u * (24322.84 -
                      u * (9022.228 - u * (2186.181 - u * (364.2191 - u * (61.57037 - u * (1.841439 - u))))));
    return std::exp(u.re) * std::cos(u.im) - realOfQuotient(n, d);
}

namespace {

// A complex number with its derivative along t, for differentiating the W4 regions as written.
struct Dual {
    Cx v;
    Cx d;
};

Cx operator+(Cx a, Cx b) {
    return {a.re + b.re, a.im + b.im};
}
Cx operator-(Cx a, Cx b) {
    return {a.re - b.re, a.im - b.im};
}
Dual operator*(Dual a, Dual b) {
    return {a.v * b.v, a.d * b.v + a.v * b.d};
}
Dual operator+(double a, Dual b) {
    return {a + b.v, b.d};
}
Dual operator*(double a, Dual b) {
    return {a * b.v, a * b.d};
}
Dual operator/(Dual a, Dual b) {
    // The real part of the value is divided as realOfQuotient divides it, so that K stays humlicekW4's
    // to the bit; the parts that only reach the slope share one reciprocal instead of three divisions.
    const double m = b.v.re * b.v.re + b.v.im * b.v.im;
    const double inverse = 1 / m;
    const Cx q{(a.v.re * b.v.re + a.v.im * b.v.im) / m, (a.v.im * b.v.re - a.v.re * b.v.im) * inverse};
    const Cx n = a.d - q * b.d;
    return {q, {(n.re * b.v.re + n.im * b.v.im) * inverse, (n.im * b.v.re - n.re * b.v.im) * inverse}};
}

// The central region, where most of a peak's slope work lies. Both polynomials are in u = t^2: their
// slopes are taken along u by Horner's rule beside the values and turned into slopes along t once
// (du/dt = 2t), where dual numbers would carry the chain rule through every step. The values repeat
// humlicekW4's operations one for one.
//
// In two parts around the exponential and the sine and cosine: the polynomials, and what is made of
// them; free of branches, so that loops over such points vectorise, with the library's functions
// called point by point between them.
struct CentralPolynomials {
    Cx u, du, n, dn, q, dd;
};
__attribute__((always_inline)) inline CentralPolynomials centralPolynomials(Cx t) {
    const Cx u = t * t;
    const Cx du{2 * t.re, 2 * t.im};
    auto minus = [](Cx a) { return Cx{-a.re, -a.im}; };
    // c - u p, and its slope -(p + u p').
    Cx p = 1.320522 - 0.56419 * u;
    Cx dp{-0.56419, 0};
    constexpr double pc[] = {35.76683, 219.0313, 1540.787, 3321.9905, 36183.31};
#pragma GCC unroll 8
    for (double c : pc) {
        dp = minus(p + u * dp);
        p = c - u * p;
    }
    Cx q = 1.841439 - u;
    Cx dq{-1, 0};
    constexpr double qc[] = {61.57037, 364.2191, 2186.181, 9022.228, 24322.84, 32066.6};
#pragma GCC unroll 8
    for (double c : qc) {
        dq = minus(q + u * dq);
        q = c - u * q;
    }
    return {u, du, t * p, p + t * (dp * du), q, dq * du};
}

// e = exp(u) as the library's exp, cos and sin give it.
__attribute__((always_inline)) inline Dual centralFinish(const CentralPolynomials& c, Cx e) {
    const double m = c.q.re * c.q.re + c.q.im * c.q.im;
    const double inverse = 1 / m;
    const Cx ratio{(c.n.re * c.q.re + c.n.im * c.q.im) / m, (c.n.im * c.q.re - c.n.re * c.q.im) * inverse};
    const Cx top = c.dn - ratio * c.dd;
    const Cx slope{(top.re * c.q.re + top.im * c.q.im) * inverse, (top.im * c.q.re - top.re * c.q.im) * inverse};
    return {e - ratio, e * c.du - slope};
}

Cx expOf(Cx u) {
    const double scale = std::exp(u.re);
    return {scale * std::cos(u.im), scale * std::sin(u.im)};
}

Dual w4Central(Cx t) {
    const CentralPolynomials c = centralPolynomials(t);
    return centralFinish(c, expOf(c.u));
}

// The region between the far tails and the centre (5.5 <= |X| + Y < 15). Free of branches, so that a
// loop over such points vectorises.
__attribute__((always_inline)) inline Dual w4Middle(Dual t, Dual u) {
    return t * (1.410474 + 0.5641896 * u) / (0.75 + u * (3 + u));
}

// The region around the centre that lies off the real axis (Y >= 0.195 |X| - 0.176); as w4Middle.
__attribute__((always_inline)) inline Dual w4Inner(Dual t) {
    const Dual n = 16.4955 + t * (20.20933 + t * (11.96482 + t * (3.778987 + 0.5642236 * t)));
    const Dual d = 16.4955 + t * (38.82363 + t * (39.27121 + t * (21.69274 + t * (6.699398 + t))));
    return n / d;
}

bool isInner(double X, double Y) {
    return Y >= 0.195 * std::fabs(X) - 0.176;
}

// w(t) of the region that (X, Y) falls in, with dw/dt.
Dual w4(double X, double Y) {
    const double s = std::fabs(X) + Y;
    const Dual t{{Y, -X}, {1, 0}};
    const Dual u = t * t;
    if (s >= 15)
        return 0.5641896 * t / (0.5 + u);
    if (s >= 5.5)
        return w4Middle(t, u);
    if (isInner(X, Y))
        return w4Inner(t);
    return w4Central(t.v);
}

} // namespace

namespace {

// The far region, where most points of a spectrum lie: w = c t / (1/2 + t^2), w' = c (1/2 - t^2)
// / (1/2 + t^2)^2, and K in the real form that humlicekW4 uses. Free of branches, so that a loop over
// points vectorises.
struct FarW4 {
    double K;
    W4Slope slope;
};
__attribute__((always_inline)) inline FarW4 farW4(double X, double Y) {
    const double r2 = X * X + Y * Y;
    const double K = 0.5641896 * Y * (r2 + 0.5) / (r2 * r2 + Y * Y - X * X + 0.25);
    const Cx t{Y, -X};
    const Cx u = t * t;
    const Cx d = 0.5 + u;
    const Cx d2 = d * d;
    const Cx n = 0.5 - u;
    const double inverse = 1 / (d2.re * d2.re + d2.im * d2.im);
    const Cx slope =
        0.5641896 * Cx{(n.re * d2.re + n.im * d2.im) * inverse, (n.im * d2.re - n.re * d2.im) * inverse};
    return {K, {slope.im, slope.re}};
}

bool isFar(double X, double Y) {
    return std::fabs(X) + Y >= 15;
}

} // namespace

W4Slope w4WithSlope(double X, double Y, double& K);

namespace {

bool isMiddle(double X, double Y) {
    return std::fabs(X) + Y >= 5.5;
}

// Points of one profile, a block at a time: their X, Re w and its slopes, and what voigtColumn makes of
// them. The far tails (most points of a spectrum) are formed for every point, in vector registers;
// then the points of each nearer region are gathered and formed the same way, the central region's
// exponential and sine and cosine by the library point by point. Each lane does a point's operations
// exactly as the scalar form does them.
constexpr std::size_t kVoigtBlock = 64;
// Complex numbers of a block, real and imaginary parts apart, so that lanes hold points.
struct CxLanes {
    double re[kVoigtBlock], im[kVoigtBlock];
    void set(std::size_t g, Cx v) {
        re[g] = v.re;
        im[g] = v.im;
    }
    Cx at(std::size_t g) const { return {re[g], im[g]}; }
};
struct VoigtBlock {
    double X[kVoigtBlock], K[kVoigtBlock], dX[kVoigtBlock], dY[kVoigtBlock];
    // The points that are not far; gathered into the middle, inner and central regions, in that order,
    // their place in the block and their X; then their Re w and slopes.
    std::size_t place[kVoigtBlock], nearPlace[kVoigtBlock];
    double gatheredX[kVoigtBlock], gatheredK[kVoigtBlock], gatheredDX[kVoigtBlock], gatheredDY[kVoigtBlock];
    // The central region's polynomials, and exp(u).
    CxLanes u, du, n, dn, q, dd, e;
    // The four slopes of each point, side by side as the Jacobian holds them.
    double slopes[4 * kVoigtBlock];
};

// The constants of one profile, in the order voigtDerivatives and voigt form them.
struct VoigtFactors {
    double h, Y, unit, factor, valueFactor, widthFactor;
};

__attribute__((always_inline)) inline void farPart(VoigtBlock& b, const double* x, std::size_t n, double pos,
                                                   double h, double Y) {
    for (std::size_t k = 0; k < n; ++k) {
        b.X[k] = (x[k] - pos) * h;
        const FarW4 f = farW4(b.X[k], Y);
        b.K[k] = f.K;
        b.dX[k] = f.slope.dX;
        b.dY[k] = f.slope.dY;
    }
}

__attribute__((always_inline)) inline void keep(VoigtBlock& b, std::size_t g, const Dual& w) {
    b.gatheredK[g] = w.v.re;
    b.gatheredDX[g] = w.d.im;
    b.gatheredDY[g] = w.d.re;
}

__attribute__((always_inline)) inline void middlePart(VoigtBlock& b, std::size_t from, std::size_t to, double Y) {
    for (std::size_t g = from; g < to; ++g) {
        const Dual t{{Y, -b.gatheredX[g]}, {1, 0}};
        keep(b, g, w4Middle(t, t * t));
    }
}

__attribute__((always_inline)) inline void innerPart(VoigtBlock& b, std::size_t from, std::size_t to, double Y) {
    for (std::size_t g = from; g < to; ++g)
        keep(b, g, w4Inner({{Y, -b.gatheredX[g]}, {1, 0}}));
}

__attribute__((always_inline)) inline void centralPart(VoigtBlock& b, std::size_t from, std::size_t to,
                                                       double Y) {
    for (std::size_t g = from; g < to; ++g) {
        const CentralPolynomials c = centralPolynomials({Y, -b.gatheredX[g]});
        b.u.set(g, c.u);
        b.du.set(g, c.du);
        b.n.set(g, c.n);
        b.dn.set(g, c.dn);
        b.q.set(g, c.q);
        b.dd.set(g, c.dd);
    }
    for (std::size_t g = from; g < to; ++g)
        b.e.set(g, expOf(b.u.at(g)));
    for (std::size_t g = from; g < to; ++g) {
        const CentralPolynomials c{b.u.at(g), b.du.at(g), b.n.at(g), b.dn.at(g), b.q.at(g), b.dd.at(g)};
        keep(b, g, centralFinish(c, b.e.at(g)));
    }
}

__attribute__((always_inline)) inline void columnPart(VoigtBlock& __restrict b, std::size_t n,
                                                      const VoigtFactors& f, double* __restrict sum, double* out,
                                                      long stride) {
    for (std::size_t k = 0; k < n; ++k) {
        double* o = b.slopes + 4 * k;
        o[0] = -(f.factor * b.dX[k] * f.h);
        o[1] = b.K[k] * f.unit;
        o[2] = f.factor * b.dY[k] * 0.5 * f.h;
        o[3] = f.widthFactor * (b.K[k] + b.X[k] * b.dX[k] + f.Y * b.dY[k]);
        sum[k] += b.K[k] * f.valueFactor;
    }
    for (std::size_t k = 0; k < n; ++k, out += stride)
        std::memcpy(out, b.slopes + 4 * k, 4 * sizeof(double));
}

// One block of voigtColumn: the three vector passes are compiled into each processor's form.
__attribute__((always_inline)) inline void voigtColumnBlock(VoigtBlock& b, const double* x, std::size_t n,
                                                            double pos, const VoigtFactors& f, double* sum,
                                                            double* out, long stride) {
    farPart(b, x, n, pos, f.h, f.Y);
    // The points that are not far, without a branch per point; then gathered by region: the middle's
    // from the front of the lists, the central region's from the back, the inner region's after the
    // middle's.
    std::size_t near = 0;
    for (std::size_t k = 0; k < n; ++k) {
        b.place[near] = k;
        near += !isFar(b.X[k], f.Y);
    }
    std::size_t inner = 0;
    for (std::size_t j = 0; j < near; ++j)
        inner += isMiddle(b.X[b.place[j]], f.Y);
    std::size_t middle = 0, central = n;
    for (std::size_t j = 0; j < near; ++j) {
        const std::size_t k = b.place[j];
        const double X = b.X[k];
        const std::size_t g = isMiddle(X, f.Y) ? middle++ : isInner(X, f.Y) ? inner++ : --central;
        b.nearPlace[g] = k;
        b.gatheredX[g] = X;
    }
    const std::size_t middleEnd = middle;
    middlePart(b, 0, middleEnd, f.Y);
    innerPart(b, middleEnd, inner, f.Y);
    centralPart(b, central, n, f.Y);
    auto restore = [&b](std::size_t from, std::size_t to) {
        for (std::size_t g = from; g < to; ++g) {
            const std::size_t k = b.nearPlace[g];
            b.K[k] = b.gatheredK[g];
            b.dX[k] = b.gatheredDX[g];
            b.dY[k] = b.gatheredDY[g];
        }
    };
    restore(0, inner);
    restore(central, n);
    columnPart(b, n, f, sum, out, stride);
}

void voigtColumnPortable(VoigtBlock& b, const double* x, std::size_t n, double pos, const VoigtFactors& f,
                         double* sum, double* out, long stride) {
    voigtColumnBlock(b, x, n, pos, f, sum, out, stride);
}

#ifdef ORDEXA_WIDE_512
ORDEXA_TARGET_512 void voigtColumnWide(VoigtBlock& b, const double* x, std::size_t n, double pos,
                                       const VoigtFactors& f, double* sum, double* out, long stride) {
    voigtColumnBlock(b, x, n, pos, f, sum, out, stride);
}
#endif

} // namespace

// K = Re w and its slopes. t = Y - iX: dt/dY = 1 and dt/dX = -i, so dK/dY = Re w' and
// dK/dX = Re(-i w') = Im w'.
W4Slope w4WithSlope(double X, double Y, double& K) {
    if (isFar(X, Y)) {
        const FarW4 f = farW4(X, Y);
        K = f.K;
        return f.slope;
    }
    // The value parts of the dual numbers repeat humlicekW4's operations one for one, so K equals its
    // result exactly and the fit may take its cost from here.
    const Dual w = w4(X, Y);
    K = w.v.re;
    return {w.d.im, w.d.re};
}

W4Slope humlicekW4Slope(double X, double Y) {
    double K;
    return w4WithSlope(X, Y, K);
}

double voigtDerivatives(double d, double area, double wL, double wG, double out[4]) {
    if (wG == 0)
        wG = 1e-6;
    const double h = 2 * std::sqrt(std::log(2.0)) / wG;
    const double X = d * h;
    const double Y = 0.5 * h * wL;
    const double unit = h / std::sqrt(M_PI);
    const double factor = area * unit;
    double K;
    const W4Slope s = w4WithSlope(X, Y, K);
    out[0] = factor * s.dX * h;
    out[1] = K * unit;
    out[2] = factor * s.dY * 0.5 * h;
    // X, Y and the factor all scale with h = c / wG.
    out[3] = -factor / wG * (K + X * s.dX + Y * s.dY);
    // voigt() forms its factor as area * h / sqrt(pi); the same order of operations keeps the bits.
    return K * (area * h / std::sqrt(M_PI));
}

void voigtValues(const double* x, std::size_t n, double pos, double area, double wL, double wG, double* sum) {
    if (wG == 0)
        wG = 1e-6;
    const double h = 2 * std::sqrt(std::log(2.0)) / wG;
    const double Y = 0.5 * h * wL;
    const double factor = area * h / std::sqrt(M_PI);
    for (std::size_t i = 0; i < n; ++i)
        sum[i] += humlicekW4((x[i] - pos) * h, Y) * factor;
}

void voigtColumn(const double* x, std::size_t n, double pos, double area, double wL, double wG, double* sum,
                 double* out, long stride) {
    // Everything that does not depend on the point is formed once, in the order voigtDerivatives and
    // voigt form it.
    if (wG == 0)
        wG = 1e-6;
    VoigtFactors f;
    f.h = 2 * std::sqrt(std::log(2.0)) / wG;
    f.Y = 0.5 * f.h * wL;
    f.unit = f.h / std::sqrt(M_PI);
    f.factor = area * f.unit;
    f.valueFactor = area * f.h / std::sqrt(M_PI);
    f.widthFactor = -f.factor / wG;
#ifdef ORDEXA_WIDE_512
    const auto block = hasWideRegisters() ? voigtColumnWide : voigtColumnPortable;
#else
    const auto block = voigtColumnPortable;
#endif
    VoigtBlock b;
    for (std::size_t i0 = 0; i0 < n; i0 += kVoigtBlock) {
        const std::size_t count = std::min(kVoigtBlock, n - i0);
        block(b, x + i0, count, pos, f, sum + i0, out + long(i0) * stride, stride);
    }
}

double voigt(double d, double area, double wL, double wG) {
    if (wG == 0)
        wG = 1e-6;
    const double h = 2 * std::sqrt(std::log(2.0)) / wG;
    const double X = d * h;
    const double Y = 0.5 * h * wL;
    const double factor = area * h / std::sqrt(M_PI);
    return humlicekW4(X, Y) * factor;
}

double doniachSunjic(double u, double amp, double gamma, double asym) {
    const double phase = (1 - asym) * std::atan(u / gamma) + halfPi * asym;
    return std::cos(phase) * gamma * amp / std::pow(u * u + gamma * gamma, (1 - asym) / 2);
}

void doniachSunjicDerivatives(double u, double amp, double gamma, double asym, double out[4]) {
    const double r2 = u * u + gamma * gamma;
    const double a = 1 - asym;
    const double angle = std::atan(u / gamma);
    const double phase = a * angle + halfPi * asym;
    const double c = std::cos(phase), s = std::sin(phase);
    const double inversePower = 1 / std::pow(r2, a / 2);
    const double unit = c * gamma * inversePower; // the value for amp = 1
    const double value = unit * amp;
    // d(phase)/du = a gamma / r2, d(phase)/dgamma = -a u / r2; the power adds -a u / r2 and -a gamma / r2.
    out[0] = -amp * gamma * inversePower * s * a * gamma / r2 - value * a * u / r2;
    out[1] = unit;
    out[2] = amp * c * inversePower + amp * gamma * inversePower * s * a * u / r2 - value * a * gamma / r2;
    out[3] = -amp * gamma * inversePower * s * (halfPi - angle) + value * 0.5 * std::log(r2);
}

KernelSpan nonZeroTaps(std::span<const double> kernel) {
    KernelSpan taps;
    if (kernel.empty())
        return taps;
    std::size_t first = 0;
    while (first < kernel.size() && kernel[first] == 0)
        ++first;
    if (first == kernel.size())
        return {0, kernel.size() - 1}; // all zero: nothing to skip safely, visit everything
    std::size_t last = kernel.size() - 1;
    while (kernel[last] == 0)
        --last;
    return {first, last};
}

void convolve(std::span<const double> y, std::span<const double> kernel, std::span<double> out) {
    convolve(y, kernel, KernelSpan{0, kernel.empty() ? 0 : kernel.size() - 1}, out);
}

void convolve(std::span<const double> y, std::span<const double> kernel, const KernelSpan& taps,
              std::span<double> out) {
    const long long n = (long long)y.size();
    if (n <= 1 || kernel.empty()) {
        for (long long i = 0; i < n; ++i)
            out[std::size_t(i)] = y[std::size_t(i)];
        return;
    }
    const long long K = (long long)kernel.size() - 1;
    const long long half = K / 2;
    const long long first = (long long)taps.first, last = (long long)taps.last;
    for (long long i = 0; i < n; ++i) {
        // Tap c = j + half - i; j below i - half clamps to tap 0 and j above i - half + K to tap K,
        // so the outer ranges are visited only when those end taps are not zero.
        long long jFrom = first == 0 ? 0 : i - half + first;
        long long jTo = last == K ? n - 1 : i - half + last;
        if (jFrom < 0)
            jFrom = 0;
        if (jTo > n - 1)
            jTo = n - 1;
        double sum = 0, weight = 0;
        for (long long j = jFrom; j <= jTo; ++j) {
            long long c = j + half - i;
            c = c < 0 ? 0 : (c > K ? K : c);
            const double k = kernel[std::size_t(c)];
            sum += k * y[std::size_t(j)];
            weight += k;
        }
        out[std::size_t(i)] = sum / weight;
    }
}

XOrder xOrder(const TWave& wave) {
    const auto& X = wave.X;
    const std::size_t n = X.size();
    if (n < 2)
        return XOrder::unsorted;
    if (X[0] < X[n - 1]) {
        for (std::size_t i = 1; i < n; ++i)
            if (!(X[i - 1] <= X[i]))
                return XOrder::unsorted;
        return XOrder::ascending;
    }
    if (X[0] > X[n - 1]) {
        for (std::size_t i = 1; i < n; ++i)
            if (!(X[i - 1] >= X[i]))
                return XOrder::unsorted;
        return XOrder::descending;
    }
    return XOrder::unsorted;
}

double interpolateFast(const TWave& wave, XOrder order, double x) {
    const auto& X = wave.X;
    const auto& Y = wave.Y;
    const std::size_t n = X.size();
    if (order == XOrder::ascending) {
        if (x <= X[0])
            return Y[0];
        if (x >= X[n - 1])
            return Y[n - 1];
        if (std::isnan(x))
            return wave.interpolateByX(x);
        // The first i >= 1 with x <= X[i]; it exists because x < X[n-1].
        std::size_t lo = 1, hi = n - 1;
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (x <= X[mid])
                hi = mid;
            else
                lo = mid + 1;
        }
        const std::size_t i = lo;
        return Y[i - 1] + (x - X[i - 1]) * (Y[i] - Y[i - 1]) / (X[i] - X[i - 1]);
    }
    if (order == XOrder::descending) {
        if (x <= X[n - 1])
            return Y[n - 1];
        if (x >= X[0])
            return Y[0];
        if (std::isnan(x))
            return wave.interpolateByX(x);
        // The largest i in 1..n-2 with X[i] >= x, else 0: the X[i] >= x form a prefix.
        std::size_t lo = 0, hi = n - 1; // X[lo] >= x holds (lo = 0), X[hi] < x holds
        while (hi - lo > 1) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (X[mid] >= x)
                lo = mid;
            else
                hi = mid;
        }
        const std::size_t i = lo > n - 2 ? n - 2 : lo;
        return Y[i] + (x - X[i]) * (Y[i + 1] - Y[i]) / (X[i + 1] - X[i]);
    }
    return wave.interpolateByX(x);
}

} // namespace ordexa::lineshape
