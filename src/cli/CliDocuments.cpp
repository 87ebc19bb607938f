#include "cli/CliDocuments.h"

#include "data/BinaryLosses.h"
#include "data/ExperimentFolder.h"
#include "data/FileDispatch.h"
#include "data/XPD.h"
#include "data/XPS.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/TextUtils.h"

namespace ordexa {

namespace {

[[noreturn]] void notARegion(const TExperimentItem& item) {
    throw EOrdexaError("\"" + item.Title + "\" is not a region: a .xps file holds one region");
}

void saveAsDocument(ExperimentItemPtr& root, const std::filesystem::path& target, bool binary) {
    auto* folder = dynamic_cast<TExperimentFolder*>(root.get());
    if (folder && (!binary || root->kind() == ItemKind::File)) {
        if (binary)
            static_cast<TExperimentFile*>(folder)->saveToFile(target);
        else
            folder->saveToTxtFile(target);
        return;
    }
    // A single region or set becomes the one item of a new document, and comes back afterwards.
    TExperimentFile wrapper;
    wrapper.Title = root->Title;
    TExperimentItem* item = wrapper.addChild(std::move(root));
    try {
        if (binary)
            wrapper.saveToFile(target);
        else
            wrapper.saveToTxtFile(target);
    } catch (...) {
        root = wrapper.detachChild(item);
        throw;
    }
    root = wrapper.detachChild(item);
}

void saveAsRegion(ExperimentItemPtr& root, const std::filesystem::path& target, bool binary) {
    if (!binary) {
        auto* region = dynamic_cast<TXPSRegion*>(root.get());
        if (!region)
            notARegion(*root);
        region->saveToTxtFile(target);
        return;
    }
    if (auto* set = dynamic_cast<TXPS*>(root.get())) {
        set->saveToFile(target);
        return;
    }
    if (root->kind() != ItemKind::Region)
        notARegion(*root);
    // The binary region file is a spectrum set of one region, which lends it for the write.
    TXPS set;
    set.Title = root->Title;
    set.Regions.emplace_back(static_cast<TXPSRegion*>(root.release()));
    try {
        set.saveToFile(target);
    } catch (...) {
        root.reset(set.Regions.front().release());
        throw;
    }
    root.reset(set.Regions.front().release());
}

} // namespace

ExperimentItemPtr loadDocument(const std::string& file) {
    return loadFromFile(std::filesystem::absolute(file));
}

TExperimentItem& itemAt(ExperimentItemPtr& root, const std::string& path) {
    if (path.empty())
        return *root;
    ItemList topLevel;
    topLevel.push_back(std::move(root));
    TExperimentItem* item = pathToExpItem(path, nullptr, &topLevel);
    root = std::move(topLevel.front());
    if (!item)
        throw EOrdexaError("No item at path " + path);
    return *item;
}

TXPSRegion& regionAt(ExperimentItemPtr& root, const std::string& path) {
    TExperimentItem& item = itemAt(root, path);
    auto* region = dynamic_cast<TXPSRegion*>(&item);
    if (!region)
        throw EOrdexaError("\"" + item.Title + "\" is not a region");
    return *region;
}

std::string waveText(const TWave& w) {
    std::string text;
    text.reserve(std::size_t(w.N()) * 24);
    for (int i = 0; i < w.N(); ++i) {
        appendGeneral(text, w.X[i]);
        text += '\t';
        appendGeneral(text, w.Y[i]);
        text += '\n';
    }
    return text;
}

void saveNative(ExperimentItemPtr& root, const std::filesystem::path& target, bool binary) {
    const std::string ext = asciiLower(target.extension().string());
    if (ext == ".exp")
        saveAsDocument(root, target, binary);
    else if (ext == ".xps")
        saveAsRegion(root, target, binary);
    else if (ext == ".xpd") {
        auto* scan = dynamic_cast<TXPD*>(root.get());
        if (!scan)
            throw EOrdexaError("\"" + root->Title + "\" is not a scan: a .xpd file holds one scan");
        scan->saveToFile(target, binary ? 2 : 1);
    } else
        throw EOrdexaError("Cannot write \"" + target.string() +
                           "\": the extension must be .exp, .xps or .xpd");
}

void refuseLossyBinary(const TExperimentItem& item, const std::filesystem::path& target) {
    const bool document = asciiLower(target.extension().string()) == ".exp";
    const std::string losses =
        binaryFormLosses(item, document ? BinaryForm::Experiment : BinaryForm::RegionFile);
    if (losses.empty())
        return;
    throw EOrdexaError("Not written: the binary " + std::string(document ? "experiment" : "region") +
                       " form would drop " + losses + "; the text form (convert without --binary) keeps " +
                       "everything; add --lossy to write the binary form anyway");
}

} // namespace ordexa
