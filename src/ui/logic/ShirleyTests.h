#pragma once
// Three experimental iterative Shirley-type backgrounds for the "Shirley tests ..." dialog, each
// reporting every iteration so that the dialog can animate it and stop it. Development aids only:
// the backgrounds the fits use are those of the waves and the fit components.
//
// Each works on a spectrum in kinetic energy, X ascending, and gives the background B and the
// residual Y - B over the same X.
#include "waves/Wave.h"

#include <functional>
#include <vector>

namespace ordexa {

struct ShirleyTestResult {
    TWave background;
    TWave residual;
    int iterations = 0;
    double convergence = 0;
};

// Called at the start of every iteration with its number (1-based) and the background as it stands;
// false stops the run.
using ShirleyIteration = std::function<bool(int iteration, const std::vector<double>& background)>;

// The classic iteration with a start factor k, adapted until the background meets the left end.
ShirleyTestResult shirleyClassic(const TWave& src, double startFactor, const ShirleyIteration& onIteration = {});
// The integral over X, rescaled to meet both ends after every iteration; optionally never rising.
ShirleyTestResult shirleyClassic2(const TWave& src, bool monotonic, const ShirleyIteration& onIteration = {});

struct ShirleyCrossSection {
    int kernel = 0; // 0: 1 / (x^2/a + 1); 1: (1 - exp(-b x)) / (x^2/a + 1)
    double w = 0.001, a = 1, b = 1, c = 1;
    int iterations = 1;
    bool monotonic = false;
};
// The kernel of the cross-section variant at energy loss x.
double shirleyKernel(const ShirleyCrossSection& p, double x);
// The energy-loss cross-section weighted integral, rescaled like the classic 2 variant.
ShirleyTestResult shirleyCrossSection(const TWave& src, const ShirleyCrossSection& p,
                                      const ShirleyIteration& onIteration = {});

// How many points each end of the classic 2 and cross-section variants averages: N div 50 + 1, 1 to 10.
int shirleyEndPoints(int n);

} // namespace ordexa
