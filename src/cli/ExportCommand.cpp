// ordexa-cli export: an item of a document as Igor Text, as one of the table layouts or as a NeXus file.
#include "cli/CliCommands.h"

#include "cli/CliDocuments.h"
#include "formats/DataExporter.h"
#include "support/Errors.h"
#include "support/TextUtils.h"
#include "workspace/Workspace.h"

#include <filesystem>

namespace ordexa {

namespace {

constexpr const char* kUsage = "usage: ordexa-cli export FILE PATH OUT [--format itx|itx-pairs|dat0..dat6|nexus] "
                               "[--names] [--force] [--compress]";

// The writer of a format name: Igor Text (layout 0 scaled, 1 pairs) or a table layout (0..6).
TExportRequest formByName(const std::string& name) {
    TExportRequest r;
    if (name == "itx")
        return r;
    if (name == "itx-pairs") {
        r.layout = 1;
        return r;
    }
    if (name.size() == 4 && name.compare(0, 3, "dat") == 0 && name[3] >= '0' &&
        name[3] < char('0' + TDataExporter::tableFormatCount)) {
        r.writer = TExportWriter::table;
        r.layout = name[3] - '0';
        return r;
    }
    if (name == "nexus") {
        r.writer = TExportWriter::nexus;
        return r;
    }
    throw EOrdexaError("Unknown export format \"" + name + "\" (itx, itx-pairs, dat0 ... dat6, nexus)");
}

// Igor Text for ".itx"; for ".dat" the table with an X column wherever the X values change.
TExportRequest formByExtension(const std::filesystem::path& out) {
    const std::string ext = asciiLower(out.extension().string());
    TExportRequest r;
    if (ext == ".itx")
        return r;
    if (ext == ".dat") {
        r.writer = TExportWriter::table;
        r.layout = 1;
        return r;
    }
    if (ext == ".nxs") {
        r.writer = TExportWriter::nexus;
        return r;
    }
    throw EOrdexaError("Cannot tell the export format from \"" + out.filename().string() +
                       "\": use --format (or the extensions .itx, .dat, .nxs)");
}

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
    TExportRequest request = formatName.empty() ? formByExtension(target) : formByName(formatName);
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
