// Spectra data files (a header line of numbers, a title and the counts per spectrum) and the lab
// books that list them.
#include "data/XPSRegion.h"
#include "formats/FormatDescriptors.h"
#include "formats/ForeignReaders.h"
#include "formats/ImportCommon.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/TextEscape.h"
#include "support/TextUtils.h"

#include <algorithm>
#include <cmath>

namespace ordexa {

namespace {

// The second line holds exactly 8 numbers (and the file goes on for two lines more at least).
bool secondLineHasEightNumbers(const FileProbe& p) {
    // More than three probe lines are needed, so the numbers line is followed by at least two
    // more; "1 2 3 4 5 6 7 x" fails as soon as x does not parse.
    if (p.headLines.size() <= 3)
        return false;
    const std::string_view line = p.headLines[1];
    std::size_t pos = 0;
    int count = 0;
    double value = 0;
    while (true) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
        if (pos >= line.size())
            break;
        if (!tryParseDoubleToken(line, pos, value))
            return false;
        ++count;
    }
    return count == 8;
}

bool isCount(std::string_view text, long long& count) {
    return tryParseInt64(text, count);
}

// One spectrum whose header line is `i`; `i` ends on the first line after its counts.
std::unique_ptr<TXPSRegion> readSpectrum(const StringList& lines, std::size_t& i) {
    // At least three numbers are needed, because v[0] and v[2] are read unchecked;
    // loadFromSpectraFile only calls this for a line with more than two numbers that is followed
    // by at least two more lines.
    const auto v = leadingNumbers(trim(lines[i]));
    auto region = std::make_unique<TXPSRegion>();
    TXPSRegion& r = *region;
    // Missing trailing numbers fall back: sweeps and dwell to 1, pass and excitation energies to
    // 0.
    const auto at = [&](std::size_t k, double def) { return k < v.size() ? v[k] : def; };
    r.EStart = v[0];
    r.EStep = v[2];
    // Rounded and clamped to about plus or minus two billion before conversion, so a huge value
    // cannot overflow int.
    r.Sweeps = int(std::clamp(std::round(at(3, 1)), -2e9, 2e9));
    const double dwellSeconds = at(4, 1);
    // The file gives seconds; the region keeps milliseconds.
    r.Dwell = dwellSeconds * 1000;
    r.EPass = std::abs(at(6, 0));
    r.EExcit = at(7, 0);
    // A negative excitation energy marks a binding-energy axis; only its magnitude is kept.
    r.AxisBind = r.EExcit < 0;
    r.EExcit = std::abs(r.EExcit);
    r.UseMono = false;
    r.Title = trim(lines[i + 1]);
    const double perCount = r.Sweeps * dwellSeconds;
    // Example: 500 counts over 5 sweeps of 0.2 s give 500 / 5 / 0.2 = 500 per second; a zero or
    // non-finite product leaves raw counts and adds a note.
    const bool normalise = perCount != 0 && std::isfinite(perCount);
    long long count = 0;
    // Counts run until the first line that is not an integer, where the caller resumes; point n
    // lies at EStart + n * EStep.
    for (i += 2; i < lines.size() && isCount(trim(lines[i]), count); ++i) {
        const double y = normalise ? double(count) / r.Sweeps / dwellSeconds : double(count);
        r.DispData.add(double(r.DispData.N()) * r.EStep + r.EStart, y);
    }
    if (!normalise)
        r.addNote("Counts not normalised: the sweeps times the dwell time is " + g5(perCount));
    // The window ends on the last point, so that its point count is the data's.
    r.EEnd = r.DispData.N() > 0 ? r.DispData.X.back() : r.EStart;
    setCoreLevelFromTitle(r);
    r.DispData.setFullRange();
    return region;
}

const std::string dagger = "\xE2\x80\xA1"; // U+2021, byte 0x87 of the lab book's code page

bool startsWithDagger(std::string_view line) {
    return line.substr(0, dagger.size()) == dagger;
}

std::string greyLoadedFrom(const std::filesystem::path& file) {
    return "<P><font color=grey size=-1>Loaded from file <I>" + htmlEscape(file.string()) + "</I></font></P>";
}

// The data file a lab book line names: its last path component (after "/", "\" or a drive letter),
// found without regard to case in the lab book's own folder. Anything else is refused: a lab book
// from elsewhere must not make the program open files outside its folder.
std::filesystem::path resolveDataFile(const std::filesystem::path& labBook, std::string_view named) {
    // Example: "C:\data\Run7.DAT" is cut to "Run7.DAT"; a bare "D:run7.dat" loses its drive letter
    // in the step after.
    std::string name = trim(named);
    if (const std::size_t cut = name.find_last_of("/\\"); cut != std::string::npos)
        name.erase(0, cut + 1);
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        name.erase(0, 2);
    if (name.empty() || name == "." || name == "..")
        throw EFileError("The lab book names no data file in \"" + std::string(trim(named)) + "\"");
    // A lab book given by bare name has an empty parent, so the current folder is searched.
    const std::filesystem::path folder = labBook.parent_path().empty() ? "." : labBook.parent_path();
    // Directory errors go into ec instead of being thrown, so an unreadable folder ends in the
    // not-found error below.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec) && sameText(entry.path().filename().string(), name))
            return entry.path();
    throw EFileError("Cannot open file \"" + (folder / name).string() + "\" named in the lab book");
}

} // namespace

void loadFromSpectraFile(TExperimentFolder& folder, const std::filesystem::path& fileName) {
    const StringList lines = readTextFileLines(fileName);
    folder.Title = fileTitle(fileName);
    folder.fileName = fileName;
    folder.Notes.insert(folder.Notes.begin(), "Loaded from file " + fileName.string());
    std::size_t i = 0;
    while (i < lines.size()) {
        const std::string line = trim(lines[i]);
        // A line with more than two numbers starts a spectrum when two more lines follow;
        // readSpectrum moves i past the counts, so the loop must not advance it again. Other
        // non-blank lines become notes.
        if (leadingNumbers(line).size() > 2 && i + 2 < lines.size()) {
            folder.addChild(readSpectrum(lines, i));
            continue;
        }
        if (!line.empty())
            folder.Notes.push_back(line);
        ++i;
    }
    folder.colorize(true, true, false, 0);
}

void loadFromSpectraLBKFile(TExperimentFolder& folder, const std::filesystem::path& fileName) {
    const StringList lines = readTextFileLines(fileName);
    folder.Title = fileTitle(fileName);
    folder.NotesHTML = true;
    folder.addNote(greyLoadedFrom(fileName));
    if (lines.empty())
        return;
    // Text after the first "=" becomes the title, e.g. "  Labbook=Run A" gives "Run A"; without
    // "=" the whole line is used.
    const std::size_t eq = lines[0].find('=');
    const std::string value = eq == std::string::npos ? lines[0] : lines[0].substr(eq + 1);
    if (!trim(value).empty()) {
        folder.Title = value;
        folder.addNote("<P><BIG><B>" + htmlEscape(value) + "</B></BIG></P>");
    }
    std::size_t i = 1;
    // Lines before the first dagger line describe the book; those mentioning "linked to unused"
    // are shown in grey.
    for (; i < lines.size() && !startsWithDagger(lines[i]); ++i) {
        const std::string& line = lines[i];
        if (lowerCase(line).find("linked to unused") != std::string::npos)
            folder.Notes.push_back("<p><font color=grey size=-1>" + htmlEscape(line) + "</font></p>");
        else
            folder.Notes.push_back("<p>" + htmlEscape(line) + "</p>");
    }
    // Each dagger line names a data file, loaded at once into a sub-folder; a file that cannot be
    // found throws and ends the whole lab book load.
    while (i < lines.size() && startsWithDagger(lines[i])) {
        const std::filesystem::path dataFile = resolveDataFile(fileName, std::string_view(lines[i]).substr(dagger.size()));
        folder.Notes.push_back("<p>&nbsp;</p>");
        auto sub = std::make_unique<TExperimentFolder>();
        loadFromSpectraFile(*sub, dataFile);
        StringList listed;
        bool first = true;
        // The first line after a dagger entry becomes the sub-folder's title if it is not blank;
        // the remaining lines are listed in the book's notes, and all of them go into the
        // sub-folder's notes.
        for (++i; i < lines.size() && !startsWithDagger(lines[i]); ++i) {
            const std::string line = trim(lines[i]);
            sub->Notes.push_back(line);
            if (!first)
                listed.push_back(line);
            else if (!line.empty())
                sub->Title = line;
            first = false;
        }
        folder.Notes.push_back("<p><b>&bull; " + htmlEscape(sub->Title) + "</b></p>");
        // loadFromSpectraFile stored the resolved path, so the note names the file actually found.
        folder.Notes.push_back(greyLoadedFrom(sub->fileName));
        for (const std::string& line : listed)
            folder.Notes.push_back("<p>" + htmlEscape(line) + "</p>");
        folder.addChild(std::move(sub));
    }
    folder.colorize(true, true, false, 0);
}

// Recognised by content alone; the "*" pattern accepts any file name.
FileFormat spectraDataFormat() {
    return {
        .name = "Spectra/DAT125",
        .matches = secondLineHasEightNumbers,
        .read = [](const FileProbe& p, bool) -> ExperimentItemPtr {
            auto folder = std::make_unique<TExperimentFolder>();
            loadFromSpectraFile(*folder, p.fileName);
            return folder;
        },
        .openType = 11,
        .openCaption = "Spectra/DAT125 file",
        .patterns = "*",
        .openTypeNamesFormat = true,
    };
}

FileFormat spectraLabBookFormat() {
    return {
        .name = "Spectra lab book",
        .matches = [](const FileProbe& p) { return headStartsWith(p, "  Labbook="); },
        .read = [](const FileProbe& p, bool) { return readIntoDocument(p.fileName, loadFromSpectraLBKFile); },
    };
}

} // namespace ordexa
