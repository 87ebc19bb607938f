// Table writers of the exporter (seven layouts).
#include "formats/DataExporter.h"

#include "support/Encoding.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/Progress.h"
#include "support/TextUtils.h"
#include "waves/IgorText.h"

#include <algorithm>
#include <limits>

namespace ordexa {

namespace {

// The longest file name part we make from a curve name, in bytes (file systems allow 255).
constexpr std::size_t kMaxStemBytes = 200;

// Reports i of n as a percentage, so i = 3 and n = 12 report 25; an n of zero skips the report and
// avoids the division. When the user breaks, it throws EUserBreak with `message`, and nothing of
// the file is written.
void checkBreak(int i, int n, const char* message) {
    if (n > 0 && isUserBreak(currentProgress().FitEvent(100.0 * i / n)))
        throw EUserBreak(message);
}

// One curve as a list: its name, its points (Y, or X and Y) and an empty line.
void appendList(StringList& lines, const std::string& name, const TWave& w, bool withX) {
    // The first line is the curve's name. Each point then becomes "X<tab>Y" with `withX`, or the Y
    // alone.
    lines.push_back(name);
    std::string line;
    for (int i = 0; i < w.N(); ++i) {
        line.clear();
        if (withX) {
            appendGeneral(line, w.X[std::size_t(i)]);
            line += '\t';
        }
        appendGeneral(line, w.Y[std::size_t(i)]);
        lines.push_back(line);
    }
    // The empty line separates one curve from the next when formats 3 and 4 put several lists into
    // one file.
    lines.emplace_back();
}

// A curve name as a file name part: no path separator, never "." or "..", within the length file
// systems accept.
std::string safeFileStem(std::string name) {
    // Path separators and control characters become '_', so a curve name cannot reach another
    // folder or produce a broken file name.
    for (char& c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32 || c == 127)
            c = '_';
    name = trim(name);
    // find_first_not_of returns npos for an empty name and for a name made only of dots, so ""
    // becomes "_" and ".." becomes "_..".
    if (name.find_first_not_of('.') == std::string::npos)
        name = "_" + name;
    return std::string(utf8Prefix(name, kMaxStemBytes));
}

} // namespace

// Gives one path per curve, in curve order, so saveToTXT can pair files[i] with waves[i]. Names
// that tableNames keeps apart can still meet after safeFileStem: "a/b" and "a_b" both become
// "a_b". The NameSet therefore makes the stems unique a second time.
std::vector<std::filesystem::path> TDataExporter::ownFileNames(const std::filesystem::path& fileName) const {
    const std::filesystem::path folder = fileName.parent_path();
    // The extension includes its dot, for example ".dat", and is appended to each stem unchanged.
    const std::string extension = fileName.extension().string();
    std::vector<std::filesystem::path> files;
    igor::NameSet used;
    for (const std::string& name : tableNames()) {
        const std::string stem = used.unique(safeFileStem(name), kMaxStemBytes);
        used.insert(stem);
        files.push_back(folder / (stem + extension));
    }
    return files;
}

bool TDataExporter::saveToTXT(const std::filesystem::path& fileName, int format, IPrompter* askOverwrite) const {
    if (format < 0 || format >= tableFormatCount)
        throw ERangeError("Unknown table format " + formatInt(format));
    const StringList names = tableNames();
    const int n = count();
    const char* breakMessage = "User break, file not saved!";

    // Every existing file is collected before any is written. A No, or the exception when there is
    // no prompter, therefore leaves all of them untouched.
    if (format >= 5) {
        const std::vector<std::filesystem::path> files = ownFileNames(fileName);
        std::string existing;
        for (const auto& f : files)
            if (std::filesystem::exists(f))
                existing += (existing.empty() ? "" : ", ") + f.filename().string();
        if (!existing.empty()) {
            const std::string question = "These files exist already in \"" + fileName.parent_path().string() +
                                         "\": " + existing + ". Overwrite them?";
            if (!askOverwrite)
                throw EFileError("Not overwritten: " + existing + " in \"" + fileName.parent_path().string() +
                                 "\" exist already");
            if (!askOverwrite->askYesNo(question, PromptKind::Confirmation))
                return false;
        }
        for (int i = 0; i < n; ++i) {
            checkBreak(i, n, breakMessage);
            StringList lines;
            // Format 6 writes X and Y columns; format 5 writes only Y.
            appendList(lines, names[std::size_t(i)], *waves[std::size_t(i)], format == 6);
            writeTextFileLines(files[std::size_t(i)], lines);
        }
        return true;
    }

    StringList lines;
    // Formats 3 and 4 put every list into one file, one after the other; format 4 adds X.
    if (format >= 3) {
        for (int i = 0; i < n; ++i) {
            checkBreak(i, n, breakMessage);
            appendList(lines, names[std::size_t(i)], *waves[std::size_t(i)], format == 4);
        }
        writeTextFileLines(fileName, lines);
        return true;
    }

    // Formats 0 to 2 put the curves side by side. Format 0 writes no X column and format 2 writes
    // one before every curve. Format 1 writes an X column for the first curve and for each curve
    // whose X differs from the previous curve's. Example: A and B share their X and C does not,
    // giving the columns X, A, B, X, C.
    std::vector<bool> hasX(std::size_t(n), format == 2);
    if (format == 1)
        for (int i = 0; i < n; ++i)
            hasX[std::size_t(i)] = i == 0 || !waves[std::size_t(i)]->isXSameAs(waves[std::size_t(i - 1)].get());
    // Each X column gets an empty heading from the extra tab, so the names stand over the Y
    // columns: "\tA\tB\t\tC" for the example above.
    std::string header;
    int longest = 0;
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            header += '\t';
        if (hasX[std::size_t(i)])
            header += '\t';
        header += names[std::size_t(i)];
        // Rows run to the longest curve. Shorter curves leave empty cells but keep their tabs, so
        // later columns stay aligned.
        longest = std::max(longest, waves[std::size_t(i)]->N());
    }
    lines.push_back(header);
    std::string line;
    for (int r = 0; r < longest; ++r) {
        // The break is checked only every 4096 rows, which keeps progress calls out of the inner
        // loop.
        if (r % 4096 == 0)
            checkBreak(r, longest, breakMessage);
        line.clear();
        for (int i = 0; i < n; ++i) {
            const TWave& w = *waves[std::size_t(i)];
            if (i > 0)
                line += '\t';
            if (hasX[std::size_t(i)]) {
                if (r < w.N())
                    appendGeneral(line, w.X[std::size_t(r)]);
                line += '\t';
            }
            if (r < w.N())
                appendGeneral(line, w.Y[std::size_t(r)]);
        }
        lines.push_back(line);
    }
    writeTextFileLines(fileName, lines);
    return true;
}

} // namespace ordexa
