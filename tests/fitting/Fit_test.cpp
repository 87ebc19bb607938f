// The fit engine: synthetic spectra with known peaks (Gauss, Voigt, Doniach-Sunjic, a doublet with a
// tied area ratio) on a Shirley background with seeded noise, fitted from perturbed starts by both
// methods; the run rules (all fixed, clamping at the start, derrStop 0, stop, user break); the
// position pre-search; and the mended faults (best simplex vertex, NaN costs, errors inside a run).
#include "support/Progress.h"
#include "waves/Wave.h"
#include "fitting/CurveShapes.h"
#include "fitting/CurveVar.h"
#include "fitting/Fit.h"
#include "fitting/MultiPeakCurve.h"
#include "support/Errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace ordexa {
namespace {

// --- synthetic spectra -------------------------------------------------------------------------------

// n points from x0 in steps dx (ascending binding energy), Y = peaks(x) plus a Shirley-like step that
// grows with the integral of the peaks toward high binding energy, plus an offset and seeded noise.
TWave synthetic(int n, double x0, double dx, const std::function<double(double)>& peaks, double step,
                double offset, double sigma, unsigned seed) {
    TWave w(n);
    std::mt19937 gen(seed);
    std::normal_distribution<double> noise(0.0, sigma);
    double integral = 0;
    double previous = peaks(x0);
    for (int i = 0; i < n; ++i) {
        const double x = x0 + i * dx;
        const double p = peaks(x);
        if (i > 0)
            integral += 0.5 * (p + previous) * dx;
        previous = p;
        w.X[std::size_t(i)] = x;
        w.Y[std::size_t(i)] = p + offset + step * integral + noise(gen);
    }
    return w;
}

double gaussAt(double x, double pos, double amp, double wid) {
    const double t = (x - pos) / (shape::gaussWidthFactor * wid);
    return amp * std::exp(-t * t);
}

std::unique_ptr<TCurve> component(int typ, TAxis axis = axisBind) {
    return std::make_unique<TCurveVar>(typ, axis);
}

// Sets the named coefficients of component `peak` (0-based) of the model.
void setCoefs(TMultiPeakCurve& model, int peak, const std::vector<std::pair<const char*, double>>& values) {
    for (const auto& [name, value] : values) {
        const int g = model.getCoefIndex(name + std::to_string(peak + 1));
        ASSERT_GE(g, 0) << name;
        *model.getCoef(g) = value;
    }
}

double coef(TMultiPeakCurve& model, const std::string& name) {
    const int g = model.getCoefIndex(name);
    EXPECT_GE(g, 0) << name;
    return g >= 0 ? *model.getCoef(g) : NAN;
}

struct Expected {
    const char* name;
    double value;
    double tolerance;
};

struct Problem {
    const char* title;
    TWave data;
    std::function<std::unique_ptr<TMultiPeakCurve>()> makeStart;
    std::vector<Expected> expected;
    double sigma;
};

enum class Method { quad, simplex };

// The fit frame's way with the simplex: run it again from where it stopped until a run no longer
// lowers the cost.
void runFit(TFit& fit, Method method, const TWave& data) {
    if (method == Method::quad) {
        fit.fit(&data);
        return;
    }
    double before = INFINITY;
    for (int run = 0; run < 12 && fit.err < before; ++run) {
        before = run == 0 ? INFINITY : fit.err;
        fit.fitSimplex(&data);
    }
}

std::vector<Problem> problems() {
    std::vector<Problem> list;
    const int n = 400;
    const double x0 = 280, dx = 0.025; // 280 .. 290 eV

    {
        auto peaks = [](double x) { return gaussAt(x, 284.6, 1000, 1.3); };
        Problem p{"Gauss on Shirley", synthetic(n, x0, dx, peaks, 0.08, 200, 10, 1), {}, {}, 10};
        p.makeStart = [] {
            auto m = std::make_unique<TMultiPeakCurve>();
            m->addPeak(component(curvekind::shirleyB));
            m->addPeak(std::make_unique<TCurveGauss>());
            setCoefs(*m, 1, {{"pos", 284.3}, {"amp", 700}, {"wid", 1.7}});
            return m;
        };
        p.expected = {{"pos2", 284.6, 0.01}, {"amp2", 1000, 20}, {"wid2", 1.3, 0.02}};
        list.push_back(std::move(p));
    }
    {
        auto peaks = [](double x) {
            static TCurveVar v(curvekind::voigt);
            v.coefs = {285.0, 1500, 0.4, 0.8};
            return v.getY(x);
        };
        Problem p{"Voigt on Shirley", synthetic(n, x0, dx, peaks, 0.05, 100, 8, 2), {}, {}, 8};
        p.makeStart = [] {
            auto m = std::make_unique<TMultiPeakCurve>();
            m->addPeak(component(curvekind::shirleyB));
            m->addPeak(component(curvekind::voigt));
            setCoefs(*m, 1, {{"pos", 285.3}, {"amp", 1000}, {"lwid", 0.6}, {"gwid", 1.1}});
            return m;
        };
        p.expected = {{"pos2", 285.0, 0.01}, {"amp2", 1500, 40}, {"lwid2", 0.4, 0.06}, {"gwid2", 0.8, 0.06}};
        list.push_back(std::move(p));
    }
    {
        auto peaks = [](double x) {
            static TCurveVar v(curvekind::doniachSunjic, axisBind);
            v.coefs = {284.4, 900, 0.7, 0.12};
            return v.getY(x);
        };
        Problem p{"Doniach-Sunjic on Shirley", synthetic(n, x0, dx, peaks, 0.05, 150, 8, 3), {}, {}, 8};
        p.makeStart = [] {
            auto m = std::make_unique<TMultiPeakCurve>();
            m->addPeak(component(curvekind::shirleyB));
            m->addPeak(component(curvekind::doniachSunjic, axisBind));
            setCoefs(*m, 1, {{"pos", 284.6}, {"amp", 700}, {"wid", 0.9}, {"asm", 0.05}});
            return m;
        };
        p.expected = {{"pos2", 284.4, 0.01}, {"amp2", 900, 25}, {"wid2", 0.7, 0.03}, {"asm2", 0.12, 0.02}};
        list.push_back(std::move(p));
    }
    {
        // A spin-orbit pair: the second peak's area is tied to half the first one's through area1.
        auto peaks = [](double x) { return gaussAt(x, 284.0, 1200, 1.0) + gaussAt(x, 285.6, 750, 0.8); };
        Problem p{"doublet with tied area ratio", synthetic(n, x0, dx, peaks, 0.05, 100, 10, 4), {}, {}, 10};
        p.makeStart = [] {
            auto m = std::make_unique<TMultiPeakCurve>();
            m->addPeak(component(curvekind::shirleyB));
            m->addPeak(std::make_unique<TCurveGauss>());
            m->addPeak(std::make_unique<TCurveGauss>());
            setCoefs(*m, 1, {{"pos", 284.2}, {"amp", 900}, {"wid", 1.2}});
            setCoefs(*m, 2, {{"pos", 285.3}, {"amp", 300}, {"wid", 1.0}});
            m->setCoefCalc(m->getCoefIndex("amp3"), "area2 * 0.5 / (1.064 * wid3)");
            EXPECT_EQ(m->compileExpressions(), "");
            return m;
        };
        // 750 * 0.8 = 0.5 * 1200 * 1.0: the generated areas have the tied ratio.
        p.expected = {{"pos2", 284.0, 0.01}, {"amp2", 1200, 25},  {"wid2", 1.0, 0.02},
                      {"pos3", 285.6, 0.01}, {"wid3", 0.8, 0.02}, {"amp3", 750, 25}};
        list.push_back(std::move(p));
    }
    return list;
}

class FitRecovery : public ::testing::TestWithParam<Method> {};

TEST_P(FitRecovery, TrueValuesComeBackWithinTheNoise) {
    for (Problem& p : problems()) {
        SCOPED_TRACE(p.title);
        auto model = p.makeStart();
        TFit fit(model.get());
        fit.derrStop = GetParam() == Method::quad ? 1e-7 : 0;
        runFit(fit, GetParam(), p.data);
        EXPECT_NE(fit.outcome, TFitOutcome::failed) << fit.errorText;
        for (const Expected& e : p.expected)
            EXPECT_NEAR(coef(*model, e.name), e.value, e.tolerance) << e.name;
        // At the noise floor the cost is about N sigma^2 (a few free coefficients less).
        const double floor = p.data.N() * p.sigma * p.sigma;
        EXPECT_LT(fit.err, 1.15 * floor);
        EXPECT_GT(fit.err, 0.8 * floor);
        // err is the cost of the coefficients left in the model.
        const double left = fit.err;
        EXPECT_DOUBLE_EQ(fit.getError(&p.data), left);
        // A calculated coefficient follows its expression and was never varied on its own.
        for (int g = 0; g < model->coefCount; ++g)
            if (model->isCalculated(g)) {
                const double kept = *model->getCoef(g);
                model->update(nullptr, -1);
                EXPECT_DOUBLE_EQ(*model->getCoef(g), kept);
            }
    }
}

INSTANTIATE_TEST_SUITE_P(BothMethods, FitRecovery, ::testing::Values(Method::quad, Method::simplex),
                         [](const auto& info) { return info.param == Method::quad ? "Quad" : "Simplex"; });

// --- run rules ---------------------------------------------------------------------------------------

// A Gaussian (pos, amp, wid) that counts its evaluations and updates and can be told to misbehave.
class ProbeCurve : public TCurve {
public:
    ProbeCurve() : TCurve("Probe", {"pos", "amp", "wid"}, 3) { coefs = {0, 1, 1}; }
    double getY(double x) override {
        ++evaluations;
        if (firstEvaluation.empty())
            firstEvaluation = coefs;
        if (coefs[1] > nanAbove)
            return NAN;
        return gaussAt(x, coefs[0], coefs[1], coefs[2]);
    }
    double getYbyIndex(int) override { return 0; }
    double getPrm(int) override { return 0; }
    void update(const TWave*, int) override {
        if (++updates == throwAtUpdate)
            throw EOrdexaError("broken component");
    }
    int evaluations = 0;
    int updates = 0;
    int throwAtUpdate = -1;
    double nanAbove = INFINITY;
    std::vector<double> firstEvaluation;
};

TWave gaussData(int n, double x0, double dx, double pos, double amp, double wid, double sigma = 0) {
    return synthetic(
        n, x0, dx, [=](double x) { return gaussAt(x, pos, amp, wid); }, 0, 0, sigma, 7);
}

TEST(FitQuad, SingleGaussianOnNoiselessDataConvergesToItsCoefficients) {
    const TWave data = gaussData(200, 0, 0.05, 4.2, 50, 1.5);
    TCurveGauss gauss;
    gauss.coefs = {3.9, 40, 1.9};
    TFit fit(&gauss);
    const TFitOutcome outcome = fit.fit(&data);
    // The same formula generated the data, so the cost may reach exactly 0.
    EXPECT_TRUE(outcome == TFitOutcome::converged || outcome == TFitOutcome::zeroCost);
    EXPECT_NEAR(gauss.coefs[0], 4.2, 1e-3);
    EXPECT_NEAR(gauss.coefs[1], 50, 50e-3);
    EXPECT_NEAR(gauss.coefs[2], 1.5, 1.5e-3);
    EXPECT_LT(fit.err, 1e-3);
}

TEST(FitQuad, AllFixedMovesNothingAndStopsAfterSixQuietSteps) {
    const TWave data = gaussData(50, 0, 0.2, 5, 10, 2);
    ProbeCurve probe;
    probe.coefs = {4, 8, 1};
    probe.coefMin[2] = 2.5; // above the start value: clamped before anything is evaluated
    probe.coefFix = {true, true, true};
    TFit fit(&probe);
    int steps = 0;
    fit.onFit = [&](TFit&) { ++steps; };
    EXPECT_EQ(fit.fit(&data), TFitOutcome::converged);
    EXPECT_EQ(fit.iteration, 6);
    EXPECT_EQ(steps, 6);
    EXPECT_EQ(probe.firstEvaluation, (std::vector<double>{4, 8, 2.5}));
    EXPECT_EQ(probe.coefs, (std::vector<double>{4, 8, 2.5}));
    EXPECT_DOUBLE_EQ(fit.err, fit.getError(&data));
}

TEST(FitRun, EndsByStepLimitStopOrUserBreakWhenDerrStopIsZero) {
    const TWave data = gaussData(40, 0, 0.25, 5, 10, 2, 0.3);
    struct Case {
        Method method;
        int stopAfter;  // onFit calls stop() at this step; 0 = never
        bool userBreak; // the progress callback reports a break at once
        TFitOutcome outcome;
        int iterations;
    };
    const Case cases[] = {
        {Method::quad, 0, false, TFitOutcome::stepLimit, TFit::maxSteps},
        {Method::simplex, 0, false, TFitOutcome::stepLimit, TFit::maxSteps},
        {Method::quad, 3, false, TFitOutcome::stopped, 3},
        {Method::simplex, 3, false, TFitOutcome::stopped, 3},
        {Method::quad, 0, true, TFitOutcome::stopped, 1},
        {Method::simplex, 0, true, TFitOutcome::stopped, 1},
    };
    struct Breaking : NullProgress {
        ProgressAnswer FitEvent(double) override { return ProgressAnswer::UserBreak; }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.method == Method::quad ? "quad" : "simplex") << " stop "
                                          << c.stopAfter << " break " << c.userBreak);
        TCurveGauss gauss;
        gauss.coefs = {4, 8, 1.5};
        TFit fit(&gauss);
        fit.derrStop = 0;
        fit.onFit = [&](TFit& f) {
            if (f.iteration == c.stopAfter)
                f.stop();
        };
        Breaking breaking;
        NullProgress quiet;
        ProgressScope scope(c.userBreak ? static_cast<IProgress&>(breaking) : quiet);
        const TFitOutcome outcome = c.method == Method::quad ? fit.fit(&data) : fit.fitSimplex(&data);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(fit.outcome, c.outcome);
        EXPECT_EQ(fit.iteration, c.iterations);
        EXPECT_DOUBLE_EQ(fit.err, fit.getError(&data));
    }
}

TEST(FitQuad, ATrialThatPushesAnIndependentParameterOutOfItsLimitsIsUndone) {
    // prm1 = 10 * wid2 may not exceed 15, so the width cannot pass 1.5 although the data want 2.
    const TWave data = gaussData(100, 0, 0.1, 5, 10, 2);
    TMultiPeakCurve model;
    model.addPeak(component(curvekind::prm));
    model.addPeak(std::make_unique<TCurveGauss>());
    setCoefs(model, 1, {{"pos", 5}, {"amp", 10}, {"wid", 1}});
    *model.getCoefMax(0) = 15;
    model.setCoefCalc(0, "wid2 * 10");
    ASSERT_EQ(model.compileExpressions(), "");
    TFit fit(&model);
    fit.fit(&data);
    EXPECT_LE(coef(model, "wid2"), 1.5);
    EXPECT_GT(coef(model, "wid2"), 1.3);
    EXPECT_TRUE(model.checkIndPrmLimits());
}

// --- position pre-search ------------------------------------------------------------------------------

TEST(FitPosition, ShiftsFreePositionsTogetherOrLeavesThemExactly) {
    // Data: two peaks at 6.5 and 7.5 on X 0..10, so the grid place 7 fits them exactly.
    const TWave data = synthetic(
        101, 0, 0.1, [](double x) { return gaussAt(x, 6.5, 10, 0.5) + gaussAt(x, 7.5, 10, 0.5); }, 0, 0, 0,
        1);
    auto model = [] {
        auto m = std::make_unique<TMultiPeakCurve>();
        m->addPeak(std::make_unique<TCurveGauss>());
        m->addPeak(std::make_unique<TCurveGauss>());
        setCoefs(*m, 0, {{"pos", 2.1}, {"amp", 10}, {"wid", 0.5}});
        setCoefs(*m, 1, {{"pos", 3.1}, {"amp", 10}, {"wid", 0.5}});
        return m;
    };
    {
        auto m = model();
        TFit fit(m.get());
        fit.fitPosition(&data);
        EXPECT_NEAR(coef(*m, "pos1"), 6.5, 1e-12);
        EXPECT_NEAR(coef(*m, "pos2"), 7.5, 1e-12);
        EXPECT_NEAR(fit.err, 0, 1e-18);
    }
    {
        // A fixed position keeps its value; the free one moves by the shift of the mean.
        auto m = model();
        *m->getCoefFix(m->getCoefIndex("pos1")) = true;
        TFit fit(m.get());
        fit.fitPosition(&data);
        EXPECT_EQ(coef(*m, "pos1"), 2.1);
        EXPECT_NE(coef(*m, "pos2"), 3.1);
    }
    {
        // Nothing beats the start: every position returns to its start value exactly.
        auto m = model();
        setCoefs(*m, 0, {{"pos", 6.5000001}});
        setCoefs(*m, 1, {{"pos", 7.4999999}});
        TFit fit(m.get());
        fit.fitPosition(&data);
        EXPECT_EQ(coef(*m, "pos1"), 6.5000001);
        EXPECT_EQ(coef(*m, "pos2"), 7.4999999);
    }
    {
        // No "pos" coefficient: nothing changes and no cost is computed.
        TCurveLinear line;
        line.coefs = {2, 3};
        TFit fit(&line);
        fit.err = 42;
        fit.fitPosition(&data);
        EXPECT_EQ(line.coefs, (std::vector<double>{2, 3}));
        EXPECT_EQ(fit.err, 42);
    }
}

// --- mended faults ------------------------------------------------------------------------------------

TEST(FitSimplex, LeavesItsLowestVertexInTheCurveWhereverItStops) {
    const TWave data = gaussData(80, 0, 0.125, 5, 10, 2, 0.2);
    for (int stopAt : {1, 2, 3, 5, 8, 13, 40}) {
        SCOPED_TRACE(stopAt);
        TCurveGauss gauss;
        gauss.coefs = {4, 7, 1.4};
        TFit fit(&gauss);
        fit.seedRandom(unsigned(stopAt));
        double lowest = NAN;
        fit.onFit = [&](TFit& f) {
            lowest = f.err;
            if (f.iteration == stopAt)
                f.stop();
        };
        fit.fitSimplex(&data);
        EXPECT_EQ(fit.err, lowest);
        EXPECT_DOUBLE_EQ(fit.getError(&data), lowest);
    }
}

TEST(FitRun, ANaNCostIsNeverTakenForAnImprovement) {
    // The data want amp 5, but the curve gives NaN above 3.
    const TWave data = gaussData(60, 0, 0.2, 6, 5, 2);
    for (Method method : {Method::quad, Method::simplex}) {
        SCOPED_TRACE(method == Method::quad ? "quad" : "simplex");
        ProbeCurve probe;
        probe.coefs = {5.5, 2, 1.5};
        probe.nanAbove = 3;
        TFit fit(&probe);
        const double start = fit.getError(&data);
        runFit(fit, method, data);
        EXPECT_TRUE(std::isfinite(fit.err));
        EXPECT_LE(probe.coefs[1], 3);
        EXPECT_LT(fit.err, start);
        EXPECT_DOUBLE_EQ(fit.getError(&data), fit.err);
    }
}

TEST(FitRun, AnErrorInsideARunIsAFailedFitNeverAFinishedOne) {
    const TWave data = gaussData(30, 0, 0.3, 5, 10, 2);
    const std::vector<std::pair<const char*, std::function<void(TFit&)>>> runs = {
        {"quad", [&](TFit& f) { f.fit(&data); }},
        {"simplex", [&](TFit& f) { f.fitSimplex(&data); }},
        {"position", [&](TFit& f) { f.fitPosition(&data); }},
    };
    for (const auto& [name, run] : runs) {
        SCOPED_TRACE(name);
        ProbeCurve probe;
        probe.coefs = {4, 8, 1.5};
        probe.throwAtUpdate = 4;
        TFit fit(&probe);
        EXPECT_THROW(run(fit), EOrdexaError);
        EXPECT_EQ(fit.outcome, TFitOutcome::failed);
        EXPECT_EQ(fit.errorText, "broken component");

        // An error from the step handler ends the run the same way; the next run starts clean.
        ProbeCurve healthy;
        TFit second(&healthy);
        second.onFit = [](TFit&) { throw EOrdexaError("handler failed"); };
        if (std::string(name) != "position") {
            EXPECT_THROW(run(second), EOrdexaError);
            EXPECT_EQ(second.outcome, TFitOutcome::failed);
            EXPECT_EQ(second.errorText, "handler failed");
            second.onFit = nullptr;
            run(second);
            EXPECT_NE(second.outcome, TFitOutcome::failed);
            EXPECT_EQ(second.errorText, "");
        }
    }
    TFit unbound;
    EXPECT_THROW(unbound.fit(&data), EOrdexaError);
    EXPECT_EQ(unbound.outcome, TFitOutcome::failed);
    EXPECT_EQ(unbound.getError(nullptr), 0);
}

TEST(FitRun, AOnePointWaveFitsAndDrawsWithoutDividingByZero) {
    TWave data(1);
    data.X[0] = 285;
    data.Y[0] = 120;
    for (Method method : {Method::quad, Method::simplex}) {
        SCOPED_TRACE(method == Method::quad ? "quad" : "simplex");
        TMultiPeakCurve model;
        model.addPeak(std::make_unique<TCurveGauss>());
        setCoefs(model, 0, {{"pos", 284}, {"amp", 100}, {"wid", 2}});
        TFit fit(&model);
        fit.fitPosition(&data);
        runFit(fit, method, data);
        EXPECT_NE(fit.outcome, TFitOutcome::failed);
        EXPECT_TRUE(std::isfinite(fit.err));
        EXPECT_LT(fit.err, 20.0 * 20.0);
        std::vector<std::unique_ptr<TWave>> waves;
        model.makeWaves(waves, true, true, true, true);
        ASSERT_FALSE(waves.empty());
        for (const auto& w : waves)
            for (int i = 0; i < w->N(); ++i)
                EXPECT_TRUE(std::isfinite(w->X[std::size_t(i)]) && std::isfinite(w->Y[std::size_t(i)]));
    }
}

} // namespace
} // namespace ordexa
