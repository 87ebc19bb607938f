// The line shapes: the Voigt approximation against an independent reference and on the branches of
// its four regions, Doniach-Sunjic, the doublets, the Gaussian-convolved shapes (with and without
// skipping zero kernel taps) and the bisecting interpolation.
#include "waves/Wave.h"
#include "fitting/CurveShapes.h"
#include "fitting/CurveVar.h"
#include "fitting/LineShapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace ordexa {
namespace {

using lineshape::humlicekW4;

// Re w(X + iY) from scipy 1.10.1, made once with
//   /usr/bin/python3 -c "from scipy.special import wofz; Xs=[0,0.3,1,2,3.5,5,8,12,20];
//   Ys=[1e-3,0.05,0.2,0.6,1,2,5,10,20]; [print('{%r, %r, %.17g},' % (float(X), float(Y),
//   wofz(complex(X, Y)).real)) for Y in Ys for X in Xs]"
struct WofzRef {
    double X, Y, re;
};
const WofzRef wofzReference[] = {
    {0.0, 0.001, 0.99887262008115085},     {0.3, 0.001, 0.91299490443298281},
    {1.0, 0.001, 0.36796500994105363},     {2.0, 0.001, 0.018547236370405538},
    {3.5, 0.001, 5.8215051117506188e-05},  {5.0, 0.001, 2.4080463967103584e-05},
    {8.0, 0.001, 9.0306206667032743e-06},  {12.0, 0.001, 3.9595218447507482e-06},
    {20.0, 0.001, 1.4157965831846981e-06}, {0.0, 0.05, 0.9459900435549613},
    {0.3, 0.05, 0.86889198198912343},      {1.0, 0.05, 0.37130529167153692},
    {2.0, 0.05, 0.029580488529961733},     {3.5, 0.05, 0.0026751606579371477},
    {5.0, 0.05, 0.0012038808400454595},    {8.0, 0.05, 0.0004515123568214662},
    {12.0, 0.05, 0.00019797257009844107},  {20.0, 0.05, 7.078938298441205e-05},
    {0.0, 0.2, 0.80901951990158083},       {0.3, 0.2, 0.75289479013687932},
    {1.0, 0.2, 0.37315291385841065},       {2.0, 0.2, 0.059531297313814173},
    {3.5, 0.2, 0.010632925912288657},      {5.0, 0.2, 0.0048070373359642782},
    {8.0, 0.2, 0.0018049291564605262},     {12.0, 0.2, 0.00079167892855520092},
    {20.0, 0.2, 0.00028313075345109387},   {0.0, 0.6, 0.567804717386587},
    {0.3, 0.6, 0.54160530934333329},       {1.0, 0.6, 0.34564900505599944},
    {2.0, 0.6, 0.11383576445941851},       {3.5, 0.6, 0.030677432179685493},
    {5.0, 0.6, 0.014207900666803204},      {8.0, 0.6, 0.0053862832339648652},
    {12.0, 0.6, 0.0023696401155186148},    {20.0, 0.6, 0.00084870735180364197},
    {0.0, 1.0, 0.427583576155807},         {0.3, 1.0, 0.41398945812456872},
    {1.0, 1.0, 0.30474420525691254},       {2.0, 1.0, 0.14023958136627798},
    {3.5, 1.0, 0.047698235365798994},      {5.0, 1.0, 0.023003132594060123},
    {8.0, 1.0, 0.0088836610742177614},     {12.0, 1.0, 0.0039315351363501316},
    {20.0, 1.0, 0.0014122347663929663},    {0.0, 2.0, 0.2553956763105058},
    {0.3, 2.0, 0.25167707027690334},       {1.0, 2.0, 0.21849261527489067},
    {2.0, 2.0, 0.14795275951201586},       {3.5, 2.0, 0.073908122443263224},
    {5.0, 2.0, 0.040643676333494666},      {8.0, 2.0, 0.016942003411131036},
    {12.0, 2.0, 0.0076998635242142496},    {20.0, 2.0, 0.0028033131249322091},
    {0.0, 5.0, 0.11070463773306861},       {0.3, 5.0, 0.11034209112980743},
    {1.0, 5.0, 0.10679773839806535},       {2.0, 5.0, 0.096498112606641401},
    {3.5, 5.0, 0.076002626307858603},      {5.0, 5.0, 0.056965439888177372},
    {8.0, 5.0, 0.032031988644396721},      {12.0, 5.0, 0.016811986039351023},
    {20.0, 5.0, 0.0066592212632078252},    {0.0, 10.0, 0.056140992743822588},
    {0.3, 10.0, 0.056091726853301757},     {1.0, 10.0, 0.055598319641055376},
    {2.0, 10.0, 0.054030407608445588},     {3.5, 10.0, 0.05013541731134738},
    {5.0, 10.0, 0.045097459488933261},     {8.0, 10.0, 0.03445944561191621},
    {12.0, 10.0, 0.023186841854353702},    {20.0, 10.0, 0.011308671487323597},
    {0.0, 20.0, 0.028174348741051323},     {0.3, 20.0, 0.028168050172061931},
    {1.0, 20.0, 0.028104521704702713},     {2.0, 20.0, 0.027897092032500709},
    {3.5, 20.0, 0.027342062730472537},     {5.0, 20.0, 0.026526250768395588},
    {8.0, 20.0, 0.024306740046766126},     {12.0, 20.0, 0.020743330294860848},
    {20.0, 20.0, 0.014113538470519283},
};

TEST(Voigt, HumlicekAgainstScipyWofz) {
    double worst = 0;
    for (const auto& r : wofzReference) {
        const double k = humlicekW4(r.X, r.Y);
        const double err = std::fabs(k - r.re) / r.re;
        worst = std::max(worst, err);
        EXPECT_LE(err, 1.5e-4) << "X=" << r.X << " Y=" << r.Y << " K=" << k << " ref=" << r.re;
    }
    RecordProperty("worst_relative_error", std::to_string(worst));
}

TEST(Voigt, CheckValueOfTheThirdRegion) {
    // X = 0, Y = 1: the approximation gives 0.42758349, the exact value is 0.42758358.
    EXPECT_NEAR(humlicekW4(0, 1), 0.42758349, 5e-9);
}

// One point in each region, and the boundaries between them, against the real forms of the
// published routine written out here independently of the code.
TEST(Voigt, RegionsAndTheirBoundaries) {
    auto region1 = [](double X, double Y) {
        return 0.5641896 * Y * (X * X + Y * Y + 0.5) / (std::pow(X * X + Y * Y, 2) + Y * Y - X * X + 0.25);
    };
    EXPECT_DOUBLE_EQ(humlicekW4(20, 0.5), region1(20, 0.5));
    EXPECT_DOUBLE_EQ(humlicekW4(-14.5, 0.5), region1(-14.5, 0.5));
    // Just below s = 15 is region 2; both agree with the reference to 1e-4 on either side.
    EXPECT_NE(humlicekW4(14.49, 0.5), region1(14.49, 0.5));
    EXPECT_NEAR(humlicekW4(14.49, 0.5), region1(14.49, 0.5), 1e-4 * region1(14.49, 0.5));
    // Region 4 on the real axis is the Gaussian exp(-X^2) plus a small Dawson-like remainder.
    EXPECT_NEAR(humlicekW4(1, 0), std::exp(-1.0), 1e-4);
    // Symmetric in X.
    for (double X : {0.3, 2.0, 7.0, 16.0})
        EXPECT_DOUBLE_EQ(humlicekW4(X, 0.3), humlicekW4(-X, 0.3));
}

// The fit forms a profile's slopes a block of points at a time, the far tails and the middle region in
// vector registers; each point must come out as the point-by-point form gives it, to the bit, in every
// region and at every block edge, whatever order the points come in.
TEST(Voigt, ColumnIsThePointFormToTheBit) {
    std::mt19937 rng(35);
    std::vector<double> x;
    // From the far tails through the middle region to the centre (X up to about 33 for wG = 1), plus
    // points that land exactly on a profile's centre.
    for (int i = 0; i < 601; ++i)
        x.push_back(-20 + 40.0 * i / 600);
    std::shuffle(x.begin(), x.end(), rng);
    x.push_back(1.5);
    x.push_back(-0.25);
    struct Profile {
        double pos, area, wL, wG;
    };
    const Profile profiles[] = {{1.5, 30, 0.3, 1.0}, {-0.25, 12, 1e-4, 0.4}, {3, 5, 2.5, 0.2},
                                {0, 1, 0.6, 0}, {-7, 80, 0.05, 3}};
    for (const Profile& p : profiles) {
        for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(7), std::size_t(63), std::size_t(64),
                              std::size_t(65), std::size_t(257), x.size()}) {
            SCOPED_TRACE("pos " + std::to_string(p.pos) + ", wL " + std::to_string(p.wL) + ", wG " +
                         std::to_string(p.wG) + ", points " + std::to_string(n));
            // Six entries per point, two of them not the profile's: they must stay as they were.
            const long stride = 6;
            // At least one row, so that the offset below is never taken from an empty vector's null data.
            std::vector<double> out(std::size_t(stride) * std::max<std::size_t>(n, 1), -3.0), sum(n);
            for (std::size_t i = 0; i < n; ++i)
                sum[i] = 0.1 * double(i);
            lineshape::voigtColumn(x.data(), n, p.pos, p.area, p.wL, p.wG, sum.data(), out.data() + 1, stride);
            for (std::size_t i = 0; i < n; ++i) {
                double want[4];
                const double value = lineshape::voigtDerivatives(x[i] - p.pos, p.area, p.wL, p.wG, want);
                ASSERT_EQ(value, lineshape::voigt(x[i] - p.pos, p.area, p.wL, p.wG));
                ASSERT_EQ(sum[i], 0.1 * double(i) + value) << "x " << x[i];
                const double* got = out.data() + std::size_t(stride) * i;
                ASSERT_EQ(got[0], -3.0);
                ASSERT_EQ(got[1], -want[0]) << "x " << x[i];
                for (int k = 1; k < 4; ++k)
                    ASSERT_EQ(got[1 + k], want[k]) << "slope " << k << " at x " << x[i];
                ASSERT_EQ(got[5], -3.0);
            }
        }
    }
}

TEST(Voigt, LimitsAndArea) {
    const double ln2 = std::log(2.0);
    // No Lorentzian width: a unit-area Gaussian of FWHM gwid times amp.
    const double gw = 0.4, amp = 3;
    for (double d : {0.0, 0.1, 0.25}) {
        const double gauss = amp * 2 * std::sqrt(ln2 / M_PI) / gw * std::exp(-4 * ln2 * d * d / (gw * gw));
        EXPECT_NEAR(lineshape::voigt(d, amp, 0, gw), gauss, 2e-4 * gauss) << d;
    }
    // No Gaussian width (taken as 1e-6): a Lorentzian of FWHM lwid and area amp.
    const double lw = 0.3;
    for (double d : {0.0, 0.15, 1.0}) {
        const double lorentz = amp / M_PI * (lw / 2) / (d * d + lw * lw / 4);
        EXPECT_NEAR(lineshape::voigt(d, amp, lw, 0), lorentz, 2e-4 * lorentz) << d;
    }
    // The area is amp.
    TCurveVar v(curvekind::voigt);
    v.coefs = {1, 2.5, 0.2, 0.3};
    double sum = 0;
    const double step = 0.001;
    for (double x = -199; x < 201; x += step)
        sum += v.getY(x) * step;
    EXPECT_NEAR(sum, 2.5, 2.5e-3);
    EXPECT_EQ(v.getPrm(prmArea), 2.5);
    // The width: close to the Olivero-Longbothum estimate 0.5346 wL + sqrt(0.2166 wL^2 + wG^2).
    const double olivero = 0.5346 * 0.2 + std::sqrt(0.2166 * 0.04 + 0.09);
    EXPECT_NEAR(v.getPrm(prmFwhm), olivero, 0.01 * olivero);
}

TEST(LineShapes, DoniachSunjicWithoutAsymmetryIsTheLorentzian) {
    for (TAxis axis : {axisKin, axisBind}) {
        TCurveVar ds(curvekind::doniachSunjic, axis);
        ds.coefs = {5, 2, 0.6, 0};
        TCurveLorenz l;
        l.coefs = {5, 2, 0.6};
        for (double x : {4.0, 4.7, 5.0, 5.3, 6.5})
            EXPECT_NEAR(ds.getY(x), l.getY(x), 1e-14) << x;
        EXPECT_DOUBLE_EQ(ds.getPrm(prmArea), l.getPrm(prmArea));
    }
}

TEST(LineShapes, DoniachSunjicTailLiesTowardHigherBindingEnergy) {
    TCurveVar kin(curvekind::doniachSunjic, axisKin), bind(curvekind::doniachSunjic, axisBind);
    kin.coefs = bind.coefs = {0, 1, 0.5, 0.2};
    // Kinetic axis: the tail is toward lower x; binding axis: toward higher x.
    EXPECT_GT(kin.getY(-2), kin.getY(2));
    EXPECT_GT(bind.getY(2), bind.getY(-2));
    EXPECT_DOUBLE_EQ(kin.getY(-1.3), bind.getY(1.3));
    // Zero width uses gamma = 0.001 instead of dividing by zero.
    kin.coefs = {0, 1, 0, 0};
    EXPECT_DOUBLE_EQ(kin.getY(0), 1);
    EXPECT_TRUE(std::isfinite(kin.getY(0.5)));
    EXPECT_EQ(kin.name, "D-S_K");
    EXPECT_EQ(bind.name, "D-S_B");
}

TEST(LineShapes, DoniachSunjicWidthIsMeasuredAroundItsMaximum) {
    TWave data(2001);
    for (int i = 0; i < 2001; ++i)
        data.X[i] = -10 + i * 0.01;
    TCurveVar ds(curvekind::doniachSunjic, axisBind);
    ds.coefs = {0, 1, 1, 0.25};
    ds.update(&data, -1);
    const double top = ds.findMax(0);
    EXPECT_GT(top, 0); // the maximum moves toward the tail
    EXPECT_GT(ds.getY(top), ds.getY(0));
    // The width found by walking a fine grid out from the maximum to half its height.
    const double half = ds.getY(top) / 2, h = 1e-4;
    double right = top, left = top;
    while (ds.getY(right) > half)
        right += h;
    while (ds.getY(left) > half)
        left -= h;
    EXPECT_NEAR(ds.getPrm(prmFwhm), right - left, 0.01 * (right - left));
}

TEST(LineShapes, DoubletsPutTheSecondComponentOnTheBindingSide) {
    TCurveVar bind(curvekind::doubletGL, axisBind), kin(curvekind::doubletGL, axisKin);
    bind.coefs = kin.coefs = {0, 2, 0.4, 0.3, 1, 2};
    // With split 1: the second component at pos + 1 on a binding axis, at pos - 1 on a kinetic one.
    const double main = 2 * (1 + shape::glProduct(std::pow(2 * 1 / 0.4, 2), 0.3) / 2);
    EXPECT_DOUBLE_EQ(bind.getY(0), main);
    const double second = 2 * (shape::glProduct(std::pow(2 * 1 / 0.4, 2), 0.3) + 1.0 / 2);
    EXPECT_DOUBLE_EQ(bind.getY(1), second);
    EXPECT_DOUBLE_EQ(kin.getY(-1), second);
    EXPECT_LT(bind.getY(-1), 1e-3);
    bind.coefs[2] = 0;
    EXPECT_EQ(bind.getY(0), 0);
    EXPECT_DOUBLE_EQ(kin.getPrm(prmArea),
                     (0.35 * std::pow(0.3 - 0.25, 2) + 1.04 + 9e-8 * std::exp(4.5)) * 1.5 * 2 * 0.4);

    TCurveVar v2(curvekind::doubletVoigt, axisBind);
    v2.coefs = {0, 2, 0.1, 0.2, 1.5, 2};
    EXPECT_DOUBLE_EQ(v2.getY(0.3),
                     lineshape::voigt(0.3, 2, 0.1, 0.2) + lineshape::voigt(0.3 - 1.5, 1, 0.1, 0.2));
    EXPECT_DOUBLE_EQ(v2.getPrm(prmArea), 3);
    // Ratio 0: the second component takes amp itself.
    v2.coefs[5] = 0;
    EXPECT_DOUBLE_EQ(v2.getY(1.5), lineshape::voigt(1.5, 2, 0.1, 0.2) + lineshape::voigt(0, 2, 0.1, 0.2));
}

// An equidistant grid of n points from x0 with step dx.
TWave grid(int n, double x0, double dx) {
    TWave w(n);
    for (int i = 0; i < n; ++i)
        w.X[std::size_t(i)] = x0 + i * dx;
    return w;
}

TEST(LineShapes, ConvolvedLorentzianWithoutGaussianWidthIsTheLorentzian) {
    TWave data = grid(401, -2, 0.01);
    TCurveVar lg(curvekind::lorentzGauss);
    lg.coefs = {0.1, 3, 0.4, 0};
    lg.update(&data, -1);
    for (int i : {0, 150, 210, 400}) {
        const double x = data.X[std::size_t(i)];
        EXPECT_DOUBLE_EQ(lg.getYbyIndex(i), 3 / (std::pow((x - 0.1) * 2 / 0.4, 2) + 1)) << x;
        EXPECT_DOUBLE_EQ(lg.getY(x), lg.getYbyIndex(i));
    }
    EXPECT_DOUBLE_EQ(lg.getPrm(prmArea), 3 * 0.4 * 1.570796);
}

TEST(LineShapes, ConvolutionSkippingZeroTapsGivesTheSameValues) {
    TWave data = grid(1000, 280, 0.01);
    for (int kind : {curvekind::lorentzGauss, curvekind::doniachSunjicGauss, curvekind::doubletLG,
                     curvekind::doubletDSG}) {
        TCurveVar fast(kind, axisBind), full(kind, axisBind);
        for (TCurveVar* c : {&fast, &full}) {
            c->coefs[0] = 285;
            c->coefs[1] = 1000;
        }
        full.setSkipZeroTaps(false);
        fast.update(&data, -1);
        full.update(&data, -1);
        // The narrow kernel is exactly zero far from its centre, so most taps are skipped.
        const auto taps = lineshape::nonZeroTaps(fast.gauss);
        EXPECT_LT(taps.last - taps.first, fast.gauss.size() / 3) << kind;
        // And both agree with the wave's own convolution.
        TWave reference = fast.ds;
        reference.convolveWithWave(fast.gauss);
        for (int i = 0; i < data.N(); ++i) {
            ASSERT_NEAR(fast.wave.Y[i], full.wave.Y[i], 1e-12 * std::max(1.0, std::fabs(full.wave.Y[i])))
                << kind << " " << i;
            ASSERT_NEAR(full.wave.Y[i], reference.Y[i], 1e-12 * std::max(1.0, std::fabs(reference.Y[i])));
        }
    }
}

TEST(LineShapes, ConvolutionKeepsNonZeroEndTaps) {
    // A kernel wider than the data: no tap is zero, and the clamped end taps still count.
    std::vector<double> y = {0, 1, 4, 2, 0, 3};
    std::vector<double> kernel = {0.2, 0.1, 0.3, 0.1, 0.2};
    std::vector<double> a(6), b(6);
    lineshape::convolve(y, kernel, a);
    TWave w(6);
    w.Y = y;
    w.convolveWithWave(kernel);
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(a[i], w.Y[i]);
    // Zero taps in the middle of the kernel are not a span to skip; only the ends are trimmed.
    std::vector<double> holes = {0, 0.5, 0, 0.5, 0};
    lineshape::convolve(y, holes, lineshape::nonZeroTaps(holes), b);
    w.Y = y;
    w.convolveWithWave(holes);
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(b[i], w.Y[i]);
}

TEST(LineShapes, SingleCoefficientUpdateRebuildsOnlyWhatDependsOnIt) {
    TWave data = grid(300, 0, 0.02);
    TCurveVar c(curvekind::lorentzGauss);
    c.coefs = {3, 1, 0.2, 0.1};
    c.update(&data, -1);
    const std::vector<double> kernel = c.gauss;
    // Changing the Lorentzian width rebuilds the shape but keeps the kernel.
    c.coefs[2] = 0.3;
    c.update(nullptr, 2);
    EXPECT_EQ(c.gauss, kernel);
    TCurveVar fresh(curvekind::lorentzGauss);
    fresh.coefs = c.coefs;
    fresh.update(&data, -1);
    EXPECT_EQ(c.wave.Y, fresh.wave.Y);
    // Changing the Gaussian width rebuilds the kernel and keeps the shape.
    const std::vector<double> shapeBefore = c.ds.Y;
    c.coefs[3] = 0.25;
    c.update(nullptr, 3);
    EXPECT_NE(c.gauss, kernel);
    EXPECT_EQ(c.ds.Y, shapeBefore);
    fresh.coefs = c.coefs;
    fresh.update(&data, -1);
    EXPECT_EQ(c.wave.Y, fresh.wave.Y);
}

TEST(LineShapes, DoubletDSGRatioZeroBecomesSmall) {
    TWave data = grid(100, 0, 0.05);
    TCurveVar c(curvekind::doubletDSG, axisKin);
    EXPECT_EQ(c.coefs[6], 0);
    EXPECT_EQ(c.name, "2xD-S°G_K");
    c.coefs[0] = 2;
    c.update(&data, -1);
    EXPECT_EQ(c.coefs[6], 0.001);
    EXPECT_TRUE(std::isfinite(c.getYbyIndex(40)));
}

TEST(LineShapes, FindMax) {
    TWave data = grid(11, 0, 1);
    TCurveVar g(curvekind::voigt);
    g.coefs = {6, 1, 0.5, 1};
    g.update(&data, -1);
    // Started on the maximum point: the start x itself, not the point's X.
    EXPECT_EQ(g.findMax(5.8), 5.8);
    // From 6.2 the nearest point found is 7, below its neighbour 6: the climb ends on 6.
    EXPECT_EQ(g.findMax(6.2), 6);
    // Started beside it, the climb ends on the top point.
    EXPECT_EQ(g.findMax(2), 6);
    EXPECT_EQ(g.findMax(10), 6);
    TCurveVar empty(curvekind::voigt);
    EXPECT_EQ(empty.findMax(3), 3);
}

TEST(LineShapes, InterpolateFastMatchesTheWaveBitForBit) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> step(0.0, 1.0), value(-5, 5);
    for (bool descending : {false, true}) {
        TWave w(60);
        double x = 10;
        for (int i = 0; i < 60; ++i) {
            x += (i % 7 == 3) ? 0 : step(rng); // some repeated X
            w.X[std::size_t(i)] = descending ? -x : x;
            w.Y[std::size_t(i)] = value(rng);
        }
        const auto order = lineshape::xOrder(w);
        EXPECT_EQ(order, descending ? lineshape::XOrder::descending : lineshape::XOrder::ascending);
        const double lo = std::min(w.X.front(), w.X.back()) - 2, hi = std::max(w.X.front(), w.X.back()) + 2;
        for (int k = 0; k <= 2000; ++k) {
            const double at = lo + (hi - lo) * k / 2000;
            ASSERT_EQ(lineshape::interpolateFast(w, order, at), w.interpolateByX(at)) << at;
        }
        for (double at : w.X)
            ASSERT_EQ(lineshape::interpolateFast(w, order, at), w.interpolateByX(at)) << at;
    }
    TWave bumpy(4);
    bumpy.X = {0, 2, 1, 3};
    bumpy.Y = {0, 1, 2, 3};
    EXPECT_EQ(lineshape::xOrder(bumpy), lineshape::XOrder::unsorted);
    EXPECT_EQ(lineshape::interpolateFast(bumpy, lineshape::XOrder::unsorted, 1.5), bumpy.interpolateByX(1.5));
}

} // namespace
} // namespace ordexa
