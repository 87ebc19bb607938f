#include "fitting/Fit.h"

#include "support/Progress.h"
#include "waves/Wave.h"
#include "fitting/Curve.h"
#include "fitting/CurveVar.h"
#include "fitting/MultiPeakCurve.h"
#include "support/Errors.h"

#include <cmath>

namespace ordexa {

namespace {

bool nameContains(TCurve& curve, int index, const char* part) {
    const std::string* name = curve.getCoefName(index);
    return name && name->find(part) != std::string::npos;
}

} // namespace

double TFit::getError(const TWave* aData) {
    if (!aData || !fitCurve) {
        err = 0;
        return 0;
    }
    // A model and the data-dependent shapes evaluate at the points they were updated with, which
    // are the data's points; every other curve is evaluated at X.
    const bool byIndex =
        dynamic_cast<TMultiPeakCurve*>(fitCurve) != nullptr || dynamic_cast<TCurveVar*>(fitCurve) != nullptr;
    const int n = aData->N();
    const double* X = aData->X.data();
    const double* Y = aData->Y.data();
    double sum = 0;
    if (byIndex) {
        for (int i = 0; i < n; ++i) {
            const double r = Y[i] - fitCurve->getYbyIndex(i);
            sum += r * r;
        }
    } else {
        for (int i = 0; i < n; ++i) {
            const double r = Y[i] - fitCurve->getY(X[i]);
            sum += r * r;
        }
    }
    err = sum;
    return sum;
}

bool TFit::ensureRange(double& prm, int coefIndex) {
    if (!fitCurve)
        return false;
    const double* lower = fitCurve->getCoefMin(coefIndex);
    const double* upper = fitCurve->getCoefMax(coefIndex);
    // Infinite limits never clamp; a NaN limit compares false and never clamps either.
    if (lower && std::isfinite(*lower) && prm < *lower) {
        prm = *lower;
        return true;
    }
    if (upper && std::isfinite(*upper) && prm > *upper) {
        prm = *upper;
        return true;
    }
    return false;
}

double TFit::clamped(double value, int index) const {
    const Coef& c = coefs_[std::size_t(index)];
    if (std::isfinite(c.lower) && value < c.lower)
        return c.lower;
    if (std::isfinite(c.upper) && value > c.upper)
        return c.upper;
    return value;
}

void TFit::readCoefs() {
    auto* model = dynamic_cast<TMultiPeakCurve*>(fitCurve);
    const int n = fitCurve->coefCount;
    coefs_.clear();
    coefs_.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        Coef c{};
        c.value = fitCurve->getCoef(i);
        if (!c.value)
            throw EOrdexaError("The curve \"" + fitCurve->name + "\" has no coefficient " +
                               std::to_string(i));
        const double* lower = fitCurve->getCoefMin(i);
        const double* upper = fitCurve->getCoefMax(i);
        const bool* fixed = fitCurve->getCoefFix(i);
        c.lower = lower ? *lower : -INFINITY;
        c.upper = upper ? *upper : INFINITY;
        const bool calculated = model && model->isCalculated(i);
        c.active = !(fixed && *fixed) && !calculated;
        c.pos = nameContains(*fitCurve, i, "pos");
        c.wid = nameContains(*fitCurve, i, "wid");
        coefs_.push_back(c);
    }
}

void TFit::beginRun(const TWave* aData) {
    doStop = false;
    outcome = TFitOutcome::none;
    errorText.clear();
    data = aData;
    if (!fitCurve)
        throw EOrdexaError("No curve to fit");
    if (!aData)
        throw EOrdexaError("No data to fit");
    readCoefs();
}

TFitOutcome TFit::guarded(const std::function<TFitOutcome()>& body) {
    try {
        outcome = body();
    } catch (const std::exception& e) {
        // The coefficients stay as they are; the caller learns that the run failed, never that it
        // finished.
        outcome = TFitOutcome::failed;
        errorText = e.what();
        throw;
    } catch (...) {
        outcome = TFitOutcome::failed;
        errorText = "Unknown error during the fit";
        throw;
    }
    return outcome;
}

bool TFit::indPrmInside() const {
    if (auto* model = dynamic_cast<const TMultiPeakCurve*>(fitCurve))
        return model->checkIndPrmLimits();
    return true;
}

void TFit::reportStep(double percent) {
    if (onFit)
        onFit(*this);
    if (isUserBreak(currentProgress().FitEvent(percent)))
        doStop = true;
}

bool TFit::zeroOrQuiet(double ePrev, int& quiet) {
    if (err == 0)
        return true;
    derr = std::abs((ePrev - err) / err);
    if (derr >= derrStop)
        quiet = 0;
    else
        ++quiet; // also for a NaN change: a NaN cost never keeps a run going
    return false;
}

} // namespace ordexa
