/*
 * Derives the scan set-up view's rules from the scan kind and from parameters read through the
 * binder by slot. The point counts come from From, To and Step and fall back to "?" on any
 * unusable value or exception. The grid count may write a corrected sign into the binder and then
 * count again. The adaptive defaults and the optimisation checks read the same slots, with frAzTo
 * holding the "Move with" choice.
 */
#include "ui/logic/ScanSetupRules.h"

#include "data/ScanSetup.h"
#include "data/AdaptiveAzStep.h"
#include "support/NumberText.h"
#include "ui/logic/VokData.h"

#include <cmath>

namespace ordexa {

namespace {

// The fallback handed to getReal, so that a value the binder cannot give shows up in the isnan
// checks below.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double real(TVokData& binder, int field) {
    return binder.getReal(setupSlot(field), kNaN);
}

// "Move with": 0 the photon energy, 1 PM, 2 PG.
int optimisationAxis(TVokData& binder) {
    return int(binder.getReal(setupSlot(frAzTo), 0));
}

} // namespace

TScanSetupLayout scanSetupLayout(const TXPD& scan, bool manualAxis) {
    TScanSetupLayout l;
    l.azCaption = scan.AzTitle;
    l.polCaption = scan.PolTitle;
    switch (scan.typ) {
    case rtAcq:
    case rtEdac:
        l.header = "type: XPD measurement";
        l.angles = l.adaptive = true;
        // Only an acquisition scan with the motor-program manipulator disables the adaptive check
        // box; an Edac scan keeps it enabled.
        l.adaptiveEnabled = !(scan.typ == rtAcq && manualAxis);
        break;
    case rtCIS:
        l.header = "type: E(excit) scan";
        l.photonRange = true;
        break;
    case rtMC:
        l.header = "type: PG+PM scan";
        l.angles = l.sequence = true;
        // The columns say what the map moves: its rows (polar fields) are PG positions, its points
        // (azimuth fields) PM positions.
        l.azCaption = TXPD::mcAzimuthQuantity;
        l.polCaption = TXPD::mcPolarQuantity;
        break;
    case rtMC1D:
        l.header = "type: PG+PM optimalization routine";
        l.sequence = l.maxSequence = l.monochromator = true;
        l.delayCaption = "Extra delay";
        break;
    case rtTS:
        l.header = "type: time sequence scan";
        l.sequence = l.maxSequence = true;
        l.delayCaption = "Sequence delay";
        break;
    }
    return l;
}

std::string gridPointsText(TVokData& binder, const TXPD& scan, int changedSlot, bool adaptive) {
    try {
        // A sign fixed once makes the count positive; the limit only guards against a binder that
        // would not take the fix.
        for (int attempt = 0; attempt < 4; ++attempt) {
            const double a = real(binder, frAzStep), p = real(binder, frPolStep);
            if (std::isnan(a) || std::isnan(p) || a == 0 || p == 0)
                return "?";
            // E.g. From 0, To 90, Step 10: trunc(9 + 0.001) + 1 = 10 points; the 0.001 keeps a
            // quotient such as 8.9999999 from losing a point.
            const double nAz = std::trunc((real(binder, frAzTo) - real(binder, frAzFrom)) / a + 0.001) + 1;
            const double nPol = std::trunc((real(binder, frPolTo) - real(binder, frPolFrom)) / p + 0.001) + 1;
            if (!std::isfinite(nAz) || !std::isfinite(nPol))
                return "?";
            // A negative count means From and To run against the step's sign; e.g. From 90, To 0,
            // Step 10 gives trunc(-8.999) + 1 = -7. The azimuth is fixed first when both are
            // negative.
            if (nAz < 0 || nPol < 0) {
                const bool azimuth = nAz < 0;
                const int from = azimuth ? frAzFrom : frPolFrom, to = azimuth ? frAzTo : frPolTo;
                const int step = azimuth ? frAzStep : frPolStep;
                if (changedSlot == setupSlot(step))
                    binder.swap(setupSlot(from), setupSlot(to));
                else
                    binder.setValue(setupSlot(step), TFrmValue(-(azimuth ? a : p)));
                // Counts again with the value just written back to the binder.
                continue;
            }
            if (adaptive) {
                const AzStepPlan plan = planAdaptiveAzSteps(scan);
                // The adaptive plan's total replaces the grid product, but only once both signs
                // are right.
                return plan.usable ? formatInt(plan.total) : "?";
            }
            return formatGeneral(nAz) + " x " + formatGeneral(nPol) + " = " + formatGeneral(nAz * nPol);
        }
    } catch (const std::exception&) {
    }
    return "?";
}

std::string photonPointsText(TVokData& binder) {
    try {
        const double step = real(binder, frAzStep);
        if (std::isnan(step) || step == 0)
            return "?";
        // E.g. From 400, To 410, Step 2.5 gives round(5) = 5 points; the count is rounded half to
        // even, not truncated as in the grid.
        const double n = roundHalfEven((real(binder, frAzTo) - real(binder, frAzFrom)) / step + 1);
        return std::isfinite(n) ? formatGeneral(n) : "?";
    } catch (const std::exception&) {
        return "?";
    }
}

void fillAdaptiveDefaults(TVokData& binder, bool valid) {
    // Nothing changes for an accepted scan, when frPrm4 is not set, or when frPrm1 already holds a
    // non-zero value, so an entry the user made is not overwritten.
    if (valid || !frmBool(binder.getValue(setupSlot(frPrm4))) || binder.getReal(setupSlot(frPrm1), 0) != 0)
        return;
    binder.setValue(setupSlot(frPrm1), binder.getValue(setupSlot(frPolTo)));
    binder.setValue(setupSlot(frPrm3), TFrmValue(10 * binder.getReal(setupSlot(frPolStep), 0)));
}

std::string optimisationAxisName(TVokData& binder) {
    const int choice = optimisationAxis(binder);
    // Any value other than 1 or 2, including the fallback 0, names the photon energy.
    return choice == 1 ? "PM" : choice == 2 ? "PG" : "E";
}

bool optimisationFromInRange(TVokData& binder, const TScanLimits& limits) {
    const TLimit& limit = limits.mono(optimisationAxis(binder));
    const double from = real(binder, frAzFrom);
    // The limits are inclusive; a From that reads as NaN fails both comparisons and counts as out
    // of range.
    return from >= limit.min && from <= limit.max;
}

} // namespace ordexa
