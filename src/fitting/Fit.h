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
// Implementation files by topic: Fit.cpp (binding, cost, limits, pre-search), FitQuad.cpp (the
// quad-searching method), FitSimplex.cpp (the simplex), FitPreSearch.cpp (the position pre-search).
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace ordexa {

class TCurve;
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
