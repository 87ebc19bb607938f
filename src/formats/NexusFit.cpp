// A region's fit model as the NXfit group of its entry: the data inside the fit range with the model
// and the residual, one NXpeak or NXfit_background per component with its coefficients (limits,
// fixed flags, expressions and, for a fitted region, standard errors), and chi2.
#include "formats/NexusEntries.h"

#include "data/XPSRegion.h"
#include "fitting/Fit.h"
#include "fitting/MultiPeakCurve.h"
#include "formats/NexusNames.h"
#include "support/TextUtils.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace ordexa::nexus {

namespace {

using hdf5::Group;

// substr clamps to the text's length, so text shorter than the prefix compares unequal.
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The function type of NXfit's list for a component's name, or the name itself for shapes the list
// does not have.
std::string functionType(const TCurve& curve) {
    // Lower-casing makes the match case-blind. Backgrounds match by prefix, so variants such as
    // "shirley2" still map; peaks must match exactly.
    const std::string token = asciiLower(curve.name);
    if (curve.isBck()) {
        if (startsWith(token, "linear") || startsWith(token, "rangedlinear"))
            return "Linear";
        if (startsWith(token, "shirley") || startsWith(token, "rangedshirley"))
            return "Shirley";
        if (startsWith(token, "tougaard"))
            return "Tougaard";
        if (startsWith(token, "fermiedge"))
            return "Step Down";
        return curve.name;
    }
    if (token == "gauss")
        return "Gaussian";
    if (token == "lorenz")
        return "Lorentzian";
    if (token == "voigt")
        return "Voigt";
    if (token == "g+l")
        return "Gaussian-Lorentzian Sum";
    if (token == "g*l")
        return "Gaussian-Lorentzian Product";
    if (token == "d-s" || token == "d-s_k" || token == "d-s_b")
        return "Doniach-Sunjic";
    return curve.name;
}

std::string componentGroupName(const TCurve& curve, int k) {
    // k counts over all components, so the numbers are shared: a background at k = 0 and a peak at
    // k = 1 give "background_1" and "peak_2". The formula uses the same names as the groups.
    return (curve.isBck() ? "background_" : "peak_") + std::to_string(k + 1);
}

void writeParameters(hid_t function, TMultiPeakCurve& model, int k, const TFitUncertainty* uncertainty) {
    Group parameters = hdf5::createGroup(function, "fit_parameters", "NXparameters");
    TCurve& curve = *model.getPeak(k);
    std::vector<std::string> used;
    for (int j = 0; j < curve.coefCount; ++j) {
        const auto c = std::size_t(j);
        std::string name = fieldName(curve.coefNames[c]);
        // Names that sanitise alike get "_" appended until unique: "a b" after "a_b" becomes
        // "a_b_".
        while (std::find(used.begin(), used.end(), name) != used.end())
            name += "_";
        used.push_back(name);
        // g is the coefficient's index across the whole model, used for its expressions and its
        // uncertainty.
        const int g = model.getIndex(k, j);
        hdf5::Dataset value = hdf5::writeReal(parameters.id(), name, curve.coefs[c]);
        hdf5::setAttribute(value.id(), "description", model.getCoefExp(g));
        hdf5::setAttribute(value.id(), "min_value", curve.coefMin[c]);
        hdf5::setAttribute(value.id(), "max_value", curve.coefMax[c]);
        hdf5::setAttribute(value.id(), "fixed", (long long)(curve.coefFix[c] ? 1 : 0));
        const std::string expression = trim(model.getCoefCalcExp(g));
        if (!expression.empty())
            hdf5::setAttribute(value.id(), "expression", expression);
        // Without uncertainties, or with too few of them, the coefficient gets no error.
        if (!uncertainty || std::size_t(g) >= uncertainty->coef.size())
            continue;
        const TCoefError& error = uncertainty->coef[std::size_t(g)];
        // A finite error becomes a sibling dataset "<name>_errors"; otherwise any reason for its
        // absence goes on the value as an attribute.
        if (std::isfinite(error.error))
            hdf5::writeReal(parameters.id(), name + "_errors", error.error);
        else if (!error.reason.empty())
            hdf5::setAttribute(value.id(), "error_reason", error.reason);
    }
}

void writeComponent(hid_t fit, TMultiPeakCurve& model, int k, const TWave& data,
                    const TFitUncertainty* uncertainty) {
    TCurve& curve = *model.getPeak(k);
    const bool background = curve.isBck();
    Group group = hdf5::createGroup(fit, componentGroupName(curve, k), background ? "NXfit_background" : "NXpeak");
    hdf5::writeString(group.id(), "label", curve.name);
    {
        // A copy of the range data gives the component the same X points; fillWave with k fills in
        // the Y of that component alone.
        TWave values(data);
        model.fillWave(values, k);
        Group points = hdf5::createGroup(group.id(), "data", "NXdata");
        hdf5::setAttribute(points.id(), "signal", std::string_view("intensity"));
        hdf5::setAttribute(points.id(), "axes", std::vector<std::string>{"position"});
        hdf5::writeReals(points.id(), "position", values.X, energyUnits);
        hdf5::writeReals(points.id(), "intensity", values.Y, "counts/s");
    }
    // Only peaks have an area; backgrounds get none.
    if (!background)
        hdf5::writeReal(group.id(), "total_area", curve.getPrm(prmArea));
    Group function = hdf5::createGroup(group.id(), "function", "NXfit_function");
    hdf5::writeString(function.id(), "function_type", functionType(curve));
    hdf5::writeString(function.id(), "description", "Ordexa component \"" + curve.name + "\"");
    writeParameters(function.id(), model, k, uncertainty);
}

} // namespace

void writeFitGroup(hid_t entry, const TXPSRegion& region) {
    if (region.fitcurve.peakCount() == 0)
        return;
    const std::unique_ptr<TWave> data = region.DispData.getRangeWave();
    // A null or empty range wave also writes no fit group.
    if (!data || data->N() == 0)
        return;
    // A copy: evaluating the model binds it to the data, and the region's own model stays as it is.
    TMultiPeakCurve model;
    model.copyComponentsFrom(region.fitcurve);
    // Expressions are compiled on the copy before it is evaluated.
    model.compileExpressions();
    TFit fit(&model);
    // The estimate runs even for an unfitted model, because chi2 and reduced chi2 below are taken
    // from it.
    fit.estimateUncertainty(data.get());
    // Standard errors belong to fitted coefficients: a model that was never fitted has none.
    const bool fitted = !region.DispData.fitCoefs.empty();
    const TFitUncertainty* uncertainty = fitted ? &fit.uncertainty : nullptr;

    Group group = hdf5::createGroup(entry, "fit", "NXfit");
    hdf5::writeString(group.id(), "label", region.Title);
    {
        TWave envelope(*data);
        // Index -1 fills the whole model, the envelope that the residual is measured against.
        model.fillWave(envelope, -1);
        std::vector<double> residual(data->Y.size());
        for (std::size_t i = 0; i < residual.size(); ++i)
            residual[i] = data->Y[i] - envelope.Y[i];
        Group points = hdf5::createGroup(group.id(), "data", "NXdata");
        hdf5::setAttribute(points.id(), "signal", std::string_view("input_dependent"));
        hdf5::setAttribute(points.id(), "auxiliary_signals", std::vector<std::string>{"envelope", "residual"});
        hdf5::setAttribute(points.id(), "axes", std::vector<std::string>{"input_independent"});
        hdf5::writeReals(points.id(), "input_independent", data->X, energyUnits);
        hdf5::writeReals(points.id(), "input_dependent", data->Y, "counts/s");
        hdf5::writeReals(points.id(), "envelope", envelope.Y, "counts/s");
        hdf5::writeReals(points.id(), "residual", residual, "counts/s");
    }
    std::string formula;
    for (int k = 0; k < model.peakCount(); ++k) {
        writeComponent(group.id(), model, k, *data, uncertainty);
        if (k > 0)
            formula += " + ";
        // Builds "background_1 + peak_2 + peak_3" from the same names the component groups got.
        formula += componentGroupName(*model.getPeak(k), k);
    }
    {
        Group global = hdf5::createGroup(group.id(), "global_fit_function", "NXfit_function");
        hdf5::writeString(global.id(), "description",
                          "The sum of the components; a Fermi edge F turns it into F(x) * sum + F.ofs");
        hdf5::writeString(global.id(), "formula_description", formula);
    }
    {
        Group error = hdf5::createGroup(group.id(), "error_function", "NXfit_function");
        hdf5::writeString(error.id(), "description", "least squares (sum of squared residuals, no weights)");
        hdf5::writeString(error.id(), "formula_description", "chi2 = sum over the points of (y - model(x))^2");
    }
    {
        hdf5::Dataset chi2 = hdf5::writeReal(group.id(), "figure_of_merit_chi2", fit.uncertainty.chi2);
        hdf5::setAttribute(chi2.id(), "metric", std::string_view("chi2"));
    }
    hdf5::Dataset reduced = hdf5::writeReal(group.id(), "figure_of_merit_reduced_chi2", fit.uncertainty.reducedChi2);
    hdf5::setAttribute(reduced.id(), "metric", std::string_view("reduced chi2"));
}

} // namespace ordexa::nexus
