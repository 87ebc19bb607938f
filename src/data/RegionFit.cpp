#include "data/RegionFit.h"

#include "data/XPSRegion.h"
#include "fitting/Fit.h"
#include "fitting/FitMethod.h"
#include "fitting/FitProblem.h"
#include "fitting/MultiPeakCurve.h"
#include "support/Errors.h"
#include "support/TextLines.h"
#include "waves/Wave.h"

#include <cmath>
#include <vector>

namespace ordexa {

const IFitMethod& TFitSettings::fitMethod() const {
    return method ? *method : quadFitMethod();
}

double TFitSettings::derrStop() const {
    return stopExponent >= 11 ? 0 : std::pow(10.0, -stopExponent);
}

std::unique_ptr<TWave> fitDataOf(const TWave& spectrum, int reduction) {
    std::unique_ptr<TWave> w = spectrum.getRangeWave();
    if (!w)
        w = std::make_unique<TWave>();
    if (reduction > 1 && w->N() > 0) {
        std::unique_ptr<TWave> r = w->reduce(reduction);
        r->x1 = w->x1;
        r->x2 = w->x2;
        w = std::move(r);
    }
    sortWave(*w);
    return w;
}

std::string bindFitModel(TMultiPeakCurve& model, const TWave& spectrum, int reduction) {
    model.wave = fitDataOf(spectrum, reduction);
    model.loadCoefs(spectrum.fitCoefs);
    std::string error = model.compileExpressions();
    try {
        model.update(model.wave.get(), -1);
    } catch (const EOrdexaError& e) {
        // An expression that cannot be evaluated keeps its coefficient.
        if (error.empty())
            error = e.message();
    }
    return error;
}

void storeFittedValues(TWave& spectrum, TMultiPeakCurve& model) {
    model.saveCoefs(spectrum.fitCoefs);
    spectrum.area = model.getPrm(prmArea);
}

void readRegionFitModel(TXPSRegion& region, const std::filesystem::path& modelFile) {
    const TAxis axis = region.AxisBind ? axisBind : axisKin;
    region.fitcurve.axis = axis;
    if (!loadFitSettings(modelFile, region.fitcurve, false, axis))
        throw EOrdexaError("\"" + modelFile.string() + "\" is not a fit settings file");
    region.fitcurve.saveCoefs(region.DispData.fitCoefs);
}

void readRegionFitModelText(TXPSRegion& region, const std::string& text) {
    const TAxis axis = region.AxisBind ? axisBind : axisKin;
    region.fitcurve.axis = axis;
    if (!loadFitSettingsLines(splitLines(text), region.fitcurve, false, axis))
        throw EOrdexaError("The model text is not a fit settings file: its first line must be " +
                           std::string(fitSettingsHeader));
    region.fitcurve.saveCoefs(region.DispData.fitCoefs);
}

std::string regionFitProblem(const TXPSRegion& region) {
    if (region.fitcurve.peakCount() == 0)
        return "The region \"" + region.Title + "\" has no fit model";
    const std::unique_ptr<TWave> data = region.DispData.getRangeWave();
    if (!data || data->N() == 0)
        return "The region \"" + region.Title + "\" has no data to fit";
    return {};
}

void takeFittedValues(TMultiPeakCurve& model, const TMultiPeakCurve& fitted) {
    std::vector<double> values;
    fitted.saveCoefs(values);
    model.loadCoefs(values);
    try {
        model.update(model.wave.get(), -1);
    } catch (const EOrdexaError&) {
        // An expression that cannot be evaluated keeps its coefficient.
    }
}

std::unique_ptr<TMultiPeakCurve> copyBoundModel(const TMultiPeakCurve& model) {
    auto copy = std::make_unique<TMultiPeakCurve>();
    // The fit of the copy reads what the model's expressions read (a region's place in the fit
    // window's list): known before its expressions are compiled.
    for (const auto& [name, value] : model.variables())
        copy->setVariable(name, value);
    copy->copyComponentsFrom(model);
    if (model.wave)
        copy->update(model.wave.get(), -1);
    return copy;
}

TModelFit::TModelFit(const TMultiPeakCurve& bound, TFitSettings settings)
    : model_(copyBoundModel(bound)), settings_(settings) {}

TModelFit::~TModelFit() = default;

TFitResult runFit(TMultiPeakCurve& bound, const TFitSettings& settings, const std::function<void(TFit&)>& onStep) {
    TFit fit(&bound);
    fit.derrStop = settings.derrStop();
    fit.onFit = onStep;
    if (settings.quickPosition)
        fit.fitPosition(bound.wave.get());
    if (fit.doStop)
        return fit.resultOf(TFitOutcome::stopped);
    return fit.run(settings.fitMethod(), bound.wave.get());
}

TFitResult TModelFit::run(const std::function<void(TFit&)>& onStep) {
    return runFit(*model_, settings_, onStep);
}

std::string fitWarning(TMultiPeakCurve& model) {
    if (!model.wave)
        return {};
    const TFitProblem problem(model, *model.wave);
    std::vector<std::string> reasons;
    const int points = model.wave->N();
    const int free = int(problem.activeCoefs().size());
    if (free > points)
        reasons.push_back("has " + std::to_string(free) + " free coefficients but only " + std::to_string(points) +
                          " points, so the values are not determined");
    std::string atLimit;
    for (const int i : problem.activeCoefs()) {
        const TFitCoef& c = problem.coefs()[std::size_t(i)];
        const bool low = std::isfinite(c.lower) && *c.value <= c.lower;
        const bool high = std::isfinite(c.upper) && *c.value >= c.upper;
        if (low || high)
            atLimit += (atLimit.empty() ? "" : ", ") + model.getCoefExp(i) +
                       (low ? " at its lower limit" : " at its upper limit");
    }
    if (!atLimit.empty())
        reasons.push_back("ended with " + atLimit);
    std::string line;
    for (const std::string& r : reasons)
        line += (line.empty() ? "" : "; ") + r;
    return line;
}

} // namespace ordexa
