// ordexa-cli tree, wave and convert: documents opened into the workspace and saved by it.
#include "cli/CliCommands.h"

#include "cli/CliDocuments.h"

#include "data/XPS.h"
#include "formats/AreImport.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "support/Progress.h"
#include "workspace/TreeListing.h"
#include "workspace/Workspace.h"

#include <filesystem>

namespace ordexa {

int runTreeCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out, std::ostream&) {
    bool withPaths = false;
    std::vector<std::string> files;
    for (const std::string& a : args) {
        if (a == "--paths")
            withPaths = true;
        else
            files.push_back(a);
    }
    if (files.size() != 1)
        throw EOrdexaError("usage: ordexa-cli tree FILE [--paths]");
    std::string text;
    for (const TTreeRow& row : treeRows(workspace.open(files[0]))) {
        text.append(std::size_t(row.depth) * 2, ' ');
        text += itemKindName(*row.item);
        text += '\t';
        text += row.item->Title;
        if (withPaths) {
            // Paths are read from the top level, where the document is the one item.
            text += '\t';
            text += workspace.pathOf(*row.item);
        }
        text += '\n';
    }
    out << text;
    return 0;
}

int runWaveCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream& out, std::ostream&) {
    if (args.empty() || args.size() > 2)
        throw EOrdexaError("usage: ordexa-cli wave FILE [PATH]");
    const TXPSRegion& region = openRegion(workspace, args[0], args.size() == 2 ? args[1] : std::string());
    // An empty answer would pass for a region measured to nothing.
    if (region.DispData.N() == 0)
        throw EOrdexaError("\"" + region.Title + "\" holds no points");
    out << waveText(region.DispData);
    return 0;
}

namespace {

// The answers of an EDAC import given on the command line: the order of diffraction by its label
// (the first order when none is given) and whether to normalise.
class ImportAnswers : public IPrompter {
public:
    std::string order;
    bool normalize = false;
    bool askYesNo(const std::string&, PromptKind) override { return normalize; }
    void showMessage(const std::string&, PromptKind) override {}
    bool askText(const std::string&, const std::string&, std::string& value) override {
        if (!order.empty())
            value = order;
        return true;
    }
};

} // namespace

int runConvertCommand(TWorkspace& workspace, const std::vector<std::string>& args, std::ostream&, std::ostream&) {
    static const char* usage = "usage: ordexa-cli convert IN OUT [--binary [--lossy]] [--order LABEL] [--normalize] "
                               "[--are folder|sequence|angles]";
    std::vector<std::string> files;
    bool binary = false;
    bool lossy = false;
    ImportAnswers answers;
    TOpenOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--binary")
            binary = true;
        else if (args[i] == "--lossy")
            lossy = true;
        else if (args[i] == "--normalize")
            answers.normalize = true;
        else if (args[i] == "--order") {
            if (i + 1 >= args.size() || args[i + 1].empty())
                throw EOrdexaError(usage);
            answers.order = args[++i];
        } else if (args[i] == "--are") {
            if (i + 1 >= args.size() || !areConversionByName(args[i + 1]))
                throw EOrdexaError(usage);
            options.areConversion = areConversionByName(args[++i]);
        } else
            files.push_back(args[i]);
    }
    if (files.size() != 2)
        throw EOrdexaError(usage);
    options.answers = &answers;
    try {
        workspace.convert(files[0], files[1], binary ? TSaveForm::binary : TSaveForm::text, lossy, options);
    } catch (const ESaveRefused& e) {
        throw EOrdexaError("Not written: " + e.message() + " Add --lossy to write the binary form anyway.");
    }
    return 0;
}

} // namespace ordexa
