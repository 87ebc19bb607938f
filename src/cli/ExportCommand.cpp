// ordexa-cli export: an item of a document as Igor Text, as one of the table layouts or as a NeXus file.
#include "cli/CliCommands.h"

#include "cli/CliDocuments.h"
#include "support/Errors.h"
#include "workspace/ExportForms.h"
#include "workspace/Workspace.h"

#include <filesystem>

namespace ordexa {

namespace {

constexpr const char* kUsage = "usage: ordexa-cli export FILE PATH OUT [--format itx|itx-pairs|dat0..dat6|nexus] "
                               "[--names] [--force] [--compress]";

} // namespace

int runExportCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out, std::ostream&) {
    std::vector<std::string> positional;
    std::string formatName;
    bool names = false, force = false, compress = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--format" && i + 1 < args.size())
            formatName = args[++i];
        else if (args[i] == "--names")
            names = true;
        else if (args[i] == "--force")
            force = true;
        else if (args[i] == "--compress")
            compress = true;
        else if (args[i].rfind("--", 0) == 0)
            throw EOrdexaError(kUsage);
        else
            positional.push_back(args[i]);
    }
    if (positional.size() != 3)
        throw EOrdexaError(kUsage);
    const std::filesystem::path target = std::filesystem::absolute(positional[2]);
    TExportRequest request = formatName.empty() ? exportRequestFor(target) : exportRequestNamed(formatName);
    request.names = names;
    request.overwrite = force;
    request.compress = compress;
    const TExperimentItem& item = openItem(workspace, positional[0], positional[1]);
    std::string text;
    for (const std::filesystem::path& file : workspace.exportItem(item, target, request))
        text += file.string() + "\n";
    out << text;
    return 0;
}

} // namespace ordexa
