// Covariance and standard errors of the free coefficients from the Jacobian at the fitted values:
// C = s^2 (J^T J)^-1 with s^2 = chi^2 / (points - free coefficients), from the column-scaled J: through
// its normal equations when they are well conditioned, else through a rank-revealing QR so that a
// singular matrix is recognised rather than inverted.
#include "fitting/Fit.h"

#include "fitting/Curve.h"
#include "fitting/FitJacobian.h"
#include "fitting/MultiPeakCurve.h"
#include "waves/Wave.h"

#include <Eigen/Dense>

#include <cmath>

namespace ordexa {

namespace {

// Columns whose scaled pivot falls below this fraction of the largest are taken as dependent.
constexpr double kRankThreshold = 1e-12;
// As in the fit: the normal equations only while they keep enough digits.
constexpr double kNormalEquationsRcond = 1e-10;

} // namespace

double TFitUncertainty::covarianceOf(int a, int b) const {
    const std::size_t k = covIndex.size();
    std::size_t ia = k, ib = k;
    for (std::size_t i = 0; i < k; ++i) {
        if (covIndex[i] == a)
            ia = i;
        if (covIndex[i] == b)
            ib = i;
    }
    if (ia == k || ib == k)
        return NAN;
    return covariance[ia * k + ib];
}

void TFit::estimateUncertainty(const TWave* aData) {
    uncertainty = {};
    if (!fitCurve || !aData) {
        uncertainty.reason = coefError::noFit;
        return;
    }
    problem_ = TFitProblem(*fitCurve, *aData);
    fitCurve->update(aData, -1);
    TFitJacobian jacobian(*fitCurve, *aData, problem_.activeCoefs());
    Eigen::VectorXd r(jacobian.points());
    const double chi2 = jacobian.residuals(r);
    Eigen::MatrixXd Jt(jacobian.columns(), jacobian.points());
    if (jacobian.columns() > 0 && jacobian.points() > jacobian.columns())
        jacobian.jacobian(Jt);
    uncertaintyFrom(jacobian, Jt.data(), chi2);
}

void TFit::uncertaintyFrom(TFitJacobian& jacobian, const double* JtData, double chi2) {
    uncertainty = {};
    auto* model = dynamic_cast<TMultiPeakCurve*>(fitCurve);
    TFitUncertainty& u = uncertainty;
    const std::vector<int>& free = jacobian.varied();
    const int n = jacobian.points();
    const int m = int(free.size());
    u.points = n;
    u.freeCount = m;
    u.coef.assign(problem_.coefs().size(), TCoefError{});
    u.chi2 = chi2;
    for (std::size_t i = 0; i < problem_.coefs().size(); ++i)
        if (!problem_.coefs()[i].active && !(model && model->isCalculated(int(i))))
            u.coef[i].reason = coefError::fixed;

    auto failAll = [&](const char* why) {
        u.reason = why;
        for (std::size_t i = 0; i < problem_.coefs().size(); ++i)
            if (u.coef[i].reason.empty())
                u.coef[i].reason = why;
    };
    if (n <= m) {
        failAll(coefError::noFreedom);
        return;
    }
    u.reducedChi2 = u.chi2 / (n - m);
    if (m == 0) {
        failAll(coefError::noFit);
        return;
    }
    const Eigen::Map<const Eigen::MatrixXd> Jt(JtData, m, n);
    // The columns that take part: free coefficients that change the model and rest on no limit.
    std::vector<int> part;
    Eigen::VectorXd norms(m);
    for (int j = 0; j < m; ++j) {
        const int i = free[std::size_t(j)];
        const TFitCoef& c = problem_.coefs()[std::size_t(i)];
        norms[j] = Jt.row(j).norm();
        if (std::isfinite(c.lower) && *c.value <= c.lower)
            u.coef[std::size_t(i)].reason = coefError::atLowerLimit;
        else if (std::isfinite(c.upper) && *c.value >= c.upper)
            u.coef[std::size_t(i)].reason = coefError::atUpperLimit;
        else if (!(norms[j] > 0) || !std::isfinite(norms[j]))
            u.coef[std::size_t(i)].reason = coefError::noEffect;
        else
            part.push_back(j);
    }
    const int k = int(part.size());
    if (k == 0) {
        failAll(coefError::singular);
        return;
    }
    // With the columns scaled to unit length, J^T J has a unit diagonal; when it is well conditioned
    // its Cholesky factor gives the inverse at a fraction of a QR factorisation's cost. The product is
    // formed once, lower half only, from Jt's rows as they lie, and scaled afterwards.
    Eigen::MatrixXd inner(k, k), gram = Eigen::MatrixXd::Zero(k, k);
    if (k == m) {
        lowerGram(Jt.data(), k, m, n, gram.data(), k);
    } else {
        Eigen::MatrixXd rows(k, n);
        for (int c = 0; c < k; ++c)
            rows.row(c) = Jt.row(part[std::size_t(c)]);
        lowerGram(rows.data(), k, k, n, gram.data(), k);
    }
    for (int a = 0; a < k; ++a)
        for (int b = 0; b <= a; ++b)
            gram(a, b) /= norms[part[std::size_t(a)]] * norms[part[std::size_t(b)]];
    Eigen::LLT<Eigen::MatrixXd> llt(gram);
    if (llt.info() == Eigen::Success && llt.rcond() >= kNormalEquationsRcond) {
        inner = llt.solve(Eigen::MatrixXd::Identity(k, k));
    } else {
        Eigen::MatrixXd Js(n, k);
        for (int c = 0; c < k; ++c)
            Js.col(c) = Jt.row(part[std::size_t(c)]).transpose() / norms[part[std::size_t(c)]];
        Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(Js.rows(), Js.cols());
        qr.setThreshold(kRankThreshold);
        qr.compute(Js);
        if (qr.rank() < k) {
            failAll(coefError::singular);
            return;
        }
        // (J^T J)^-1 = P R^-1 R^-T P^T.
        const Eigen::MatrixXd Rinv = qr.matrixR().topLeftCorner(k, k).triangularView<Eigen::Upper>().solve(
            Eigen::MatrixXd::Identity(k, k));
        const Eigen::MatrixXd permuted = Rinv * Rinv.transpose();
        const auto& perm = qr.colsPermutation().indices();
        for (int a = 0; a < k; ++a)
            for (int b = 0; b < k; ++b)
                inner(perm[a], perm[b]) = permuted(a, b);
    }
    Eigen::MatrixXd cov(k, k);
    for (int a = 0; a < k; ++a)
        for (int b = 0; b < k; ++b)
            cov(a, b) =
                u.reducedChi2 * inner(a, b) / (norms[part[std::size_t(a)]] * norms[part[std::size_t(b)]]);
    u.covIndex.resize(std::size_t(k));
    u.covariance.resize(std::size_t(k * k));
    for (int a = 0; a < k; ++a) {
        const int i = free[std::size_t(part[std::size_t(a)])];
        u.covIndex[std::size_t(a)] = i;
        u.coef[std::size_t(i)].error = std::sqrt(cov(a, a));
        for (int b = 0; b < k; ++b)
            u.covariance[std::size_t(a * k + b)] = cov(a, b);
    }

    // A calculated coefficient varies with the free ones through its expression.
    if (!model)
        return;
    std::vector<double> slopes;
    for (int i = 0; i < int(problem_.coefs().size()); ++i) {
        if (!model->isCalculated(i))
            continue;
        jacobian.tieGradient(i, slopes);
        double variance = 0;
        for (int a = 0; a < k; ++a)
            for (int b = 0; b < k; ++b)
                variance += slopes[std::size_t(part[std::size_t(a)])] * cov(a, b) *
                            slopes[std::size_t(part[std::size_t(b)])];
        u.coef[std::size_t(i)].error = std::sqrt(std::max(variance, 0.0));
    }
}

} // namespace ordexa
