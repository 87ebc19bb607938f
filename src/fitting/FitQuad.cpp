// The quad-searching method: for every free coefficient a parabola through three costs gives the
// next value; then a parabola along the combined step of all coordinates gives a line-search move.
#include "fitting/Fit.h"

#include "waves/Wave.h"
#include "fitting/Curve.h"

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
    const bool wasInside = indPrmInside();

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
    if (wasInside && !indPrmInside()) {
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
    const std::size_t n = coefs_.size();
    std::vector<double> base(n);
    for (std::size_t i = 0; i < n; ++i)
        base[i] = *coefs_[i].value;
    const double e0 = err;
    const bool wasInside = indPrmInside();

    auto moveTo = [&](double t) {
        for (std::size_t i = 0; i < n; ++i)
            *coefs_[i].value = clamped(base[i] + t * d[i], int(i));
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

    if ((wasInside && !indPrmInside()) || worse(e, e0)) {
        for (std::size_t i = 0; i < n; ++i)
            *coefs_[i].value = base[i];
        fitCurve->update(nullptr, -1);
        getError(data);
    }
}

TFitOutcome TFit::fit(const TWave* aData) {
    return guarded([&] {
        beginRun(aData);
        const std::size_t n = coefs_.size();
        std::vector<double> steps(n);
        std::vector<double> guess;
        fitCurve->initialGuess(aData, guess);
        for (std::size_t i = 0; i < n; ++i) {
            Coef& c = coefs_[i];
            *c.value = clamped(*c.value, int(i));
            // Positions and widths move in absolute steps of 0.001, everything else relative to its
            // value.
            const double relative = std::abs(*c.value) / 1000;
            steps[i] = c.pos || c.wid ? 0.001 : (relative == 0 ? 0.01 : relative);
        }
        fitCurve->update(aData, -1);
        getError(aData);
        iteration = 0;
        derr = 0;
        int quiet = 0;
        std::vector<double> old(n);
        std::vector<double> direction(n);
        for (int r = 1;; ++r) {
            const double ePrev = err;
            for (std::size_t i = 0; i < n; ++i)
                old[i] = *coefs_[i].value;
            for (std::size_t i = 0; i < n; ++i)
                if (coefs_[i].active)
                    findQ(*coefs_[i].value, steps[i], int(i));
            for (std::size_t i = 0; i < n; ++i)
                direction[i] = coefs_[i].active ? (old[i] - *coefs_[i].value) / 2 : 0;
            findQD(direction);

            ++iteration;
            reportStep(double(r - 1) / 10);
            if (zeroOrQuiet(ePrev, quiet))
                return TFitOutcome::zeroCost;
            if (doStop)
                return TFitOutcome::stopped;
            if (quiet > 5)
                return TFitOutcome::converged;
            if (r >= maxSteps)
                return TFitOutcome::stepLimit;
        }
    });
}

} // namespace ordexa
