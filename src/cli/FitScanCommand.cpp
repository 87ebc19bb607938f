// ordexa-cli fit-scan: fits one region's model to every point spectrum of a scan on every core and
// prints one line per point; can save the document with the fitted points and the scan's
// fit-coefficient file. Points whose fit fails are printed with NAN and named on standard error.
#include "cli/CliCommands.h"

#include "cli/CliDocuments.h"

#include "data/XPD.h"
#include "data/XPDFitAll.h"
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
    return "usage: ordexa-cli fit-scan FILE PATH [--region R] [--model FIT] [--method " + methods +
           "] [--start model|neighbour] [--threads N] [--polar FROM TO] [--azimuth FROM TO] [--out OUT] "
           "[--fits FITSFILE]";
}

struct FitScanArgs {
    std::string file, path, model, out, fits;
    TScanFitOptions options;
};

// The next argument, as the value of `option`.
const std::string& valueOf(const std::vector<std::string>& args, std::size_t& i, const std::string& option) {
    if (i + 1 >= args.size())
        throw EOrdexaError(option + " needs a value; " + usage());
    return args[++i];
}

int wholeNumber(const std::string& option, const std::string& text, int lowest) {
    int v = 0;
    if (!tryParseInt(text, v) || v < lowest)
        throw EOrdexaError(option + " takes a whole number from " + formatInt(lowest) + ", not \"" + text + "\"");
    return v;
}

double angle(const std::string& option, const std::string& text) {
    double v = 0;
    if (!tryParseDouble(text, v))
        throw EOrdexaError(option + " takes two angles, not \"" + text + "\"");
    return v;
}

FitScanArgs parseArgs(const std::vector<std::string>& args) {
    FitScanArgs a;
    a.options.method = &levenbergMarquardtFitMethod();
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--region") {
            a.options.region = wholeNumber(arg, valueOf(args, i, arg), 0);
        } else if (arg == "--model") {
            a.model = valueOf(args, i, arg);
        } else if (arg == "--method") {
            a.options.method = &fitMethodNamed(valueOf(args, i, arg));
        } else if (arg == "--start") {
            a.options.start = scanFitStartNamed(valueOf(args, i, arg));
        } else if (arg == "--threads") {
            a.options.threads = wholeNumber(arg, valueOf(args, i, arg), 1);
        } else if (arg == "--polar" || arg == "--azimuth") {
            const double from = angle(arg, valueOf(args, i, arg));
            const double to = angle(arg, valueOf(args, i, arg));
            (arg == "--polar" ? a.options.polFrom : a.options.azFrom) = from;
            (arg == "--polar" ? a.options.polTo : a.options.azTo) = to;
        } else if (arg == "--out") {
            a.out = valueOf(args, i, arg);
        } else if (arg == "--fits") {
            a.fits = valueOf(args, i, arg);
        } else if (arg.compare(0, 2, "--") == 0) {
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

int runFitScanCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out,
                      std::ostream& err) {
    FitScanArgs a = parseArgs(args);
    TExperimentItem& item = openItem(workspace, a.file, a.path);
    auto* scan = dynamic_cast<TXPD*>(&item);
    if (!scan)
        throw EOrdexaError("\"" + item.Title + "\" is not a scan");
    const TScanFitReport report =
        workspace.fitScan(*scan, a.options, TFitModelSource{std::filesystem::path(a.model), {}});
    const TScanFitTable table = scanFitTable(*scan, a.options.region, report);

    std::string text = "#";
    for (std::size_t c = 0; c < table.columns.size(); ++c)
        text += (c ? "\t" : "") + table.columns[c];
    text += '\n';
    for (const std::vector<double>& row : table.rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c)
                text += '\t';
            appendGeneral(text, row[c]);
        }
        text += '\n';
    }
    std::string failures;
    for (const std::string& failure : table.failures)
        failures += failure + "\n";
    out << text;

    if (!a.out.empty())
        workspace.save(workspace.documentOf(*scan), std::filesystem::absolute(a.out), TSaveForm::text);
    if (!a.fits.empty()) {
        scan->reg = a.options.region;
        scan->saveFitsToFile(std::filesystem::absolute(a.fits));
    }
    if (report.failed == 0)
        return 0;
    out.flush();
    err << failures << "error: " << report.failed << " of " << report.points.size()
        << " points could not be fitted (NAN above)\n";
    return 1;
}

} // namespace ordexa
