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
// none (TFitJacobian). It ends by its own tests, at the limits of double
// precision rather than at derrStop: the cost no longer falls by more than a relative 1e-10 while the
// step is below a relative 1e-9, or the step is below a relative 1e-12, or no damping finds a lower
// cost, or the gradient is orthogonal to the residuals. Afterwards it leaves
// the covariance and standard errors of the free coefficients in `uncertainty`.
//
// Implementation files by topic: Fit.cpp (binding, cost, limits, pre-search), FitQuad.cpp (the
// quad-searching method), FitSimplex.cpp (the simplex), FitPreSearch.cpp (the position pre-search),
// FitLM.cpp (Levenberg-Marquardt), FitUncertainty.cpp (covariance and standard errors).
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace ordexa {

class TCurve;
class TFitJacobian;
class TWave;

// How the last run ended.
enum class TFitOutcome {
    none,      // no run yet
    converged, // the relative cost change stayed below derrStop long enough
    zeroCost,  // the cost reached exactly 0
    stepLimit, // 1000 steps (quad) or iterations (simplex)
    stopped,   // stop() or a user break
    failed,    // an error ended the run; errorText holds it
};

// Why a coefficient has no standard error.
namespace coefError {
inline constexpr const char* fixed = "fixed";
inline constexpr const char* atLowerLimit = "at its lower limit";
inline constexpr const char* atUpperLimit = "at its upper limit";
inline constexpr const char* noEffect = "does not change the model";
inline constexpr const char* singular = "singular matrix";
inline constexpr const char* noFreedom = "no more data points than free coefficients";
inline constexpr const char* noFit = "no fit";
} // namespace coefError

// The standard error of one coefficient, or NaN and the reason why there is none.
struct TCoefError {
    double error = NAN;
    std::string reason;
};

// What a fit leaves besides the coefficients: chi^2 (the sum of squared residuals), reduced chi^2
// (chi^2 / (points - free coefficients)), and the covariance of the free coefficients, scaled by the
// reduced chi^2 as for unknown, equal point errors. A coefficient resting on a limit, or one that does
// not change the model, takes no part in the covariance; a calculated coefficient gets its error
// through its expression's slopes.
struct TFitUncertainty {
    int points = 0;
    int freeCount = 0;
    double chi2 = NAN;
    double reducedChi2 = NAN;
    // One entry per coefficient of the fitted curve.
    std::vector<TCoefError> coef;
    // The coefficients the covariance rows and columns belong to, and the matrix, row by row.
    std::vector<int> covIndex;
    std::vector<double> covariance;
    // Why there is no covariance at all ("" when there is one).
    std::string reason;

    // The covariance of coefficients a and b; NaN when either takes no part.
    double covarianceOf(int a, int b) const;
};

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

    // The quad-searching method. The best coefficients found stay in fitCurve, their cost in err.
    // An error inside the run sets outcome to failed and errorText, and is thrown on.
    TFitOutcome fit(const TWave* aData);
    // The downhill simplex. Leaves the lowest vertex in fitCurve and its cost in err.
    TFitOutcome fitAmeba(const TWave* aData);
    // Levenberg-Marquardt. Leaves the best coefficients in fitCurve, their cost in err, and fills
    // `uncertainty`. An error inside the run sets outcome to failed and errorText, and is thrown on.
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

private:
    struct Coef {
        double* value;
        double lower;
        double upper;
        bool active; // neither fixed nor calculated
        bool pos;    // the name contains "pos"
        bool wid;    // the name contains "wid"
    };

    // Binds aData, resets the run state and reads the coefficient table of fitCurve.
    void beginRun(const TWave* aData);
    void readCoefs();
    // Runs body and records its outcome; an error becomes outcome failed and is thrown on.
    TFitOutcome guarded(const std::function<TFitOutcome()>& body);
    bool indPrmInside() const;
    // Calls onFit and reports percent to the progress callback; a user break sets doStop.
    void reportStep(double percent);
    // derr and the quiet-step counter after a step that ended with cost `err` from ePrev; true when
    // the cost is exactly 0.
    bool zeroOrQuiet(double ePrev, int& quiet);

    double clamped(double value, int index) const;

    // Levenberg-Marquardt (FitLM.cpp).
    TFitOutcome runLM();
    std::vector<int> activeCoefs() const;
    // Fills `uncertainty` from the transposed Jacobian (columns() x points(), column-major) of the
    // coefficients as they stand and their cost (FitUncertainty.cpp).
    void uncertaintyFrom(TFitJacobian& jacobian, const double* Jt, double chi2);

    // The simplex (FitSimplex.cpp).
    double evalVertex(const std::vector<double>& vertex);
    double tryVertex(std::vector<std::vector<double>>& p, std::vector<double>& y, int ihi, double f);

    std::vector<Coef> coefs_;
    bool byIndex_ = false;
    std::mt19937 random_{20260101u};
    // Simplex state shared by its helpers.
    std::vector<char> participates_;
    std::vector<double> trial_;
    int mpts_ = 0;
};

} // namespace ordexa
