// ordexa-cli fit: fits a region of a document with its own model or with a fit settings file, prints
// the fitted coefficients and the cost, and can save the document with the fitted model. With the
// Levenberg-Marquardt method every coefficient line carries its standard error, or NAN and the reason
// there is none, and reduced chi2 follows chi2. The saved model holds values only, never errors.
#include "cli/CliCommands.h"

#include "cli/CliDocuments.h"

#include "data/ExperimentFolder.h"
#include "data/FileDispatch.h"
#include "data/XPSRegion.h"
#include "fitting/Fit.h"
#include "fitting/MultiPeakCurve.h"
#include "support/Errors.h"
#include "support/NumberText.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace ordexa {

namespace {

constexpr const char* kUsage =
    "usage: ordexa-cli fit FILE PATH [--model FIT] [--method quad|simplex|lm] [--out OUT]";

struct FitArgs {
    std::string file;
    std::string path;
    std::string model;
    std::string method = "quad";
    std::string out;
};

FitArgs parseArgs(const std::vector<std::string>& args) {
    FitArgs a;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string* option = arg == "--model"    ? &a.model
                              : arg == "--method" ? &a.method
                              : arg == "--out"    ? &a.out
                                                  : nullptr;
        if (option) {
            if (i + 1 >= args.size())
                throw EOrdexaError(arg + " needs a value; " + kUsage);
            *option = args[++i];
        } else if (arg.size() > 1 && arg.front() == '-' && arg.compare(0, 2, "--") == 0) {
            throw EOrdexaError("unknown option " + arg + "; " + kUsage);
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2)
        throw EOrdexaError(kUsage);
    if (a.method != "quad" && a.method != "simplex" && a.method != "lm")
        throw EOrdexaError("unknown method \"" + a.method + "\" (quad, simplex or lm)");
    a.file = positional[0];
    a.path = positional[1];
    return a;
}

} // namespace

int runFitCommand(const std::vector<std::string>& args, std::ostream& out) {
    const FitArgs a = parseArgs(args);
    ExperimentItemPtr root = loadDocument(a.file);
    TXPSRegion* region = &regionAt(root, a.path);

    TMultiPeakCurve& model = region->fitcurve;
    if (!a.model.empty()) {
        const TAxis axis = region->AxisBind ? axisBind : axisKin;
        model.axis = axis;
        if (!loadFitSettings(std::filesystem::absolute(a.model), model, false, axis))
            throw EOrdexaError("\"" + a.model + "\" is not a fit settings file");
    }
    if (model.peakCount() == 0)
        throw EOrdexaError("The region \"" + region->Title + "\" has no fit model");
    const std::string compileError = model.compileExpressions();
    if (!compileError.empty())
        throw EOrdexaError("Fit model: " + compileError);

    // The part of the spectrum inside its fit range; the fit binds the model to it.
    const std::unique_ptr<TWave> data = region->DispData.getRangeWave();
    if (!data || data->N() == 0)
        throw EOrdexaError("The region \"" + region->Title + "\" has no data to fit");
    TFit fit(&model);
    const bool lm = a.method == "lm";
    if (a.method == "simplex")
        fit.fitAmeba(data.get());
    else if (lm)
        fit.fitLM(data.get());
    else
        fit.fit(data.get());

    // The fitted values travel with the data, as after a fit in the fit view.
    model.saveCoefs(region->DispData.fitCoefs);
    region->DispData.area = model.getPrm(0);
    if (!a.out.empty())
        saveNative(root, std::filesystem::absolute(a.out), false);

    std::string text;
    for (int g = 0; g < model.coefCount; ++g) {
        text += model.getCoefExp(g);
        text += '\t';
        appendGeneral(text, *model.getCoef(g));
        if (lm) {
            const TCoefError& e = fit.uncertainty.coef[std::size_t(g)];
            text += '\t';
            appendGeneral(text, e.error);
            if (!e.reason.empty())
                text += '\t' + e.reason;
        }
        text += '\n';
    }
    text += "chi2\t";
    appendGeneral(text, fit.err);
    text += '\n';
    if (lm) {
        text += "reduced chi2\t";
        appendGeneral(text, fit.uncertainty.reducedChi2);
        text += '\n';
    }
    out << text;
    return 0;
}

} // namespace ordexa
