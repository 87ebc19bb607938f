/*
 * Reads each coefficient of a curve once into a table holding a pointer to its value, its limits
 * and flags for whether a fit may vary it. clamped and activeCoefs answer from that table, and
 * indPrmInside asks the multi-peak model.
 */
#include "fitting/FitProblem.h"

#include "fitting/Curve.h"
#include "fitting/MultiPeakCurve.h"
#include "support/Errors.h"

#include <cmath>
#include <string>

namespace ordexa {

namespace {

bool nameContains(TCurve& curve, int index, const char* part) {
    const std::string* name = curve.getCoefName(index);
    return name && name->find(part) != std::string::npos;
}

} // namespace

TFitProblem::TFitProblem(TCurve& curve, const TWave& data) : curve_(&curve), data_(&data) {
    // This is null for curves that are not multi-peak, so none of their coefficients count as
    // calculated.
    auto* model = dynamic_cast<TMultiPeakCurve*>(&curve);
    const int n = curve.coefCount;
    coefs_.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        TFitCoef c{};
        c.value = curve.getCoef(i);
        if (!c.value)
            throw EOrdexaError("The curve \"" + curve.name + "\" has no coefficient " + std::to_string(i));
        const double* lower = curve.getCoefMin(i);
        const double* upper = curve.getCoefMax(i);
        const bool* fixed = curve.getCoefFix(i);
        // A missing limit becomes an infinity, which clamped treats as no bound.
        c.lower = lower ? *lower : -INFINITY;
        c.upper = upper ? *upper : INFINITY;
        const bool calculated = model && model->isCalculated(i);
        // A missing fix flag counts as free.
        c.active = !(fixed && *fixed) && !calculated;
        c.pos = nameContains(curve, i, "pos");
        c.wid = nameContains(curve, i, "wid");
        coefs_.push_back(c);
    }
}

std::vector<int> TFitProblem::activeCoefs() const {
    std::vector<int> active;
    for (std::size_t i = 0; i < coefs_.size(); ++i)
        if (coefs_[i].active)
            active.push_back(int(i));
    return active;
}

double TFitProblem::clamped(double value, int index) const {
    const TFitCoef& c = coefs_[std::size_t(index)];
    // Limits [0, 5] turn -2 into 0 and 7 into 5. A NaN value passes through unchanged because
    // every comparison with it is false.
    if (std::isfinite(c.lower) && value < c.lower)
        return c.lower;
    if (std::isfinite(c.upper) && value > c.upper)
        return c.upper;
    return value;
}

bool TFitProblem::indPrmInside() const {
    if (auto* model = dynamic_cast<const TMultiPeakCurve*>(curve_))
        return model->checkIndPrmLimits();
    return true;
}

} // namespace ordexa
