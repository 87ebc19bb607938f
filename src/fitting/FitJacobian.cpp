#include "fitting/FitJacobian.h"

#include "data/Wave.h"
#include "fitting/Curve.h"
#include "fitting/CurveVar.h"
#include "fitting/MultiPeakCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ordexa {

namespace {

bool isFermiEdge(const TCurve* c) {
    const auto* v = dynamic_cast<const TCurveVar*>(c);
    return v && (v->typ == curvekind::fermiEdgeB || v->typ == curvekind::fermiEdgeK);
}

// Central differences balance truncation (h^2) against rounding (eps / h) at h ~ eps^(1/3).
const double kRelativeStep = std::cbrt(std::numeric_limits<double>::epsilon());

} // namespace

TFitJacobian::TFitJacobian(TCurve& curve, const TWave& data, std::vector<int> varied)
    : curve_(curve), model_(dynamic_cast<TMultiPeakCurve*>(&curve)), data_(data), varied_(std::move(varied)),
      n_(data.N()) {
    byIndex_ = model_ != nullptr || dynamic_cast<TCurveVar*>(&curve) != nullptr;
    int maxCoefs = 1;
    if (model_) {
        int base = 0;
        for (std::size_t p = 0; p < model_->peaks.size(); ++p) {
            TCurve* c = model_->peaks[p].get();
            components_.push_back(
                {c, base, dynamic_cast<TCurveVar*>(c) != nullptr, false, false, false, false});
            if (isFermiEdge(c))
                fermi_ = int(p);
            base += c->coefCount;
            maxCoefs = std::max(maxCoefs, c->coefCount);
        }
        for (std::size_t p = 0; p < components_.size(); ++p)
            if (isFermiEdge(components_[p].curve)) {
                components_[p].fermi = int(p) == fermi_;
                components_[p].ignored = int(p) != fermi_;
            }
    } else {
        components_.push_back({&curve, 0, byIndex_, false, false, false, false});
        maxCoefs = std::max(maxCoefs, curve.coefCount);
    }
    derivatives_.assign(std::size_t(maxCoefs), 0.0);
    const double x0 = n_ > 0 ? data_.X[0] : 0;
    for (Component& c : components_)
        c.closed = c.curve->getDerivatives(x0, c.byIndex && n_ > 0 ? 0 : -1, derivatives_.data());

    const int count = curve.coefCount;
    column_.assign(std::size_t(count), -1);
    componentOf_.assign(std::size_t(count), 0);
    calcIndex_.assign(std::size_t(count), -1);
    for (std::size_t j = 0; j < varied_.size(); ++j)
        column_[std::size_t(varied_[j])] = int(j);
    if (model_) {
        for (int g = 0; g < count; ++g) {
            componentOf_[std::size_t(g)] = model_->peakIndex[std::size_t(g)];
            if (model_->isCalculated(g)) {
                calcIndex_[std::size_t(g)] = int(calculated_.size());
                calculated_.push_back(g);
                components_[std::size_t(componentOf_[std::size_t(g)])].tied = true;
            }
        }
    }
    tieSlope_.assign(calculated_.size(), std::vector<double>(varied_.size(), 0.0));
    saved_.assign(calculated_.size(), 0.0);
    differenced_.assign(varied_.size(), 0);
    plus_.resize(n_);
    minus_.resize(n_);
}

double TFitJacobian::valueAt(int i) {
    return byIndex_ ? curve_.getYbyIndex(i) : curve_.getY(data_.X[std::size_t(i)]);
}

double TFitJacobian::componentValue(const Component& c, int i) {
    return c.byIndex ? c.curve->getYbyIndex(i) : c.curve->getY(data_.X[std::size_t(i)]);
}

void TFitJacobian::values(Eigen::VectorXd& f) {
    for (int i = 0; i < n_; ++i)
        f[i] = valueAt(i);
}

double TFitJacobian::residuals(Eigen::VectorXd& r) {
    const double* Y = data_.Y.data();
    double sum = 0;
    for (int i = 0; i < n_; ++i) {
        r[i] = Y[i] - valueAt(i);
        sum += r[i] * r[i];
    }
    return sum;
}

double TFitJacobian::step(int g) const {
    const double v = std::fabs(*curve_.getCoef(g));
    return kRelativeStep * (v > 0 ? v : 1.0);
}

void TFitJacobian::recalculate() {
    for (int pass = 0; pass < 2; ++pass)
        for (int g : calculated_) {
            try {
                model_->calculateCoef(g);
            } catch (...) {
                // As during the model's own update: a failing expression leaves its value.
            }
        }
}

void TFitJacobian::computeTieSlopes() {
    for (std::size_t c = 0; c < calculated_.size(); ++c)
        saved_[c] = *curve_.getCoef(calculated_[c]);
    for (std::size_t j = 0; j < varied_.size(); ++j) {
        double* p = curve_.getCoef(varied_[j]);
        const double original = *p;
        const double h = step(varied_[j]);
        *p = original + h;
        recalculate();
        for (std::size_t c = 0; c < calculated_.size(); ++c)
            tieSlope_[c][j] = *curve_.getCoef(calculated_[c]);
        *p = original - h;
        recalculate();
        for (std::size_t c = 0; c < calculated_.size(); ++c) {
            const double slope = (tieSlope_[c][j] - *curve_.getCoef(calculated_[c])) / (2 * h);
            tieSlope_[c][j] = std::isfinite(slope) ? slope : 0;
        }
        *p = original;
        for (std::size_t c = 0; c < calculated_.size(); ++c)
            *curve_.getCoef(calculated_[c]) = saved_[c];
    }
}

void TFitJacobian::tieGradient(int g, std::vector<double>& out) {
    out.assign(varied_.size(), 0.0);
    if (g < 0 || g >= int(calcIndex_.size()) || calcIndex_[std::size_t(g)] < 0)
        return;
    computeTieSlopes();
    out = tieSlope_[std::size_t(calcIndex_[std::size_t(g)])];
}

void TFitJacobian::scatter(double* row, const Component& c, const double* d, double scale) {
    const int* column = column_.data() + c.base;
    const int count = c.curve->coefCount;
    if (!c.tied) {
        for (int k = 0; k < count; ++k) {
            const int j = column[k];
            if (j >= 0 && !differenced_[std::size_t(j)])
                row[j] += d[k] * scale;
        }
        return;
    }
    for (int k = 0; k < count; ++k) {
        const double v = d[k] * scale;
        if (v == 0)
            continue;
        const std::size_t g = std::size_t(c.base + k);
        const int j = column[k];
        if (j >= 0 && !differenced_[std::size_t(j)])
            row[j] += v;
        const int t = calcIndex_[g];
        if (t < 0)
            continue;
        const std::vector<double>& slopes = tieSlope_[std::size_t(t)];
        for (std::size_t jj = 0; jj < slopes.size(); ++jj)
            if (slopes[jj] != 0 && !differenced_[jj])
                row[jj] += v * slopes[jj];
    }
}

void TFitJacobian::analyticRow(Eigen::MatrixXd& Jt, int i) {
    double* row = Jt.col(i).data();
    const double x = data_.X[std::size_t(i)];
    double edge = 1, sum = 0;
    if (fermi_ >= 0) {
        edge = componentValue(components_[std::size_t(fermi_)], i);
        for (const Component& c : components_)
            if (!c.fermi && !c.ignored)
                sum += componentValue(c, i);
    }
    double* d = derivatives_.data();
    for (const Component& c : components_) {
        if (!c.closed || c.ignored)
            continue;
        c.curve->getDerivatives(x, c.byIndex ? i : -1, d);
        if (c.fermi) {
            // value = edge * sum + ofs: the edge's coefficients act through the sum, ofs adds itself.
            for (int k = 0; k < c.curve->coefCount; ++k)
                d[k] *= sum;
            d[2] = 1;
            scatter(row, c, d, 1);
        } else {
            scatter(row, c, d, edge);
        }
    }
}

void TFitJacobian::differencedColumn(Eigen::MatrixXd& Jt, int j) {
    const int g = varied_[std::size_t(j)];
    double* p = curve_.getCoef(g);
    const double original = *p;
    const double* lowerLimit = curve_.getCoefMin(g);
    const double* upperLimit = curve_.getCoefMax(g);
    const double lower = lowerLimit ? *lowerLimit : -INFINITY;
    const double upper = upperLimit ? *upperLimit : INFINITY;
    const double h = step(g);
    // Never evaluate beyond a limit: one-sided next to it, within the room left when it is narrow.
    double up = original + h <= upper ? h : 0;
    double down = original - h >= lower ? h : 0;
    if (up == 0 && down == 0) {
        up = std::isfinite(upper) ? upper - original : 0;
        down = std::isfinite(lower) ? original - lower : 0;
        if (up >= down)
            down = 0;
        else
            up = 0;
    }
    if (up == 0 && down == 0) {
        Jt.row(j).setZero();
        return;
    }
    *p = original + up;
    curve_.update(nullptr, g);
    values(plus_);
    *p = original - down;
    curve_.update(nullptr, g);
    values(minus_);
    *p = original;
    curve_.update(nullptr, g);
    Jt.row(j) = ((plus_ - minus_) / (up + down)).transpose();
}

void TFitJacobian::jacobian(Eigen::MatrixXd& Jt) {
    if (!calculated_.empty())
        computeTieSlopes();
    bool anyClosed = false;
    for (std::size_t j = 0; j < varied_.size(); ++j) {
        const Component& own = components_[std::size_t(componentOf_[std::size_t(varied_[j])])];
        bool differenced = !own.closed;
        // A column that reaches a shape without closed form through an expression is differenced
        // whole: the difference then carries every path at once.
        for (std::size_t t = 0; t < calculated_.size() && !differenced; ++t) {
            const Component& tied = components_[std::size_t(componentOf_[std::size_t(calculated_[t])])];
            if (tieSlope_[t][j] != 0 && !tied.closed)
                differenced = true;
        }
        differenced_[j] = differenced;
        anyClosed = anyClosed || !differenced;
    }
    Jt.setZero();
    if (anyClosed)
        for (int i = 0; i < n_; ++i)
            analyticRow(Jt, i);
    for (std::size_t j = 0; j < varied_.size(); ++j)
        if (differenced_[j])
            differencedColumn(Jt, int(j));
}

} // namespace ordexa
