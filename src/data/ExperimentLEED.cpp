/*
 * Keeps a LEED image set as file-name patterns with display settings, saves and reads it as a
 * [LEED] text section whose [Files] list holds the patterns, and resolves the patterns to files on
 * disk. resolveFiles reports the result of every pattern, missing files included; calcFiles keeps
 * only the files found.
 */
#include "data/ExperimentLEED.h"

#include "data/ExperimentFolder.h"
#include "data/ItemSections.h"
#include "support/DateTime.h"

#include <algorithm>
#include <system_error>

namespace ordexa {

namespace {

// "*" any run, "?" one byte; case-sensitive as Linux file names are.
bool wildcardMatch(std::string_view pattern, std::string_view name) {
    // starP marks the last '*' seen and starN the name position where its match began; on a
    // mismatch the star takes one more byte and matching resumes after it. "a*c" on "abc": 'a'
    // matches, '*' sets starP=1 and starN=1, 'c' fails on 'b', so n moves to 2 and 'c' then
    // matches 'c'.
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Leftover stars match nothing, so "img*" accepts "img".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

TExperimentLEED::TExperimentLEED() {
    Title = "Untitled LEED";
    icon = 14;
    TimeStart = nowDateTime();
}

void TExperimentLEED::saveToStringList(StringList& s) const {
    SectionWriter w(s);
    w.header("LEED");
    w.commonKeys(*this);
    w.integer("Columns", columns);
    w.real("Aspect", aspect);
    w.color("LabelColor", labelColor);
    w.text("PathPrefix", pathPrefix);
    w.raw("[Files]");
    for (const auto& name : fileNames)
        w.listLine(name);
    w.end("LEED");
}

void TExperimentLEED::loadFromStringList(const StringList& s, int& fromLine) {
    expectHeader(s, fromLine, "[leed]", "not LEED section");
    ++fromLine;
    SectionKeys keys = readKeyLines(s, fromLine);
    readCommonKeys(keys, *this);
    readInt(keys, "Columns", columns);
    readReal(keys, "Aspect", aspect);
    readColor(keys, "LabelColor", labelColor);
    readText(keys, "PathPrefix", pathPrefix);
    StringList lines;
    // Without a [Files] list the current patterns stay as they are.
    if (readListSection(s, fromLine, "[files]", lines))
        fileNames = std::move(lines);
    consumeEnd(s, fromLine, "[endleed]");
}

StringList TExperimentLEED::calcFiles() const {
    StringList result;
    for (TLeedFile& file : resolveFiles())
        if (file.found)
            result.push_back(std::move(file.path));
    return result;
}

std::vector<TLeedFile> TExperimentLEED::resolveFiles() const {
    namespace fs = std::filesystem;
    std::vector<TLeedFile> result;
    fs::path base;
    // With no enclosing experiment the base is empty, and relative folders stay relative to the
    // working directory.
    if (auto* exp = const_cast<TExperimentLEED*>(this)->parentExperiment())
        base = exp->fileName.parent_path();
    for (const auto& pattern : fileNames) {
        std::string full = pathPrefix + pattern;
        // A path absolute here ("Convert to found filenames with full path" writes them) stays as it
        // is; only the old form's "\dir\name" is taken from the experiment's folder.
        const bool absolute = !full.empty() && full.front() == '/';
        // Whether the path is absolute is judged before backslashes become slashes, so
        // "\img\a*.tif" with base "/data/exp" becomes "/data/exp/img/a*.tif" once its leading
        // slash is dropped.
        std::replace(full.begin(), full.end(), '\\', '/');
        const bool hasFolder = full.find('/') != std::string::npos;
        const bool hasDrive = full.find(":/") != std::string::npos;
        fs::path candidate = full;
        if (hasFolder && !hasDrive && !absolute)
            candidate = base / (full.front() == '/' ? full.substr(1) : full);
        const fs::path folder = candidate.parent_path();
        const std::string namePattern = candidate.filename().string();
        // An empty line (or the prefix alone) names no file.
        if (namePattern.empty())
            continue;
        std::error_code ec;
        // A filesystem error counts as not found, as does a name that is not a regular file.
        if (namePattern.find_first_of("*?") == std::string::npos) {
            result.push_back({candidate.string(), fs::is_regular_file(candidate, ec)});
            continue;
        }
        StringList matches;
        // A listing error ends the loop quietly. An empty folder lists "." and yields bare names.
        for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (it->is_regular_file(ec) && wildcardMatch(namePattern, it->path().filename().string()))
                matches.push_back((folder / it->path().filename()).string());
        }
        std::sort(matches.begin(), matches.end());
        if (matches.empty())
            result.push_back({candidate.string(), false});
        for (std::string& m : matches)
            result.push_back({std::move(m), true});
    }
    return result;
}

} // namespace ordexa
