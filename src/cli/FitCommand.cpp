// ordexa-cli fit: fits a region of a document with its own model or with a fit settings file, prints
// the fitted coefficients and the cost, and can save the document with the fitted model. With the
// Levenberg-Marquardt method every coefficient line carries its standard error, or NAN and the reason
// there is none, and reduced chi2 follows chi2. The saved model holds values only, never errors.
#include "cli/CliCommands.h"

#include "cli/CliDocuments.h"

#include "data/XPSRegion.h"
#include "fitting/FitMethod.h"
#include "fitting/MultiPeakCurve.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "workspace/FitTables.h"
#include "workspace/Workspace.h"

#include <filesystem>

namespace ordexa {

namespace {

std::string usage() {
    std::string methods;
    for (const IFitMethod* method : fitMethods())
        methods += (methods.empty() ? "" : "|") + std::string(method->name());
    return "usage: ordexa-cli fit FILE PATH [--model FIT] [--method " + methods + "] [--out OUT]";
}

struct FitArgs {
    std::string file;
    std::string path;
    std::string model;
    const IFitMethod* method = &quadFitMethod();
    std::string out;
};

FitArgs parseArgs(const std::vector<std::string>& args) {
    FitArgs a;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool known = arg == "--model" || arg == "--method" || arg == "--out";
        if (known) {
            if (i + 1 >= args.size())
                throw EOrdexaError(arg + " needs a value; " + usage());
            const std::string& value = args[++i];
            if (arg == "--method")
                a.method = &fitMethodNamed(value);
            else
                (arg == "--model" ? a.model : a.out) = value;
        } else if (arg.size() > 1 && arg.front() == '-' && arg.compare(0, 2, "--") == 0) {
            throw EOrdexaError("unknown option " + arg + "; " + usage());
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2)
        throw EOrdexaError(usage());
    a.file = positional[0];
    a.path = positional[1];
    return a;
}

} // namespace

int runFitCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const FitArgs a = parseArgs(args);
    TXPSRegion& region = openRegion(workspace, a.file, a.path);
    TFitRequest request;
    request.method = a.method;
    request.modelFile = a.model.empty() ? std::filesystem::path() : std::filesystem::path(a.model);
    const TRegionFitReport report = workspace.fitRegion(region, request);
    const TFitResult& result = report.result;
    if (!a.out.empty())
        workspace.save(workspace.documentOf(region), std::filesystem::absolute(a.out), TSaveForm::text);

    std::string text;
    for (const TFittedCoefficient& c : report.coefficients) {
        text += c.name;
        text += '\t';
        appendGeneral(text, c.value);
        if (result.uncertainty) {
            text += '\t';
            appendGeneral(text, c.error);
            if (!c.reason.empty())
                text += '\t' + c.reason;
        }
        text += '\n';
    }
    text += "chi2\t";
    appendGeneral(text, result.chi2);
    text += '\n';
    if (result.uncertainty) {
        text += "reduced chi2\t";
        appendGeneral(text, result.uncertainty->reducedChi2);
        text += '\n';
    }
    out << text;
    if (!report.warning.empty()) {
        out.flush();
        err << "warning: the fit " << report.warning << "\n";
    }
    return 0;
}

} // namespace ordexa
