// Region files (".xps"): one region's text section ("[Region]" first), and the binary spectrum set
// ("BINXPS"), which holds a set or a lone region as a set of one.
#include "formats/FormatDescriptors.h"

#include "data/BinaryLosses.h"
#include "data/DocumentFile.h"
#include "data/ItemSections.h"
#include "data/XPS.h"
#include "data/XPSRegion.h"

namespace ordexa {

namespace {

// Both formats share the caption, the pattern and the open type; they are told apart only by their
// head match.
constexpr const char* kOpenCaption = "XPS Region";
constexpr const char* kPatterns = "*.xps";
constexpr int kOpenType = 3;

// Parses one region section from the first line; a document that ends early is rethrown with the
// file name and its line count.
ExperimentItemPtr readRegion(const FileProbe& p, bool) {
    auto region = std::make_unique<TXPSRegion>();
    StringList lines;
    LoadStringList(lines, p.fileName);
    int line = 0;
    try {
        region->loadFromStringList(lines, line);
    } catch (const EDocumentEndsEarly& e) {
        throwDocumentEndsEarly(p.fileName, lines.size(), e);
    }
    return region;
}

std::string notARegion(const TExperimentItem& item) {
    return "\"" + item.Title + "\" is not a region: a .xps file holds one region";
}

} // namespace

FileFormat regionFormat() {
    return {
        .name = "region",
        .matches = [](const FileProbe& p) { return headStartsWithNoCase(p, "[region]"); },
        .read = readRegion,
        .openType = kOpenType,
        .openCaption = kOpenCaption,
        .patterns = kPatterns,
        .saveCaption = "Text file",
        .form = TSaveForm::text,
        .fits = [](const TExperimentItem& item) {
            // Only a region fits the text form, as it is.
            return item.kind() == ItemKind::Region ? ItemFit::AsItIs : ItemFit::No;
        },
        .refusal = [](const TExperimentItem& item) -> std::string {
            if (item.kind() == ItemKind::Region)
                return {};
            // A spectrum set is refused with a reason pointing to the binary form; any other kind
            // gets the general refusal.
            if (item.kind() == ItemKind::XPS)
                return "\"" + item.Title + "\" is a spectrum set: a .xps file holds it in the binary form only";
            return notARegion(item);
        },
        .write =
            [](TExperimentItem& item, const std::filesystem::path& file) {
                // The cast assumes a region, the only kind that fits accepts.
                static_cast<const TXPSRegion&>(item).saveToTxtFile(file);
            },
    };
}

// Matched by "BINXPS" at the head with case counted; reading always gives a set, including for a
// file written from a lone region.
FileFormat binaryXPSSetFormat() {
    return {
        .name = "binary XPS set",
        .matches = [](const FileProbe& p) { return headStartsWith(p, "BINXPS"); },
        .read = [](const FileProbe& p, bool) -> ExperimentItemPtr {
            auto set = std::make_unique<TXPS>();
            set->loadFromBinaryFile(p.fileName);
            return set;
        },
        .openType = kOpenType,
        .openCaption = kOpenCaption,
        .patterns = kPatterns,
        .saveCaption = "Binary region",
        .form = TSaveForm::binary,
        .fits = [](const TExperimentItem& item) {
            // A set is written as it is, a region wrapped in a set of one, and anything else not
            // at all.
            return item.kind() == ItemKind::XPS      ? ItemFit::AsItIs
                   : item.kind() == ItemKind::Region ? ItemFit::Wrapped
                                                     : ItemFit::No;
        },
        .refusal = [](const TExperimentItem& item) -> std::string {
            return item.kind() == ItemKind::XPS || item.kind() == ItemKind::Region ? std::string() : notARegion(item);
        },
        .write =
            [](TExperimentItem& item, const std::filesystem::path& file) {
                if (item.kind() == ItemKind::XPS) {
                    static_cast<const TXPS&>(item).saveToFile(file);
                    return;
                }
                // A lone region is written as a set of one, titled as the region.
                TXPS set;
                set.Title = item.Title;
                const std::vector<const TXPSRegion*> lone{static_cast<const TXPSRegion*>(&item)};
                // The set holds no regions of its own; the region reaches the file through the
                // list.
                set.saveToFile(file, &lone);
            },
        .losses = [](const TExperimentItem& item) { return binaryFormLosses(item, BinaryForm::RegionFile); },
        .lossNoun = "binary region",
    };
}

} // namespace ordexa
