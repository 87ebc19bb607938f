#include "fitting/FitJacobian.h"

#include "fitting/Curve.h"
#include "fitting/CurveVar.h"
#include "fitting/MultiPeakCurve.h"
#include "fitting/WideRegisters.h"
#include "waves/Wave.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace ordexa {

namespace {

bool isFermiEdge(const TCurve* c) {
    const auto* v = dynamic_cast<const TCurveVar*>(c);
    return v && (v->typ == curvekind::fermiEdgeB || v->typ == curvekind::fermiEdgeK);
}

bool isActiveShirley(const TCurve* c) {
    const auto* v = dynamic_cast<const TCurveVar*>(c);
    return v && v->typ == curvekind::shirleyActive;
}

// Central differences balance truncation (h^2) against rounding (eps / h) at h ~ eps^(1/3).
const double kRelativeStep = std::cbrt(std::numeric_limits<double>::epsilon());

// Points per sweep over the tiles: a chunk of a few dozen Jacobian columns stays in the first-level
// cache while every tile reads it.
constexpr int kGramChunk = 64;

// gramBy4's clones are picked by a resolver when the program loads; sanitized builds, where that
// crashes, take its portable form alone.
#ifdef ORDEXA_PORTABLE_ONLY
#define ORDEXA_GRAM_CLONES
#else
#define ORDEXA_GRAM_CLONES __attribute__((target_clones("avx2", "default")))
#endif

using Lanes4 = double __attribute__((vector_size(4 * sizeof(double))));
using Lanes8 = double __attribute__((vector_size(8 * sizeof(double))));

// The lower triangle by tiles of R rows x 4 columns. R doubles form one value; where the processor has
// no registers that wide the compiler splits each operation lane by lane, so the arithmetic is the
// same. Every entry sums its products in one order whatever R: by chunks, within a chunk the even and
// the odd points apart, then the two added. Inlined into each processor's form.
//
// A block of 4 columns takes its row tiles from its own diagonal down, so that only the first tile
// reaches above the diagonal (into lanes it discards) and the ragged edge falls where the rows end.
// Tiles wholly below the diagonal add their sums into G a vector at a time.
template <int R>
__attribute__((always_inline)) inline void gramTiles(const double* A, int rows, long lda, int n, double* G,
                                                     long ldg) {
    using Lanes = std::conditional_t<R == 8, Lanes8, Lanes4>;
    constexpr int C = 4;
    for (int b = 0; b < rows; ++b)
        for (int a = b; a < rows; ++a)
            G[a + b * ldg] = 0;
    // A tile at the matrix's lower edge reads R rows all the same, into lanes it then discards; up to
    // this point that stays inside A. Its columns lie within those rows (a0 >= b0, C <= R).
    const long lastIndex = lda * long(n - 1) + rows - 1;
    for (int i0 = 0; i0 < n; i0 += kGramChunk) {
        const int i1 = std::min(n, i0 + kGramChunk);
        for (int b0 = 0; b0 < rows; b0 += C) {
            const int nb = std::min(C, rows - b0);
            for (int a0 = b0; a0 < rows; a0 += R) {
                const int na = std::min(R, rows - a0);
                const long reach = lastIndex - (a0 + R - 1);
                const int safe = reach < 0 ? i0 : int(std::clamp<long>(reach / lda + 1, i0, i1));
                Lanes even[C] = {}, odd[C] = {};
                int i = i0;
                {
                    // Pointers to the even and the odd point's rows, with the columns at fixed offsets:
                    // the loop then needs few registers for addresses.
                    const double* xe = A + long(i0) * lda + a0;
                    const double* be = A + long(i0) * lda + b0;
                    const double* xo = xe + lda;
                    const double* bo = be + lda;
                    const long step = 2 * lda;
                    for (; i + 1 < safe; i += 2, xe += step, be += step, xo += step, bo += step) {
                        Lanes x, y;
                        std::memcpy(&x, xe, sizeof x);
                        std::memcpy(&y, xo, sizeof y);
                        for (int q = 0; q < C; ++q)
                            even[q] += x * be[q];
                        for (int q = 0; q < C; ++q)
                            odd[q] += y * bo[q];
                    }
                }
                for (const double* col = A + long(i) * lda; i < i1; ++i, col += lda) {
                    Lanes x = {};
                    for (int r = 0; r < na; ++r)
                        x[r] = col[a0 + r];
                    Lanes* sums = (i - i0) % 2 == 0 ? even : odd;
                    for (int q = 0; q < nb; ++q)
                        sums[q] += x * col[b0 + q];
                }
                if (na == R && a0 > b0) {
                    for (int q = 0; q < nb; ++q) {
                        double* g = G + a0 + long(b0 + q) * ldg;
                        Lanes total;
                        std::memcpy(&total, g, sizeof total);
                        total += even[q] + odd[q];
                        std::memcpy(g, &total, sizeof total);
                    }
                    continue;
                }
                for (int q = 0; q < nb; ++q) {
                    const Lanes total = even[q] + odd[q];
                    for (int r = 0; r < na; ++r)
                        if (a0 + r >= b0 + q)
                            G[(a0 + r) + long(b0 + q) * ldg] += total[r];
                }
            }
        }
    }
}

ORDEXA_GRAM_CLONES void gramBy4(const double* A, int rows, long lda, int n, double* G, long ldg) {
    gramTiles<4>(A, rows, lda, n, G, ldg);
}

#ifdef ORDEXA_WIDE_512
// Tiles of 8 rows where the processor has 512-bit registers: the same sums, half the passes over the
// points.
ORDEXA_TARGET_512 void gramBy8(const double* A, int rows, long lda, int n, double* G,
                                                long ldg) {
    gramTiles<8>(A, rows, lda, n, G, ldg);
}
#endif

} // namespace

// A tile of J^T J keeps its sums in registers while the points stream by, even and odd points in
// separate sums so that the additions overlap; the widest form the processor has runs.
void lowerGram(const double* A, int rows, long lda, int n, double* G, long ldg) {
#ifdef ORDEXA_WIDE_512
    if (hasWideRegisters()) {
        gramBy8(A, rows, lda, n, G, ldg);
        return;
    }
#endif
    gramBy4(A, rows, lda, n, G, ldg);
}

TFitJacobian::TFitJacobian(TCurve& curve, const TWave& data, std::vector<int> varied)
    : curve_(curve), model_(dynamic_cast<TMultiPeakCurve*>(&curve)), data_(data), varied_(std::move(varied)),
      n_(data.N()) {
    byIndex_ = model_ != nullptr || dynamic_cast<TCurveVar*>(&curve) != nullptr;
    int maxCoefs = 1;
    if (model_) {
        int base = 0;
        for (int p = 0; p < model_->peakCount(); ++p) {
            TCurve* c = model_->getPeak(p);
            components_.push_back({c, base, dynamic_cast<TCurveVar*>(c) != nullptr, false, false, false, false,
                                   TMultiPeakCurve::feedsActiveShirley(*c)});
            if (isFermiEdge(c))
                fermi_ = int(p);
            if (isActiveShirley(c))
                shirleys_.push_back(int(p));
            base += c->coefCount;
            maxCoefs = std::max(maxCoefs, c->coefCount);
        }
        for (std::size_t p = 0; p < components_.size(); ++p)
            if (isFermiEdge(components_[p].curve)) {
                components_[p].fermi = int(p) == fermi_;
                components_[p].ignored = int(p) != fermi_;
            }
    } else {
        components_.push_back({&curve, 0, byIndex_, false, false, false, false, false});
        maxCoefs = std::max(maxCoefs, curve.coefCount);
    }
    derivatives_.assign(std::size_t(std::max(maxCoefs, curve.coefCount)), 0.0);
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
            componentOf_[std::size_t(g)] = model_->peakOf(g);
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
    movesPeaks_.assign(varied_.size(), 0);
    if (!shirleys_.empty()) {
        integrated_.resize(std::size_t(n_));
        share_.resize(std::size_t(n_));
    }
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
    if (valuesByComponent(r)) {
        for (int i = 0; i < n_; ++i) {
            r[i] = Y[i] - r[i];
            sum += r[i] * r[i];
        }
        return sum;
    }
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

double TFitJacobian::row(Eigen::MatrixXd& Jt, int i) {
    double* row = Jt.col(i).data();
    std::fill(row, row + Jt.rows(), 0.0);
    const double x = data_.X[std::size_t(i)];
    if (!model_) {
        const Component& c = components_.front();
        double value = 0;
        if (c.closed && c.curve->getValueAndDerivatives(x, c.byIndex ? i : -1, derivatives_.data(), value)) {
            scatter(row, c, derivatives_.data(), 1);
            return value;
        }
        return valueAt(i);
    }
    // The value is summed exactly as the model's getYbyIndex sums it, component by component in
    // order, so that a cost taken from here equals residuals().
    try {
        double sum = 0, edge = 1;
        if (fermi_ < 0) {
            for (const Component& c : components_) {
                double value = 0;
                if (c.closed) {
                    c.curve->getValueAndDerivatives(x, c.byIndex ? i : -1, derivatives_.data(), value);
                    scatter(row, c, derivatives_.data(), 1);
                } else {
                    value = componentValue(c, i);
                }
                sum += value;
            }
            return sum;
        }
        // value = edge * sum + ofs: the other components' slopes scale with the edge, the edge's with
        // the sum, so every slope waits until both are known.
        double* all = derivatives_.data();
        for (const Component& c : components_) {
            if (c.ignored)
                continue;
            double value = 0;
            if (c.closed)
                c.curve->getValueAndDerivatives(x, c.byIndex ? i : -1, all + c.base, value);
            else
                value = componentValue(c, i);
            if (c.fermi)
                edge = value;
            else
                sum += value;
        }
        for (const Component& c : components_) {
            if (!c.closed || c.ignored)
                continue;
            double* d = all + c.base;
            if (c.fermi) {
                for (int k = 0; k < c.curve->coefCount; ++k)
                    d[k] *= sum;
                d[2] = 1;
                scatter(row, c, d, 1);
            } else {
                scatter(row, c, d, edge);
            }
        }
        return edge * sum + components_[std::size_t(fermi_)].curve->coefs[2];
    } catch (...) {
        // As the model's own evaluation: a failing component makes the point 0, with no slopes.
        std::fill(row, row + Jt.rows(), 0.0);
        return 0;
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

void TFitJacobian::prepare() {
    if (!calculated_.empty())
        computeTieSlopes();
    anyClosed_ = false;
    for (std::size_t j = 0; j < varied_.size(); ++j) {
        const Component& own = components_[std::size_t(componentOf_[std::size_t(varied_[j])])];
        bool differenced = !own.closed;
        bool peaks = own.peak, others = !own.peak;
        // A column that reaches a shape without closed form through an expression is differenced
        // whole: the difference then carries every path at once.
        for (std::size_t t = 0; t < calculated_.size(); ++t) {
            if (tieSlope_[t][j] == 0)
                continue;
            const Component& tied = components_[std::size_t(componentOf_[std::size_t(calculated_[t])])];
            differenced = differenced || !tied.closed;
            peaks = peaks || tied.peak;
            others = others || !tied.peak;
        }
        // The active Shirley's share is added to columns of peaks alone, and not under a Fermi edge,
        // which scales what it multiplies point by point.
        if (!shirleys_.empty() && peaks && (others || fermi_ >= 0))
            differenced = true;
        differenced_[j] = differenced;
        movesPeaks_[j] = !shirleys_.empty() && peaks && !differenced;
        anyClosed_ = anyClosed_ || !differenced;
    }
}

void TFitJacobian::jacobian(Eigen::MatrixXd& Jt) {
    prepare();
    if (anyClosed_) {
        for (int i = 0; i < n_; ++i)
            row(Jt, i);
        addShirleySlopes(Jt);
    } else {
        Jt.setZero();
    }
    differencedColumns(Jt);
}

void TFitJacobian::addShirleySlopes(Eigen::MatrixXd& Jt) {
    if (shirleys_.empty())
        return;
    const long rows = Jt.rows();
    for (std::size_t j = 0; j < varied_.size(); ++j) {
        if (!movesPeaks_[j])
            continue;
        double* slopes = Jt.data() + j;
        // Every Shirley integrates the peaks' slopes as they stand, before any share is added.
        std::fill(share_.begin(), share_.end(), 0.0);
        for (int p : shirleys_) {
            auto& shirley = static_cast<TCurveVar&>(*components_[std::size_t(p)].curve);
            if (shirley.kineticGrid().size() != n_)
                continue;
            shirley.kineticGrid().runningIntegral(slopes, rows, integrated_.data(), 1);
            const double amp = shirley.coefs[1];
            for (int i = 0; i < n_; ++i)
                share_[std::size_t(i)] += amp * integrated_[std::size_t(i)];
        }
        for (int i = 0; i < n_; ++i)
            slopes[long(i) * rows] += share_[std::size_t(i)];
    }
}

double TFitJacobian::residualsAndJacobian(Eigen::VectorXd& r, Eigen::MatrixXd& Jt) {
    prepare();
    if (!anyClosed_) {
        Jt.setZero();
        return residuals(r);
    }
    const double* Y = data_.Y.data();
    if (!byComponent(r, Jt))
        for (int i = 0; i < n_; ++i)
            r[i] = Y[i] - row(Jt, i);
    addShirleySlopes(Jt);
    double sum = 0;
    for (int i = 0; i < n_; ++i)
        sum += r[i] * r[i];
    return sum;
}

bool TFitJacobian::valuesByComponent(Eigen::VectorXd& f) {
    if (fermi_ >= 0 || n_ == 0)
        return false;
    // Summed in the model's order of components, as getYbyIndex sums them.
    f.setZero();
    try {
        for (const Component& c : components_)
            c.curve->addValues(data_.X.data(), n_, c.byIndex, f.data());
    } catch (...) {
        return false;
    }
    return true;
}

bool TFitJacobian::byComponent(Eigen::VectorXd& r, Eigen::MatrixXd& Jt) {
    // A Fermi edge multiplies the sum, which a component's pass cannot know yet.
    if (fermi_ >= 0 || n_ == 0)
        return false;
    // r collects the model's value first: component by component in the model's order, which is the
    // order getYbyIndex adds them in, so every sum comes out the same.
    r.setZero();
    // Without ties every closed-form column comes from its own coefficient alone and is written
    // whole, the differenced ones by differencedColumns: nothing needs clearing first.
    constexpr std::size_t kDirect = 16;
    bool assign = calculated_.empty();
    for (const Component& c : components_)
        assign = assign && std::size_t(c.curve->coefCount) <= kDirect;
    if (!assign)
        Jt.setZero();
    const double* X = data_.X.data();
    // Sized once, on the first pass that needs it: the usual untied peak writes into Jt directly.
    auto block = [&](std::size_t count) {
        if (block_.size() < count * std::size_t(n_))
            block_.resize(count * std::size_t(n_));
        return block_.data();
    };
    try {
        for (const Component& c : components_) {
            if (!c.closed) {
                for (int i = 0; i < n_; ++i)
                    r[i] += componentValue(c, i);
                continue;
            }
            const std::size_t count = std::size_t(c.curve->coefCount);
            // Without ties a coefficient feeds its own column only: which ones is settled once for
            // all points.
            if (c.tied || count > kDirect) {
                const double* d = block(count);
                c.curve->addValuesAndDerivatives(X, n_, c.byIndex, r.data(), block_.data(), long(count));
                for (int i = 0; i < n_; ++i)
                    scatter(Jt.col(i).data(), c, d + std::size_t(i) * count, 1);
                continue;
            }
            int from[kDirect], to[kDirect];
            int pairs = 0;
            for (std::size_t k = 0; k < count; ++k) {
                const int j = column_[std::size_t(c.base) + k];
                if (j >= 0 && !differenced_[std::size_t(j)]) {
                    from[pairs] = int(k);
                    to[pairs] = j;
                    ++pairs;
                }
            }
            const std::size_t stride = std::size_t(Jt.rows());
            double* out = Jt.data();
            // Every coefficient varied, in order, and nothing else adding to their columns: the shape
            // writes straight into Jt.
            bool inPlace = assign && pairs == int(count);
            for (int q = 0; q < pairs && inPlace; ++q)
                inPlace = to[q] == to[0] + q;
            if (inPlace) {
                c.curve->addValuesAndDerivatives(X, n_, c.byIndex, r.data(), out + to[0], long(stride));
                continue;
            }
            const double* d = block(count);
            c.curve->addValuesAndDerivatives(X, n_, c.byIndex, r.data(), block_.data(), long(count));
            if (assign)
                for (int i = 0; i < n_; ++i, d += count, out += stride)
                    for (int q = 0; q < pairs; ++q)
                        out[to[q]] = d[from[q]];
            else
                for (int i = 0; i < n_; ++i, d += count, out += stride)
                    for (int q = 0; q < pairs; ++q)
                        out[to[q]] += d[from[q]];
        }
    } catch (...) {
        // Point by point, where a failing point gives 0 as in the model's own evaluation.
        return false;
    }
    const double* Y = data_.Y.data();
    for (int i = 0; i < n_; ++i)
        r[i] = Y[i] - r[i];
    return true;
}

void TFitJacobian::differencedColumns(Eigen::MatrixXd& Jt) {
    for (std::size_t j = 0; j < varied_.size(); ++j)
        if (differenced_[j])
            differencedColumn(Jt, int(j));
}

} // namespace ordexa
