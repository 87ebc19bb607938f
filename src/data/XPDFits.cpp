// Fit-coefficient files of a scan: the fit model of the current region and the coefficients of every
// point, one line per point.
#include "data/DocumentFile.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/TextLines.h"
#include "support/TextUtils.h"

namespace ordexa {

namespace {

bool startsWithBracket(const std::string& line) {
    return !line.empty() && line[0] == '[';
}

std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    for (std::string_view f = nextWord(line, pos); !f.empty(); f = nextWord(line, pos))
        fields.push_back(f);
    return fields;
}

} // namespace

// Writes a "[Fit]" section holding the region's model, then a "[Fits]" section with one line per
// spectrum: polar index, azimuth index, then its coefficients at 15 digits. Spectra that are
// missing or have no coefficients get no line, so reading the file back leaves those spectra as
// they are.
void TXPD::saveFitsToFile(const std::filesystem::path& fileName) const {
    const TXPSRegion* region = getRegion(reg);
    if (!region)
        throw EOrdexaError("The scan \"" + Title + "\" has no current region whose fits could be saved");
    // Without a model the file could not be read back into anything; the file on disk is kept.
    if (region->fitcurve.peakCount() == 0)
        throw EOrdexaError("The region \"" + region->Title +
                           "\" has no fit model: there are no fits to save");
    StringList lines;
    lines.emplace_back("[Fit]");
    region->fitcurve.saveToStringList(lines);
    lines.emplace_back("[Fits]");
    lines.emplace_back("//polIndex azIndex coef1 coef2 ...");
    std::string line;
    for (int p = 0; p < getWaveCount(); ++p)
        for (int a = 0; a < getWaveCount(p); ++a) {
            const TWave* w = getWaveByIndex(a, p, reg);
            if (!w || w->fitCoefs.empty())
                continue;
            line = formatInt(p);
            line += ' ';
            line += formatInt(a);
            for (double c : w->fitCoefs) {
                line += ' ';
                appendGeneral(line, c, 15);
            }
            lines.push_back(line);
        }
    writeTextFileLines(fileName, lines);
}

// Section headers are matched after trimming and ignoring case. A "[Fit]" section replaces the
// current region's model and compiles its expressions. A "[Fits]" section sets coefficients on the
// spectra that it names.
void TXPD::loadFitsFromFile(const std::filesystem::path& fileName) {
    TXPSRegion* region = getRegion(reg);
    if (!region)
        throw EOrdexaError("The scan \"" + Title + "\" has no current region to read fits into");
    StringList lines;
    LoadStringList(lines, fileName);
    int line = 0;
    while (line < int(lines.size())) {
        const std::string& text = lines[std::size_t(line)];
        if (sameText(trim(text), "[fit]")) {
            ++line;
            // The model's axis follows the region's energy axis, so the model reads its values in
            // the same units the region uses.
            const TAxis axis = region->AxisBind ? axisBind : axisKin;
            region->fitcurve.axis = axis;
            region->fitcurve.loadFromStringList(lines, line, nullptr, false, axis);
            region->fitcurve.compileExpressions();
            continue;
        }
        if (sameText(trim(text), "[fits]")) {
            // The block ends at the next line whose very first character is '['. A bracket after
            // leading spaces does not end it. Lines with fewer than two fields, with indices that
            // do not parse (these become -1), or with no spectrum at those indices are skipped.
            for (++line; line < int(lines.size()) && !startsWithBracket(lines[std::size_t(line)]); ++line) {
                const auto fields = fieldsOf(lines[std::size_t(line)]);
                if (fields.size() < 2)
                    continue;
                const int p = strToIntDef(fields[0], -1);
                const int a = strToIntDef(fields[1], -1);
                TWave* w = p < 0 || a < 0 ? nullptr : getWaveByIndex(a, p, reg);
                if (!w)
                    continue;
                // The coefficients grow but never shrink. For example, a line with 3 coefficients
                // read into a spectrum that holds 5 overwrites the first 3 and keeps the last 2.
                if (w->fitCoefs.size() < fields.size() - 2)
                    w->fitCoefs.resize(fields.size() - 2, 0.0);
                for (std::size_t k = 2; k < fields.size(); ++k)
                    w->fitCoefs[k - 2] = strToFloatDefEx(fields[k], 0);
            }
            continue;
        }
        ++line;
    }
}

} // namespace ordexa
