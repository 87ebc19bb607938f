/*
 * Turns a diffraction scan's set-up into one row per polar angle, each with an azimuth step
 * rounded to a whole multiple of the minimum and its point count, and renders the rows as a
 * tab-separated table.
 */
#include "data/AdaptiveAzStep.h"

#include "data/XPD.h"
#include "support/NumberText.h"

#include <algorithm>
#include <cmath>

namespace ordexa {

double computeAdaptiveAzStep(double pol, double refPol, double refAzStep, double minAzStep,
                             double maxAzStep) {
    // The formula would divide by zero at the normal, so the widest step is used instead.
    if (pol == 0)
        return maxAzStep;
    // The circle of a polar angle is as long on either side of the normal.
    const double step = refPol * refAzStep / std::fabs(pol);
    // For example, refPol 30, refAzStep 2 and pol 10 give 6, which is clamped to 5 when the
    // maximum is 5.
    return std::clamp(step, minAzStep, std::max(minAzStep, maxAzStep));
}

AzStepPlan planAdaptiveAzSteps(const TXPD& scan) {
    AzStepPlan plan;
    const double refPol = scan.getFrmFloat(frPrm1);
    const double minStep = std::fabs(scan.getFrmFloat(frAzStep));
    double maxStep = scan.getFrmFloat(frPrm3);
    const double polFrom = scan.getFrmFloat(frPolFrom);
    const double polTo = scan.getFrmFloat(frPolTo);
    const double polStep = std::fabs(scan.getFrmFloat(frPolStep));
    const double azRange = std::fabs(scan.getFrmFloat(frAzTo) - scan.getFrmFloat(frAzFrom));
    // Written as negated comparisons so that NaN parameters are rejected too.
    if (!(refPol > 0) || !(minStep > 0) || !(maxStep >= minStep) || !(polStep > 0) || !std::isfinite(azRange))
        return plan;
    const double lo = std::min(polFrom, polTo), hi = std::max(polFrom, polTo);
    if ((hi - lo) / polStep + 1 > double(TXPD::maxGridPoints))
        return plan;
    // The maximum is cut to a whole multiple of the minimum (7.5 with minimum 2 becomes 6), so a
    // rounded step never exceeds it.
    maxStep = std::floor(maxStep / minStep) * minStep;
    for (long long i = 0;; ++i) {
        const double angle = lo + double(i) * polStep;
        // The tolerance keeps the last angle when rounding puts lo + i * polStep just above hi.
        if (angle - 1e-6 > hi)
            break;
        AzStepRow row;
        row.pol = angle;
        row.rawStep = computeAdaptiveAzStep(angle, refPol, minStep, minStep, maxStep);
        row.step = roundHalfEven(row.rawStep / minStep) * minStep;
        // Both ends of the range count: a 90 degree range with step 6 gives 15 intervals and 16
        // points.
        row.count = (long long)std::ceil(azRange / row.step) + 1;
        plan.total += row.count;
        plan.rows.push_back(row);
    }
    plan.usable = true;
    return plan;
}

std::string azStepListing(const AzStepPlan& plan) {
    std::string text = "Pol\tAzStep\t(AzStep)\tCount\r\n------\t------------\t-------------\t--------\r\n";
    for (const AzStepRow& row : plan.rows)
        text += F2S(8, 3, row.pol) + "\t" + F2S(8, 3, row.step) + "\t" + F2S(8, 3, row.rawStep) + "\t" +
                formatInt(row.count) + "\r\n";
    text += "\t\t\t--------\r\n\t\tTotal\t" + formatInt(plan.total);
    return text;
}

} // namespace ordexa
