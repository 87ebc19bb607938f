#include "cli/CliCommands.h"

#include "cli/CliDocuments.h"
#include "data/XPSRegion.h"
#include "formats/FormatRegistry.h"
#include "support/Errors.h"
#include "workspace/Workspace.h"

namespace ordexa {

int runXyCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out, std::ostream&) {
    if (args.size() != 1)
        throw EOrdexaError("usage: ordexa-cli xy FILE");
    // A table of numbers takes any numbers it finds: a region file would come out as index against
    // counts, which looks like a result.
    const FileFormat& format = formatRegistry().recognised(probeFile(args[0]));
    if (format.name != "plain text")
        throw EOrdexaError("\"" + args[0] + "\" is a " + format.name +
                           " file, not a table of numbers (ordexa-cli wave prints a region's points)");
    // Read as open and convert read it, so that the three never disagree about a table.
    TOpenOptions options;
    options.format = format.name;
    const TExperimentItem& table = workspace.open(args[0], options);
    std::vector<const TXPSRegion*> curves;
    if (const auto* region = dynamic_cast<const TXPSRegion*>(&table))
        curves.push_back(region);
    for (const auto& child : table.children())
        if (const auto* region = dynamic_cast<const TXPSRegion*>(child.get()))
            curves.push_back(region);
    // Built whole first, so that a failure prints nothing half-way; the curves of a table that holds
    // several are blocks apart by an empty line.
    std::string text;
    for (const TXPSRegion* curve : curves) {
        if (!text.empty())
            text += '\n';
        text += waveText(curve->DispData);
    }
    out << text;
    return 0;
}

} // namespace ordexa
