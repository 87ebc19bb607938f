// Levenberg-Marquardt: each step solves the damped linear least-squares problem
//   min |r - J s|^2 + mu |D s|^2
// with D the largest column norms seen so far (scale invariance) and mu adapted by the ratio of the
// actual to the predicted cost reduction. A well-conditioned J is solved through the normal equations
// (J^T J costs half a QR factorisation, which matters with thousands of points); when the column-scaled
// J^T J is near singular (its condition is the square of J's), through a QR factorisation of J instead.
// Limits: a coefficient resting on a limit that the gradient presses it against leaves the step; every
// trial value is clamped.
#include "fitting/Fit.h"

#include "waves/Wave.h"
#include "fitting/Curve.h"
#include "fitting/FitJacobian.h"
#include "support/Errors.h"

#include <Eigen/Dense>

#include <cmath>

namespace ordexa {

namespace {

constexpr double kCostTolerance = 1e-10;
constexpr double kStepTolerance = 1e-12;
constexpr double kSettledStep = 1e-9;
constexpr double kGradientTolerance = 1e-14;
constexpr double kMaxDamping = 1e30;
constexpr double kInitialDamping = 1e-3;
constexpr double kFastestDampingDrop = 0.1;
// A cost change below this fraction of the cost is within the rounding of its sum over the points.
constexpr double kRoundingLevel = 1e-13;
// Below this reciprocal condition of the column-scaled J^T J (cond(J) above about 1e5) the normal
// equations would lose too many digits.
constexpr double kNormalEquationsRcond = 1e-10;

} // namespace

std::vector<int> TFit::activeCoefs() const {
    std::vector<int> active;
    for (std::size_t i = 0; i < coefs_.size(); ++i)
        if (coefs_[i].active)
            active.push_back(int(i));
    return active;
}

TFitOutcome TFit::fitLM(const TWave* aData) {
    beginRun(aData);
    uncertainty = {};
    return guarded([this] { return runLM(); });
}

TFitOutcome TFit::runLM() {
    for (std::size_t i = 0; i < coefs_.size(); ++i)
        ensureRange(*coefs_[i].value, int(i));
    fitCurve->update(data, -1);
    iteration = 0;
    derr = 0;

    const std::vector<int> free = activeCoefs();
    TFitJacobian model(*fitCurve, *data, free);
    const int n = model.points();
    const int m = int(free.size());
    Eigen::VectorXd r(n), rTrial(n);
    // Every trial evaluates the Jacobian with its residuals, in one pass: most trials are accepted,
    // and the Jacobian at an accepted trial is the next step's. It is written over the current one,
    // whose products the step has already taken (a second matrix of this size would cost its pages
    // afresh in every fit); after a rejected trial `current` is false and whatever still needs the
    // current Jacobian forms it again.
    Eigen::MatrixXd Jt(m, n), Jw, Jq;
    bool current = true;
    // Points where the curve could not be evaluated (a custom curve's formula overflowing) count 0;
    // a trial with more of them than its start is no better, whatever its cost.
    long failures = fitCurve->evaluationFailures();
    err = m > 0 ? model.residualsAndJacobian(r, Jt) : model.residuals(r);
    long failing = fitCurve->evaluationFailures() - failures;
    // The uncertainty comes from the last Jacobian, which belongs to the current coefficients, unless
    // the fit ends where there is none to use.
    auto refresh = [&] {
        if (current)
            return;
        model.residualsAndJacobian(rTrial, Jt);
        model.differencedColumns(Jt);
        current = true;
    };
    auto finish = [&](TFitOutcome end, bool jacobianHolds) {
        if (jacobianHolds) {
            refresh();
            uncertaintyFrom(model, Jt.data(), err);
        } else
            estimateUncertainty(data);
        return end;
    };
    if (err == 0)
        return finish(TFitOutcome::zeroCost, false);
    // Without a finite cost there is no step to measure against; that is a failed fit, never a
    // converged one.
    if (!std::isfinite(err))
        throw EOrdexaError("The fit cannot start: the model or the data give no finite cost");
    if (m == 0 || n == 0)
        return finish(TFitOutcome::converged, false);

    Eigen::VectorXd g(m), norms(m), scale = Eigen::VectorXd::Zero(m), base(m), step(m);
    Eigen::VectorXd qtr(n), qtrTop(m), b(2 * m), delta(m), fitted(m);
    Eigen::MatrixXd A(2 * m, m), R(m, m), N(m, m), M(m, m);
    Eigen::VectorXd gk(m);
    Eigen::LLT<Eigen::MatrixXd> llt(m);
    std::vector<int> used(std::size_t(m), 0);
    // Sized on first use: the QR path is the exception, and untouched megabytes still cost page faults.
    Eigen::HouseholderQR<Eigen::MatrixXd> qr;
    Eigen::HouseholderQR<Eigen::MatrixXd> damped(2 * m, m);
    double mu = kInitialDamping, nu = 2;

    auto value = [&](int j) -> double& { return *coefs_[std::size_t(free[std::size_t(j)])].value; };
    auto scaledNorm = [&](const Eigen::VectorXd& v, int k) {
        double s = 0;
        for (int u = 0; u < k; ++u) {
            const double x = scale[used[std::size_t(u)]] * v[u];
            s += x * x;
        }
        return std::sqrt(s);
    };

    model.differencedColumns(Jt);
    while (true) {
        if (iteration >= maxSteps)
            return finish(TFitOutcome::stepLimit, true);
        g.noalias() = Jt * r;
        const double rNorm = std::sqrt(err);

        // The columns that can move: they change the model, and the gradient does not press a
        // coefficient that rests on a limit against it.
        int k = 0;
        double gradientCosine = 0;
        norms = Jt.rowwise().norm();
        for (int j = 0; j < m; ++j) {
            const double norm = norms[j];
            scale[j] = std::max(scale[j], norm);
            const Coef& c = coefs_[std::size_t(free[std::size_t(j)])];
            const double v = *c.value;
            const bool pressedDown = std::isfinite(c.lower) && v <= c.lower && g[j] < 0;
            const bool pressedUp = std::isfinite(c.upper) && v >= c.upper && g[j] > 0;
            if (norm == 0 || pressedDown || pressedUp || !std::isfinite(norm))
                continue;
            used[std::size_t(k)] = j;
            gradientCosine = std::max(gradientCosine, std::fabs(g[j]) / (norm * rNorm));
            ++k;
        }
        if (k == 0 || gradientCosine <= kGradientTolerance)
            return finish(TFitOutcome::converged, true);

        // Usually every column takes part and Jt serves as it is.
        if (k < m && Jw.rows() != m)
            Jw.resize(m, n);
        if (k < m)
            for (int u = 0; u < k; ++u)
                Jw.row(u) = Jt.row(used[std::size_t(u)]);
        const auto Jk = k < m ? Jw.topRows(k) : Jt.topRows(m);
        N.topLeftCorner(k, k).setZero();
        N.topLeftCorner(k, k).selfadjointView<Eigen::Lower>().rankUpdate(Jk);
        if (k < m)
            gk.head(k).noalias() = Jk * r;
        else
            gk = g;
        for (int a = 0; a < k; ++a)
            for (int c = 0; c <= a; ++c)
                M(a, c) = N(a, c) / std::sqrt(N(a, a) * N(c, c));
        llt.compute(M.topLeftCorner(k, k));
        bool normal = llt.info() == Eigen::Success && llt.rcond() >= kNormalEquationsRcond;
        auto factorQR = [&] {
            refresh();
            Jq = Jk.transpose();
            qr.compute(Jq);
            R.topLeftCorner(k, k) = qr.matrixQR().topLeftCorner(k, k).triangularView<Eigen::Upper>();
            qtr = r;
            qtr.applyOnTheLeft(qr.householderQ().adjoint());
            qtrTop.head(k) = qtr.head(k);
        };
        if (!normal)
            factorQR();
        for (int u = 0; u < k; ++u)
            base[u] = value(used[std::size_t(u)]);
        double thetaNorm = scaledNorm(base, k);

        const bool wasInside = indPrmInside();
        const double ePrev = err;
        double predicted = 0;
        bool accepted = false;
        while (!accepted) {
            if (normal) {
                M.topLeftCorner(k, k) = N.topLeftCorner(k, k);
                for (int u = 0; u < k; ++u) {
                    const double d = scale[used[std::size_t(u)]];
                    M(u, u) += mu * d * d;
                }
                llt.compute(M.topLeftCorner(k, k));
                if (llt.info() != Eigen::Success) {
                    normal = false;
                    factorQR();
                }
            }
            if (normal) {
                delta.head(k) = llt.solve(gk.head(k));
            } else {
                A.topLeftCorner(k, k) = R.topLeftCorner(k, k);
                A.block(k, 0, k, k).setZero();
                for (int u = 0; u < k; ++u)
                    A(k + u, u) = std::sqrt(mu) * scale[used[std::size_t(u)]];
                b.head(k) = qtrTop.head(k);
                b.segment(k, k).setZero();
                damped.compute(A.topLeftCorner(2 * k, k));
                delta.head(k) = damped.solve(b.head(2 * k));
            }

            for (int u = 0; u < k; ++u) {
                const int i = free[std::size_t(used[std::size_t(u)])];
                value(used[std::size_t(u)]) = clamped(base[u] + delta[u], i);
                step[u] = value(used[std::size_t(u)]) - base[u];
            }
            if (!(scaledNorm(step, k) > kStepTolerance * (thetaNorm + kStepTolerance))) {
                for (int u = 0; u < k; ++u)
                    value(used[std::size_t(u)]) = base[u];
                return finish(TFitOutcome::converged, true);
            }
            // The reduction the linear model promises for the step actually taken (after clamping).
            if (normal) {
                fitted.head(k).noalias() =
                    N.topLeftCorner(k, k).selfadjointView<Eigen::Lower>() * step.head(k);
                predicted = 2 * step.head(k).dot(gk.head(k)) - step.head(k).dot(fitted.head(k));
            } else {
                fitted.head(k) = R.topLeftCorner(k, k).triangularView<Eigen::Upper>() * step.head(k);
                predicted = qtrTop.head(k).squaredNorm() - (qtrTop.head(k) - fitted.head(k)).squaredNorm();
            }
            // Where the promise is below the rounding of the cost itself, the trial is as likely
            // rejected as not, and its Jacobian waits for the verdict.
            const bool withJacobian = predicted > kRoundingLevel * ePrev;
            fitCurve->update(nullptr, -1);
            failures = fitCurve->evaluationFailures();
            const double eTrial =
                withJacobian ? model.residualsAndJacobian(rTrial, Jt) : model.residuals(rTrial);
            current = current && !withJacobian;
            const long trialFailing = fitCurve->evaluationFailures() - failures;
            const double rho = predicted > 0 ? (ePrev - eTrial) / predicted : -1;
            const bool outside = (wasInside && !indPrmInside()) || trialFailing > failing;
            if (std::isfinite(eTrial) && eTrial < ePrev && rho > 1e-4 && !outside) {
                accepted = true;
                failing = trialFailing;
                r.swap(rTrial);
                // rTrial now holds the old residuals, free to be overwritten by the same values again.
                if (!withJacobian)
                    model.residualsAndJacobian(rTrial, Jt);
                current = true;
                model.differencedColumns(Jt);
                err = eTrial;
                const double t = 2 * rho - 1;
                mu *= std::max(kFastestDampingDrop, 1 - t * t * t);
                nu = 2;
            } else {
                for (int u = 0; u < k; ++u)
                    value(used[std::size_t(u)]) = base[u];
                fitCurve->update(nullptr, -1);
                err = ePrev;
                mu *= nu;
                nu *= 2;
                if (mu > kMaxDamping)
                    return finish(TFitOutcome::converged, true);
            }
        }

        ++iteration;
        derr = std::fabs((ePrev - err) / err);
        reportStep(iteration / 10.0);
        if (err == 0)
            return finish(TFitOutcome::zeroCost, false);
        if (doStop)
            return finish(TFitOutcome::stopped, false);
        thetaNorm = scaledNorm(base, k);
        const double stepNorm = scaledNorm(step, k);
        // A flat cost alone is not enough: along a weakly determined direction the cost hardly changes
        // while the coefficient still moves in its sixth digit.
        if (ePrev - err <= kCostTolerance * ePrev && predicted <= kCostTolerance * ePrev &&
            stepNorm <= kSettledStep * (thetaNorm + kSettledStep))
            return finish(TFitOutcome::converged, true);
        if (stepNorm <= kStepTolerance * (thetaNorm + kStepTolerance))
            return finish(TFitOutcome::converged, true);
    }
}

} // namespace ordexa
