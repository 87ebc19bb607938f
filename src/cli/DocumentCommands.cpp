// ordexa-cli tree, wave and convert: documents through the open dispatcher and the native writers.
#include "cli/CliCommands.h"

#include "data/ExperimentFolder.h"
#include "data/FileDispatch.h"
#include "data/XPS.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "support/NumberText.h"

#include <algorithm>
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

std::string lowerExtension(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

} // namespace

int runTreeCommand(const std::vector<std::string>& args, std::ostream& out) {
    if (args.size() != 1)
        throw EOrdexaError("usage: ordexa-cli tree FILE");
    ExperimentItemPtr root = loadFromFile(std::filesystem::absolute(args[0]));
    std::string text;
    printTree(*root, 0, text);
    out << text;
    return 0;
}

int runWaveCommand(const std::vector<std::string>& args, std::ostream& out) {
    if (args.empty() || args.size() > 2)
        throw EOrdexaError("usage: ordexa-cli wave FILE [PATH]");
    ExperimentItemPtr root = loadFromFile(std::filesystem::absolute(args[0]));
    const TExperimentItem* item = root.get();
    if (args.size() == 2) {
        // The loaded root is the one top-level item, so a path starts with its title.
        ItemList topLevel;
        topLevel.push_back(std::move(root));
        item = pathToExpItem(args[1], nullptr, &topLevel);
        if (!item)
            throw EOrdexaError("No item at path " + args[1]);
        root = std::move(topLevel.front());
    }
    const auto* region = dynamic_cast<const TXPSRegion*>(item);
    if (!region)
        throw EOrdexaError("\"" + item->Title + "\" is not a region");
    std::string text;
    const TWave& w = region->DispData;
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

int runConvertCommand(const std::vector<std::string>& args, std::ostream& out) {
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
    const std::filesystem::path in = std::filesystem::absolute(files[0]);
    const std::filesystem::path target = std::filesystem::absolute(files[1]);
    ExperimentItemPtr root = loadFromFile(in);
    const std::string ext = lowerExtension(target);

    if (ext == ".exp") {
        auto* folder = dynamic_cast<TExperimentFolder*>(root.get());
        std::unique_ptr<TExperimentFile> wrapper;
        if (!folder || (binary && root->kind() != ItemKind::File)) {
            // A single region or set becomes the one item of a new document.
            wrapper = std::make_unique<TExperimentFile>();
            wrapper->Title = root->Title;
            wrapper->addChild(std::move(root));
            folder = wrapper.get();
        }
        if (binary)
            static_cast<TExperimentFile*>(folder)->saveToFile(target);
        else
            folder->saveToTxtFile(target);
    } else if (ext == ".xps") {
        if (binary) {
            if (auto* set = dynamic_cast<TXPS*>(root.get())) {
                set->saveToFile(target);
            } else if (root->kind() == ItemKind::Region) {
                TXPS set;
                set.Title = root->Title;
                set.Regions.emplace_back(static_cast<TXPSRegion*>(root.release()));
                set.saveToFile(target);
            } else {
                throw EOrdexaError("\"" + root->Title + "\" is not a region: a .xps file holds one region");
            }
        } else {
            auto* region = dynamic_cast<TXPSRegion*>(root.get());
            if (!region)
                throw EOrdexaError("\"" + root->Title + "\" is not a region: a .xps file holds one region");
            region->saveToTxtFile(target);
        }
    } else {
        throw EOrdexaError("Cannot write \"" + target.string() + "\": the extension must be .exp or .xps");
    }
    out.flush();
    return 0;
}

} // namespace ordexa
