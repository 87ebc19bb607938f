#include "workspace/FileForms.h"

#include "data/BinaryLosses.h"
#include "data/ExperimentFolder.h"
#include "data/XPD.h"
#include "data/XPS.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "support/TextUtils.h"

namespace ordexa {

namespace {

bool isFolderKind(const TExperimentItem& item) {
    return item.kind() == ItemKind::Folder || item.kind() == ItemKind::File;
}

const char* formName(TNativeFile file) {
    switch (file) {
    case TNativeFile::experiment:
        return "experiment";
    case TNativeFile::region:
        return "region";
    case TNativeFile::scan:
        return "scan";
    }
    return "";
}

void writeDocument(const TExperimentItem& item, const std::filesystem::path& target, TSaveForm form) {
    if (form == TSaveForm::text && isFolderKind(item)) {
        static_cast<const TExperimentFolder&>(item).saveToTxtFile(target);
        return;
    }
    if (form == TSaveForm::binary && item.kind() == ItemKind::File) {
        static_cast<const TExperimentFile&>(item).saveToFile(target);
        return;
    }
    // Any other item is the one item of a new document titled as it is.
    TExperimentFile wrapper;
    wrapper.Title = item.Title;
    const ItemRefs lone{&item};
    if (form == TSaveForm::binary)
        wrapper.saveToFile(target, &lone);
    else
        wrapper.saveToTxtFile(target, &lone);
}

void writeRegionFile(const TExperimentItem& item, const std::filesystem::path& target, TSaveForm form) {
    if (form == TSaveForm::text) {
        static_cast<const TXPSRegion&>(item).saveToTxtFile(target);
        return;
    }
    if (item.kind() == ItemKind::XPS) {
        static_cast<const TXPS&>(item).saveToFile(target);
        return;
    }
    // The binary region file is a spectrum set of one region.
    TXPS set;
    set.Title = item.Title;
    const std::vector<const TXPSRegion*> lone{static_cast<const TXPSRegion*>(&item)};
    set.saveToFile(target, &lone);
}

// The first spectrum set at or below `item`; null when there is none.
const TExperimentItem* setIn(const TExperimentItem& item) {
    if (item.kind() == ItemKind::XPS)
        return &item;
    for (const auto& child : item.children())
        if (const TExperimentItem* set = setIn(*child))
            return set;
    return nullptr;
}

} // namespace

TNativeFile nativeFileFor(const std::filesystem::path& target) {
    const std::string ext = asciiLower(target.extension().string());
    if (ext == ".exp")
        return TNativeFile::experiment;
    if (ext == ".xps")
        return TNativeFile::region;
    if (ext == ".xpd")
        return TNativeFile::scan;
    throw EOrdexaError("Cannot write \"" + target.string() + "\": the extension must be .exp, .xps or .xpd");
}

std::string saveRefusal(const TExperimentItem& item, TNativeFile file, TSaveForm form) {
    switch (file) {
    case TNativeFile::experiment:
        // A set's text section is its title and notes alone, which no document reader takes back: the
        // file would not open again.
        if (form == TSaveForm::text)
            if (const TExperimentItem* set = setIn(item))
                return "The text experiment form cannot hold the spectrum set \"" + set->Title +
                       "\" (the document would not open again); save it in the binary form";
        return {};
    case TNativeFile::region:
        if (item.kind() == ItemKind::Region || (item.kind() == ItemKind::XPS && form == TSaveForm::binary))
            return {};
        if (item.kind() == ItemKind::XPS)
            return "\"" + item.Title + "\" is a spectrum set: a .xps file holds it in the binary form only";
        return "\"" + item.Title + "\" is not a region: a .xps file holds one region";
    case TNativeFile::scan:
        if (item.kind() == ItemKind::XPD)
            return {};
        return "\"" + item.Title + "\" is not a scan: a .xpd file holds one scan";
    }
    return {};
}

std::string saveLossSentence(const TExperimentItem& item, TNativeFile file, TSaveForm form) {
    if (form != TSaveForm::binary)
        return {};
    const BinaryForm binary = file == TNativeFile::experiment ? BinaryForm::Experiment
                              : file == TNativeFile::scan     ? BinaryForm::Scan
                                                              : BinaryForm::RegionFile;
    const std::string losses = binaryFormLosses(item, binary);
    if (losses.empty())
        return {};
    return std::string("The binary ") + formName(file) + " form would drop " + losses + " of [" + item.Title +
           "]; the text form keeps everything.";
}

std::vector<TSaveChoice> saveChoicesFor(const TExperimentItem& item) {
    const TSaveChoice textRegion{"Text file (*.xps)", "xps", TNativeFile::region, TSaveForm::text};
    const TSaveChoice binaryRegion{"Binary region (*.xps)", "xps", TNativeFile::region, TSaveForm::binary};
    const TSaveChoice textScan{"Text file (*.xpd)", "xpd", TNativeFile::scan, TSaveForm::text};
    const TSaveChoice binaryScan{"Binary file (*.xpd)", "xpd", TNativeFile::scan, TSaveForm::binary};
    const TSaveChoice textDocument{"Experiment (*.exp)", "exp", TNativeFile::experiment, TSaveForm::text};
    const TSaveChoice binaryDocument{"Binary experiment (*.exp)", "exp", TNativeFile::experiment, TSaveForm::binary};
    switch (item.kind()) {
    case ItemKind::Region:
        return {textRegion, binaryRegion, textDocument, binaryDocument};
    case ItemKind::XPS:
        return {binaryRegion, binaryDocument};
    case ItemKind::XPD:
        return {textScan, binaryScan, textDocument, binaryDocument};
    default:
        return {textDocument, binaryDocument};
    }
}

TSaveResult saveItemFile(TExperimentItem& item, const std::filesystem::path& target, TSaveForm form,
                         const std::function<bool(const std::string& lossSentence)>& acceptLoss) {
    const TNativeFile file = nativeFileFor(target);
    const std::string refusal = saveRefusal(item, file, form);
    if (!refusal.empty())
        throw EOrdexaError(refusal);
    TSaveResult result;
    const std::string losses = saveLossSentence(item, file, form);
    if (!losses.empty() && !(acceptLoss && acceptLoss(losses)))
        return result;
    writeNativeFile(item, target, file, form);
    if (isFolderKind(item) && file == TNativeFile::experiment)
        item.fileName = target;
    result.written = true;
    result.lossless = losses.empty();
    return result;
}

void writeNativeFile(TExperimentItem& item, const std::filesystem::path& target, TNativeFile file, TSaveForm form) {
    const std::string refusal = saveRefusal(item, file, form);
    if (!refusal.empty())
        throw EOrdexaError(refusal);
    switch (file) {
    case TNativeFile::experiment:
        writeDocument(item, target, form);
        return;
    case TNativeFile::region:
        writeRegionFile(item, target, form);
        return;
    case TNativeFile::scan:
        static_cast<TXPD&>(item).saveToFile(target, form);
        return;
    }
}

} // namespace ordexa
