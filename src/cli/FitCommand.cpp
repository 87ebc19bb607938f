// ordexa-cli fit: fits a region of a document with its own model or with a fit settings file, prints
// the fitted coefficients and the cost, and can save the document with the fitted model.
#include "cli/CliCommands.h"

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
    "usage: ordexa-cli fit FILE PATH [--model FIT] [--method quad|simplex] [--out OUT]";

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
    if (a.method != "quad" && a.method != "simplex")
        throw EOrdexaError("unknown method \"" + a.method + "\" (quad or simplex)");
    a.file = positional[0];
    a.path = positional[1];
    return a;
}

std::string lowerExtension(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// Saves the document whose root is `root` in the native text form chosen by the extension.
void saveDocument(ExperimentItemPtr& root, const std::filesystem::path& target) {
    const std::string ext = lowerExtension(target);
    if (ext == ".exp") {
        if (auto* folder = dynamic_cast<TExperimentFolder*>(root.get())) {
            folder->saveToTxtFile(target);
            return;
        }
        // A single region becomes the one item of a new document.
        TExperimentFile wrapper;
        wrapper.Title = root->Title;
        wrapper.addChild(std::move(root));
        wrapper.saveToTxtFile(target);
        root = wrapper.detachChild(wrapper.Items.front().get());
    } else if (ext == ".xps") {
        auto* region = dynamic_cast<TXPSRegion*>(root.get());
        if (!region)
            throw EOrdexaError("\"" + root->Title + "\" is not a region: a .xps file holds one region");
        region->saveToTxtFile(target);
    } else {
        throw EOrdexaError("Cannot write \"" + target.string() + "\": the extension must be .exp or .xps");
    }
}

} // namespace

int runFitCommand(const std::vector<std::string>& args, std::ostream& out) {
    const FitArgs a = parseArgs(args);
    ExperimentItemPtr root = loadFromFile(std::filesystem::absolute(a.file));

    // The loaded root is the one top-level item, so a path starts with its title.
    ItemList topLevel;
    topLevel.push_back(std::move(root));
    TExperimentItem* item = pathToExpItem(a.path, nullptr, &topLevel);
    root = std::move(topLevel.front());
    if (!item)
        throw EOrdexaError("No item at path " + a.path);
    auto* region = dynamic_cast<TXPSRegion*>(item);
    if (!region)
        throw EOrdexaError("\"" + item->Title + "\" is not a region");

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
    if (a.method == "simplex")
        fit.fitAmeba(data.get());
    else
        fit.fit(data.get());

    // The fitted values travel with the data, as after a fit in the fit view.
    model.saveCoefs(region->DispData.fitCoefs);
    region->DispData.area = model.getPrm(0);
    if (!a.out.empty())
        saveDocument(root, std::filesystem::absolute(a.out));

    std::string text;
    for (int g = 0; g < model.coefCount; ++g) {
        text += model.getCoefExp(g);
        text += '\t';
        appendGeneral(text, *model.getCoef(g));
        text += '\n';
    }
    text += "chi2\t";
    appendGeneral(text, fit.err);
    text += '\n';
    out << text;
    return 0;
}

} // namespace ordexa
