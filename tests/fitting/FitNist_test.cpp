// Levenberg-Marquardt on the NIST StRD nonlinear regression problems (public data with certified
// values, tests/fixtures/nist-strd): every model written as a custom curve, fitted from both NIST
// starting points. Every problem, of every difficulty, must reproduce every certified parameter to 6
// significant digits (relative error at most 1e-6) from both starts, and the residual sum of squares
// with it. The other methods run on the lower-difficulty problems (below).
#include "fitting/CurveCustom.h"
#include "fitting/Fit.h"
#include "fitting/FitMethod.h"
#include "support/NumberText.h"
#include "support/TextUtils.h"
#include "waves/Wave.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ordexa {
namespace {

struct Problem {
    const char* name;
    const char* model; // in x and b1 .. bn
};

// The models in the expression language of the custom curves, which has no power operator: x**b is
// exp(b ln x), squares are sqr(). Nelson has two predictors; they travel as x = 1000 x1 + x2 (x2 below
// 1000), and x2 comes back as the fractional part of x / 1000 by atan(tan(.)), its response as ln(y).
const Problem kProblems[] = {
    // lower difficulty
    {"Misra1a", "b1*(1-exp(-b2*x))"},
    {"Chwirut2", "exp(-b1*x)/(b2+b3*x)"},
    {"Chwirut1", "exp(-b1*x)/(b2+b3*x)"},
    {"Lanczos3", "b1*exp(-b2*x) + b3*exp(-b4*x) + b5*exp(-b6*x)"},
    {"Gauss1", "b1*exp(-b2*x) + b3*exp(-sqr(x-b4)/sqr(b5)) + b6*exp(-sqr(x-b7)/sqr(b8))"},
    {"Gauss2", "b1*exp(-b2*x) + b3*exp(-sqr(x-b4)/sqr(b5)) + b6*exp(-sqr(x-b7)/sqr(b8))"},
    {"DanWood", "b1*exp(b2*ln(x))"},
    {"Misra1b", "b1*(1-1/sqr(1+b2*x/2))"},
    // average difficulty
    {"Kirby2", "(b1 + b2*x + b3*x*x)/(1 + b4*x + b5*x*x)"},
    {"Hahn1", "(b1+b2*x+b3*x*x+b4*x*x*x)/(1+b5*x+b6*x*x+b7*x*x*x)"},
    {"Nelson",
     "b1 - b2*((x-1000*(arctan(tan(pi*(x/1000-0.5)))/pi+0.5))/1000)"
     "*exp(-b3*1000*(arctan(tan(pi*(x/1000-0.5)))/pi+0.5))"},
    {"MGH17", "b1 + b2*exp(-x*b4) + b3*exp(-x*b5)"},
    {"Lanczos1", "b1*exp(-b2*x) + b3*exp(-b4*x) + b5*exp(-b6*x)"},
    {"Lanczos2", "b1*exp(-b2*x) + b3*exp(-b4*x) + b5*exp(-b6*x)"},
    {"Gauss3", "b1*exp(-b2*x) + b3*exp(-sqr(x-b4)/sqr(b5)) + b6*exp(-sqr(x-b7)/sqr(b8))"},
    {"Misra1c", "b1*(1-1/sqrt(1+2*b2*x))"},
    {"Misra1d", "b1*b2*x/(1+b2*x)"},
    {"Roszman1", "b1 - b2*x - arctan(b3/(x-b4))/pi"},
    {"ENSO",
     "b1 + b2*cos(2*pi*x/12) + b3*sin(2*pi*x/12) + b5*cos(2*pi*x/b4) + b6*sin(2*pi*x/b4)"
     " + b8*cos(2*pi*x/b7) + b9*sin(2*pi*x/b7)"},
    // higher difficulty
    {"MGH09", "b1*(x*x+x*b2)/(x*x+x*b3+b4)"},
    {"Thurber", "(b1+b2*x+b3*x*x+b4*x*x*x)/(1+b5*x+b6*x*x+b7*x*x*x)"},
    // From b1 = 1, b2 = 1 a plain damped step leaps to b2 near 115, where exp(-b2 x) is 0 at every
    // point and no gradient is left (chi2 9771.5, a constant): the geodesic acceleration refuses it.
    {"BoxBOD", "b1*(1-exp(-b2*x))"},
    {"Rat42", "b1/(1+exp(b2-b3*x))"},
    // From b = (2, 400000, 25000) the run follows a narrow curved valley over which b1 falls to 1E-53
    // and rises again to 0.0056: damped by the largest column norms seen it creeps and reaches the
    // step limit (chi2 about 1.5E6 against 87.9); the second run, damped by the present column norms,
    // arrives.
    {"MGH10", "b1*exp(b2/(x+b3))"},
    {"Eckerle4", "(b1/b2)*exp(-0.5*sqr((x-b3)/b2))"},
    {"Rat43", "b1/exp(ln(1+exp(b2-b3*x))/b4)"},
    {"Bennett5", "b1*exp(-ln(b2+x)/b3)"},
};

struct Certified {
    std::vector<double> start1, start2, value;
    double rss = NAN;
    TWave data;
};

std::vector<double> numbersOf(const std::string& line) {
    std::vector<double> out;
    std::istringstream words(line);
    std::string w;
    double v;
    while (words >> w)
        if (tryParseDouble(w, v))
            out.push_back(v);
    return out;
}

Certified load(const std::string& name) {
    std::ifstream f(std::string(test::fixtures()) + "/nist-strd/" + name + ".dat");
    EXPECT_TRUE(f.good()) << name;
    Certified c;
    std::string line;
    bool inData = false;
    std::vector<double> xs, ys;
    while (std::getline(f, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string t = trim(line);
        if (inData) {
            const std::vector<double> v = numbersOf(t);
            if (v.size() == 2) {
                ys.push_back(v[0]);
                xs.push_back(v[1]);
            } else if (v.size() == 3) { // Nelson: y x1 x2
                ys.push_back(std::log(v[0]));
                xs.push_back(1000 * v[1] + v[2]);
            }
        } else if (t.rfind("b", 0) == 0 && t.find('=') != std::string::npos) {
            const std::vector<double> v = numbersOf(t.substr(t.find('=') + 1));
            if (v.size() >= 3) {
                c.start1.push_back(v[0]);
                c.start2.push_back(v[1]);
                c.value.push_back(v[2]);
            }
        } else if (t.rfind("Residual Sum of Squares:", 0) == 0) {
            c.rss = numbersOf(t).back();
        } else if (t.rfind("Data:", 0) == 0 && trim(t.substr(5)).rfind("y ", 0) == 0) {
            // "Data:   y   x": the column header (the earlier "Data:" line describes the variables).
            inData = true;
        }
    }
    c.data = TWave(int(xs.size()));
    c.data.X = xs;
    c.data.Y = ys;
    return c;
}

double relativeError(double value, double certified) {
    return certified == 0 ? std::fabs(value) : std::fabs(value - certified) / std::fabs(certified);
}

class NistStrd : public ::testing::TestWithParam<Problem> {};

TEST_P(NistStrd, ReproducesTheCertifiedValuesFromBothStarts) {
    const Problem& p = GetParam();
    const Certified c = load(p.name);
    ASSERT_FALSE(c.value.empty());
    ASSERT_GT(c.data.N(), int(c.value.size()));
    std::vector<std::string> names;
    for (std::size_t j = 0; j < c.value.size(); ++j)
        names.push_back("b" + std::to_string(j + 1));

    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(std::string(p.name) + " start " + std::to_string(start));
        TCurveCustom curve(p.name, names, p.model);
        const std::vector<double>& s = start == 1 ? c.start1 : c.start2;
        for (std::size_t j = 0; j < s.size(); ++j)
            curve.coefs[j] = s[j];
        TFit fit(&curve);
        const double startCost = fit.getError(&c.data);
        const TFitOutcome outcome = fit.fitLM(&c.data);

        double worst = 0;
        for (std::size_t j = 0; j < c.value.size(); ++j)
            worst = std::max(worst, relativeError(curve.coefs[j], c.value[j]));
        const double digits = worst > 0 ? -std::log10(worst) : 17;
        std::cout << "[ NIST     ] " << p.name << " start " << start << ": " << fit.iteration
                  << " steps, chi2 " << formatGeneral(fit.err, 11) << " (certified "
                  << formatGeneral(c.rss, 11) << "), fewest correct digits " << formatGeneral(digits, 3)
                  << "\n";

        EXPECT_EQ(outcome, TFitOutcome::converged) << fit.errorText;
        EXPECT_LE(fit.err, startCost);
        for (std::size_t j = 0; j < c.value.size(); ++j)
            EXPECT_LE(relativeError(curve.coefs[j], c.value[j]), 1e-6)
                << "b" << j + 1 << " = " << formatGeneral(curve.coefs[j], 12) << ", certified "
                << formatGeneral(c.value[j], 12);
        // Each residual is only as exact as the rounding of y (Lanczos1's are near 1E-13, with y
        // near 1), which bounds how many digits their sum of squares can carry.
        double sumY2 = 0;
        for (double y : c.data.Y)
            sumY2 += y * y;
        const double rounding = 10 * 2.2e-16 * std::sqrt(c.rss * sumY2);
        EXPECT_NEAR(fit.err, c.rss, 1e-6 * c.rss + rounding);
    }
}

INSTANTIATE_TEST_SUITE_P(LevenbergMarquardt, NistStrd, ::testing::ValuesIn(kProblems),
                         [](const auto& info) { return std::string(info.param.name); });

// The quad-searching method and the simplex on the lower-difficulty problems, with the stop set far
// below its interactive default (the relative cost change 1e-4 stops them long before six digits).
// Where the table says a start reaches the solution, the residual sum of squares must match the
// certified one to 6 digits and every parameter to 4 (these methods creep the last digits in along the
// valley floor); from the other starts the run must end with a cost no higher than its start.
struct OtherMethodCase {
    const char* method;
    const char* problem;
    bool reaches[2]; // from NIST start 1, start 2
};

const OtherMethodCase kOtherMethodCases[] = {
    // Misra1a and Misra1b lie in long curved valleys the coordinate steps cross slowly: the step
    // limit comes first. Lanczos3's three exponentials are nearly dependent.
    {"quad", "Misra1a", {false, false}},
    {"quad", "Chwirut2", {true, true}},
    {"quad", "Chwirut1", {true, true}},
    {"quad", "Lanczos3", {false, false}},
    {"quad", "Gauss1", {true, true}},
    {"quad", "Gauss2", {true, true}},
    {"quad", "DanWood", {true, true}},
    {"quad", "Misra1b", {false, false}},
    // The simplex has no restart: where it collapses onto a line early it stays there.
    {"simplex", "Misra1a", {true, false}},
    {"simplex", "Chwirut2", {true, true}},
    {"simplex", "Chwirut1", {true, true}},
    {"simplex", "Lanczos3", {false, false}},
    {"simplex", "Gauss1", {false, true}},
    {"simplex", "Gauss2", {true, false}},
    {"simplex", "DanWood", {true, true}},
    {"simplex", "Misra1b", {false, true}},
};

const Problem& problemNamed(const std::string& name) {
    for (const Problem& p : kProblems)
        if (name == p.name)
            return p;
    throw std::runtime_error("no problem " + name);
}

class NistStrdOtherMethods : public ::testing::TestWithParam<OtherMethodCase> {};

TEST_P(NistStrdOtherMethods, ReachTheCertifiedValuesWhereTheTableSays) {
    const OtherMethodCase& k = GetParam();
    const Problem& p = problemNamed(k.problem);
    const IFitMethod* method = findFitMethod(k.method);
    ASSERT_NE(method, nullptr);
    const Certified c = load(p.name);
    std::vector<std::string> names;
    for (std::size_t j = 0; j < c.value.size(); ++j)
        names.push_back("b" + std::to_string(j + 1));

    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(std::string(k.method) + " " + p.name + " start " + std::to_string(start));
        TCurveCustom curve(p.name, names, p.model);
        const std::vector<double>& s = start == 1 ? c.start1 : c.start2;
        for (std::size_t j = 0; j < s.size(); ++j)
            curve.coefs[j] = s[j];
        TFit fit(&curve);
        fit.derrStop = 1e-9;
        const double startCost = fit.getError(&c.data);
        const TFitResult result = fit.run(*method, &c.data);
        EXPECT_EQ(result.chi2, fit.err);
        EXPECT_EQ(result.steps, fit.iteration);
        EXPECT_FALSE(result.uncertainty.has_value());
        EXPECT_NE(result.outcome, TFitOutcome::failed) << fit.errorText;
        EXPECT_LE(result.chi2, startCost);
        if (!k.reaches[start - 1])
            continue;
        EXPECT_EQ(result.outcome, TFitOutcome::converged);
        EXPECT_NEAR(result.chi2, c.rss, 1e-6 * c.rss);
        for (std::size_t j = 0; j < c.value.size(); ++j)
            EXPECT_LE(relativeError(curve.coefs[j], c.value[j]), 1e-4)
                << "b" << j + 1 << " = " << formatGeneral(curve.coefs[j], 12) << ", certified "
                << formatGeneral(c.value[j], 12);
    }
}

INSTANTIATE_TEST_SUITE_P(LowerDifficulty, NistStrdOtherMethods, ::testing::ValuesIn(kOtherMethodCases),
                         [](const auto& info) {
                             return std::string(info.param.method) + "_" + info.param.problem;
                         });

} // namespace
} // namespace ordexa
