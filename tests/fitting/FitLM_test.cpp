// Levenberg-Marquardt: the closed-form derivatives of every built-in shape against central differences;
// recovery of multi-peak models with tied, fixed, limited and convolved components; the standard errors
// against lmfit's on a three-Voigt problem (fixture computed once with lmfit); and the reasons given
// when an error cannot be computed.
#include "waves/Wave.h"
#include "fitting/CurveCustom.h"
#include "fitting/CurveShapes.h"
#include "fitting/CurveVar.h"
#include "fitting/Fit.h"
#include "fitting/FitJacobian.h"
#include "fitting/MultiPeakCurve.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace ordexa {
namespace {

// Builds n points spaced dx apart from x0, with Y = f(X); grid(161, 2, 0.1, f), for example, gives
// X = 2, 2.1, …, 18.
TWave grid(int n, double x0, double dx, const std::function<double(double)>& f) {
    TWave w(n);
    for (int i = 0; i < n; ++i) {
        w.X[std::size_t(i)] = x0 + i * dx;
        w.Y[std::size_t(i)] = f(w.X[std::size_t(i)]);
    }
    return w;
}

// --- derivatives -------------------------------------------------------------------------------------

struct ShapeCase {
    // Label passed to SCOPED_TRACE, so a failing expectation names the shape it came from.
    const char* what;
    // Factory that gives a fresh curve for each case, so no state carries over from one shape to
    // the next.
    std::function<std::unique_ptr<TCurve>()> make;
    std::vector<double> coefs;
};

// Wraps a TCurveVar of the given kind; the axis defaults to axisKin, and the binding-axis kinds
// below pass axisBind explicitly.
std::unique_ptr<TCurve> var(int typ, TAxis axis = axisKin) {
    return std::make_unique<TCurveVar>(typ, axis);
}

// For each built-in shape, the analytic derivative with respect to each coefficient must agree
// with a central difference at sampled points of a data grid.
TEST(FitLMDerivatives, EveryClosedFormMatchesCentralDifferences) {
    using namespace curvekind;
    const std::vector<ShapeCase> cases = {
        {"Lorenz", [] { return std::make_unique<TCurveLorenz>(); }, {10.2, 50, 1.3}},
        {"Gauss", [] { return std::make_unique<TCurveGauss>(); }, {9.7, 40, 1.1}},
        {"G+L", [] { return std::make_unique<TCurveGLSum>(); }, {10.1, 20, 0.9, 30, 1.4}},
        {"G*L", [] { return std::make_unique<TCurveGLProd>(); }, {10.3, 45, 1.2, 0.35}},
        {"Linear", [] { return std::make_unique<TCurveLinear>(); }, {0.7, -3}},
        {"Linear_B", [] { return var(linear); }, {2, 5}},
        {"Shirley_B", [] { return var(shirleyB, axisBind); }, {1.5, 0.2}},
        {"FermiEdge_B", [] { return var(fermiEdgeB, axisBind); }, {10.4, 0.8, 3}},
        {"FermiEdge_K", [] { return var(fermiEdgeK); }, {9.6, 1.1, 2}},
        {"CompBck", [] { return var(compBck); }, {1, 0.1, 0.01}},
        {"RangedLinear", [] { return var(rangedLinear); }, {1, 4, 7.5, 13.3}},
        // Narrow and wide Gaussian parts put the points into all four regions of the approximation.
        {"Voigt narrow", [] { return var(voigt); }, {10.05, 30, 0.4, 0.3}},
        {"Voigt wide", [] { return var(voigt); }, {9.9, 30, 1.5, 2.5}},
        {"D-S_B", [] { return var(doniachSunjic, axisBind); }, {10.1, 25, 0.9, 0.12}},
        {"D-S_K", [] { return var(doniachSunjic, axisKin); }, {9.8, 25, 1.2, 0.2}},
        {"2xG*L", [] { return var(doubletGL, axisBind); }, {9.5, 30, 1.1, 0.4, 1.7, 2.2}},
        {"2xVoigt", [] { return var(doubletVoigt, axisKin); }, {10.5, 30, 0.5, 0.8, 1.3, 1.8}},
    };
    // Data for the data-dependent kinds: a peak on a step.
    const TWave data =
        grid(161, 2, 0.1, [](double x) { return 20 / (1 + (x - 10) * (x - 10)) + (x > 10 ? 5 : 1); });
    // Each case sets its coefficients, binds the shared data once with update(&data, -1), then
    // checks every coefficient at every sampled point.
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TCurve> curve = c.make();
        ASSERT_EQ(std::size_t(curve->coefCount), c.coefs.size());
        curve->coefs = c.coefs;
        curve->update(&data, -1);
        // TCurveVar shapes are evaluated by point index against the bound data, the others by x;
        // the derivative call receives the index or -1 to match.
        const bool byIndex = dynamic_cast<TCurveVar*>(curve.get()) != nullptr;
        auto value = [&](int i) {
            return byIndex ? curve->getYbyIndex(i) : curve->getY(data.X[std::size_t(i)]);
        };
        std::vector<double> d(c.coefs.size());
        // Samples every seventh point from 3: i = 3, 10, …, 157, which is 23 points spread over
        // the 161-point grid.
        for (int i = 3; i < data.N(); i += 7) {
            ASSERT_TRUE(curve->getDerivatives(data.X[std::size_t(i)], byIndex ? i : -1, d.data()));
            for (std::size_t k = 0; k < c.coefs.size(); ++k) {
                // Step relative to the coefficient's size but at least 1e-6: an amplitude of 50
                // gives h = 5e-5, a value of 0.2 gives h = 1e-6.
                const double h = 1e-6 * std::max(1.0, std::fabs(c.coefs[k]));
                curve->coefs[k] = c.coefs[k] + h;
                curve->update(nullptr, int(k));
                const double up = value(i);
                curve->coefs[k] = c.coefs[k] - h;
                curve->update(nullptr, int(k));
                const double down = value(i);
                // Restores the exact original value (and updates again) before the next
                // coefficient, so each difference perturbs one coefficient only.
                curve->coefs[k] = c.coefs[k];
                curve->update(nullptr, int(k));
                const double numeric = (up - down) / (2 * h);
                // Relative-plus-absolute tolerance: a slope near 0 must match to 1e-6, and a slope
                // of 100 to about 1e-4.
                EXPECT_NEAR(d[k], numeric, 1e-6 * (1 + std::fabs(numeric)))
                    << curve->coefNames[k] << " at x = " << data.X[std::size_t(i)];
            }
        }
    }
}

// The convolved kinds and a custom expression curve must report false from getDerivatives, the
// signal that their columns have to be differenced instead.
TEST(FitLMDerivatives, ConvolvedShapesAndCustomCurvesHaveNoClosedForm) {
    // Scratch output buffer; only the boolean result is checked, never its contents.
    double d[7];
    for (int typ : {curvekind::doniachSunjicGauss, curvekind::lorentzGauss, curvekind::doubletLG,
                    curvekind::doubletDSG}) {
        TCurveVar c(typ);
        EXPECT_FALSE(c.getDerivatives(0, -1, d)) << c.name;
    }
    TCurveCustom custom("line", {"a", "b"}, "a*x+b");
    EXPECT_FALSE(custom.getDerivatives(0, -1, d));
}

// The fit takes its cost from the pass that forms the Jacobian, a component at a time: that cost must
// be the model's own to the last bit (or the fit would compare trials against another function), and
// the slopes those of the point-by-point form.
TEST(FitLMDerivatives, OnePassGivesTheModelsOwnValuesAndThePointBypointSlopes) {
    using namespace curvekind;
    // One multi-peak model per case: build adds its peaks and any tied coefficients, and coefs
    // lists every coefficient in model order, including calculated ones.
    struct Case {
        const char* what;
        std::function<void(TMultiPeakCurve&)> build;
        std::vector<double> coefs;
    };
    const std::vector<Case> cases = {
        // Narrow, wide and tiny widths reach all four regions of the Voigt approximation.
        {"Voigts and a line",
         [](TMultiPeakCurve& m) {
             m.addPeak(std::make_unique<TCurveLinear>());
             for (int i = 0; i < 3; ++i)
                 m.addPeak(std::make_unique<TCurveVar>(voigt));
         },
         {0.02, 5, 10.05, 30, 0.4, 0.3, 6, 40, 1.5, 2.5, 14, 20, 1e-4, 0.05}},
        {"a Voigt tied to another and a Gaussian",
         [](TMultiPeakCurve& m) {
             m.addPeak(std::make_unique<TCurveVar>(voigt));
             m.addPeak(std::make_unique<TCurveVar>(voigt));
             m.addPeak(std::make_unique<TCurveGauss>());
             // Ties coefficient 4 (the second Voigt's position) to the first Voigt's position plus
             // 2.5; an empty string from compileExpressions means every expression compiled.
             m.setCoefCalc(4, "pos1 + 2.5");
             m.setCoefCalc(5, "amp1 * 0.5");
             ASSERT_EQ(m.compileExpressions(), "");
         },
         {9, 30, 0.5, 1.0, 11.5, 15, 0.7, 0.9, 13, 12, 1.1}},
        {"a Fermi edge over a Voigt",
         [](TMultiPeakCurve& m) {
             m.addPeak(std::make_unique<TCurveVar>(voigt));
             m.addPeak(std::make_unique<TCurveVar>(fermiEdgeK));
         },
         {9, 30, 0.5, 1.0, 12, 0.4, 0.5}},
        {"a convolved shape beside a Voigt",
         [](TMultiPeakCurve& m) {
             m.addPeak(std::make_unique<TCurveVar>(lorentzGauss));
             m.addPeak(std::make_unique<TCurveVar>(voigt));
         },
         {10, 30, 0.8, 1.0, 7, 20, 0.6, 0.9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The order matters: add peaks, bind data with update(&data, -1), load the coefficients,
        // then update(nullptr, -1) so every component is evaluated with the new values.
        TMultiPeakCurve model;
        c.build(model);
        TWave data = grid(301, 2, 0.05, [](double x) { return 3 + std::sin(x); });
        model.update(&data, -1);
        model.loadCoefs(c.coefs);
        model.update(nullptr, -1);
        // Columns of the Jacobian are only the coefficients that are not computed from an
        // expression.
        std::vector<int> varied;
        for (int g = 0; g < model.coefCount; ++g)
            if (!model.isCalculated(g))
                varied.push_back(g);
        TFitJacobian jacobian(model, data, varied);
        const int n = data.N(), m = jacobian.columns();
        Eigen::VectorXd r(n), rOnePass(n);
        // Jt is stored transposed, one row per varied coefficient and one column per point;
        // JtOnePass starts as NaN so any entry neither pass fills fails the ASSERT_NEAR below.
        Eigen::MatrixXd Jt(m, n), JtOnePass = Eigen::MatrixXd::Constant(m, n, NAN);
        const double cost = jacobian.residuals(r);
        jacobian.jacobian(Jt);
        // The one-pass call fills residuals and closed-form columns; differencedColumns then
        // supplies the columns of shapes with no closed form, such as lorentzGauss in the last
        // case.
        const double costOnePass = jacobian.residualsAndJacobian(rOnePass, JtOnePass);
        jacobian.differencedColumns(JtOnePass);
        // Exact equality, not near: both paths must add the squared residuals in the same order.
        EXPECT_EQ(cost, costOnePass);
        double sum = 0;
        for (int i = 0; i < n; ++i) {
            // Residual is data minus model, checked bit for bit against the model's own per-point
            // value in both paths.
            const double residual = data.Y[std::size_t(i)] - model.getYbyIndex(i);
            ASSERT_EQ(r[i], residual) << i;
            ASSERT_EQ(rOnePass[i], residual) << i;
            sum += residual * residual;
        }
        EXPECT_EQ(cost, sum);
        // The slopes need only agree to 1e-13 relative, since the two passes may form them in
        // different arithmetic.
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR(JtOnePass(j, i), Jt(j, i), 1e-13 * (1 + std::fabs(Jt(j, i))))
                    << model.getCoefExp(varied[std::size_t(j)]) << " at point " << i;
    }
}

// J^T J's lower triangle, to the bit in its one order of sums: every shape of tile edge (4 or 8 rows),
// chunk edge and odd point count, and rows beyond `rows` (a fit's matrix of its moving columns) that
// hold no numbers and must not leak in.
TEST(FitLMDerivatives, LowerGramSumsInOneOrderForEveryShape) {
    // Fixed seed, so every run sees the same matrices and the exact-equality checks are
    // reproducible.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1, 1);
    // Row counts straddle the 4- and 8-row tile edges; point counts include 0 and straddle the
    // 64-point chunk edge.
    for (int rows : {1, 2, 3, 4, 5, 7, 8, 9, 12, 13, 42}) {
        for (int n : {0, 1, 2, 3, 63, 64, 65, 131}) {
            for (int spare : {0, 3}) {
                SCOPED_TRACE("rows " + std::to_string(rows) + ", points " + std::to_string(n) + ", spare " +
                             std::to_string(spare));
                // A is stored point by point: entry (a, i) sits at i*lda + a, and rows from rows
                // to lda-1 are padding filled with NaN.
                const int lda = rows + spare;
                std::vector<double> A(std::size_t(lda) * std::size_t(n));
                for (int i = 0; i < n; ++i)
                    for (int a = 0; a < lda; ++a)
                        A[std::size_t(i * lda + a)] = a < rows ? u(rng) : NAN;
                // G gets one extra row per column, so a write into row `rows` would overwrite the
                // -7 sentinel and be caught.
                const int ldg = rows + 1;
                // Every entry starts at -7; entries lowerGram must not write (upper triangle and
                // padding row) have to keep it.
                std::vector<double> G(std::size_t(ldg) * std::size_t(rows), -7.0);
                lowerGram(A.data(), rows, lda, n, G.data(), ldg);
                for (int b = 0; b < rows; ++b)
                    for (int a = 0; a < ldg; ++a) {
                        const double got = G[std::size_t(a + b * ldg)];
                        // Only the lower triangle, a >= b, within the first `rows` rows may be
                        // written.
                        if (a < b || a >= rows) {
                            ASSERT_EQ(got, -7.0) << a << "," << b;
                            continue;
                        }
                        // The one order of the sums on every processor: by chunks of 64 points,
                        // the even and the odd points apart, then added; so to the bit.
                        double want = 0;
                        // For n = 131 the chunks are points 0–63, 64–127 and 128–130; in the last
                        // chunk points 128 and 130 go to even, 129 to odd.
                        for (int i0 = 0; i0 < n; i0 += 64) {
                            double even = 0, odd = 0;
                            for (int i = i0; i < std::min(n, i0 + 64); ++i)
                                ((i - i0) % 2 == 0 ? even : odd) +=
                                    A[std::size_t(i * lda + a)] * A[std::size_t(i * lda + b)];
                            want += even + odd;
                        }
                        // Bitwise comparison: any other grouping of the additions could round
                        // differently and fail here.
                        ASSERT_EQ(got, want) << a << "," << b;
                    }
            }
        }
    }
}

// --- fits --------------------------------------------------------------------------------------------

// The model's values at its bound data for the given coefficients, as synthetic data.
TWave modelData(TMultiPeakCurve& model, const std::vector<double>& coefs, int n, double x0, double dx) {
    // Y starts at zero and is overwritten point by point with the model's own values after the
    // coefficients are loaded.
    TWave data = grid(n, x0, dx, [](double) { return 0.0; });
    model.update(&data, -1);
    model.loadCoefs(coefs);
    model.update(nullptr, -1);
    for (int i = 0; i < n; ++i)
        data.Y[std::size_t(i)] = model.getYbyIndex(i);
    return data;
}

// Fits noise-free synthetic data from a perturbed start and expects every coefficient, tied or
// fixed ones included, to return to its true value.
TEST(FitLM, RecoversTiedFixedAndConvolvedComponents) {
    struct Case {
        const char* what;
        std::function<void(TMultiPeakCurve&)> build;
        std::vector<double> truth;
        std::vector<double> start;
    };
    const std::vector<Case> cases = {
        {"two Gaussians, the second at pos2 + 3 with half the height",
         [](TMultiPeakCurve& m) {
             m.addPeak(std::make_unique<TCurveLinear>());
             m.addPeak(std::make_unique<TCurveGauss>());
             m.addPeak(std::make_unique<TCurveGauss>());
             // Coefficients 0–1 are the line and 2–4 the first Gaussian, so 5 and 6 are the second
             // Gaussian's position and height; the truth 13 and 25 equal 10 + 3 and 50 × 0.5.
             m.setCoefCalc(5, "pos2 + 3");
             m.setCoefCalc(6, "amp2 * 0.5");
             ASSERT_EQ(m.compileExpressions(), "");
         },
         {0.1, 2, 10, 50, 1.2, 13, 25, 1.5},
         {0, 1, 10.3, 40, 1.0, 13.3, 20, 1.3}},
        {"a Lorentzian convolved with a Gaussian (differenced) on a sloped background",
         [](TMultiPeakCurve& m) {
             m.addPeak(std::make_unique<TCurveVar>(curvekind::linear));
             m.addPeak(std::make_unique<TCurveVar>(curvekind::lorentzGauss));
         },
         {1, 3, 10, 30, 0.8, 1.0},
         {0.5, 2, 9.7, 20, 1.0, 1.3}},
        {"a Fermi edge over a Voigt, the edge width fixed",
         [](TMultiPeakCurve& m) {
             m.addPeak(std::make_unique<TCurveVar>(curvekind::voigt));
             m.addPeak(std::make_unique<TCurveVar>(curvekind::fermiEdgeK));
             *m.getCoefFix(5) = true;
         },
         {9, 30, 0.5, 1.0, 12, 0.4, 0.5},
         {9.2, 25, 0.7, 1.2, 11.8, 0.4, 0.3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMultiPeakCurve model;
        c.build(model);
        // Data are generated from the true coefficients on 201 points from x = 2 to 18, then the
        // model is reset to the start values.
        const TWave data = modelData(model, c.truth, 201, 2, 0.08);
        model.loadCoefs(c.start);
        model.update(nullptr, -1);
        TFit fit(&model);
        const TFitOutcome outcome = fit.fitLM(&data);
        // Noise-free data may be fitted exactly, so ending with zero cost is accepted alongside
        // ordinary convergence.
        EXPECT_TRUE(outcome == TFitOutcome::converged || outcome == TFitOutcome::zeroCost) << int(outcome);
        EXPECT_LT(fit.err, 1e-16);
        for (int g = 0; g < model.coefCount; ++g)
            EXPECT_NEAR(*model.getCoef(g), c.truth[std::size_t(g)],
                        1e-6 * (1 + std::fabs(c.truth[std::size_t(g)])))
                << model.getCoefExp(g);
    }
}

// Line plus Gaussian with noise: the height's upper limit stops it at 45 below the true 50, and
// the line's offset is fixed at 0.
TEST(FitLM, ACoefficientStoppedByItsLimitHasNoErrorAndTheOthersDo) {
    TMultiPeakCurve model;
    model.addPeak(std::make_unique<TCurveLinear>());
    model.addPeak(std::make_unique<TCurveGauss>());
    std::mt19937 gen(3);
    std::normal_distribution<double> noise(0, 0.2);
    const TWave clean = modelData(model, {0, 5, 10, 50, 1.5}, 121, 4, 0.1);
    TWave data = clean;
    // Seeded Gaussian noise with sigma 0.2, so the fit has a nonzero cost and finite errors.
    for (double& y : data.Y)
        y += noise(gen);
    model.loadCoefs({0, 4, 10.2, 40, 1.2});
    *model.getCoefMax(3) = 45; // below the true height
    *model.getCoefFix(0) = true;
    model.update(nullptr, -1);
    TFit fit(&model);
    fit.fitLM(&data);
    EXPECT_EQ(*model.getCoef(3), 45);
    EXPECT_EQ(*model.getCoef(0), 0);
    const TFitUncertainty& u = fit.uncertainty;
    EXPECT_EQ(u.points, 121);
    // Five coefficients minus the one fixed; the coefficient stopped at its limit still counts,
    // giving 121 − 4 = 117 degrees of freedom.
    EXPECT_EQ(u.freeCount, 4);
    // Reduced chi-square is chi2 over points minus free coefficients, here chi2 / 117.
    EXPECT_NEAR(u.reducedChi2, u.chi2 / 117, 1e-12);
    EXPECT_DOUBLE_EQ(u.chi2, fit.err);
    EXPECT_EQ(u.coef[0].reason, coefError::fixed);
    EXPECT_EQ(u.coef[3].reason, coefError::atUpperLimit);
    EXPECT_TRUE(std::isnan(u.coef[3].error));
    for (int g : {1, 2, 4}) {
        EXPECT_EQ(u.coef[std::size_t(g)].reason, "") << g;
        EXPECT_GT(u.coef[std::size_t(g)].error, 0) << g;
        EXPECT_LT(u.coef[std::size_t(g)].error, 0.2) << g;
        // The diagonal of the covariance equals the squared standard error for each coefficient
        // that has one.
        EXPECT_DOUBLE_EQ(u.covarianceOf(g, g), u.coef[std::size_t(g)].error * u.coef[std::size_t(g)].error);
    }
    // Covariance involving the limited coefficient is NaN, like its error.
    EXPECT_TRUE(std::isnan(u.covarianceOf(3, 1)));
    EXPECT_EQ(u.reason, "");
}

TEST(FitLM, ErrorsThatCannotBeComputedSayWhy) {
    // Two Gaussians at one place with one width: only the sum of their heights is determined.
    {
        // Positions and widths are fixed and identical, so the two heights enter only as a sum;
        // the start 25 + 25 already matches the true 20 + 30 = 50.
        TMultiPeakCurve model;
        model.addPeak(std::make_unique<TCurveGauss>());
        model.addPeak(std::make_unique<TCurveGauss>());
        const TWave data = modelData(model, {10, 20, 1.5, 10, 30, 1.5}, 81, 6, 0.1);
        for (int g : {0, 2, 3, 5})
            *model.getCoefFix(g) = true;
        model.loadCoefs({10, 25, 1.5, 10, 25, 1.5});
        TFit fit(&model);
        fit.fitLM(&data);
        EXPECT_NEAR(*model.getCoef(1) + *model.getCoef(4), 50, 1e-9);
        EXPECT_EQ(fit.uncertainty.reason, coefError::singular);
        EXPECT_EQ(fit.uncertainty.coef[1].reason, coefError::singular);
        EXPECT_TRUE(std::isnan(fit.uncertainty.coef[4].error));
        EXPECT_EQ(fit.uncertainty.coef[0].reason, coefError::fixed);
    }
    // An independent parameter no expression reads does not change the model.
    {
        // A prm coefficient that no expression reads cannot change the model, so it must stay at 3
        // with reason noEffect while the Gaussian's errors are still computed.
        TMultiPeakCurve model;
        model.addPeak(std::make_unique<TCurveGauss>());
        model.addPeak(std::make_unique<TCurveVar>(curvekind::prm));
        TWave data = modelData(model, {10, 20, 1.5, 0}, 81, 6, 0.1);
        // Perturbs one point so the best fit leaves a nonzero cost.
        data.Y[40] += 0.5;
        model.loadCoefs({10.1, 18, 1.4, 3});
        TFit fit(&model);
        fit.fitLM(&data);
        EXPECT_EQ(*model.getCoef(3), 3);
        EXPECT_EQ(fit.uncertainty.coef[3].reason, coefError::noEffect);
        EXPECT_GT(fit.uncertainty.coef[1].error, 0);
    }
    // As many free coefficients as points: no degrees of freedom.
    {
        // Three points and three free coefficients leave zero degrees of freedom, so the reduced
        // chi-square is NaN and every coefficient carries the noFreedom reason.
        TCurveGauss g;
        TWave data = grid(3, 9, 1, [](double x) { return 10 * std::exp(-(x - 10) * (x - 10)); });
        g.coefs = {10.1, 9, 1.5};
        TFit fit(&g);
        fit.fitLM(&data);
        EXPECT_EQ(fit.uncertainty.reason, coefError::noFreedom);
        EXPECT_TRUE(std::isnan(fit.uncertainty.reducedChi2));
        for (const TCoefError& e : fit.uncertainty.coef)
            EXPECT_EQ(e.reason, coefError::noFreedom);
    }
}

TEST(FitLM, MoreFreeCoefficientsThanPointsGiveTheSameFitWhateverTheHeapHolds) {
    // Six free coefficients on four points: the normal equations are singular and the run takes the
    // QR factorisation, whose rows then number fewer than the coefficients. A read past them would
    // make the result depend on what freed memory holds, so each run follows a heap left full of NaN.
    const TWave data = grid(4, 9, 0.5, [](double x) { return 10 * std::exp(-(x - 10) * (x - 10)) + 1; });
    std::vector<double> first;
    for (int run = 0; run < 3; ++run) {
        // Allocates and frees NaN-filled blocks of several sizes so later allocations may reuse
        // memory that holds NaN.
        for (std::size_t size : {8u, 24u, 40u, 64u, 200u, 1000u}) {
            std::vector<std::vector<double>> litter(16, std::vector<double>(size, NAN));
            (void)litter;
        }
        TMultiPeakCurve model;
        model.addPeak(std::make_unique<TCurveGauss>());
        model.addPeak(std::make_unique<TCurveGauss>());
        // Six free coefficients against four points.
        model.loadCoefs({9.8, 8, 1.3, 10.4, 2, 0.8});
        TFit fit(&model);
        fit.fitLM(&data);
        std::vector<double> values;
        model.saveCoefs(values);
        for (double v : values)
            EXPECT_TRUE(std::isfinite(v));
        EXPECT_TRUE(std::isfinite(fit.err));
        // The first run's coefficients are the reference; later runs must match exactly, after
        // different heap litter.
        if (run == 0)
            first = values;
        else
            EXPECT_EQ(values, first) << "run " << run;
    }
}

// A NaN data point makes the cost NaN: the run must throw, mark itself failed, name the reason in
// errorText and leave the start coefficient 10.1 in place.
TEST(FitLM, ACostThatIsNoNumberFailsTheRunInsteadOfConverging) {
    TCurveGauss g;
    TWave data = grid(21, 9, 0.1, [](double x) { return 10 * std::exp(-(x - 10) * (x - 10)); });
    data.Y[7] = NAN;
    g.coefs = {10.1, 9, 1.5};
    TFit fit(&g);
    EXPECT_THROW(fit.fitLM(&data), EOrdexaError);
    EXPECT_EQ(fit.outcome, TFitOutcome::failed);
    EXPECT_NE(fit.errorText.find("no finite cost"), std::string::npos);
    EXPECT_EQ(g.coefs[0], 10.1);
}

// Errors of calculated coefficients come from their expressions: pos2 = pos1 + 4 has slope 1, amp2
// = amp1 × 2 has slope 2.
TEST(FitLM, ACalculatedCoefficientGetsItsErrorThroughItsExpression) {
    TMultiPeakCurve model;
    model.addPeak(std::make_unique<TCurveGauss>());
    model.addPeak(std::make_unique<TCurveGauss>());
    model.setCoefCalc(3, "pos1 + 4");
    model.setCoefCalc(4, "amp1 * 2");
    ASSERT_EQ(model.compileExpressions(), "");
    TWave data = modelData(model, {10, 20, 1.5, 14, 40, 1.2}, 161, 4, 0.1);
    std::mt19937 gen(5);
    std::normal_distribution<double> noise(0, 0.3);
    for (double& y : data.Y)
        y += noise(gen);
    // The zeros for coefficients 3 and 4 are placeholders; those two are computed from pos1 and
    // amp1, whose true values 10 and 20 give 14 and 40.
    model.loadCoefs({10.2, 15, 1.3, 0, 0, 1.4});
    model.update(nullptr, -1);
    TFit fit(&model);
    fit.fitLM(&data);
    const TFitUncertainty& u = fit.uncertainty;
    // A shift and a factor: the error of pos2 is that of pos1, the error of amp2 twice that of amp1.
    EXPECT_NEAR(u.coef[3].error, u.coef[0].error, 1e-6 * u.coef[0].error);
    EXPECT_NEAR(u.coef[4].error, 2 * u.coef[1].error, 1e-6 * u.coef[1].error);
    EXPECT_EQ(u.coef[3].reason, "");
}

// --- against lmfit -----------------------------------------------------------------------------------

TEST(FitLM, StandardErrorsAgreeWithLmfitWithinOnePercent) {
    // tests/fixtures/lm/voigt3-lmfit.txt: data and lmfit's values and standard errors, computed once
    // with lmfit 1.1.0 (exact Voigt through the Faddeeva function; ours is Humlicek's W4).
    std::ifstream f(std::string(test::fixtures()) + "/lm/voigt3-lmfit.txt");
    ASSERT_TRUE(f.good());
    std::vector<std::string> names;
    std::vector<double> start, value, error, xs, ys;
    double chi2 = NAN;
    std::string line;
    // Fixture lines are "coef name start value error", "chi2 value", or an "x y" data pair; blank
    // lines and lines starting with '#' are skipped.
    while (std::getline(f, line)) {
        std::istringstream in(line);
        std::string first;
        in >> first;
        if (first.empty() || first[0] == '#')
            continue;
        std::string a, b, c;
        if (first == "coef") {
            std::string name;
            in >> name >> a >> b >> c;
            names.push_back(name);
            start.push_back(StrToFloat(a));
            value.push_back(StrToFloat(b));
            error.push_back(StrToFloat(c));
        } else if (first == "chi2") {
            in >> a;
            chi2 = StrToFloat(a);
        } else {
            in >> a;
            xs.push_back(StrToFloat(first));
            ys.push_back(StrToFloat(a));
        }
    }
    // Fourteen coefficients: two for the line and four for each of the three Voigts.
    ASSERT_EQ(names.size(), 14u);
    ASSERT_EQ(xs.size(), 300u);
    TWave data(int(xs.size()));
    data.X = xs;
    data.Y = ys;

    TMultiPeakCurve model;
    model.addPeak(std::make_unique<TCurveLinear>());
    for (int i = 0; i < 3; ++i)
        model.addPeak(std::make_unique<TCurveVar>(curvekind::voigt));
    model.update(&data, -1);
    model.loadCoefs(start);
    // The fixture must list coefficients in the model's own order and under its names, or the
    // comparisons below would pair the wrong values.
    for (int g = 0; g < model.coefCount; ++g)
        ASSERT_EQ(model.getCoefExp(g), names[std::size_t(g)]);
    TFit fit(&model);
    fit.fitLM(&data);
    // Costs must agree to 0.1% despite the different Voigt evaluation.
    EXPECT_NEAR(fit.err, chi2, 1e-3 * chi2);
    for (int g = 0; g < model.coefCount; ++g) {
        const std::size_t j = std::size_t(g);
        // Fitted values must lie within 5% of lmfit's standard error of its values, and the errors
        // themselves within 1% of lmfit's.
        EXPECT_NEAR(*model.getCoef(g), value[j], 0.05 * error[j]) << names[j];
        EXPECT_NEAR(fit.uncertainty.coef[j].error, error[j], 0.01 * error[j]) << names[j];
    }
}

} // namespace
} // namespace ordexa
