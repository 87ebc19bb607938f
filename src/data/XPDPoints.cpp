// Point values of a scan: one number per grid point (an expression, a quantity of the fit model, or a
// peak coefficient), cached in the spectrum's `area`, and scans through the grid of those numbers.
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/TextUtils.h"

#include <cmath>

namespace ordexa {

// The value is cached in the wave's area. A compiled expression wins; otherwise peak -1 selects a
// model quantity and any other peak a quantity of that peak. A NaN cache counts as not computed,
// so a NaN point is worked out again on every call.
double TXPD::getPoint(int azIndex, int polIndex, int regIndex, int peak, int prm) {
    TWave* w = getWaveByIndex(azIndex, polIndex, regIndex);
    if (!w)
        return TWave::NaN;
    if (!std::isnan(w->area))
        return w->area;
    double value = TWave::NaN;
    if (TXPSRegion* region = getRegion(regIndex)) {
        TMultiPeakCurve& model = region->fitcurve;
        if (fitExp) {
            // The model is pointed at this spectrum and the bound variables filled first, so the
            // expression sees this point's angles and energies.
            model.assignWave(w);
            loadPointVars(azIndex, polIndex, regIndex);
            try {
                value = fitExp.evaluate();
            } catch (const EEvaluationError&) {
                value = TWave::NaN;
            }
        } else if (peak == -1) {
            // Negative quantities come from the model even without a fit; non-negative ones need
            // fit coefficients.
            if (prm < 0 || !w->fitCoefs.empty()) {
                model.assignWave(w);
                value = model.getPrm(prm);
            }
        } else if (!w->fitCoefs.empty()) {
            // A negative prm picks the peak's parameter -prm - 1 (-1 gives 0); otherwise the
            // stored coefficient at the model's index is read, and an index outside them gives
            // NaN.
            if (prm < 0) {
                model.assignWave(w);
                if (TCurve* curve = model.getPeak(peak))
                    value = curve->getPrm(-prm - 1);
            } else {
                const int index = model.getIndex(peak, prm);
                if (index >= 0 && index < int(w->fitCoefs.size()))
                    value = w->fitCoefs[std::size_t(index)];
            }
        }
    }
    w->area = value;
    return value;
}

void TXPD::loadPointVars(int azIndex, int polIndex, int regIndex) {
    pointPol = getPolAngle(polIndex);
    pointAz = getAzAngle(azIndex);
    const TXPSRegion* region = getRegion(regIndex);
    // For CIS scans the azimuth value is the excitation energy. With a binding axis EStart is a
    // binding energy, e.g. Ep 1486.6 and start 284.6 give Ek 1202.0.
    pointEp = typ == rtCIS ? pointAz : region ? region->EExcit : 0;
    const double start = region ? region->EStart : 0;
    const bool binding = region && region->AxisBind;
    pointEk = binding ? pointEp - start : start;
    pointEb = binding ? start : pointEp - start;
}

void TXPD::loadPointVars() {
    loadPointVars(az, pol, reg);
}

void TXPD::computeArea() {
    // Below -9 every polar row is divided by the mean of its non-NaN values, e.g. 2, 4, NaN give
    // 0.667, 1.333, NaN; a mean of 0 becomes 1. Otherwise only the caches are filled.
    const bool normalizeRows = getFrmFloat(frPolComp) < -9;
    std::vector<double> values;
    for (int p = 0; p < getWaveCount(); ++p) {
        const int n = getWaveCount(p);
        values.assign(std::size_t(n), TWave::NaN);
        double sum = 0;
        int count = 0;
        for (int a = 0; a < n; ++a) {
            values[std::size_t(a)] = getPoint(a, p, reg, fitpeak, fitprm);
            if (!std::isnan(values[std::size_t(a)])) {
                sum += values[std::size_t(a)];
                ++count;
            }
        }
        double mean = count ? sum / count : 0;
        if (mean == 0)
            mean = 1;
        if (!normalizeRows || count == 0)
            continue;
        for (int a = 0; a < n; ++a)
            if (!std::isnan(values[std::size_t(a)]))
                if (TWave* w = getWaveByIndex(a, p, reg))
                    w->area = values[std::size_t(a)] / mean;
    }
}

void TXPD::clearArea() {
    for (int p = 0; p < getWaveCount(); ++p)
        for (int a = 0; a < getWaveCount(p); ++a)
            if (TWave* w = getWaveByIndex(a, p, reg))
                w->area = TWave::NaN;
}

std::unique_ptr<TWave> TXPD::getScan(int scanType, int azIndex, int polIndex, int regIndex) {
    // Type 0 runs along row polIndex (x is Az, or the 1-based index for rtMC), type 1 across polar
    // rows at azIndex (x is Pol); NaN values are left out.
    if (scanType != 0 && scanType != 1)
        return nullptr;
    auto scan = std::make_unique<TWave>();
    if (scanType == 0) {
        for (int a = 0; a < getWaveCount(polIndex); ++a) {
            const TWave* w = getWaveByIndex(a, polIndex, regIndex);
            if (!w)
                continue;
            const double value = getPoint(a, polIndex, regIndex, fitpeak, fitprm);
            if (!std::isnan(value))
                scan->add(typ == rtMC ? a + 1 : w->Az, value);
        }
    } else {
        for (int p = 0; p < getWaveCount(); ++p) {
            const TWave* w = getWaveByIndex(azIndex, p, regIndex);
            if (!w)
                continue;
            const double value = getPoint(azIndex, p, regIndex, fitpeak, fitprm);
            if (!std::isnan(value))
                scan->add(w->Pol, value);
        }
    }
    scan->setFullRange();
    return scan;
}

void TXPD::setPointExpression(std::string_view text, int regIndex) {
    // Dropped first, so a missing region or failed compile leaves no expression.
    fitExp.reset();
    TXPSRegion* region = getRegion(regIndex);
    if (!region)
        throw EExpressionError("The scan has no region " + std::to_string(regIndex) +
                               " for a point expression");
    fitExp = region->fitcurve.compileExpression(text, pointVariables());
}

std::vector<std::pair<std::string, double*>> TXPD::pointVariables() {
    // The pointers point into this object, so a compiled expression reads whatever loadPointVars
    // last stored.
    return {
        {"P", &pointPol},     {"Pol", &pointPol},  {PolTitle, &pointPol}, {"A", &pointAz},
        {"Az", &pointAz},     {AzTitle, &pointAz}, {"hv", &pointEp},      {"Ep", &pointEp},
        {"Eexcit", &pointEp}, {"Ek", &pointEk},    {"Ekin", &pointEk},    {"Eb", &pointEb},
        {"Ebind", &pointEb},
    };
}

void TXPD::applyPointValueSettings() {
    const TXPSRegion* region = getRegion(reg);
    const int peaks = region ? region->fitcurve.peakCount() : 0;
    int entry = getFrmInt(frPeak);
    if (entry < 0 || entry > peaks)
        entry = 0;
    // Entry 0 selects the model quantities (fitpeak -1) and entry k peak k - 1; an entry outside
    // 0..peaks becomes 0.
    fitpeak = entry - 1;
    // The quantity list: six model quantities, or "Area" and the peak's coefficients.
    const int quantities =
        fitpeak == -1 ? 6 : 1 + (region ? region->fitcurve.getPeak(fitpeak)->coefCount : 0);
    int quantity = getFrmInt(frPeakPrm);
    if (quantity <= 0 || quantity >= quantities)
        quantity = 0;
    // Model quantities map 0..5 to prm -5..0; for a peak, 0 gives -1 and k gives coefficient k -
    // 1.
    fitprm = fitpeak == -1 ? quantity - 5 : quantity - 1;
    fitExp.reset();
    const std::string text = getFrmVar(frFitExp).toText();
    // A text that fails to compile leaves no expression, so points fall back to the selected
    // quantity.
    if (!trimView(text).empty() && region) {
        try {
            setPointExpression(text, reg);
        } catch (const EExpressionError&) {
            fitExp.reset();
        }
    }
}

} // namespace ordexa
