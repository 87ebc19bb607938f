// Table writers (seven layouts) and the delimited-table reader of the exporter.
#include "formats/DataExporter.h"
#include "formats/TableNumbers.h"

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

void checkBreak(int i, int n, const char* message) {
    if (n > 0 && isUserBreak(currentProgress().FitEvent(100.0 * i / n)))
        throw EUserBreak(message);
}

// One curve as a list: its name, its points (Y, or X and Y) and an empty line.
void appendList(StringList& lines, const std::string& name, const TWave& w, bool withX) {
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
    lines.emplace_back();
}

// A curve name as a file name part: no path separator, never "." or "..", within the length file
// systems accept.
std::string safeFileStem(std::string name) {
    for (char& c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32 || c == 127)
            c = '_';
    name = trim(name);
    if (name.find_first_not_of('.') == std::string::npos)
        name = "_" + name;
    return std::string(utf8Prefix(name, kMaxStemBytes));
}

} // namespace

std::vector<std::filesystem::path> TDataExporter::ownFileNames(const std::filesystem::path& fileName) const {
    const std::filesystem::path folder = fileName.parent_path();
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
            appendList(lines, names[std::size_t(i)], *waves[std::size_t(i)], format == 6);
            writeTextFileLines(files[std::size_t(i)], lines);
        }
        return true;
    }

    StringList lines;
    if (format >= 3) {
        for (int i = 0; i < n; ++i) {
            checkBreak(i, n, breakMessage);
            appendList(lines, names[std::size_t(i)], *waves[std::size_t(i)], format == 4);
        }
        writeTextFileLines(fileName, lines);
        return true;
    }

    std::vector<bool> hasX(std::size_t(n), format == 2);
    if (format == 1)
        for (int i = 0; i < n; ++i)
            hasX[std::size_t(i)] = i == 0 || !waves[std::size_t(i)]->isXSameAs(waves[std::size_t(i - 1)].get());
    std::string header;
    int longest = 0;
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            header += '\t';
        if (hasX[std::size_t(i)])
            header += '\t';
        header += names[std::size_t(i)];
        longest = std::max(longest, waves[std::size_t(i)]->N());
    }
    lines.push_back(header);
    std::string line;
    for (int r = 0; r < longest; ++r) {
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

// --- reader ----------------------------------------------------------------------------------------------

namespace {

std::string chooseDelimiters(const StringList& lines) {
    for (const char* candidate : {"\t", ";", ","})
        for (const std::string& line : lines)
            if (line.find(candidate[0]) != std::string::npos)
                return candidate;
    return {};
}

// The cells of a line: cut at every delimiter character, or at runs of blanks and tabs when there
// are none.
void cutCells(std::string_view line, const std::string& delims, std::vector<std::string_view>& cells) {
    cells.clear();
    if (delims.empty()) {
        std::size_t pos = 0;
        for (std::string_view word = nextWord(line, pos); !word.empty(); word = nextWord(line, pos))
            cells.push_back(word);
        return;
    }
    if (line.empty())
        return;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || delims.find(line[i]) != std::string::npos) {
            cells.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
}

struct Run {
    int column = 0;
    int number = 0; // 1-based within its column
    std::string caption;
    std::vector<double> values;
};

} // namespace

void TDataExporter::loadFromTXT(const std::filesystem::path& fileName, const std::string& delims,
                                const std::string& ignoreLineStartingWith) {
    loadFromTXT(readTextFileLines(fileName), delims, ignoreLineStartingWith);
}

void TDataExporter::loadFromTXT(const StringList& input, const std::string& delimsIn,
                                const std::string& ignoreLineStartingWith) {
    StringList kept;
    const StringList* lines = &input;
    if (!ignoreLineStartingWith.empty()) {
        for (const std::string& line : input)
            if (line.compare(0, ignoreLineStartingWith.size(), ignoreLineStartingWith) != 0)
                kept.push_back(line);
        lines = &kept;
    }
    const std::string delims = delimsIn.empty() ? chooseDelimiters(*lines) : delimsIn;

    // Runs are built column by column as the rows go by: open[c] is the run growing in column c.
    std::vector<Run> done;
    std::vector<Run> open;
    std::vector<int> runsSeen;
    std::vector<std::string> above; // the cell of the previous row per column ("" when none)
    std::vector<bool> aboveExists;
    std::vector<std::string_view> cells;
    auto closeRun = [&](int c) {
        Run& r = open[std::size_t(c)];
        if (!r.values.empty())
            done.push_back(std::move(r));
        r = Run{};
    };
    for (std::size_t row = 0; row < lines->size(); ++row) {
        if (row % 4096 == 0)
            checkBreak(int(row), int(lines->size()), "User break, file not loaded!");
        cutCells((*lines)[row], delims, cells);
        const bool decimalComma = decimalCommaLine((*lines)[row]);
        const std::size_t width = std::max(cells.size(), open.size());
        open.resize(width);
        runsSeen.resize(width, 0);
        above.resize(width);
        aboveExists.resize(width, false);
        for (std::size_t c = 0; c < width; ++c) {
            double v = 0;
            const bool exists = c < cells.size();
            const bool number = exists && tableNumber(cells[c], decimalComma, v);
            Run& r = open[c];
            if (number) {
                if (r.values.empty()) {
                    r.column = int(c);
                    r.number = ++runsSeen[c];
                    // An empty heading cell names nothing: the column code does.
                    const std::string heading = aboveExists[c] ? trim(above[c]) : std::string();
                    r.caption = heading.empty() ? IntToAzcode((long long)(c) + 1) + formatInt(r.number) : heading;
                }
                r.values.push_back(v);
            } else {
                closeRun(int(c));
            }
            aboveExists[c] = exists;
            above[c] = exists ? std::string(cells[c]) : std::string();
        }
    }
    for (std::size_t c = 0; c < open.size(); ++c)
        closeRun(int(c));

    done.erase(std::remove_if(done.begin(), done.end(), [](const Run& r) { return r.values.size() < 2; }),
               done.end());
    std::stable_sort(done.begin(), done.end(), [](const Run& a, const Run& b) {
        return a.number != b.number ? a.number < b.number : a.column < b.column;
    });
    for (Run& r : done) {
        auto w = std::make_unique<TWave>(int(r.values.size()));
        w->Y = std::move(r.values);
        for (int i = 0; i < w->N(); ++i)
            w->X[std::size_t(i)] = i;
        w->setFullRange();
        append(std::move(w), r.caption);
    }
}

} // namespace ordexa
