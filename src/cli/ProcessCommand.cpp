// ordexa-cli process: one data operation of the region view on a region of a document, applied by the
// workspace as the view applies it (a step of the document's history), printing the note line it
// adds; --out saves the document. A value that is not a number is refused, never read as 1.
#include "cli/CliCommands.h"

#include "cli/CliDocuments.h"

#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "workspace/RegionOperationNames.h"
#include "workspace/Workspace.h"

#include <filesystem>

namespace ordexa {

namespace {

const std::string kUsage =
    std::string("usage: ordexa-cli process FILE PATH OPERATION [VALUE...] [--out OUT]; ") + kRegionOperationNames;

} // namespace

int runProcessCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out, std::ostream&) {
    std::vector<std::string> positional;
    std::string target;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--out") {
            if (i + 1 >= args.size())
                throw EOrdexaError("--out needs a value; " + kUsage);
            target = args[++i];
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() < 3)
        throw EOrdexaError(kUsage);
    TXPSRegion& region = openRegion(workspace, positional[0], positional[1]);
    TRegionOpResult result = regionOperationNamed(
        region, positional[2], std::vector<std::string>(positional.begin() + 3, positional.end()), kUsage);

    const std::string note = workspace.process(region, std::move(result));
    if (!target.empty())
        workspace.save(workspace.documentOf(region), std::filesystem::absolute(target), TSaveForm::text);
    out << note << "\n";
    return 0;
}

} // namespace ordexa
