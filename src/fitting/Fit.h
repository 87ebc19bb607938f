#pragma once
// TFit: least-squares fitting of a curve's free coefficients to a data wave. The cost is the plain
// sum of squared residuals (no weights). Two minimisers: the quad-searching method (coordinate-wise
// parabolic steps, then a parabolic line search along the combined step) and the downhill simplex;
// an optional position pre-search shifts all peak positions together before either.
//
// Fixed and calculated coefficients are never varied; every trial value is clamped into its
// coefficient's limits; a trial that raises the cost is undone. A run reports each step through
// onFit and the progress callback, and ends after the step in progress when stop() is called or the
// progress callback reports a user break.
//
// A third minimiser, Levenberg-Marquardt (fitLM), works on the residuals with the Jacobian of the
// model: closed-form derivatives for the built-in shapes, differences where a shape or expression has
// none (TFitJacobian). A step whose first trial fails is corrected for the model's curvature (geodesic
// acceleration). It ends by its own tests, at the limits of double
// precision rather than at derrStop: the cost no longer falls by more than a relative 1e-10 while the
// step is below a relative 1e-9, or the step is below a relative 1e-12, or no damping finds a lower
// cost, or the gradient is orthogonal to the residuals. A run that reaches 1000 steps starts once more
// from the start with another damping (up to 1000 steps more; the better end counts). Afterwards it
// leaves the covariance and standard errors of the free coefficients in `uncertainty`.
//
// The minimisers are fit methods (fitting/FitMethod.h), one per file: FitQuad.cpp, FitSimplex.cpp,
// FitLM.cpp. TFit binds the problem (fitting/FitProblem.h), runs a method on it and keeps the run's
// state, which the step handler reads. Other files: Fit.cpp (binding, cost, limits, the run),
// FitPreSearch.cpp (the position pre-search), FitUncertainty.cpp (covariance and standard errors).
#include "fitting/FitProblem.h"
#include "fitting/FitResult.h"

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace ordexa {

class IFitMethod;
class TCurve;
class TFitJacobian;
class TWave;

class TFit {
public:
    static constexpr int maxSteps = 1000;

    // The data being fitted (not owned). For a multi-peak model or a TCurveVar it must have the
    // points the curve was last updated with, since the cost evaluates the curve by point index.
    const TWave* data = nullptr;
    bool doStop = false;
    // The curve whose coefficients are fitted (not owned).
    TCurve* fitCurve = nullptr;
    int iteration = 0;
    double err = 0;
    double derr = 0;
    // 0 means "never": only the step limit, a zero cost or stop end the run.
    double derrStop = 1e-4;
    // Called after every step; may be empty.
    std::function<void(TFit&)> onFit;

    TFitOutcome outcome = TFitOutcome::none;
    // The message of the error that ended the last run ("" otherwise).
    std::string errorText;

    TFit() = default;
    explicit TFit(TCurve* curve) : fitCurve(curve) {}
    TFit(const TFit&) = delete;
    TFit& operator=(const TFit&) = delete;

    // Binds aData and runs the method on it. The best coefficients found stay in fitCurve; the result
    // (also left in outcome, err, iteration and, from the methods that estimate it, uncertainty) says
    // how the run ended. An error inside the run sets outcome to failed and errorText, and is thrown
    // on.
    TFitResult run(const IFitMethod& method, const TWave* aData);

    // The three methods, each run() with its method.
    // The quad-searching method.
    TFitOutcome fit(const TWave* aData);
    // The downhill simplex. Leaves the lowest vertex in fitCurve.
    TFitOutcome fitSimplex(const TWave* aData);
    // Levenberg-Marquardt; fills `uncertainty`.
    TFitOutcome fitLM(const TWave* aData);
    // Fills `uncertainty` for the coefficients as they stand against aData (after any method).
    void estimateUncertainty(const TWave* aData);
    TFitUncertainty uncertainty;

    // Shifts all free "pos" coefficients together to the best of 21 places across the data's X range
    // (or leaves them where they were when no place is better).
    void fitPosition(const TWave* aData);

    void stop() { doStop = true; }

    // The sum of squared residuals against aData (0 without data); also stored in err. A curve that
    // evaluates by index must have been updated with aData's points.
    double getError(const TWave* aData);
    // Moves the value into coefficient coefIndex's finite limits; true when it moved it.
    bool ensureRange(double& prm, int coefIndex);
    // One parabolic step on coefficient coefIndex, whose value prm references; d is its step, adapted.
    void findQ(double& prm, double& d, int coefIndex);
    // One parabolic line search along d (one entry per coefficient), which is scaled in place.
    void findQD(std::vector<double>& d);

    // The simplex draws the signs of its first displacements from this generator. It is seeded once
    // (fixed seed) and not reseeded per run.
    void seedRandom(unsigned seed) { random_.seed(seed); }

    // --- what the methods use during a run ---------------------------------------------------------

    // The problem of the run in progress (or of the last one).
    TFitProblem& problem() { return problem_; }
    const TFitProblem& problem() const { return problem_; }
    std::mt19937& random() { return random_; }
    // Calls onFit and reports percent to the progress callback; a user break sets doStop.
    void reportStep(double percent);
    // The result of a run that ended so, at the cost and step count the run has reached.
    TFitResult resultOf(TFitOutcome end) const { return {end, err, iteration, std::nullopt}; }
    // derr and the quiet-step counter after a step that ended with cost `err` from ePrev; true when
    // the cost is exactly 0.
    bool zeroOrQuiet(double ePrev, int& quiet);
    // Fills `uncertainty` from the transposed Jacobian (columns() x points(), column-major) of the
    // coefficients as they stand and their cost (FitUncertainty.cpp).
    void uncertaintyFrom(TFitJacobian& jacobian, const double* Jt, double chi2);

private:
    // Binds aData, resets the run state and reads the coefficient table of fitCurve.
    void beginRun(const TWave* aData);
    // Runs body and records its outcome; an error becomes outcome failed and is thrown on.
    TFitOutcome guarded(const std::function<TFitOutcome()>& body);

    TFitProblem problem_;
    std::mt19937 random_{20260101u};
};

} // namespace ordexa
