// Experiment documents (".exp"): the text form ("[Folder]" first) and the older binary container
// ("BINEXP"). Any item goes into one: an item that is no document is written as the one item of a
// new document of its title, and stays where it is in its tree.
#include "formats/FormatDescriptors.h"

#include "data/BinaryLosses.h"
#include "data/ExperimentFolder.h"
#include "data/ItemBinary.h"
#include "support/TextLines.h"

namespace ordexa {

namespace {

constexpr const char* kOpenCaption = "Experiment";
constexpr const char* kPatterns = "*.exp";
constexpr int kOpenType = 4;

bool isFolderKind(const TExperimentItem& item) {
    return item.kind() == ItemKind::Folder || item.kind() == ItemKind::File;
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

void writeWrapped(const TExperimentItem& item, const std::filesystem::path& file, TSaveForm form) {
    TExperimentFile document;
    document.Title = item.Title;
    const ItemRefs lone{&item};
    if (form == TSaveForm::text)
        document.saveToTxtFile(file, &lone);
    else
        document.saveToFile(file, &lone);
}

} // namespace

FileFormat experimentFormat() {
    return {
        .name = "experiment",
        .matches = [](const FileProbe& p) { return headStartsWithNoCase(p, "[folder]"); },
        .read = [](const FileProbe& p, bool) -> ExperimentItemPtr {
            auto root = std::make_unique<TExperimentFile>();
            root->loadFromTxtFile(p.fileName);
            return root;
        },
        .openType = kOpenType,
        .openCaption = kOpenCaption,
        .patterns = kPatterns,
        .saveCaption = "Experiment",
        .form = TSaveForm::text,
        // A set's text section is its title and notes alone, which no document reader takes back:
        // a set is never offered this form, and a document holding one is refused it.
        .fits = [](const TExperimentItem& item) {
            return item.kind() == ItemKind::XPS ? ItemFit::No
                   : isFolderKind(item)         ? ItemFit::AsItIs
                                                : ItemFit::Wrapped;
        },
        .refusal = [](const TExperimentItem& item) -> std::string {
            if (const TExperimentItem* set = setIn(item))
                return "The text experiment form cannot hold the spectrum set \"" + set->Title +
                       "\" (the document would not open again); save it in the binary form";
            return {};
        },
        .write =
            [](TExperimentItem& item, const std::filesystem::path& file) {
                if (isFolderKind(item))
                    static_cast<const TExperimentFolder&>(item).saveToTxtFile(file);
                else
                    writeWrapped(item, file, TSaveForm::text);
            },
    };
}

FileFormat binaryExperimentFormat() {
    return {
        .name = "binary experiment",
        .matches = [](const FileProbe& p) { return headStartsWith(p, "BINEXP"); },
        .read = [](const FileProbe& p, bool) -> ExperimentItemPtr {
            return loadBinaryExperiment(readFileBytes(p.fileName));
        },
        .openType = kOpenType,
        .openCaption = kOpenCaption,
        .patterns = kPatterns,
        .saveCaption = "Binary experiment",
        .form = TSaveForm::binary,
        // The container's root is a document: a folder too becomes the one item of one.
        .fits = [](const TExperimentItem& item) {
            return item.kind() == ItemKind::File ? ItemFit::AsItIs : ItemFit::Wrapped;
        },
        .refusal = [](const TExperimentItem&) { return std::string(); },
        .write =
            [](TExperimentItem& item, const std::filesystem::path& file) {
                if (item.kind() == ItemKind::File)
                    static_cast<const TExperimentFile&>(item).saveToFile(file);
                else
                    writeWrapped(item, file, TSaveForm::binary);
            },
        .losses = [](const TExperimentItem& item) { return binaryFormLosses(item, BinaryForm::Experiment); },
        .lossNoun = "binary experiment",
    };
}

} // namespace ordexa
