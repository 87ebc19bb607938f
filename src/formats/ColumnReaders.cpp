/*
 * Reads the curves behind the Import dialog in two ways. An Igor Text file's curves are taken from
 * igor::readCurves under their own names. A table is scanned row by row: each column keeps one
 * open run of numeric cells, which closes at the first non-number or missing cell. Closed runs of
 * two values or more become waves whose X is the index within the run. Long tables check the
 * progress for a user break every 4096 rows.
 */
#include "formats/ColumnReaders.h"

#include "formats/TableNumbers.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/Progress.h"
#include "support/TextUtils.h"
#include "waves/IgorText.h"

#include <algorithm>

namespace ordexa {

TReadColumns readIgorTextColumns(const std::filesystem::path& fileName) {
    return readIgorTextColumns(readTextFileLines(fileName), fileName.string());
}

TReadColumns readIgorTextColumns(const StringList& lines, std::string_view fileName) {
    igor::ItxCurves curves;
    igor::readCurves(lines, fileName, curves);
    TReadColumns columns;
    columns.reserve(curves.size());
    // Names and waves are moved out, so the curves hold nothing usable once the loop is done.
    for (igor::ItxCurve& c : curves)
        columns.push_back({std::move(c.name), std::move(c.wave)});
    return columns;
}

namespace {

// Progress is sent as the percentage i/n. An n of zero sends nothing, so there is no division by
// zero.
void checkBreak(int i, int n, const char* message) {
    if (n > 0 && isUserBreak(currentProgress().FitEvent(100.0 * i / n)))
        throw EUserBreak(message);
}

// The first candidate found on any line wins. A single tab anywhere chooses tab even when other
// lines use commas. The empty result means cells are cut at runs of blanks.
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
    // An empty line gives no cells rather than one empty cell, so every run open in that row
    // closes.
    if (line.empty())
        return;
    std::size_t start = 0;
    // The loop runs to line.size() inclusive so the cell after the last delimiter is emitted:
    // "1,,2" gives "1", "", "2", and "1," gives "1", "".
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

TReadColumns readTableColumns(const std::filesystem::path& fileName, const std::string& delims,
                              const std::string& ignoreLineStartingWith) {
    return readTableColumns(readTextFileLines(fileName), delims, ignoreLineStartingWith);
}

TReadColumns readTableColumns(const StringList& input, const std::string& delimsIn,
                              const std::string& ignoreLineStartingWith) {
    StringList kept;
    const StringList* lines = &input;
    // Ignored lines are dropped before the delimiter is chosen, so they neither decide it nor
    // serve as headings.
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
        // The width grows to the widest row so far and never shrinks. A column absent from a short
        // row counts as a non-number there and closes its run.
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
            // Every cell is remembered, numeric or not, because only the row directly above a
            // run's first number can name it.
            aboveExists[c] = exists;
            above[c] = exists ? std::string(cells[c]) : std::string();
        }
    }
    // Runs still growing at the end of the input are closed here like any other.
    for (std::size_t c = 0; c < open.size(); ++c)
        closeRun(int(c));

    // Single values are not curves: runs of one number are dropped.
    done.erase(std::remove_if(done.begin(), done.end(), [](const Run& r) { return r.values.size() < 2; }),
               done.end());
    // All first runs of every column come before all second runs. Two blocks in columns A and B
    // give A1, B1, A2, B2.
    std::stable_sort(done.begin(), done.end(), [](const Run& a, const Run& b) {
        return a.number != b.number ? a.number < b.number : a.column < b.column;
    });
    TReadColumns columns;
    for (Run& r : done) {
        auto w = std::make_unique<TWave>(int(r.values.size()));
        w->Y = std::move(r.values);
        // X is the position within the run, not the file's row number.
        for (int i = 0; i < w->N(); ++i)
            w->X[std::size_t(i)] = i;
        w->setFullRange();
        columns.push_back({std::move(r.caption), std::move(w)});
    }
    return columns;
}

} // namespace ordexa
