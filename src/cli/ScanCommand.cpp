// ordexa-cli scan: the grid of a scan, one point spectrum, or the value of every grid point.
#include "cli/CliCommands.h"

#include "cli/CliDocuments.h"

#include "data/XPD.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "workspace/ScanViews.h"

#include <optional>

namespace ordexa {

namespace {

constexpr const char* kUsage =
    "usage: ordexa-cli scan FILE PATH [--point POL AZ] [--values] [--region R] [--expr TEXT]";

struct ScanArgs {
    std::string file, path;
    std::optional<std::pair<int, int>> point; // polar index, azimuth index
    bool values = false;
    int region = 0;
    std::optional<std::string> expression;
};

int indexArgument(const std::vector<std::string>& args, std::size_t i, const char* what) {
    int v = 0;
    if (i >= args.size() || !tryParseInt(args[i], v))
        throw EOrdexaError(std::string(what) + " must be a whole number\n" + kUsage);
    return v;
}

ScanArgs parseArgs(const std::vector<std::string>& args) {
    ScanArgs a;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--point") {
            const int p = indexArgument(args, i + 1, "POL");
            const int az = indexArgument(args, i + 2, "AZ");
            a.point = std::pair{p, az};
            i += 2;
        } else if (args[i] == "--values") {
            a.values = true;
        } else if (args[i] == "--region") {
            a.region = indexArgument(args, ++i, "R");
        } else if (args[i] == "--expr") {
            if (++i >= args.size())
                throw EOrdexaError(kUsage);
            a.expression = args[i];
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.empty() || positional.size() > 2 || (a.point && a.values) || (a.expression && !a.values))
        throw EOrdexaError(kUsage);
    a.file = positional[0];
    a.path = positional.size() == 2 ? positional[1] : std::string();
    return a;
}

std::string summary(const TXPD& x) {
    long long points = 0;
    for (const auto& row : x.Waves)
        for (const auto& point : row)
            for (const auto& w : point)
                points += w ? 1 : 0;
    std::string text = "kind\t";
    text += xpdTypName(x.typ);
    text += "\npolar\t" + formatGeneral(x.polStart) + "\t" + formatGeneral(x.polEnd) + "\t" +
            formatGeneral(x.polStep) + "\t" + formatInt(x.getWaveCount());
    text += "\nazimuth\t" + formatGeneral(x.azStart) + "\t" + formatGeneral(x.azEnd) + "\t" +
            formatGeneral(x.azStep) + "\t" + formatInt(x.getMaxAzCount());
    text += "\nregions\t" + formatInt(x.regionCount());
    text += "\npoints\t" + formatInt(points) + "\n";
    return text;
}

std::string values(TXPD& x, int region, const std::optional<std::string>& expression) {
    std::string text;
    for (const TScanPointValue& v : scanPointValues(x, region, expression)) {
        appendGeneral(text, v.polar);
        text += '\t';
        appendGeneral(text, v.azimuth);
        text += '\t';
        appendGeneral(text, v.value);
        text += '\n';
    }
    return text;
}

} // namespace

int runScanCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out, std::ostream&) {
    const ScanArgs a = parseArgs(args);
    TExperimentItem& item = openItem(workspace, a.file, a.path);
    auto* scan = dynamic_cast<TXPD*>(&item);
    if (!scan)
        throw EOrdexaError("\"" + item.Title + "\" is not a scan");
    if (a.point) {
        const auto [p, az] = *a.point;
        const TWave* w = scan->getWaveByIndex(az, p, a.region);
        if (!w)
            throw EOrdexaError("The scan \"" + scan->Title + "\" has no spectrum at polar index " +
                               formatInt(p) + ", azimuth index " + formatInt(az) + ", region " +
                               formatInt(a.region));
        out << waveText(*w);
    } else if (a.values) {
        out << values(*scan, a.region, a.expression);
    } else {
        out << summary(*scan);
    }
    return 0;
}

} // namespace ordexa
