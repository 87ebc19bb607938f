// ordexa-cli tree, wave and convert: documents through the open dispatcher and the native writers.
#include "cli/CliCommands.h"

#include "cli/CliDocuments.h"

#include "data/XPS.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "support/NumberText.h"

#include <filesystem>

namespace ordexa {

namespace {

std::string kindName(const TExperimentItem& item) {
    std::string name = item.className();
    if (!name.empty() && name.front() == 'T')
        name.erase(0, 1);
    return name;
}

void printTree(const TExperimentItem& item, int depth, std::string& text) {
    text.append(std::size_t(depth) * 2, ' ');
    text += kindName(item);
    text += '\t';
    text += item.Title;
    text += '\n';
    for (const auto& child : item.Items)
        printTree(*child, depth + 1, text);
    // A spectrum set keeps its regions in a list of their own; the tree shows them below it.
    if (const auto* set = dynamic_cast<const TXPS*>(&item))
        for (const auto& region : set->Regions)
            printTree(*region, depth + 1, text);
}

} // namespace

int runTreeCommand(const std::vector<std::string>& args, std::ostream& out) {
    if (args.size() != 1)
        throw EOrdexaError("usage: ordexa-cli tree FILE");
    ExperimentItemPtr root = loadDocument(args[0]);
    std::string text;
    printTree(*root, 0, text);
    out << text;
    return 0;
}

int runWaveCommand(const std::vector<std::string>& args, std::ostream& out) {
    if (args.empty() || args.size() > 2)
        throw EOrdexaError("usage: ordexa-cli wave FILE [PATH]");
    ExperimentItemPtr root = loadDocument(args[0]);
    const TXPSRegion& region = regionAt(root, args.size() == 2 ? args[1] : std::string());
    std::string text;
    const TWave& w = region.DispData;
    text.reserve(std::size_t(w.N()) * 24);
    for (int i = 0; i < w.N(); ++i) {
        appendGeneral(text, w.X[i]);
        text += '\t';
        appendGeneral(text, w.Y[i]);
        text += '\n';
    }
    out << text;
    return 0;
}

int runConvertCommand(const std::vector<std::string>& args, std::ostream&) {
    std::vector<std::string> files;
    bool binary = false;
    for (const std::string& a : args) {
        if (a == "--binary")
            binary = true;
        else
            files.push_back(a);
    }
    if (files.size() != 2)
        throw EOrdexaError("usage: ordexa-cli convert IN OUT [--binary]");
    ExperimentItemPtr root = loadDocument(files[0]);
    saveNative(root, std::filesystem::absolute(files[1]), binary);
    return 0;
}

} // namespace ordexa
