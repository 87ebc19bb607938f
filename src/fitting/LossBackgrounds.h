#pragma once
// The inelastic-loss backgrounds: at a point of kinetic energy E they add up what the spectrum holds
// at higher kinetic energy (lower binding energy), within the data's points.
//
//   Tougaard      the loss integral of the measured intensity J with a universal cross-section,
//                 B(E) = integral over T of K(T) J(E + T), T the energy loss:
//                 two parameters K(T) = B T / (C + T^2)^2, three K(T) = B T / ((C - T^2)^2 + D T^2);
//   active Shirley  the running integral of the model's peaks (not of the data) from the
//                 high-kinetic-energy end, so that the background's step follows the peaks as they
//                 are fitted.
//
// Both integrate by the trapezoid rule over the data points in the order of their kinetic energy,
// whatever order the X values come in.
#include "fitting/Axis.h"
#include "waves/Wave.h"

#include <vector>

namespace ordexa {

namespace background {

// The data's points in the order of rising kinetic energy, with their energies (up to a constant) and
// trapezoid weights.
class TKineticGrid {
public:
    // X in kinetic energy for axisKin, in binding energy for axisBind.
    void assign(const std::vector<double>& X, TAxis axis);
    int size() const { return int(point_.size()); }
    // The data point holding the k-th lowest kinetic energy.
    const std::vector<int>& point() const { return point_; }
    // Its kinetic energy (+X or -X), rising with k.
    const std::vector<double>& energy() const { return energy_; }
    // The trapezoid rule's weight of the k-th point over the whole grid.
    const std::vector<double>& weight() const { return weight_; }

    // out[i * outStride] = the trapezoid integral of f (f[i * fStride] at point i) from point i's
    // kinetic energy up to the highest, at every point; 0 at the highest. f and out must not overlap.
    void runningIntegral(const double* f, long fStride, double* out, long outStride) const;

private:
    std::vector<int> point_;
    std::vector<double> energy_;
    std::vector<double> weight_;
};

// Which universal cross-section: the two-parameter one ignores D.
enum class TougaardKind { twoParameter, threeParameter };

// The Tougaard loss integral of one spectrum per unit B, kept for the (C, D) it was last computed for:
// a fit that holds C and D fixed (the default) pays the O(n^2) sum once per data, not per evaluation.
// The results are waves over the data's X, so that a value between points interpolates as any cached
// background does.
class TTougaardIntegral {
public:
    void assign(const TWave& data, TAxis axis, TougaardKind kind);
    // The integral per unit B at every data point, in the data's order.
    const TWave& values(double C, double D);
    // Its derivatives with respect to C and D (D's all 0 for the two-parameter kind).
    const TWave& slopeC(double C, double D);
    const TWave& slopeD(double C, double D);

private:
    // Recomputes for (C, D): the values alone, or with the slopes.
    void compute(double C, double D, bool slopes);

    TKineticGrid grid_;
    TougaardKind kind_ = TougaardKind::twoParameter;
    // w_m J_m in the grid's order.
    std::vector<double> weighted_;
    TWave values_, slopeC_, slopeD_;
    // The (C, D) the values and the slopes belong to; none before the first computation.
    bool valuesValid_ = false, slopesValid_ = false;
    double valuesC_ = 0, valuesD_ = 0, slopesC_ = 0, slopesD_ = 0;
};

} // namespace background
} // namespace ordexa
