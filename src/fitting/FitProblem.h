#pragma once
// The problem a fit method works on: the curve whose coefficients move, the data it is fitted to, and
// the table of its coefficients as the run found them (where each value lives, its limits, whether
// the fit may vary it).
#include <vector>

namespace ordexa {

class TCurve;
class TWave;

struct TFitCoef {
    double* value;
    double lower;
    double upper;
    bool active; // neither fixed nor calculated: the fit varies it
    bool pos;    // the name contains "pos"
    bool wid;    // the name contains "wid"
};

class TFitProblem {
public:
    TFitProblem() = default;
    // Reads the coefficient table of `curve` for fitting `data` (both must outlive the problem).
    // EOrdexaError for a coefficient the curve does not give.
    TFitProblem(TCurve& curve, const TWave& data);

    TCurve* curve() const { return curve_; }
    const TWave* data() const { return data_; }
    std::vector<TFitCoef>& coefs() { return coefs_; }
    const std::vector<TFitCoef>& coefs() const { return coefs_; }
    int count() const { return int(coefs_.size()); }
    // The indexes of the coefficients the fit varies, ascending.
    std::vector<int> activeCoefs() const;

    // The value moved into coefficient index's finite limits.
    double clamped(double value, int index) const;
    // Whether the model's independent parameters lie within their limits (always for other curves).
    bool indPrmInside() const;

private:
    TCurve* curve_ = nullptr;
    const TWave* data_ = nullptr;
    std::vector<TFitCoef> coefs_;
};

} // namespace ordexa
