// Scan files (".xpd"): the text block ("[XPD]" first) and the binary form ("BINXPD").
#include "formats/FormatDescriptors.h"

#include "data/BinaryLosses.h"
#include "data/XPD.h"

namespace ordexa {

namespace {

constexpr const char* kOpenCaption = "XPD";
constexpr const char* kPatterns = "*.xpd";
constexpr int kOpenType = 2;

ItemFit scanFit(const TExperimentItem& item) {
    return item.kind() == ItemKind::XPD ? ItemFit::AsItIs : ItemFit::No;
}

std::string scanRefusal(const TExperimentItem& item) {
    return item.kind() == ItemKind::XPD ? std::string()
                                        : "\"" + item.Title + "\" is not a scan: a .xpd file holds one scan";
}

// A scan takes the file it is saved to as its own (unless it is an autosave).
template <TSaveForm form>
void writeScan(TExperimentItem& item, const std::filesystem::path& file) {
    static_cast<TXPD&>(item).saveToFile(file, form);
}

template <void (TXPD::*read)(const std::filesystem::path&)>
ExperimentItemPtr readScan(const FileProbe& p, bool) {
    auto scan = std::make_unique<TXPD>();
    (scan.get()->*read)(p.fileName);
    return scan;
}

} // namespace

FileFormat scanFormat() {
    return {
        .name = "scan",
        .matches = [](const FileProbe& p) { return headStartsWith(p, "[XPD]"); },
        .read = readScan<&TXPD::loadFromTxtFile>,
        .openType = kOpenType,
        .openCaption = kOpenCaption,
        .patterns = kPatterns,
        .saveCaption = "Text file",
        .form = TSaveForm::text,
        .fits = scanFit,
        .refusal = scanRefusal,
        .write = writeScan<TSaveForm::text>,
    };
}

FileFormat binaryScanFormat() {
    return {
        .name = "binary scan",
        .matches = [](const FileProbe& p) { return headStartsWith(p, "BINXPD"); },
        .read = readScan<&TXPD::loadFromBinaryFile>,
        .openType = kOpenType,
        .openCaption = kOpenCaption,
        .patterns = kPatterns,
        .saveCaption = "Binary file",
        .form = TSaveForm::binary,
        .fits = scanFit,
        .refusal = scanRefusal,
        .write = writeScan<TSaveForm::binary>,
        // The binary block keeps no colours, the scan's nor its regions', and gives every point the
        // fit coefficients of its region's spectrum.
        .losses = [](const TExperimentItem& item) { return binaryFormLosses(item, BinaryForm::Scan); },
        .lossNoun = "binary scan",
    };
}

} // namespace ordexa
