// The inelastic-loss backgrounds: the Tougaard integral against a straightforward summation over the
// data's segments, for both cross-sections, both axes and any order of the points, with its slopes in C
// and D; a fit of a peak on its own Tougaard background; the active Shirley against today's data
// Shirley on a doublet whose window ends inside its tails; the fit's Jacobian of models with both
// against differences; and both in the text form.
#include "waves/Wave.h"
#include "fitting/CurveVar.h"
#include "fitting/Fit.h"
#include "fitting/FitJacobian.h"
#include "fitting/MultiPeakCurve.h"
#include "support/NumberText.h"
#include "support/TextLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

namespace ordexa {
namespace {

// K(T) / B.
double kernel(bool three, double T, double C, double D) {
    // K(T) is T / (C + T^2)^2 for the two-parameter form and T / ((C - T^2)^2 + D T^2) for the
    // three-parameter one, so K(0) = 0 in both. For example, C = 1643 and T = 10 give d = 1743^2 =
    // 3038049 and K ≈ 3.29e-6.
    const double d = three ? (C - T * T) * (C - T * T) + D * T * T : (C + T * T) * (C + T * T);
    return T / d;
}

// The loss integral per unit B at point i, segment by segment in the order of kinetic energy:
// integral from E_i to the highest energy of K(E - E_i) J(E), each segment by the trapezoid rule.
double referenceTougaard(const TWave& w, TAxis axis, int i, bool three, double C, double D) {
    // Negating binding energies turns them into a kinetic-energy order, so one ascending sort
    // serves both axes. On a binding axis the point at 285 sorts after the point at 286.
    const double sign = axis == axisBind ? -1 : 1;
    std::vector<int> order(std::size_t(w.N()));
    std::iota(order.begin(), order.end(), 0);
    // The stable sort keeps points with equal X in index order. Descending or shuffled input still
    // yields indices from the lowest to the highest kinetic energy.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return sign * w.X[std::size_t(a)] < sign * w.X[std::size_t(b)]; });
    // Ei is on the same signed scale, so E - Ei is never negative for the points that follow i in
    // the order.
    const double Ei = sign * w.X[std::size_t(i)];
    auto f = [&](int p) {
        const double E = sign * w.X[std::size_t(p)];
        return kernel(three, E - Ei, C, D) * w.Y[std::size_t(p)];
    };
    double sum = 0;
    // The loop starts at i's position in the order. For the last point in kinetic order it runs
    // zero times and the integral is 0.
    const auto from = std::find(order.begin(), order.end(), i) - order.begin();
    for (std::size_t m = std::size_t(from); m + 1 < order.size(); ++m) {
        const double E0 = sign * w.X[std::size_t(order[m])], E1 = sign * w.X[std::size_t(order[m + 1])];
        // This is the trapezoid over one segment. E0 = 0, E1 = 0.1 with f values 2 and 4 give 0.05
        // * 6 = 0.3.
        sum += (E1 - E0) / 2 * (f(order[m]) + f(order[m + 1]));
    }
    return sum;
}

// A spectrum on uneven steps: two peaks over a slope.
TWave unevenSpectrum(bool descending, bool shuffled) {
    // The steps run from 0.04 to 0.12 because sin lies in [-1, 1]. That makes 240 points over
    // roughly 19 units above 280.
    std::vector<double> xs;
    double x = 280;
    for (int i = 0; i < 240; ++i) {
        xs.push_back(x);
        x += 0.08 + 0.04 * std::sin(0.37 * i);
    }
    // Reversing gives a descending X order while keeping the same set of energies.
    if (descending)
        std::reverse(xs.begin(), xs.end());
    // The fixed seed makes the shuffled order the same on every run.
    if (shuffled)
        std::shuffle(xs.begin(), xs.end(), std::mt19937(5));
    TWave w(int(xs.size()));
    for (std::size_t i = 0; i < xs.size(); ++i) {
        w.X[i] = xs[i];
        // Y is computed from each point's own X after any reordering, so X and Y stay paired. The
        // result is a slope of 2 per unit plus Lorentzians at 285 and 290.5 with half widths 0.6
        // and 0.9.
        w.Y[i] = 40 + 2 * (xs[i] - 280) + 500 / (1 + std::pow((xs[i] - 285) / 0.6, 2)) +
                 200 / (1 + std::pow((xs[i] - 290.5) / 0.9, 2));
    }
    return w;
}

TEST(Tougaard, MatchesAStraightforwardSummationWithItsSlopes) {
    struct Case {
        int typ;
        TAxis axis;
        bool descending, shuffled;
        double B, C, D;
    };
    // The cases cover both cross-sections, both axes, and ascending, descending and shuffled
    // points.
    const Case cases[] = {
        {curvekind::tougaard, axisBind, false, false, 2866, 1643, 0},
        {curvekind::tougaard, axisKin, false, false, 2866, 1643, 0},
        {curvekind::tougaard, axisBind, true, false, 1500, 40, 0},
        {curvekind::tougaard, axisKin, false, true, 900, 3, 0},
        {curvekind::tougaard3, axisBind, false, false, 345, 551, 436},
        {curvekind::tougaard3, axisKin, true, false, 345, 551, 436},
        {curvekind::tougaard3, axisBind, false, true, 80, 20, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.typ) + (c.axis == axisBind ? " bind" : " kin") +
                     (c.descending ? " descending" : "") + (c.shuffled ? " shuffled" : "") +
                     " C=" + formatGeneral(c.C, 6));
        const bool three = c.typ == curvekind::tougaard3;
        const TWave w = unevenSpectrum(c.descending, c.shuffled);
        TCurveVar t(c.typ, c.axis);
        t.coefs[0] = c.B;
        t.coefs[1] = c.C;
        if (three)
            t.coefs[2] = c.D;
        // Coefficients from index 1 on are set free. The slopes for C and D are then read from
        // d[1] and d[2] below.
        for (int k = 1; k < t.coefCount; ++k)
            t.coefFix[std::size_t(k)] = false;
        t.update(&w, -1);
        double largest = 0;
        for (int i = 0; i < w.N(); ++i)
            largest = std::max(largest, c.B * referenceTougaard(w, c.axis, i, three, c.C, c.D));
        ASSERT_GT(largest, 0);
        std::vector<double> d(std::size_t(t.coefCount));
        for (int i = 0; i < w.N(); ++i) {
            const double ref = c.B * referenceTougaard(w, c.axis, i, three, c.C, c.D);
            ASSERT_NEAR(t.getYbyIndex(i), ref, 1e-10 * std::fabs(ref) + 1e-14 * largest) << "point " << i;
            // Only every 17th point is checked (0, 17, ..., 238: 15 points), because each slope
            // needs two full reference integrals.
            if (i % 17 != 0)
                continue;
            // The slopes against central differences of the reference.
            ASSERT_TRUE(t.getDerivatives(w.X[std::size_t(i)], i, d.data()));
            // The value is B times the reference, so its slope in B is the reference itself.
            EXPECT_NEAR(d[0], ref / c.B, 1e-10 * std::fabs(ref / c.B) + 1e-14 * largest);
            // The step is relative: C = 1643 gives hC = 0.01643, and C = 3 gives 3e-5.
            const double hC = 1e-5 * c.C;
            const double slopeC = c.B *
                                  (referenceTougaard(w, c.axis, i, three, c.C + hC, c.D) -
                                   referenceTougaard(w, c.axis, i, three, c.C - hC, c.D)) /
                                  (2 * hC);
            // The floor is divided by C because a slope in C carries the value's units per unit of
            // C.
            EXPECT_NEAR(d[1], slopeC, 1e-6 * std::fabs(slopeC) + 1e-12 * largest / c.C) << "point " << i;
            if (three) {
                const double hD = 1e-5 * c.D;
                const double slopeD = c.B *
                                      (referenceTougaard(w, c.axis, i, three, c.C, c.D + hD) -
                                       referenceTougaard(w, c.axis, i, three, c.C, c.D - hD)) /
                                      (2 * hD);
                EXPECT_NEAR(d[2], slopeD, 1e-6 * std::fabs(slopeD) + 1e-12 * largest / c.D) << "point " << i;
            }
        }
        // A changed C takes effect without new data, and back.
        t.coefs[1] = 2 * c.C;
        const int mid = w.N() / 2;
        EXPECT_NEAR(t.getYbyIndex(mid), c.B * referenceTougaard(w, c.axis, mid, three, 2 * c.C, c.D),
                    1e-10 * largest);
        t.coefs[1] = c.C;
        EXPECT_NEAR(t.getYbyIndex(mid), c.B * referenceTougaard(w, c.axis, mid, three, c.C, c.D),
                    1e-10 * largest);
    }
}

// J = F + B integral K(T) J(E + T) dT, solved from the highest kinetic energy down (in binding
// energy: from the lowest up), each integral by segments as in referenceTougaard.
TWave selfConsistentTougaard(const std::vector<double>& X, const std::vector<double>& F, double B, double C) {
    // X is taken in ascending order, which on a binding axis runs from the highest kinetic energy
    // down. Each point therefore needs only the points before it.
    TWave w(int(X.size()));
    w.X = X;
    for (std::size_t i = 0; i < X.size(); ++i) {
        double sum = 0;
        for (std::size_t m = 0; m < i; ++m) {
            // T is X[i] - X[m], which is non-negative for m < i. The last segment ends at the
            // point itself, where T1 = 0.
            const double T0 = X[i] - X[m], T1 = X[i] - X[m + 1];
            sum += (X[m + 1] - X[m]) / 2 * (kernel(false, T0, C, 0) * w.Y[m] + kernel(false, T1, C, 0) * w.Y[m + 1]);
        }
        // The point itself enters through K(0) = 0 only.
        w.Y[i] = F[i] + B * sum;
    }
    return w;
}

TEST(Tougaard, AFitOfAPeakOnItsLossBackgroundRecoversBAndTheArea) {
    // Only B is set on the Tougaard below. The check of coefficient 5 therefore expects its
    // default C to be 1643 and fixed.
    const double B = 2866, C = 1643, area = 4000, pos = 285, lwid = 0.5, gwid = 1.1;
    std::vector<double> X, F;
    TCurveVar peak(curvekind::voigt);
    peak.coefs = {pos, area, lwid, gwid};
    // This builds 401 points from 272 to 312 in steps of 0.1.
    for (int i = 0; i <= 400; ++i) {
        X.push_back(272 + 0.1 * i);
        F.push_back(peak.getY(X.back()));
    }
    TWave data = selfConsistentTougaard(X, F, B, C);
    // The universal cross-section spreads the losses over tens of eV: a single line's background
    // stays a few percent of its height.
    const double background = data.Y.back() - F.back();
    ASSERT_GT(background, 0.02 * *std::max_element(F.begin(), F.end()));
    std::mt19937_64 rng(35);
    std::normal_distribution<double> noise(0, 3);
    for (double& y : data.Y)
        y += noise(rng);

    TMultiPeakCurve model;
    model.axis = axisBind;
    auto v = std::make_unique<TCurveVar>(curvekind::voigt);
    // The start values deliberately miss the truth: position +0.2, area 70 %, and widths 0.7 and
    // 1.4 against 0.5 and 1.1.
    v->coefs = {pos + 0.2, 0.7 * area, 0.7, 1.4};
    model.addPeak(std::move(v));
    auto t = std::make_unique<TCurveVar>(curvekind::tougaard, axisBind);
    t->coefs[0] = 1000;
    model.addPeak(std::move(t));
    model.update(&data, -1);
    TFit fit(&model);
    ASSERT_EQ(fit.fitLM(model.wave.get()), TFitOutcome::converged);
    const auto& e = fit.uncertainty.coef;
    // Coefficients 0 to 3 are the Voigt's position, area and two widths; 4 and 5 are the
    // Tougaard's B and C.
    ASSERT_EQ(e.size(), 6u);
    std::cout << "[ TOUGAARD ] B " << formatGeneral(*model.getCoef(4), 6) << " +- " << formatGeneral(e[4].error, 3)
              << " (true " << B << "), area " << formatGeneral(*model.getCoef(1), 6) << " +- "
              << formatGeneral(e[1].error, 3) << " (true " << area << "), chi2 / N "
              << formatGeneral(fit.err / data.N(), 4) << "\n";
    EXPECT_TRUE(*model.getCoef(5) == C && *model.getCoefFix(5)) << "C stays fixed";
    // Agreement is required within three standard errors of the fit.
    EXPECT_LE(std::fabs(*model.getCoef(4) - B), 3 * e[4].error);
    EXPECT_LE(std::fabs(*model.getCoef(1) - area), 3 * e[1].error);
    EXPECT_LT(e[4].error, 0.05 * B);
    // The loss background carries no peak area.
    EXPECT_DOUBLE_EQ(model.getPrm(prmArea), *model.getCoef(1));
    EXPECT_GT(model.getPeak(1)->getPrm(prmArea), 0);
}

// --- active Shirley ------------------------------------------------------------------------------------

struct Fitted {
    // This is the area of the fitted doublet (peak 0).
    double area;
    // This is the fit's standard error of coefficient 1, the doublet's amplitude.
    double error;
};

// A doublet of Voigt lines with long Lorentzian tails on a Shirley step that follows their own
// intensity, in a window that ends inside the tails, fitted once with today's data Shirley and once
// with the active Shirley.
TEST(ActiveShirley, OnADoubletCutInItsTailsTheAreaIsCloserToTheTruthThanWithTheDataShirley) {
    // The coefficients are position, amplitude, Lorentzian width, Gaussian width, split and ratio.
    // The area is amp + amp / ratio = 1000 + 500 = 1500.
    TCurveVar doublet(curvekind::doubletVoigt, axisBind);
    doublet.coefs = {284.0, 1000, 0.7, 0.8, 1.2, 2};
    const double trueArea = doublet.getPrm(prmArea);
    // This builds 141 points from 281 to 288 in steps of 0.05.
    TWave data(141);
    for (int i = 0; i < data.N(); ++i)
        data.X[std::size_t(i)] = 281 + 0.05 * i;
    // The step: ofs + k times the running integral of the lines from the low binding energy end.
    std::vector<double> lines(std::size_t(data.N()));
    for (int i = 0; i < data.N(); ++i)
        lines[std::size_t(i)] = doublet.getY(data.X[std::size_t(i)]);
    const double ofs = 120, k = 0.12;
    double integral = 0;
    std::mt19937_64 rng(3535);
    std::normal_distribution<double> noise(0, 2);
    // The integral is accumulated by trapezoids from the low binding energy end, so the step rises
    // toward higher X. Its height at a point is k times the line intensity collected so far.
    for (int i = 0; i < data.N(); ++i) {
        if (i > 0)
            integral += (data.X[std::size_t(i)] - data.X[std::size_t(i - 1)]) *
                        (lines[std::size_t(i)] + lines[std::size_t(i - 1)]) / 2;
        data.Y[std::size_t(i)] = ofs + k * integral + lines[std::size_t(i)] + noise(rng);
    }
    // The window cuts the lines where they still hold a few percent of their height.
    ASSERT_GT(lines.front(), 0.02 * *std::max_element(lines.begin(), lines.end()));
    ASSERT_GT(lines.back(), 0.02 * *std::max_element(lines.begin(), lines.end()));

    // Both fits start from the same doublet, differing only in the background. EXPECT is used
    // inside because ASSERT cannot return from a lambda that returns Fitted.
    auto fitWith = [&](int background) {
        TMultiPeakCurve model;
        model.axis = axisBind;
        auto start = std::make_unique<TCurveVar>(curvekind::doubletVoigt, axisBind);
        start->coefs = {284.1, 800, 0.6, 0.9, 1.15, 2.1};
        model.addPeak(std::move(start));
        auto bck = std::make_unique<TCurveVar>(background, axisBind);
        model.addPeak(std::move(bck));
        model.update(&data, -1);
        // Indices 6 and 7 are the background's first two coefficients, following the doublet's
        // six.
        if (background == curvekind::shirleyActive) {
            // A start for the step: the data's ends and the lines' area as the data Shirley sees it.
            *model.getCoef(6) = data.Y.front();
            *model.getCoef(7) = 0.05;
        } else {
            *model.getCoef(6) = static_cast<TCurveVar*>(model.getPeak(1))->originalOffset;
        }
        // The model is re-evaluated on the data it already holds, so the changed start
        // coefficients take effect before the fit.
        model.update(nullptr, -1);
        TFit fit(&model);
        EXPECT_EQ(fit.fitLM(model.wave.get()), TFitOutcome::converged);
        return Fitted{model.getPeak(0)->getPrm(prmArea), fit.uncertainty.coef[1].error};
    };
    const Fitted dataShirley = fitWith(curvekind::shirleyB);
    const Fitted active = fitWith(curvekind::shirleyActive);
    std::cout << "[ SHIRLEY  ] true doublet area " << formatGeneral(trueArea, 6) << ": data Shirley "
              << formatGeneral(dataShirley.area, 6) << " (off by " << formatGeneral(dataShirley.area - trueArea, 4)
              << "), active Shirley " << formatGeneral(active.area, 6) << " (off by "
              << formatGeneral(active.area - trueArea, 4) << ")\n";
    // The active Shirley must beat the data Shirley and land within 1 %, which is 15 for an area
    // of 1500.
    EXPECT_LT(std::fabs(active.area - trueArea), std::fabs(dataShirley.area - trueArea));
    EXPECT_LT(std::fabs(active.area - trueArea), 0.01 * trueArea);
}

// --- the fit's Jacobian ------------------------------------------------------------------------------

TEST(LossBackgrounds, TheFitsJacobianMatchesDifferencesOfTheModel) {
    // Each case is a description, a flag that adds a Fermi edge, and an optional tie expression.
    struct Case {
        const char* what;
        bool fermi;
        const char* tie; // an expression for the linear background's left end, or none
    };
    const Case cases[] = {
        {"two Voigts on an active Shirley and a Tougaard with C free", false, nullptr},
        {"a peak coefficient that also moves a background (differenced)", false, "amp2 * 0.01"},
        {"under a Fermi edge (peak columns differenced)", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TWave data = unevenSpectrum(false, false);
        TMultiPeakCurve model;
        model.axis = axisBind;
        // The linear background is added first, so it is peak 0 and owns coefficients 0 and 1.
        model.addPeak(std::make_unique<TCurveVar>(curvekind::linear, axisBind));
        auto v1 = std::make_unique<TCurveVar>(curvekind::voigt);
        v1->coefs = {285.1, 900, 0.5, 0.9};
        model.addPeak(std::move(v1));
        auto v2 = std::make_unique<TCurveVar>(curvekind::voigt);
        v2->coefs = {290.3, 400, 0.7, 1.0};
        model.addPeak(std::move(v2));
        auto s = std::make_unique<TCurveVar>(curvekind::shirleyActive, axisBind);
        s->coefs = {20, 0.08};
        model.addPeak(std::move(s));
        auto t = std::make_unique<TCurveVar>(curvekind::tougaard3, axisBind);
        t->coefs = {30, 500, 400};
        // C and D of the three-parameter Tougaard are freed so their columns are tested too.
        t->coefFix[1] = t->coefFix[2] = false;
        model.addPeak(std::move(t));
        if (c.fermi) {
            auto f = std::make_unique<TCurveVar>(curvekind::fermiEdgeB, axisBind);
            f->coefs = {292, 0.6, 3};
            model.addPeak(std::move(f));
        }
        model.getPeak(0)->coefs = {30, 70};
        if (c.tie)
            model.setCoefCalc(0, c.tie);
        // The test expects compileExpressions to return an empty string, including for the tie
        // case.
        ASSERT_EQ(model.compileExpressions(), "");
        model.update(&data, -1);
        std::vector<int> varied;
        // Calculated coefficients get no column, so column j belongs to varied[j].
        for (int g = 0; g < model.coefCount; ++g)
            if (!model.isCalculated(g))
                varied.push_back(g);
        TFitJacobian jacobian(model, data, varied);
        // The matrix is transposed: one row per varied coefficient and one column per data point.
        Eigen::MatrixXd Jt(jacobian.columns(), data.N());
        jacobian.jacobian(Jt);
        for (std::size_t j = 0; j < varied.size(); ++j) {
            const int g = varied[j];
            double* p = model.getCoef(g);
            // The step is 1e-6 relative with a floor of 1e-6. For example, 900 gives h = 9e-4, and
            // 0.08 gives h = 1e-6.
            const double original = *p, h = 1e-6 * std::max(1.0, std::fabs(original));
            std::vector<double> up(std::size_t(data.N())), down(std::size_t(data.N()));
            *p = original + h;
            model.update(nullptr, g);
            for (int i = 0; i < data.N(); ++i)
                up[std::size_t(i)] = model.getYbyIndex(i);
            *p = original - h;
            model.update(nullptr, g);
            for (int i = 0; i < data.N(); ++i)
                down[std::size_t(i)] = model.getYbyIndex(i);
            *p = original;
            // Restoring and updating here leaves the model at its original state before the next
            // coefficient is differenced.
            model.update(nullptr, g);
            double largest = 0;
            for (int i = 0; i < data.N(); ++i)
                largest = std::max(largest, std::fabs(Jt(long(j), i)));
            for (int i = 0; i < data.N(); ++i) {
                const double numeric = (up[std::size_t(i)] - down[std::size_t(i)]) / (2 * h);
                ASSERT_NEAR(Jt(long(j), i), numeric, 1e-5 * largest + 1e-9)
                    << model.getCoefExp(g) << " at point " << i;
            }
        }
    }
}

// --- text form -----------------------------------------------------------------------------------------

TEST(LossBackgrounds, TheTextFormAndACopyKeepThemInTheModelsAxis) {
    TWave data = unevenSpectrum(false, false);
    TMultiPeakCurve model;
    model.axis = axisBind;
    // Three loss backgrounds are added in a fixed order, which the line numbers of the text below
    // rely on.
    for (int typ : {curvekind::tougaard, curvekind::tougaard3, curvekind::shirleyActive})
        model.addPeak(std::make_unique<TCurveVar>(typ, axisBind));
    model.getPeak(0)->coefs = {2500, 1200};
    model.getPeak(0)->coefFix[1] = false;
    model.getPeak(1)->coefs = {300, 560, 440};
    model.getPeak(2)->coefs = {15, 0.07};
    StringList text;
    model.saveToStringList(text);
    EXPECT_EQ(text[0], "PeakType Tougaard");
    EXPECT_EQ(text[1], "B\t2500\tFalse\t0\tINF\t");
    // Fields are tab-separated, and the third follows the fixed flag. C was freed above, so it
    // reads False.
    EXPECT_EQ(text[2], "C\t1200\tFalse\t0.001\tINF\t");
    EXPECT_EQ(text[3], "PeakType Tougaard3");
    EXPECT_EQ(text[7], "PeakType ShirleyActive");

    for (TAxis axis : {axisBind, axisKin}) {
        TMultiPeakCurve back;
        back.axis = axis;
        int line = 0;
        // The default axis passed is kinetic. The loaded components must nonetheless take the axis
        // of the model that loads them.
        back.loadFromStringList(text, line, &data, false, axisKin);
        ASSERT_EQ(back.peakCount(), 3);
        TMultiPeakCurve copy;
        // The copy must keep the same names, axes, coefficients and fixed flags as the loaded
        // model.
        copy.copyComponentsFrom(back);
        for (const TMultiPeakCurve* m : {&back, &copy}) {
            for (int p = 0; p < 3; ++p) {
                const auto& c = static_cast<const TCurveVar&>(*m->getPeak(p));
                EXPECT_EQ(c.name, model.getPeak(p)->name);
                EXPECT_EQ(c.axis, axis) << "the model's axis, whatever the default";
                EXPECT_EQ(c.coefs, model.getPeak(p)->coefs);
                EXPECT_EQ(c.coefFix, model.getPeak(p)->coefFix);
            }
        }
    }
}

} // namespace
} // namespace ordexa
