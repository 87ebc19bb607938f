#pragma once
// The adaptive azimuth step of diffraction maps: near the surface normal (small polar angles) a circle
// of constant polar angle is short, so fewer azimuth points are needed; the step grows as 1/polar.
#include <string>
#include <vector>

namespace ordexa {

class TXPD;

// refPol * refAzStep / |pol|, clamped to [minAzStep, maxAzStep]; maxAzStep at pol = 0.
double computeAdaptiveAzStep(double pol, double refPol, double refAzStep, double minAzStep, double maxAzStep);

struct AzStepRow {
    double pol = 0;      // polar angle of the row
    double step = 0;     // azimuth step, a whole multiple of the minimum step
    double rawStep = 0;  // the step before rounding
    long long count = 0; // azimuth points of the row
};

struct AzStepPlan {
    bool usable = false; // false when the scan parameters do not describe an adaptive plan
    std::vector<AzStepRow> rows;
    long long total = 0;
};

// The plan of a diffraction scan from its set-up parameters (frPrm1 reference polar angle, frAzStep
// minimum step, frPrm3 maximum step, the frPol* and frAz* ranges).
AzStepPlan planAdaptiveAzSteps(const TXPD& scan);
// The listing of the plan as the set-up view shows it ("Az step vs. Pol angle"), lines joined with
// CR LF.
std::string azStepListing(const AzStepPlan& plan);

} // namespace ordexa
