#include "fitting/Fit.h"

#include "fitting/Curve.h"
#include "fitting/CurveVar.h"
#include "fitting/FitMethod.h"
#include "fitting/MultiPeakCurve.h"
#include "support/Errors.h"
#include "support/Progress.h"
#include "waves/Wave.h"

#include <cmath>

namespace ordexa {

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

void TFit::beginRun(const TWave* aData) {
    doStop = false;
    outcome = TFitOutcome::none;
    errorText.clear();
    data = aData;
    if (!fitCurve)
        throw EOrdexaError("No curve to fit");
    if (!aData)
        throw EOrdexaError("No data to fit");
    problem_ = TFitProblem(*fitCurve, *aData);
}

TFitResult TFit::run(const IFitMethod& method, const TWave* aData) {
    TFitResult result;
    guarded([&] {
        beginRun(aData);
        result = method.run(*this);
        return result.outcome;
    });
    return result;
}

TFitOutcome TFit::fit(const TWave* aData) {
    return run(quadFitMethod(), aData).outcome;
}

TFitOutcome TFit::fitSimplex(const TWave* aData) {
    return run(simplexFitMethod(), aData).outcome;
}

TFitOutcome TFit::fitLM(const TWave* aData) {
    return run(levenbergMarquardtFitMethod(), aData).outcome;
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
