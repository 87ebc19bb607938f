// Fit settings files (".fit"): a header line and the model's text form. The format is 8-bit text in
// Windows-1252 ("°" of "D-S°G" is one byte), which is what we write; files saved as UTF-8 or UTF-16
// by other tools are read too.
#include "fitting/MultiPeakCurve.h"

#include "support/Encoding.h"
#include "support/TextUtils.h"

namespace ordexa {

void saveFitSettings(const std::filesystem::path& file, const TMultiPeakCurve& model) {
    StringList lines{std::string(fitSettingsHeader)};
    model.saveToStringList(lines);
    writeFileAtomic(file, utf8ToWindows1252(joinLinesCRLF(lines)));
}

bool loadFitSettings(const std::filesystem::path& file, TMultiPeakCurve& model, bool merge,
                     TAxis defaultAxis) {
    return loadFitSettingsLines(readTextFileLines(file), model, merge, defaultAxis);
}

bool loadFitSettingsLines(const StringList& lines, TMultiPeakCurve& model, bool merge, TAxis defaultAxis) {
    if (lines.empty() || lowerCase(lines[0]) != lowerCase(fitSettingsHeader))
        return false;
    int line = 1;
    model.loadFromStringList(lines, line, nullptr, merge, defaultAxis);
    return true;
}

} // namespace ordexa
