// The quad-searching method: for every free coefficient a parabola through three costs gives the
// next value; then a parabola along the combined step of all coordinates gives a line-search move.
#include "fitting/Fit.h"
#include "fitting/FitMethod.h"

#include "fitting/Curve.h"
#include "waves/Wave.h"

#include <cmath>

namespace ordexa {

namespace {

// A trial is kept only when its cost is a number and not above the cost before it (after a NaN
// start any number is better).
bool worse(double e, double before) {
    return std::isnan(e) || (!std::isnan(before) && e > before);
}

// The parabola's test ratio; 1e6 when the upper point did not change the cost.
double testRatio(double e0, double e1, double e2) {
    return e2 == e0 ? 1e6 : (2 * e0 - e1 - e2) / (e2 - e0);
}

} // namespace

void TFit::findQ(double& prm, double& d, int coefIndex) {
    const double c = prm;
    const double e0 = err;
    fitCurve->update(nullptr, -1);
    const bool wasInside = problem_.indPrmInside();

    prm = c - d;
    ensureRange(prm, coefIndex);
    fitCurve->update(nullptr, coefIndex);
    const double e1 = getError(data);
    prm = c + d;
    ensureRange(prm, coefIndex);
    fitCurve->update(nullptr, coefIndex);
    const double e2 = getError(data);

    const double a = (e2 + e1 - 2 * e0) / (2 * d * d);
    const double b = -(e1 + 4 * c * d * a - e2) / (2 * d);
    const double v = a == 0 ? 0 : -0.5 * b / a;
    const double m = testRatio(e0, e1, e2);
    if (a > 0 && std::abs(m) >= 0.01 && std::abs(c - v) <= 2 * d) {
        prm = v;
        d = 0.8 * d;
    } else {
        prm = e2 <= e1 ? c + 4 * d : c - 4 * d;
        d = 1.2 * d;
    }
    ensureRange(prm, coefIndex);
    fitCurve->update(nullptr, -1);

    bool undo = false;
    if (wasInside && !problem_.indPrmInside()) {
        d = 0.8 * d;
        undo = true;
    } else {
        undo = worse(getError(data), e0);
    }
    if (undo) {
        prm = c;
        fitCurve->update(nullptr, -1);
        err = e0;
    }
}

void TFit::findQD(std::vector<double>& d) {
    std::vector<TFitCoef>& coefs = problem_.coefs();
    const std::size_t n = coefs.size();
    std::vector<double> base(n);
    for (std::size_t i = 0; i < n; ++i)
        base[i] = *coefs[i].value;
    const double e0 = err;
    const bool wasInside = problem_.indPrmInside();

    auto moveTo = [&](double t) {
        for (std::size_t i = 0; i < n; ++i)
            *coefs[i].value = problem_.clamped(base[i] + t * d[i], int(i));
        fitCurve->update(nullptr, -1);
        return getError(data);
    };
    const double e1 = moveTo(-1);
    const double e2 = moveTo(1);

    const double a = (e1 - 2 * e0 + e2) / 2;
    const double b = (e2 - e1) / 2;
    const double tStar = a == 0 ? 0 : -0.5 * b / a;
    const double m = testRatio(e0, e1, e2);
    double t;
    double scale;
    if (a > 0 && std::abs(m) >= 0.01 && std::abs(tStar) <= 2) {
        t = tStar;
        scale = 0.5;
    } else {
        t = e1 >= e2 ? 4 : -4;
        scale = 2;
    }
    // The move uses the direction before its scaling. The offset t - 1 lands one direction length
    // beyond the vertex on the -d side, where the coordinate steps went; results depend on it.
    const double e = moveTo(t - 1);
    for (double& di : d)
        di *= scale;

    if ((wasInside && !problem_.indPrmInside()) || worse(e, e0)) {
        for (std::size_t i = 0; i < n; ++i)
            *coefs[i].value = base[i];
        fitCurve->update(nullptr, -1);
        getError(data);
    }
}

namespace {

class QuadFitMethod final : public IFitMethod {
public:
    std::string_view name() const override { return "quad"; }

    TFitResult run(TFit& fit) const override {
        std::vector<TFitCoef>& coefs = fit.problem().coefs();
        TCurve& curve = *fit.fitCurve;
        const TWave* data = fit.data;
        const std::size_t n = coefs.size();
        std::vector<double> steps(n);
        std::vector<double> guess;
        curve.initialGuess(data, guess);
        for (std::size_t i = 0; i < n; ++i) {
            TFitCoef& c = coefs[i];
            *c.value = fit.problem().clamped(*c.value, int(i));
            // Positions and widths move in absolute steps of 0.001, everything else relative to its
            // value.
            const double relative = std::abs(*c.value) / 1000;
            steps[i] = c.pos || c.wid ? 0.001 : (relative == 0 ? 0.01 : relative);
        }
        curve.update(data, -1);
        fit.getError(data);
        fit.iteration = 0;
        fit.derr = 0;
        int quiet = 0;
        std::vector<double> old(n);
        std::vector<double> direction(n);
        for (int r = 1;; ++r) {
            const double ePrev = fit.err;
            for (std::size_t i = 0; i < n; ++i)
                old[i] = *coefs[i].value;
            for (std::size_t i = 0; i < n; ++i)
                if (coefs[i].active)
                    fit.findQ(*coefs[i].value, steps[i], int(i));
            for (std::size_t i = 0; i < n; ++i)
                direction[i] = coefs[i].active ? (old[i] - *coefs[i].value) / 2 : 0;
            fit.findQD(direction);

            ++fit.iteration;
            fit.reportStep(double(r - 1) / 10);
            if (fit.zeroOrQuiet(ePrev, quiet))
                return fit.resultOf(TFitOutcome::zeroCost);
            if (fit.doStop)
                return fit.resultOf(TFitOutcome::stopped);
            if (quiet > 5)
                return fit.resultOf(TFitOutcome::converged);
            if (r >= TFit::maxSteps)
                return fit.resultOf(TFitOutcome::stepLimit);
        }
    }
};

} // namespace

const IFitMethod& quadFitMethod() {
    static const QuadFitMethod method;
    return method;
}

} // namespace ordexa
