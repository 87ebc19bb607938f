// Levenberg-Marquardt: each step solves the damped linear least-squares problem
//   min |r - J s|^2 + mu |D s|^2
// with D the largest column norms seen so far (scale invariance) and mu adapted by the ratio of the
// actual to the predicted cost reduction. A well-conditioned J is solved through the normal equations
// (J^T J costs half a QR factorisation, which matters with thousands of points); when the column-scaled
// J^T J is near singular (its condition is the square of J's), through a QR factorisation of J instead.
// Limits: a coefficient resting on a limit that the gradient presses it against leaves the step; every
// trial value is clamped.
//
// Geodesic acceleration (Transtrum and Sethna 2012): once a step's first trial has failed, the damped
// step v is corrected for the curvature of the model along it, and refused where that correction is
// large against v. A step whose first trial succeeds, the usual case near a solution, costs nothing
// more.
//
// A run that reaches the step limit was still lowering the cost, only slowly: typically along a narrow
// curved valley over which a coefficient's magnitude changes by orders, so that the largest column
// norm it ever had damps it far beyond its present one. It starts once more from the start, with D
// the column norms as they stand (Marquardt's scaling), and the better end of the two is kept. The
// largest norms stay first: they hold back a coefficient that would otherwise leap onto a plateau
// where the model no longer depends on it.
#include "fitting/Fit.h"

#include "fitting/Curve.h"
#include "fitting/FitJacobian.h"
#include "fitting/FitMethod.h"
#include "support/Errors.h"
#include "waves/Wave.h"

#include <Eigen/Dense>

#include <cmath>
#include <limits>
#include <optional>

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
// From this many products (columns^2 x points) on, J^T J is summed by lowerGram's tiles, which use the
// processor's widest registers where Eigen's product in a portable build uses 128-bit ones; on a
// spectrum of many peaks J^T J is most of a step's time. Smaller problems keep Eigen's product: the
// path of a hard small problem through its valley depends on the last bit of every sum, and their
// digits stay as they were.
constexpr double kTiledGramWork = 1 << 20;
// Geodesic acceleration: the finite-difference step (a fraction of v) that gives the model's second
// directional derivative, and the largest 2 |a| / |v| accepted.
constexpr double kCurvatureStep = 0.02;
constexpr double kMaxAcceleration = 0.75;
// A second-order change below this fraction of the model's size is rounding (100 ulp).
constexpr double kCurvatureNoise = 100 * std::numeric_limits<double>::epsilon();

// What D holds: the largest column norms seen in the run, or the present ones.
enum class Scaling { largestSeen, current };

// One run of the method. The state is shared by the phases of a step: choosing the columns that can
// move, forming and factoring the linear problem, solving for a damped step and trying it.
class LMRun {
public:
    // A run that counts its steps on from `firstStep` and may take TFit::maxSteps more.
    LMRun(TFit& fit, Scaling scaling, int firstStep)
        : fit_(fit), problem_(fit.problem()), curve_(*fit.fitCurve), free_(clampedAndUpdated(fit)),
          model_(curve_, *fit.data, free_), n_(model_.points()), m_(int(free_.size())), scaling_(scaling),
          firstStep_(firstStep) {}

    TFitResult run() {
        if (const auto end = start())
            return finish(*end, false);
        allocate();
        model_.differencedColumns(Jt_);
        while (true) {
            if (fit_.iteration >= firstStep_ + TFit::maxSteps)
                return finish(TFitOutcome::stepLimit, true);
            if (!chooseColumns())
                return finish(TFitOutcome::converged, true);
            formLinearProblem();
            const double ePrev = fit_.err;
            if (const auto end = findAcceptableStep(ePrev))
                return finish(*end, true);

            ++fit_.iteration;
            fit_.derr = std::fabs((ePrev - fit_.err) / fit_.err);
            fit_.reportStep((fit_.iteration - firstStep_) / 10.0);
            if (fit_.err == 0)
                return finish(TFitOutcome::zeroCost, false);
            if (fit_.doStop)
                return finish(TFitOutcome::stopped, false);
            if (settled(ePrev))
                return finish(TFitOutcome::converged, true);
        }
    }

private:
    double& value(int j) { return *problem_.coefs()[std::size_t(free_[std::size_t(j)])].value; }

    double scaledNorm(const Eigen::VectorXd& v) const {
        double s = 0;
        for (int u = 0; u < k_; ++u) {
            const double x = scale_[used_[std::size_t(u)]] * v[u];
            s += x * x;
        }
        return std::sqrt(s);
    }

    // The start values moved into their limits and the curve updated with the data's points, which
    // the Jacobian needs from its construction on; returns the coefficients the fit varies.
    static std::vector<int> clampedAndUpdated(TFit& fit) {
        TFitProblem& problem = fit.problem();
        for (int i = 0; i < problem.count(); ++i)
            fit.ensureRange(*problem.coefs()[std::size_t(i)].value, i);
        fit.fitCurve->update(fit.data, -1);
        return problem.activeCoefs();
    }

    // The first cost and Jacobian; an end when there is nothing to do. Throws when the cost is not
    // finite: without it there is no step to measure against, and that is a failed fit, never a
    // converged one.
    std::optional<TFitOutcome> start() {
        fit_.iteration = firstStep_;
        fit_.derr = 0;
        r_.resize(n_);
        rTrial_.resize(n_);
        // Every trial evaluates the Jacobian with its residuals, in one pass: most trials are
        // accepted, and the Jacobian at an accepted trial is the next step's. It is written over the
        // current one, whose products the step has already taken (a second matrix of this size would
        // cost its pages afresh in every fit); after a rejected trial `current_` is false and whatever
        // still needs the current Jacobian forms it again.
        Jt_.resize(m_, n_);
        // Points where the curve could not be evaluated (a custom curve's formula overflowing) count
        // 0; a trial with more of them than its start is no better, whatever its cost.
        const long failures = curve_.evaluationFailures();
        fit_.err = m_ > 0 ? model_.residualsAndJacobian(r_, Jt_) : model_.residuals(r_);
        failing_ = curve_.evaluationFailures() - failures;
        if (fit_.err == 0)
            return TFitOutcome::zeroCost;
        if (!std::isfinite(fit_.err))
            throw EOrdexaError("The fit cannot start: the model or the data give no finite cost");
        if (m_ == 0 || n_ == 0)
            return TFitOutcome::converged;
        return std::nullopt;
    }

    void allocate() {
        const int m = m_;
        g_.resize(m);
        norms_.resize(m);
        scale_ = Eigen::VectorXd::Zero(m);
        base_.resize(m);
        step_.resize(m);
        qtr_.resize(n_);
        qtrTop_.resize(m);
        b_.resize(2 * m);
        delta_.resize(m);
        accel_ = Eigen::VectorXd::Zero(m);
        velocity_.resize(m);
        fitted_.resize(m);
        gk_.resize(m);
        A_.resize(2 * m, m);
        R_.resize(m, m);
        N_.resize(m, m);
        M_.resize(m, m);
        // Sized on first use: the QR path is the exception, and untouched megabytes still cost page
        // faults.
        damped_ = Eigen::HouseholderQR<Eigen::MatrixXd>(2 * m, m);
        used_.assign(std::size_t(m), 0);
    }

    // The uncertainty comes from the last Jacobian, which belongs to the current coefficients, unless
    // the fit ends where there is none to use.
    TFitResult finish(TFitOutcome end, bool jacobianHolds) {
        if (jacobianHolds) {
            refresh();
            fit_.uncertaintyFrom(model_, Jt_.data(), fit_.err);
        } else
            fit_.estimateUncertainty(fit_.data);
        TFitResult result = fit_.resultOf(end);
        result.uncertainty = fit_.uncertainty;
        return result;
    }

    void refresh() {
        if (current_)
            return;
        model_.residualsAndJacobian(rTrial_, Jt_);
        model_.differencedColumns(Jt_);
        current_ = true;
    }

    // The columns that can move: they change the model, and the gradient does not press a coefficient
    // that rests on a limit against it. False when none can, or the gradient is orthogonal to the
    // residuals.
    bool chooseColumns() {
        g_.noalias() = Jt_ * r_;
        const double rNorm = std::sqrt(fit_.err);
        k_ = 0;
        double gradientCosine = 0;
        norms_ = Jt_.rowwise().norm();
        for (int j = 0; j < m_; ++j) {
            const double norm = norms_[j];
            scale_[j] = scaling_ == Scaling::current ? norm : std::max(scale_[j], norm);
            const TFitCoef& c = problem_.coefs()[std::size_t(free_[std::size_t(j)])];
            const double v = *c.value;
            const bool pressedDown = std::isfinite(c.lower) && v <= c.lower && g_[j] < 0;
            const bool pressedUp = std::isfinite(c.upper) && v >= c.upper && g_[j] > 0;
            if (norm == 0 || pressedDown || pressedUp || !std::isfinite(norm))
                continue;
            used_[std::size_t(k_)] = j;
            gradientCosine = std::max(gradientCosine, std::fabs(g_[j]) / (norm * rNorm));
            ++k_;
        }
        return k_ > 0 && gradientCosine > kGradientTolerance;
    }

    // The normal equations of the chosen columns, and whether they keep enough digits; else the QR
    // factorisation of the columns.
    void formLinearProblem() {
        const int k = k_;
        // Usually every column takes part and Jt serves as it is.
        if (k < m_ && Jw_.rows() != m_)
            Jw_.resize(m_, n_);
        if (k < m_)
            for (int u = 0; u < k; ++u)
                Jw_.row(u) = Jt_.row(used_[std::size_t(u)]);
        const auto Jk = chosenColumns();
        if (double(k) * k * n_ >= kTiledGramWork) {
            lowerGram(Jk.data(), k, Jk.outerStride(), n_, N_.data(), N_.outerStride());
        } else {
            N_.topLeftCorner(k, k).setZero();
            N_.topLeftCorner(k, k).selfadjointView<Eigen::Lower>().rankUpdate(Jk);
        }
        if (k < m_)
            gk_.head(k).noalias() = Jk * r_;
        else
            gk_ = g_;
        for (int a = 0; a < k; ++a)
            for (int c = 0; c <= a; ++c)
                M_(a, c) = N_(a, c) / std::sqrt(N_(a, a) * N_(c, c));
        llt_.compute(M_.topLeftCorner(k, k));
        normal_ = llt_.info() == Eigen::Success && llt_.rcond() >= kNormalEquationsRcond;
        if (!normal_)
            factorQR();
        for (int u = 0; u < k; ++u)
            base_[u] = value(used_[std::size_t(u)]);
        thetaNorm_ = scaledNorm(base_);
    }

    Eigen::Block<Eigen::MatrixXd> chosenColumns() { return k_ < m_ ? Jw_.topRows(k_) : Jt_.topRows(m_); }

    void factorQR() {
        const int k = k_;
        refresh();
        if (n_ >= k) {
            Jq_ = chosenColumns().transpose();
            qtr_ = r_;
        } else {
            // Fewer points than free coefficients: R takes k rows, the factor has only n. Rows of zeros
            // (slopes and residuals of 0) complete it, which leaves the least-squares problem as it is.
            Jq_.setZero(k, k);
            Jq_.topRows(n_) = chosenColumns().transpose();
            qtr_.setZero(k);
            qtr_.head(n_) = r_;
        }
        qr_.compute(Jq_);
        R_.topLeftCorner(k, k) = qr_.matrixQR().topLeftCorner(k, k).triangularView<Eigen::Upper>();
        qtr_.applyOnTheLeft(qr_.householderQ().adjoint());
        qtrTop_.head(k) = qtr_.head(k);
    }

    // Raises the damping until a step lowers the cost; an end when the step has become too small to
    // matter or the damping too large.
    std::optional<TFitOutcome> findAcceptableStep(double ePrev) {
        const bool wasInside = problem_.indPrmInside();
        // A step goes ahead plain at first; once a trial is refused, the linear model has just failed
        // and the curvature along the step is taken into account for the rest of the step. The run
        // along a valley takes it into account from the first trial on.
        bool refused = scaling_ == Scaling::current;
        accel_.head(k_).setZero();
        while (true) {
            solveDamped();
            if (!refused || accelerate()) {
                if (!applyStep()) {
                    for (int u = 0; u < k_; ++u)
                        value(used_[std::size_t(u)]) = base_[u];
                    return TFitOutcome::converged;
                }
                if (tryStep(ePrev, wasInside))
                    return std::nullopt;
                // Near the solution the curvature by differences is rounding noise, and an
                // accelerated step can fail where the plain one at the same damping would not.
                if (accel_.head(k_).any()) {
                    accel_.head(k_).setZero();
                    if (applyStep() && tryStep(ePrev, wasInside))
                        return std::nullopt;
                }
            }
            rejectStep(ePrev);
            refused = true;
            if (mu_ > kMaxDamping)
                return TFitOutcome::converged;
        }
    }

    void solveDamped() {
        const int k = k_;
        if (normal_) {
            M_.topLeftCorner(k, k) = N_.topLeftCorner(k, k);
            for (int u = 0; u < k; ++u) {
                const double d = scale_[used_[std::size_t(u)]];
                M_(u, u) += mu_ * d * d;
            }
            llt_.compute(M_.topLeftCorner(k, k));
            if (llt_.info() != Eigen::Success) {
                normal_ = false;
                factorQR();
            }
        }
        if (normal_) {
            delta_.head(k) = llt_.solve(gk_.head(k));
        } else {
            A_.topLeftCorner(k, k) = R_.topLeftCorner(k, k);
            A_.block(k, 0, k, k).setZero();
            for (int u = 0; u < k; ++u)
                A_(k + u, u) = std::sqrt(mu_) * scale_[used_[std::size_t(u)]];
            b_.head(k) = qtrTop_.head(k);
            b_.segment(k, k).setZero();
            damped_.compute(A_.topLeftCorner(2 * k, k));
            delta_.head(k) = damped_.solve(b_.head(2 * k));
        }
    }

    // Geodesic acceleration: the damped step v follows the model's tangent; the correction a that
    // keeps the model's values on their straight way along v despite its curvature solves
    // (J^T J + mu D^2) a = -J^T f_vv, f_vv the model's second directional derivative along v by a
    // finite difference, and the step becomes v + a / 2. False where 2 |a| > kMaxAcceleration |v|
    // (scaled): the linear model does not hold as far as v reaches, and the step is refused as a
    // failed trial would be. This keeps a start far from the solution from leaping onto a plateau,
    // and carries a run along a curved valley in far fewer steps.
    bool accelerate() {
        const int k = k_;
        accel_.head(k).setZero();
        const double vNorm = scaledNorm(delta_);
        if (k == 0 || !(vNorm > 0))
            return true;
        refresh();
        // The model a short way along v; a limit in that way leaves the curvature unknown.
        for (int u = 0; u < k; ++u) {
            const int j = used_[std::size_t(u)];
            const double x = base_[u] + kCurvatureStep * delta_[u];
            if (problem_.clamped(x, free_[std::size_t(j)]) != x) {
                restoreBase();
                return true;
            }
            value(j) = x;
        }
        curve_.update(nullptr, -1);
        const double eAhead = model_.residuals(rTrial_);
        restoreBase();
        if (!std::isfinite(eAhead))
            return false;
        // With r = y - f: f_vv = 2 / h ((f(theta + h v) - f(theta)) / h - J v).
        const double h = kCurvatureStep;
        const double* Y = fit_.data->Y.data();
        double curved = 0, size = 0;
        for (int i = 0; i < n_; ++i) {
            double jv = 0;
            for (int u = 0; u < k; ++u)
                jv += Jt_(used_[std::size_t(u)], i) * delta_[u];
            const double second = (r_[i] - rTrial_[i]) - h * jv;
            curved += second * second;
            size += (Y[i] - r_[i]) * (Y[i] - r_[i]);
            rTrial_[i] = 2 / (h * h) * second;
        }
        // Where the second-order change is within the rounding of the model's values (the last steps
        // of a fit), the curvature is unknown: the plain step goes ahead.
        if (curved <= kCurvatureNoise * kCurvatureNoise * size)
            return true;
        for (int u = 0; u < k; ++u)
            accel_[u] = -Jt_.row(used_[std::size_t(u)]).dot(rTrial_);
        if (normal_) {
            accel_.head(k) = llt_.solve(accel_.head(k));
        } else {
            // The damped problem's R (of [R; sqrt(mu) D]) gives its normal matrix as R^T R.
            const auto R = damped_.matrixQR().topLeftCorner(k, k).triangularView<Eigen::Upper>();
            R.transpose().solveInPlace(accel_.head(k));
            R.solveInPlace(accel_.head(k));
        }
        if (!(2 * scaledNorm(accel_) <= kMaxAcceleration * vNorm)) {
            accel_.head(k).setZero();
            return false;
        }
        return true;
    }

    void restoreBase() {
        for (int u = 0; u < k_; ++u)
            value(used_[std::size_t(u)]) = base_[u];
        curve_.update(nullptr, -1);
    }

    // Moves the coefficients by the step, clamped into their limits; false when the step taken is
    // below the tolerance (the coefficients then still hold it).
    bool applyStep() {
        for (int u = 0; u < k_; ++u) {
            const int i = free_[std::size_t(used_[std::size_t(u)])];
            value(used_[std::size_t(u)]) = problem_.clamped(base_[u] + delta_[u] + accel_[u] / 2, i);
            step_[u] = value(used_[std::size_t(u)]) - base_[u];
        }
        return scaledNorm(step_) > kStepTolerance * (thetaNorm_ + kStepTolerance);
    }

    // Evaluates the trial; keeps it (true) when it lowers the cost by enough of what the linear model
    // promised, else goes back to the step's start.
    bool tryStep(double ePrev, bool wasInside) {
        const int k = k_;
        // The reduction the linear model promises for the step actually taken (after clamping), less
        // the acceleration: that corrects for a curvature the linear model does not know, and can
        // rightly go uphill in it.
        velocity_.head(k) = step_.head(k) - accel_.head(k) / 2;
        if (normal_) {
            fitted_.head(k).noalias() =
                N_.topLeftCorner(k, k).selfadjointView<Eigen::Lower>() * velocity_.head(k);
            predicted_ = 2 * velocity_.head(k).dot(gk_.head(k)) - velocity_.head(k).dot(fitted_.head(k));
        } else {
            fitted_.head(k) = R_.topLeftCorner(k, k).triangularView<Eigen::Upper>() * velocity_.head(k);
            predicted_ = qtrTop_.head(k).squaredNorm() - (qtrTop_.head(k) - fitted_.head(k)).squaredNorm();
        }
        // Where the promise is below the rounding of the cost itself, the trial is as likely rejected
        // as not, and its Jacobian waits for the verdict.
        const bool withJacobian = predicted_ > kRoundingLevel * ePrev;
        curve_.update(nullptr, -1);
        const long failures = curve_.evaluationFailures();
        const double eTrial =
            withJacobian ? model_.residualsAndJacobian(rTrial_, Jt_) : model_.residuals(rTrial_);
        current_ = current_ && !withJacobian;
        const long trialFailing = curve_.evaluationFailures() - failures;
        const double rho = predicted_ > 0 ? (ePrev - eTrial) / predicted_ : -1;
        const bool outside = (wasInside && !problem_.indPrmInside()) || trialFailing > failing_;
        if (std::isfinite(eTrial) && eTrial < ePrev && rho > 1e-4 && !outside) {
            failing_ = trialFailing;
            r_.swap(rTrial_);
            // rTrial now holds the old residuals, free to be overwritten by the same values again.
            if (!withJacobian)
                model_.residualsAndJacobian(rTrial_, Jt_);
            current_ = true;
            model_.differencedColumns(Jt_);
            fit_.err = eTrial;
            const double t = 2 * rho - 1;
            mu_ *= std::max(kFastestDampingDrop, 1 - t * t * t);
            nu_ = 2;
            return true;
        }
        restoreBase();
        fit_.err = ePrev;
        return false;
    }

    // Back to the step's start, with more damping.
    void rejectStep(double ePrev) {
        restoreBase();
        fit_.err = ePrev;
        mu_ *= nu_;
        nu_ *= 2;
    }

    // After an accepted step: whether the coefficients have settled. A flat cost alone is not
    // enough: along a weakly determined direction the cost hardly changes while the coefficient still
    // moves in its sixth digit.
    bool settled(double ePrev) {
        thetaNorm_ = scaledNorm(base_);
        const double stepNorm = scaledNorm(step_);
        const double err = fit_.err;
        if (ePrev - err <= kCostTolerance * ePrev && predicted_ <= kCostTolerance * ePrev &&
            stepNorm <= kSettledStep * (thetaNorm_ + kSettledStep))
            return true;
        return stepNorm <= kStepTolerance * (thetaNorm_ + kStepTolerance);
    }

    TFit& fit_;
    TFitProblem& problem_;
    TCurve& curve_;
    const std::vector<int> free_;
    TFitJacobian model_;
    const int n_;
    const int m_;
    const Scaling scaling_;
    const int firstStep_;

    Eigen::VectorXd r_, rTrial_;
    Eigen::MatrixXd Jt_, Jw_, Jq_;
    bool current_ = true;
    long failing_ = 0;

    Eigen::VectorXd g_, norms_, scale_, base_, step_;
    Eigen::VectorXd qtr_, qtrTop_, b_, delta_, accel_, velocity_, fitted_, gk_;
    Eigen::MatrixXd A_, R_, N_, M_;
    Eigen::LLT<Eigen::MatrixXd> llt_;
    Eigen::HouseholderQR<Eigen::MatrixXd> qr_;
    Eigen::HouseholderQR<Eigen::MatrixXd> damped_;
    std::vector<int> used_;
    int k_ = 0;
    bool normal_ = true;
    double thetaNorm_ = 0;
    double predicted_ = 0;
    double mu_ = kInitialDamping;
    double nu_ = 2;
};

class LevenbergMarquardtMethod final : public IFitMethod {
public:
    std::string_view name() const override { return "lm"; }
    TFitResult run(TFit& fit) const override {
        fit.uncertainty = {};
        const std::vector<double> start = values(fit);
        const TFitResult first = LMRun(fit, Scaling::largestSeen, 0).run();
        if (first.outcome != TFitOutcome::stepLimit)
            return first;
        const std::vector<double> reached = values(fit);
        const TFitUncertainty reachedUncertainty = fit.uncertainty;
        setValues(fit, start);
        fit.uncertainty = {};
        TFitResult second = LMRun(fit, Scaling::current, fit.iteration).run();
        if (second.chi2 <= first.chi2)
            return second;
        setValues(fit, reached);
        fit.err = first.chi2;
        fit.uncertainty = reachedUncertainty;
        TFitResult result = first;
        result.steps = fit.iteration;
        if (second.outcome == TFitOutcome::stopped)
            result.outcome = TFitOutcome::stopped;
        return result;
    }

private:
    static std::vector<double> values(TFit& fit) {
        std::vector<double> v;
        for (const TFitCoef& c : fit.problem().coefs())
            v.push_back(*c.value);
        return v;
    }
    static void setValues(TFit& fit, const std::vector<double>& v) {
        const auto& coefs = fit.problem().coefs();
        for (std::size_t i = 0; i < coefs.size(); ++i)
            *coefs[i].value = v[i];
        fit.fitCurve->update(fit.data, -1);
    }
};

} // namespace

const IFitMethod& levenbergMarquardtFitMethod() {
    static const LevenbergMarquardtMethod method;
    return method;
}

} // namespace ordexa
