// Eclipse data transfer format: per spectrum a header of "key: value" lines, then its counts.
#include "data/XPSRegion.h"
#include "formats/FormatDescriptors.h"
#include "formats/ForeignReaders.h"
#include "formats/ImportCommon.h"
#include "support/NumberText.h"
#include "support/TextUtils.h"

namespace ordexa {

namespace {

// The first token of a line: leading blanks skipped, ending at ":" or a blank.
std::string_view firstToken(std::string_view line) {
    // Leading blanks and tabs are skipped. The token ends at the first colon, blank or tab, so
    // "Spectrum: 3" gives "Spectrum" and "  12.5 300" gives "12.5".
    std::size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
        ++start;
    std::size_t end = start;
    while (end < line.size() && line[end] != ':' && line[end] != ' ' && line[end] != '\t')
        ++end;
    return line.substr(start, end - start);
}

// A spectrum's header ends at the first line whose first token parses as a number; its data start
// on that line.
bool startsWithNumber(std::string_view line) {
    double v;
    return tryParseDouble(firstToken(line), v);
}

// The time per point is kept here in seconds, because the region stores it in milliseconds and the
// counts are divided by the seconds value.
struct Header {
    double dwellSeconds = 1;
};

// Every header line is kept in the region's notes. The key is the lowercased text before the first
// colon. A line without a colon becomes a key with an empty value. Keys must match exactly,
// including the three blanks of "abscissa   end". An unreadable number falls back to the default
// given with it.
void readHeaderLine(TXPSRegion& r, const std::string& line, Header& h) {
    r.Notes.push_back(line);
    const std::size_t colon = line.find(':');
    const std::string key = lowerCase(std::string_view(line).substr(0, colon));
    const std::string value = colon == std::string::npos ? std::string() : trim(std::string_view(line).substr(colon + 1));
    if (key == "name (spectrum)")
        r.Title = value;
    else if (key == "work function")
        r.WF = strToFloatDefEx(value, 0);
    else if (key == "energy")
        r.EExcit = strToFloatDefEx(value, 0);
    else if (key == "abscissa start")
        r.EStart = strToFloatDefEx(value, 0);
    else if (key == "abscissa   end")
        r.EEnd = strToFloatDefEx(value, 0);
    else if (key == "abscissa increment")
        r.EStep = strToFloatDefEx(value, 1);
    else if (key == "time") {
        // Only the first word of the value is read, so a unit after the number is ignored; a value
        // of "0.5 s" gives 0.5.
        std::size_t pos = 0;
        h.dwellSeconds = strToFloatDefEx(nextWord(value, pos), 1);
    } else if (key == "scans")
        r.Sweeps = strToIntDef(value, 1);
}

} // namespace

std::unique_ptr<TExperimentFile> loadFromEclipseFile(const std::filesystem::path& fileName) {
    const StringList lines = readTextFileLines(fileName);
    auto file = std::make_unique<TExperimentFile>();
    file->Title = fileTitle(fileName);
    file->fileName = fileName;
    std::size_t i = 0;
    while (true) {
        // Skips to the next line whose first token is "Spectrum". The loop ends when no such line
        // is left, and a file without one yields an experiment with no regions.
        while (i < lines.size() && !sameText(firstToken(lines[i]), "Spectrum"))
            ++i;
        if (i >= lines.size())
            break;
        auto region = std::make_unique<TXPSRegion>();
        TXPSRegion& r = *region;
        // The fields are reset for every spectrum, so a value missing from one header never
        // carries over from the previous spectrum.
        r.AxisBind = false;
        r.WF = 0;
        r.EExcit = 0;
        r.EStart = 0;
        r.EEnd = 0;
        r.EStep = 1;
        r.Sweeps = 1;
        Header h;
        for (; i < lines.size() && !startsWithNumber(lines[i]); ++i)
            readHeaderLine(r, lines[i], h);
        r.DispData.loadFromStringList(lines, i, false, true, false);
        // X is built from the start and the increment alone. The "abscissa   end" value is stored
        // but does not affect the points.
        r.DispData.fillX(r.EStart, r.EStep);
        r.DispData.setFullRange();
        convertToBindingIfAsked(r);
        // The file gives the time per point in seconds; the region keeps milliseconds.
        r.Dwell = h.dwellSeconds * 1000;
        // Counts become counts per second per scan. For example, 0.5 s and 4 scans divide every
        // count by 2.
        divideCounts(r, h.dwellSeconds * r.Sweeps, "the dwell time times the scans");
        file->addChild(std::move(region));
    }
    return file;
}

FileFormat eclipseFormat() {
    return {
        .name = "Eclipse",
        .matches = [](const FileProbe& p) {
            // Only the exact first line, compared in lowercase, identifies the format.
            return !p.headLines.empty() && asciiLower(p.headLines[0]) == "eclipse standard data transfer format v2.0";
        },
        .read = [](const FileProbe& p, bool) -> ExperimentItemPtr { return loadFromEclipseFile(p.fileName); },
    };
}

} // namespace ordexa
