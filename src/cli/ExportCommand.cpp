// ordexa-cli export: an item of a document as Igor Text or as one of the table layouts.
#include "cli/CliCommands.h"

#include "cli/CliDocuments.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "formats/RegionExport.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/Progress.h"
#include "support/TextUtils.h"

#include <filesystem>

namespace ordexa {

namespace {

constexpr const char* kUsage =
    "usage: ordexa-cli export FILE PATH OUT [--format itx|itx-pairs|dat0..dat6] [--names] [--force]";

// The writer of a format name: Igor Text (0 scaled, 1 pairs) or a table layout (0..6).
struct ExportForm {
    bool itx = true;
    int format = 0;
};

ExportForm formByName(const std::string& name) {
    if (name == "itx")
        return {true, 0};
    if (name == "itx-pairs")
        return {true, 1};
    if (name.size() == 4 && name.compare(0, 3, "dat") == 0 && name[3] >= '0' &&
        name[3] < char('0' + TDataExporter::tableFormatCount))
        return {false, name[3] - '0'};
    throw EOrdexaError("Unknown export format \"" + name + "\" (itx, itx-pairs, dat0 ... dat6)");
}

// Igor Text for ".itx"; for ".dat" the table with an X column wherever the X values change.
ExportForm formByExtension(const std::filesystem::path& out) {
    const std::string ext = asciiLower(out.extension().string());
    if (ext == ".itx")
        return {true, 0};
    if (ext == ".dat")
        return {false, 1};
    throw EOrdexaError("Cannot tell the export format from \"" + out.filename().string() + "\": use --format");
}

} // namespace

int runExportCommand(const std::vector<std::string>& args, std::ostream& out) {
    std::vector<std::string> positional;
    std::string formatName;
    bool names = false, force = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--format" && i + 1 < args.size())
            formatName = args[++i];
        else if (args[i] == "--names")
            names = true;
        else if (args[i] == "--force")
            force = true;
        else if (args[i].rfind("--", 0) == 0)
            throw EOrdexaError(kUsage);
        else
            positional.push_back(args[i]);
    }
    if (positional.size() != 3)
        throw EOrdexaError(kUsage);
    const std::filesystem::path target = std::filesystem::absolute(positional[2]);
    const ExportForm form = formatName.empty() ? formByExtension(target) : formByName(formatName);

    ExperimentItemPtr root = loadDocument(positional[0]);
    TExperimentItem& item = itemAt(root, positional[1]);

    // A region of a scan is the scan's spectra of that region over the whole grid.
    if (item.kind() == ItemKind::Region && item.parent() && item.parent()->kind() == ItemKind::XPD) {
        if (!form.itx)
            throw EOrdexaError("The spectra of a scan region are written as Igor Text only");
        static_cast<const TXPD*>(item.parent())->saveRegionToItx3D(item.indexInParent(), target);
        out << target.string() << "\n";
        return 0;
    }

    std::vector<const TXPSRegion*> regions;
    if (item.kind() == ItemKind::Region)
        regions.push_back(static_cast<const TXPSRegion*>(&item));
    else
        regions = childRegions(item);
    if (regions.empty())
        throw EOrdexaError("\"" + item.Title + "\" is neither a region nor a folder of regions");
    std::unique_ptr<TDataExporter> exporter = exporterForRegions(regions);
    exporter->exportWaveNames = names;

    if (form.itx) {
        exporter->saveToITX(target, form.format);
        out << target.string() << "\n";
        return 0;
    }
    NullPrompter overwrite(true);
    exporter->saveToTXT(target, form.format, force ? &overwrite : nullptr);
    if (form.format >= 5)
        for (const auto& f : exporter->ownFileNames(target))
            out << f.string() << "\n";
    else
        out << target.string() << "\n";
    return 0;
}

} // namespace ordexa
