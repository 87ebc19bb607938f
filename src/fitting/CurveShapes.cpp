/*
 * Evaluates the closed-form peak shapes and the straight line, and gives the fitter their analytic
 * partial derivatives. The free functions in shape work on the offset d = x - pos. Each TCurve
 * subclass reads its coefs array, calls those functions and writes the results into dyda in
 * coefficient order. The constructors set names, start values and bounds through setCoef. getPrm
 * derives area and FWHM from the current coefs, and manualDraw turns a mouse drag (x1, y1, x2, y2)
 * into starting coefficients.
 */
#include "fitting/CurveShapes.h"

#include <cmath>
#include <limits>

namespace ordexa {

namespace {
constexpr double inf = std::numeric_limits<double>::infinity();
// This is the lower bound of every width coefficient below, so a fit cannot reach wid = 0, where
// the shapes return 0 and all their derivatives vanish.
constexpr double minWidth = 1e-10;
} // namespace

double shape::lorentz(double d, double amp, double wid) {
    if (wid == 0)
        return 0;
    // q is the offset in half-widths: at d = wid/2, q = 1 and the value is amp/2, so wid is the
    // full width at half maximum.
    const double q = 2 * d / wid;
    return amp / (1 + q * q);
}

double shape::gauss(double d, double amp, double wid) {
    if (wid == 0)
        return 0;
    // At d = wid/2, q ≈ 0.8326 and q² ≈ 0.693, so the value is about amp/2 and wid again acts as
    // the FWHM.
    const double q = d / (gaussWidthFactor * wid);
    return amp * std::exp(-(q * q));
}

void shape::lorentzDerivatives(double d, double amp, double wid, double out[3]) {
    if (wid == 0) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    const double q = 2 * d / wid;
    const double l = 1 / (1 + q * q);
    // This partial is with respect to pos, so it carries the sign of d = x - pos: dy/dq = -2 amp q
    // l² and dq/dpos = -2/wid.
    out[0] = 4 * amp * q * l * l / wid;
    out[1] = l;
    // With dq/dwid = -q/wid, the chain rule gives 2 amp q² l² / wid.
    out[2] = 2 * amp * q * q * l * l / wid;
}

void shape::gaussDerivatives(double d, double amp, double wid, double out[3]) {
    if (wid == 0) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    const double q = d / (gaussWidthFactor * wid);
    const double e = std::exp(-(q * q));
    // As for the Lorentzian, dy/dq = -2 amp q e and dq/dpos = -1/(factor·wid); for wid, dq/dwid =
    // -q/wid gives the last line.
    out[0] = 2 * amp * e * q / (gaussWidthFactor * wid);
    out[1] = e;
    out[2] = 2 * amp * e * q * q / wid;
}

void shape::glProductDerivatives(double t, double m, double& dt, double& dm) {
    // Both partials are g times the derivative of ln g, where ln g = (1-m)·minusLn2·t - ln(m t +
    // 1), which is why each line multiplies g by a bracket.
    const double g = glProduct(t, m);
    const double denominator = m * t + 1;
    dt = g * ((1 - m) * minusLn2 - m / denominator);
    dm = g * (-minusLn2 * t - t / denominator);
}

double shape::glProductAreaFactor(double m) {
    // At m = 0 this gives 0.35·0.0625 + 1.04 ≈ 1.062, near gaussAreaFactor; at m = 1 it gives
    // about 0.197 + 1.04 + 0.294 ≈ 1.53, near lorentzAreaFactor.
    return 0.35 * (m - 0.25) * (m - 0.25) + 1.04 + 9e-8 * std::exp(15 * m);
}

// --- Lorentzian and Gaussian ------------------------------------------------------------------------

template <class Shape>
TCurvePeak<Shape>::TCurvePeak() : TCurve(Shape::name, {"pos", "amp", "wid"}, 3) {
    // The position is free on both sides, the height is non-negative and starts at 1, and the
    // width stays at least minWidth.
    setCoef(0, 0, -inf, inf);
    setCoef(1, 1, 0, inf);
    setCoef(2, 1, minWidth, inf);
}

template <class Shape>
double TCurvePeak<Shape>::getY(double x) {
    return Shape::value(x - coefs[0], coefs[1], coefs[2]);
}

template <class Shape>
double TCurvePeak<Shape>::getYbyIndex(int) {
    // There is no per-point cache to read, so this returns 0; values come from getY.
    return 0;
}

template <class Shape>
bool TCurvePeak<Shape>::getDerivatives(double x, int, double* dyda) {
    // dyda needs room for three entries, ordered pos, amp, wid; the index argument is ignored
    // because the value depends only on x.
    Shape::derivatives(x - coefs[0], coefs[1], coefs[2], dyda);
    return true;
}

template <class Shape>
double TCurvePeak<Shape>::getPrm(int prm) {
    if (prm == prmArea)
        return coefs[1] * coefs[2] * Shape::areaFactor;
    if (prm == prmFwhm)
        return findFWHM(coefs[0], coefs[2]);
    return 0;
}

template <class Shape>
void TCurvePeak<Shape>::manualDraw(std::span<const double> v) {
    if (v.size() < 4)
        return;
    // The start of the drag sets the position and apex, and the end sets the baseline and a
    // half-width edge: a drag from (10, 5) to (11, 1) gives pos 10, amp 4, wid 0.5.
    coefs[0] = v[0];
    coefs[1] = v[1] - v[3];
    coefs[2] = std::fabs(v[2] - v[0]) / 2;
}

template class TCurvePeak<LorentzShape>;
template class TCurvePeak<GaussShape>;

// --- Gaussian + Lorentzian ---------------------------------------------------------------------------

TCurveGLSum::TCurveGLSum() : TCurve("G+L", {"pos", "lamp", "lwid", "gamp", "gwid"}, 5) {
    setCoef(0, 0, -inf, inf);
    setCoef(1, 1, 0, inf);
    setCoef(2, 1, minWidth, inf);
    setCoef(3, 1, 0, inf);
    setCoef(4, 1, minWidth, inf);
}

double TCurveGLSum::getY(double x) {
    const double d = x - coefs[0];
    return shape::lorentz(d, coefs[1], coefs[2]) + shape::gauss(d, coefs[3], coefs[4]);
}

double TCurveGLSum::getYbyIndex(int) {
    return 0;
}

bool TCurveGLSum::getDerivatives(double x, int, double* dyda) {
    const double d = x - coefs[0];
    double l[3], g[3];
    shape::lorentzDerivatives(d, coefs[1], coefs[2], l);
    shape::gaussDerivatives(d, coefs[3], coefs[4], g);
    // Only pos is shared, so its partial is the sum of both; every other partial comes from its
    // own shape, giving the order pos, lamp, lwid, gamp, gwid.
    dyda[0] = l[0] + g[0];
    dyda[1] = l[1];
    dyda[2] = l[2];
    dyda[3] = g[1];
    dyda[4] = g[2];
    return true;
}

double TCurveGLSum::getPrm(int prm) {
    if (prm == prmArea)
        return coefs[1] * coefs[2] * shape::lorentzAreaFactor + coefs[3] * coefs[4] * shape::gaussAreaFactor;
    if (prm == prmFwhm)
        return findFWHM(coefs[0], std::sqrt(coefs[2] * coefs[2] + coefs[4] * coefs[4]));
    return 0;
}

void TCurveGLSum::manualDraw(std::span<const double> v) {
    if (v.size() < 4)
        return;
    coefs[0] = v[0];
    // Both widths get the drag's half-width, and the drag height is split equally, so the sum
    // reaches y1 - y2 at the position.
    coefs[2] = coefs[4] = std::fabs(v[2] - v[0]) / 2;
    coefs[1] = coefs[3] = (v[1] - v[3]) / 2;
}

// --- Gaussian * Lorentzian ---------------------------------------------------------------------------

TCurveGLProd::TCurveGLProd() : TCurve("G*L", {"pos", "amp", "wid", "shape"}, 4) {
    setCoef(0, 0, -inf, inf);
    setCoef(1, 1, 0, inf);
    setCoef(2, 1, minWidth, inf);
    // shape starts midway between Gaussian (0) and Lorentzian (1) and is bounded to that range.
    setCoef(3, 0.5, 0, 1);
}

double TCurveGLProd::getY(double x) {
    const double wid = coefs[2];
    if (wid == 0)
        return 0;
    // t is the squared offset in half-widths; at x = pos ± wid/2, t = 1 and glProduct gives 1/2 at
    // both m = 0 and m = 1.
    const double q = 2 * (x - coefs[0]) / wid;
    const double t = q * q;
    return coefs[1] * shape::glProduct(t, coefs[3]);
}

double TCurveGLProd::getYbyIndex(int) {
    return 0;
}

bool TCurveGLProd::getDerivatives(double x, int, double* dyda) {
    const double wid = coefs[2];
    if (wid == 0) {
        dyda[0] = dyda[1] = dyda[2] = dyda[3] = 0;
        return true;
    }
    const double q = 2 * (x - coefs[0]) / wid;
    const double t = q * q;
    double dt = 0, dm = 0;
    shape::glProductDerivatives(t, coefs[3], dt, dm);
    const double amp = coefs[1];
    // t = (2 (x - pos) / wid)^2: dt/dpos = -4 q / wid, dt/dwid = -2 t / wid.
    dyda[0] = amp * dt * -4 * q / wid;
    // This is the unit-height value, because y is linear in amp.
    dyda[1] = shape::glProduct(t, coefs[3]);
    dyda[2] = amp * dt * -2 * t / wid;
    // shape enters only through glProduct, so its partial is amp·dm.
    dyda[3] = amp * dm;
    return true;
}

double TCurveGLProd::getPrm(int prm) {
    if (prm == prmArea)
        return shape::glProductAreaFactor(coefs[3]) * coefs[1] * coefs[2];
    if (prm == prmFwhm)
        return findFWHM(coefs[0], coefs[2]);
    return 0;
}

void TCurveGLProd::manualDraw(std::span<const double> v) {
    if (v.size() < 4)
        return;
    coefs[0] = v[0];
    coefs[1] = v[1] - v[3];
    // The full distance, unlike the other peaks.
    coefs[2] = std::fabs(v[2] - v[0]);
    // Resets shape to its starting midpoint.
    coefs[3] = 0.5;
}

// --- line --------------------------------------------------------------------------------------------

TCurveLinear::TCurveLinear() : TCurve("Linear", {"k", "q"}, 2) {
    // Starts as y = x.
    coefs[0] = 1;
    coefs[1] = 0;
}

double TCurveLinear::getY(double x) {
    return coefs[0] * x + coefs[1];
}

double TCurveLinear::getYbyIndex(int) {
    return 0;
}

bool TCurveLinear::getDerivatives(double x, int, double* dyda) {
    dyda[0] = x;
    dyda[1] = 1;
    return true;
}

bool TCurveLinear::addValuesAndDerivatives(const double* X, int n, bool byIndex, double* sum, double* dyda,
                                           long stride) {
    // Requests by index go to the base implementation.
    if (byIndex)
        return TCurve::addValuesAndDerivatives(X, n, byIndex, sum, dyda, stride);
    const double k = coefs[0], q = coefs[1];
    // dyda advances by stride per point, so point i's partials sit at dyda[i·stride] and
    // dyda[i·stride + 1]; values are added to sum, which keeps what it already held.
    for (int i = 0; i < n; ++i, dyda += stride) {
        dyda[0] = X[i];
        dyda[1] = 1;
        sum[i] += k * X[i] + q;
    }
    return true;
}

void TCurveLinear::addValues(const double* X, int n, bool byIndex, double* sum) {
    if (byIndex) {
        TCurve::addValues(X, n, byIndex, sum);
        return;
    }
    const double k = coefs[0], q = coefs[1];
    for (int i = 0; i < n; ++i)
        sum[i] += k * X[i] + q;
}

double TCurveLinear::getPrm(int) {
    return 0;
}

void TCurveLinear::manualDraw(std::span<const double> v) {
    if (v.size() < 4)
        return;
    // A click without horizontal movement defines no line; the coefficients stay as they are
    // rather than becoming infinite or NaN.
    if (v[2] == v[0])
        return;
    // For example, a drag from (0, 1) to (2, 5) gives k = 2 and q = 1.
    coefs[0] = (v[3] - v[1]) / (v[2] - v[0]);
    coefs[1] = v[1] - v[0] * coefs[0];
}

} // namespace ordexa
