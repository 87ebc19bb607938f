// Closed-form partial derivatives of the line-shape and background family with respect to its
// coefficients, for the Levenberg-Marquardt fit.
#include "fitting/CurveVar.h"

#include "fitting/CurveShapes.h"

#include <cmath>

namespace ordexa {

namespace {

void zero(double* dyda, int n) {
    for (int k = 0; k < n; ++k)
        dyda[k] = 0;
}

// The logistic edge 1 / (exp(u) + 1), u = (x - pos) / (0.25 wid sigma), with respect to pos and wid.
void fermiEdgeDerivatives(double x, double pos, double wid, int sigma, double* dyda) {
    dyda[0] = dyda[1] = dyda[2] = 0;
    if (wid == 0)
        return;
    const double u = (x - pos) / (0.25 * wid * sigma);
    if (u > 100)
        return;
    const double f = 1 / (std::exp(u) + 1);
    const double dfdu = -f * (1 - f);
    dyda[0] = dfdu * -1 / (0.25 * wid * sigma);
    dyda[1] = dfdu * -u / wid;
}

} // namespace

bool TCurveVar::getDerivatives(double x, int index, double* dyda) {
    using namespace curvekind;
    if (isConvolved())
        return false;
    const bool byIndex = index >= 0 && index < wave.N();
    if (byIndex)
        x = wave.X[std::size_t(index)];
    zero(dyda, coefCount);
    switch (typ) {
    case linear: {
        const double X0 = wave.X.empty() ? x : wave.X.front();
        const double Xn = wave.X.empty() ? x : wave.X.back();
        const double s = Xn == X0 ? 0 : (x - X0) / (Xn - X0);
        dyda[0] = 1 - s;
        dyda[1] = s;
        return true;
    }
    case shirleyB:
    case shirleyK:
    case rangedShirley:
    case shirleyActive:
        // The active Shirley's step also moves with every peak coefficient; the fit's Jacobian adds
        // those slopes (the running integral of the peaks' own), which no component can see alone.
        dyda[0] = 1;
        dyda[1] = byIndex ? wave.Y[std::size_t(index)] : lineshape::interpolateFast(wave, order_, x);
        return true;
    case fermiEdgeB:
    case fermiEdgeK:
        fermiEdgeDerivatives(x, coefs[0], coefs[1], typ == fermiEdgeB ? -1 : 1, dyda);
        return true;
    case tougaard:
    case tougaard3: {
        if (wave.N() == 0)
            return true;
        const double C = coefs[1], D = typ == tougaard3 ? coefs[2] : 0;
        // The value is B times the integral per unit B, so are its slopes in C and D. Those cost a
        // second O(n^2) sum; while C and D are both fixed no fit varies them and they stay 0.
        auto at = [&](const TWave& w) {
            return byIndex ? w.Y[std::size_t(index)] : lineshape::interpolateFast(w, order_, x);
        };
        dyda[0] = at(tougaard_.values(C, D));
        if (!coefFix[1] || (typ == tougaard3 && !coefFix[2])) {
            dyda[1] = coefs[0] * at(tougaard_.slopeC(C, D));
            if (typ == tougaard3)
                dyda[2] = coefs[0] * at(tougaard_.slopeD(C, D));
        }
        return true;
    }
    case compBck: {
        const double X0 = wave.X.empty() ? 0 : wave.X.front();
        dyda[0] = 1;
        dyda[1] = x - X0;
        dyda[2] = lineshape::interpolateFast(wave, order_, x);
        return true;
    }
    case rangedLinear: {
        const double ofsL = coefs[0], ofsR = coefs[1], posL = coefs[2], posR = coefs[3];
        if (posL <= x && x <= posR && posR != posL) {
            const double span = posR - posL;
            const double s = (x - posL) / span;
            dyda[0] = 1 - s;
            dyda[1] = s;
            dyda[2] = (s - 1) / span * (ofsR - ofsL);
            dyda[3] = -s / span * (ofsR - ofsL);
        }
        return true;
    }
    case voigt: {
        lineshape::voigtDerivatives(x - coefs[0], coefs[1], coefs[2], coefs[3], dyda);
        dyda[0] = -dyda[0];
        return true;
    }
    case doniachSunjic: {
        const double sign = tailSign(axis);
        const double gamma = coefs[2] == 0 ? 0.001 : coefs[2] / 2;
        double d[4];
        lineshape::doniachSunjicDerivatives((x - coefs[0]) * sign, coefs[1], gamma, coefs[3], d);
        dyda[0] = -sign * d[0];
        dyda[1] = d[1];
        dyda[2] = coefs[2] == 0 ? 0 : d[2] / 2;
        dyda[3] = d[3];
        return true;
    }
    case doubletGL: {
        const double pos = coefs[0], amp = coefs[1], wid = coefs[2], m = coefs[3];
        const double split = coefs[4], ratio = coefs[5];
        if (wid == 0)
            return true;
        const double side = doubletSign(axis);
        const double q1 = 2 * (x - pos) / wid;
        const double q2 = 2 * (x - pos - side * split) / wid;
        const double t1 = q1 * q1, t2 = q2 * q2;
        double dt1, dm1, dt2, dm2;
        shape::glProductDerivatives(t1, m, dt1, dm1);
        shape::glProductDerivatives(t2, m, dt2, dm2);
        const double g1 = shape::glProduct(t1, m), g2 = shape::glProduct(t2, m);
        // dt/dpos = -4 q / wid, dt/dwid = -2 t / wid, dt2/dsplit = -4 q2 side / wid.
        dyda[0] = amp * (dt1 * -4 * q1 + dt2 * -4 * q2 / ratio) / wid;
        dyda[1] = g1 + g2 / ratio;
        dyda[2] = amp * (dt1 * -2 * t1 + dt2 * -2 * t2 / ratio) / wid;
        dyda[3] = amp * (dm1 + dm2 / ratio);
        dyda[4] = amp * dt2 * -4 * q2 * side / wid / ratio;
        dyda[5] = -amp * g2 / (ratio * ratio);
        return true;
    }
    case doubletVoigt: {
        const double pos = coefs[0], amp = coefs[1], lwid = coefs[2], gwid = coefs[3];
        const double split = coefs[4], ratio = coefs[5];
        const double side = doubletSign(axis);
        const double share = ratio != 0 ? 1 / ratio : 1;
        double v1[4], v2[4];
        lineshape::voigtDerivatives(x - pos, amp, lwid, gwid, v1);
        lineshape::voigtDerivatives(x - (pos + side * split), amp * share, lwid, gwid, v2);
        dyda[0] = -(v1[0] + v2[0]);
        dyda[1] = v1[1] + v2[1] * share;
        dyda[2] = v1[2] + v2[2];
        dyda[3] = v1[3] + v2[3];
        dyda[4] = -side * v2[0];
        // The second component's area is amp / ratio; its value is linear in that area.
        dyda[5] = ratio != 0 ? -v2[1] * amp / (ratio * ratio) : 0;
        return true;
    }
    default:
        // The independent parameter and the codes without a kind add nothing to the value.
        return true;
    }
}

bool TCurveVar::getValueAndDerivatives(double x, int index, double* dyda, double& value) {
    // The Voigt dominates most fits and its value is a by-product of its derivatives; getY gives it as
    // voigt(x - pos, ...) at the point's own X, which is what voigtDerivatives is handed here.
    if (typ != curvekind::voigt || isConvolved())
        return TCurve::getValueAndDerivatives(x, index, dyda, value);
    if (index >= 0) {
        if (index >= wave.N())
            return TCurve::getValueAndDerivatives(x, index, dyda, value);
        x = wave.X[std::size_t(index)];
    }
    value = lineshape::voigtDerivatives(x - coefs[0], coefs[1], coefs[2], coefs[3], dyda);
    dyda[0] = -dyda[0];
    return true;
}

bool TCurveVar::addValuesAndDerivatives(const double* X, int n, bool byIndex, double* sum, double* dyda,
                                        long stride) {
    if (typ != curvekind::voigt || isConvolved() || (byIndex && n > wave.N()))
        return TCurve::addValuesAndDerivatives(X, n, byIndex, sum, dyda, stride);
    // By index the points are the wave's own, as getYbyIndex reads them.
    lineshape::voigtColumn(byIndex ? wave.X.data() : X, std::size_t(n), coefs[0], coefs[1], coefs[2],
                           coefs[3], sum, dyda, stride);
    return true;
}

void TCurveVar::addValues(const double* X, int n, bool byIndex, double* sum) {
    if (typ != curvekind::voigt || isConvolved() || (byIndex && n > wave.N())) {
        TCurve::addValues(X, n, byIndex, sum);
        return;
    }
    lineshape::voigtValues(byIndex ? wave.X.data() : X, std::size_t(n), coefs[0], coefs[1], coefs[2],
                           coefs[3], sum);
}

} // namespace ordexa
