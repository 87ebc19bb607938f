// The standard function table. One rule guards every function and operator: when all arguments are
// finite and the result is not (a pole such as Ln(0) or 1/0, a domain error such as Sqrt(-1), an
// overflow such as Exp(1000)), evaluation stops with EEvaluationError instead of passing INF or NaN
// on. A NaN or infinite argument (a missing value, area() of a model-less expression) propagates
// quietly, the way it does through the rest of the program. A few functions whose raw formula stays
// finite at a point outside their domain check that point explicitly.
#include "fitting/ExpressionFunctions.h"

#include "fitting/ExpressionManager.h"
#include "support/NumberText.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <string>

namespace ordexa::expr {

namespace {

[[noreturn]] void failed(std::string_view name, std::initializer_list<double> args, double result) {
    std::string call(name);
    call += '(';
    bool first = true;
    for (double a : args) {
        if (!first)
            call += ", ";
        first = false;
        appendGeneral(call, a);
    }
    call += ')';
    if (std::isnan(result))
        throw EEvaluationError(call + ": argument out of range");
    throw EEvaluationError(call + ": the result is infinite");
}

inline double check1(std::string_view name, double x, double r) {
    if (!std::isfinite(r) && std::isfinite(x)) [[unlikely]]
        failed(name, {x}, r);
    return r;
}

inline double check2(std::string_view name, double a, double b, double r) {
    if (!std::isfinite(r) && std::isfinite(a) && std::isfinite(b)) [[unlikely]]
        failed(name, {a, b}, r);
    return r;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Raw formulas, exactly as the table defines them.
double rawGauss(double x, double wid) {
    if (wid == 0)
        return 0;
    const double t = 2 * x / wid;
    return std::exp(-std::numbers::ln2 * (t * t));
}
double rawLogN(double base, double x) {
    if (base <= 0 || x <= 0 || base == 1)
        return kNaN;
    return std::log2(x) / std::log2(base);
}
double rawArcCot(double x) {
    return x == 0 ? kNaN : std::atan(1 / x);
}
// atan2(sqrt(x^2 - 1), 1) is arcsec only for x >= 1; below -1 it would give the angle of -x, so the
// branch (pi/2, pi] is taken there (arcsec(-x) = pi - arcsec(x)).
double rawArcSec(double x) {
    const double a = std::atan2(std::sqrt(x * x - 1), 1);
    return x < 0 ? std::numbers::pi - a : a;
}
// ArcSec(x / sqrt(x^2 - 1)) is arccsc for x >= 1 (at 1 through an infinite quotient, giving pi/2);
// arccsc is odd, which gives the negative side.
double rawArcCsc(double x) {
    if (x <= -1)
        return -rawArcSec(-x / std::sqrt(x * x - 1));
    return rawArcSec(x / std::sqrt(x * x - 1));
}
double rawArcCotH(double x) {
    return std::log((x + 1) / (x - 1)) / 2;
}
double rawArcCscH(double x) {
    const double sgn = x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
    return std::log((sgn * std::sqrt(x * x + 1) + 1) / x);
}
double rawArcSecH(double x) {
    return std::log((std::sqrt(1 - x * x) + 1) / x);
}

#define ORDEXA_F1(ident, label, formula)                                                                     \
    double ident(double x) {                                                                                 \
        return check1(label, x, (formula));                                                                  \
    }
#define ORDEXA_F2(ident, label, a, b, formula)                                                               \
    double ident(double a, double b) {                                                                       \
        return check2(label, a, b, (formula));                                                               \
    }

ORDEXA_F1(fSqrt, "Sqrt", std::sqrt(x))
ORDEXA_F1(fSqr, "Sqr", x* x)
ORDEXA_F1(fExp, "Exp", std::exp(x))
ORDEXA_F1(fLn, "Ln", std::log(x))
ORDEXA_F2(fGauss, "Gauss", x, wid, rawGauss(x, wid))
ORDEXA_F1(fAbs, "Abs", std::fabs(x))
ORDEXA_F1(fLog, "Log", std::log10(x))
ORDEXA_F1(fLog2, "Log2", std::log2(x))
ORDEXA_F2(fLogN, "LogN", base, x, rawLogN(base, x))
ORDEXA_F1(fArcCos, "ArcCos", std::acos(x))
ORDEXA_F1(fArcSin, "ArcSin", std::asin(x))
ORDEXA_F1(fArcTan, "ArcTan", std::atan(x))
ORDEXA_F1(fArcCot, "ArcCot", rawArcCot(x))
ORDEXA_F1(fArcCsc, "ArcCsc", rawArcCsc(x))
ORDEXA_F1(fArcSec, "ArcSec", rawArcSec(x))
ORDEXA_F2(fArcTan2, "ArcTan2", y, x, std::atan2(y, x))
ORDEXA_F1(fCos, "Cos", std::cos(x))
ORDEXA_F1(fSin, "Sin", std::sin(x))
ORDEXA_F1(fTan, "Tan", std::tan(x))
ORDEXA_F1(fCot, "Cot", 1 / std::tan(x))
ORDEXA_F1(fCsc, "Csc", 1 / std::sin(x))
ORDEXA_F1(fSec, "Sec", 1 / std::cos(x))
ORDEXA_F1(fCoversine, "Coversine", 1 - std::sin(x))
ORDEXA_F1(fExsecans, "Exsecans", 1 / std::cos(x) - 1)
ORDEXA_F1(fHaversine, "Haversine", (1 - std::cos(x)) / 2)
ORDEXA_F1(fVersine, "Versine", 1 - std::cos(x))
ORDEXA_F1(fArcCosH, "ArcCosH", std::acosh(x))
ORDEXA_F1(fArcSinH, "ArcSinH", std::asinh(x))
ORDEXA_F1(fArcTanH, "ArcTanH", std::atanh(x))
ORDEXA_F1(fArcCotH, "ArcCotH", rawArcCotH(x))
ORDEXA_F1(fArcCscH, "ArcCscH", rawArcCscH(x))
ORDEXA_F1(fArcSecH, "ArcSecH", rawArcSecH(x))
ORDEXA_F1(fCosH, "CosH", std::cosh(x))
ORDEXA_F1(fSinH, "SinH", std::sinh(x))
ORDEXA_F1(fTanH, "TanH", std::tanh(x))
ORDEXA_F1(fCotH, "CotH", 1 / std::tanh(x))
ORDEXA_F1(fCscH, "CscH", 2 / (std::exp(x) - std::exp(-x)))
ORDEXA_F1(fSecH, "SecH", 2 / (std::exp(x) + std::exp(-x)))

#undef ORDEXA_F1
#undef ORDEXA_F2

FunctionDef one(std::string_view name, Fun1 f) {
    return {name, 1, f, nullptr};
}
FunctionDef two(std::string_view name, Fun2 f) {
    return {name, 2, nullptr, f};
}

} // namespace

const std::vector<ConstantDef>& standardConstants() {
    static const std::vector<ConstantDef> table{{"Pi", std::numbers::pi}, {"e", std::numbers::e}};
    return table;
}

const std::vector<FunctionDef>& standardFunctions() {
    static const std::vector<FunctionDef> table{
        one("Sqrt", fSqrt),
        one("Sqr", fSqr),
        one("Exp", fExp),
        one("Ln", fLn),
        two("Gauss", fGauss),
        one("Abs", fAbs),
        one("Log", fLog),
        one("Log2", fLog2),
        two("LogN", fLogN),
        one("ArcCos", fArcCos),
        one("ArcSin", fArcSin),
        one("ArcTan", fArcTan),
        one("ArcCot", fArcCot),
        one("ArcCsc", fArcCsc),
        one("ArcSec", fArcSec),
        two("ArcTan2", fArcTan2),
        one("Cos", fCos),
        one("Sin", fSin),
        one("Tan", fTan),
        one("Cot", fCot),
        one("Csc", fCsc),
        one("Sec", fSec),
        one("Coversine", fCoversine),
        one("Exsecans", fExsecans),
        one("Haversine", fHaversine),
        one("Versine", fVersine),
        one("ArcCosH", fArcCosH),
        one("ArcSinH", fArcSinH),
        one("ArcTanH", fArcTanH),
        one("ArcCotH", fArcCotH),
        one("ArcCscH", fArcCscH),
        one("ArcSecH", fArcSecH),
        one("CosH", fCosH),
        one("SinH", fSinH),
        one("TanH", fTanH),
        one("CotH", fCotH),
        one("CscH", fCscH),
        one("SecH", fSecH),
    };
    return table;
}

double opAdd(double a, double b) {
    const double r = a + b;
    if (!std::isfinite(r) && std::isfinite(a) && std::isfinite(b)) [[unlikely]]
        throw EEvaluationError("Floating point overflow");
    return r;
}

double opSub(double a, double b) {
    const double r = a - b;
    if (!std::isfinite(r) && std::isfinite(a) && std::isfinite(b)) [[unlikely]]
        throw EEvaluationError("Floating point overflow");
    return r;
}

double opMul(double a, double b) {
    const double r = a * b;
    if (!std::isfinite(r) && std::isfinite(a) && std::isfinite(b)) [[unlikely]]
        throw EEvaluationError("Floating point overflow");
    return r;
}

double opDiv(double a, double b) {
    const double r = a / b;
    if (!std::isfinite(r) && std::isfinite(a) && std::isfinite(b)) [[unlikely]]
        throw EEvaluationError(b == 0 ? "Division by zero" : "Floating point overflow");
    return r;
}

double opNeg(double a) {
    return -a;
}

} // namespace ordexa::expr
