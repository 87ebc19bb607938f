/*
 * Orders a spectrum's points by kinetic energy with their trapezoid weights, and on that grid
 * computes the running integral and the Tougaard loss integral with its C and D derivatives.
 * TTougaardIntegral::assign must come before values, slopeC or slopeD: it builds the grid and the
 * weighted intensities and drops both caches. Each accessor recomputes only when its cached (C, D)
 * differ, and a slope computation refreshes the values as well.
 */
#include "fitting/LossBackgrounds.h"

#include "waves/Wave.h"

#include <algorithm>
#include <numeric>

namespace ordexa::background {

namespace {

// Equality in which two NaNs count as equal, so a NaN C or D matches its cache instead of forcing
// a recomputation on every call.
bool same(double a, double b) {
    return a == b || (a != a && b != b);
}

} // namespace

void TKineticGrid::assign(const std::vector<double>& X, TAxis axis) {
    const std::size_t n = X.size();
    // Binding energy falls as kinetic energy rises, so binding X is negated: X = {285, 284, 283}
    // gives energies {-285, -284, -283}, in the point order 0, 1, 2.
    const double sign = axis == axisBind ? -1 : 1;
    point_.resize(n);
    std::iota(point_.begin(), point_.end(), 0);
    // Stable, so that points of equal energy keep their order and the result does not depend on the
    // sort's implementation.
    std::stable_sort(point_.begin(), point_.end(),
                     [&](int a, int b) { return sign * X[std::size_t(a)] < sign * X[std::size_t(b)]; });
    energy_.resize(n);
    for (std::size_t k = 0; k < n; ++k)
        energy_[k] = sign * X[std::size_t(point_[k])];
    weight_.assign(n, 0.0);
    // Each interval gives half its width to both of its ends: energies 0, 1, 3 give weights 0.5,
    // 1.5, 1, which sum to the full width 3.
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const double half = (energy_[k + 1] - energy_[k]) / 2;
        weight_[k] += half;
        weight_[k + 1] += half;
    }
}

void TKineticGrid::runningIntegral(const double* f, long fStride, double* out, long outStride) const {
    const std::size_t n = point_.size();
    if (n == 0)
        return;
    double sum = 0;
    // The walk starts at the highest kinetic energy, where the integral is 0, and adds one
    // trapezoid per step downwards: f = 1 on energies 0, 1, 3 gives 0, 2, 3 from the top down.
    // With a single point only that 0 is written.
    double above = f[long(point_[n - 1]) * fStride];
    out[long(point_[n - 1]) * outStride] = 0;
    for (std::size_t k = n - 1; k-- > 0;) {
        const double here = f[long(point_[k]) * fStride];
        sum += (energy_[k + 1] - energy_[k]) * (here + above) / 2;
        out[long(point_[k]) * outStride] = sum;
        above = here;
    }
}

void TTougaardIntegral::assign(const TWave& data, TAxis axis, TougaardKind kind) {
    grid_.assign(data.X, axis);
    kind_ = kind;
    const int n = grid_.size();
    weighted_.resize(std::size_t(n));
    // The whole grid's weights serve every point's integral: above point k, point k + 1 gets half
    // from each of its two intervals, its full weight, and the top point keeps its half.
    for (int k = 0; k < n; ++k)
        weighted_[std::size_t(k)] =
            grid_.weight()[std::size_t(k)] * data.Y[std::size_t(grid_.point()[std::size_t(k)])];
    values_ = data;
    slopeC_ = data;
    slopeD_ = data;
    valuesValid_ = slopesValid_ = false;
}

const TWave& TTougaardIntegral::values(double C, double D) {
    if (!valuesValid_ || !same(C, valuesC_) || !same(D, valuesD_))
        compute(C, D, false);
    return values_;
}

const TWave& TTougaardIntegral::slopeC(double C, double D) {
    // The slopes are computed together with the values, so a later values() for the same (C, D)
    // needs no work.
    if (!slopesValid_ || !same(C, slopesC_) || !same(D, slopesD_))
        compute(C, D, true);
    return slopeC_;
}

const TWave& TTougaardIntegral::slopeD(double C, double D) {
    if (!slopesValid_ || !same(C, slopesC_) || !same(D, slopesD_))
        compute(C, D, true);
    return slopeD_;
}

// The point k gathers w_m J_m K(E_m - E_k) from every point m above it. The trapezoid rule would also
// weigh point k itself, but K(0) = 0.
void TTougaardIntegral::compute(double C, double D, bool slopes) {
    const int n = grid_.size();
    const double* E = grid_.energy().data();
    const double* wJ = weighted_.data();
    const int* point = grid_.point().data();
    const bool three = kind_ == TougaardKind::threeParameter;
    // Every point sums over all points above it, n (n - 1) / 2 terms in all (499500 for n = 1000);
    // the variant is chosen per point, so the inner loops carry no branches.
    for (int k = 0; k < n; ++k) {
        const double Ek = E[k];
        double sum = 0, sumC = 0, sumD = 0;
        if (!slopes && !three) {
            for (int m = k + 1; m < n; ++m) {
                const double T = E[m] - Ek;
                const double d = C + T * T;
                sum += wJ[m] * T / (d * d);
            }
        } else if (!slopes) {
            for (int m = k + 1; m < n; ++m) {
                const double T = E[m] - Ek;
                const double T2 = T * T;
                const double a = C - T2;
                const double d = a * a + D * T2;
                sum += wJ[m] * T / d;
            }
        } else if (!three) {
            // dK/dC = -2 T / (C + T^2)^3.
            for (int m = k + 1; m < n; ++m) {
                const double T = E[m] - Ek;
                const double d = C + T * T;
                const double g = wJ[m] * T / (d * d);
                sum += g;
                sumC -= 2 * g / d;
            }
        } else {
            // With d = (C - T^2)^2 + D T^2: dK/dC = -2 (C - T^2) T / d^2, dK/dD = -T^2 T / d^2.
            for (int m = k + 1; m < n; ++m) {
                const double T = E[m] - Ek;
                const double T2 = T * T;
                const double a = C - T2;
                const double d = a * a + D * T2;
                const double g = wJ[m] * T / d;
                sum += g;
                sumC -= 2 * a * g / d;
                sumD -= T2 * g / d;
            }
        }
        // Results go to the data point's own index, so the waves keep the data's order; with the
        // two-parameter kind sumD stays 0.
        const std::size_t i = std::size_t(point[k]);
        values_.Y[i] = sum;
        if (slopes) {
            slopeC_.Y[i] = sumC;
            slopeD_.Y[i] = sumD;
        }
    }
    valuesValid_ = true;
    valuesC_ = C;
    valuesD_ = D;
    if (slopes) {
        slopesValid_ = true;
        slopesC_ = C;
        slopesD_ = D;
    }
}

} // namespace ordexa::background
