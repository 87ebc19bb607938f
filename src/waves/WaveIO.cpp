#include "waves/Wave.h"
#include "waves/WaveTextForm.h"
#include "support/TextUtils.h"

#include "support/BinaryStream.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/NumberToken.h"
#include "support/TextEscape.h"
#include "support/TextLineCursor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace ordexa {

namespace {

constexpr std::string_view kWaveTag = "wave";

bool isBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

double strictDataToken(std::string_view line, std::size_t& pos) {
    const std::size_t start = pos;
    double v;
    if (tryParseDoubleToken(line, pos, v))
        return v;
    std::size_t again = start;
    return StrToFloatEx(nextWord(line, again));
}

// A note with a line break would end the "#Note" line early and put the rest where data lines are
// expected. Such a note goes to its own keyword in the one-line escaped form; every other note is
// written as it always was, so files that exist today save back byte for byte. (A reader that does
// not know the keyword skips the line and keeps the data intact.)
bool needsEscaping(const std::string& note) {
    return note.find_first_of("\r\n") != std::string::npos;
}

} // namespace

// --- text form ---------------------------------------------------------------------------------------

void TWave::saveOtherDataToStringList(StringList& lines) const {
    if (N() > 0 && (!std::isnan(x1) || !std::isnan(x2)))
        lines.push_back("#Range " + formatGeneral(x1, 12) + " " + formatGeneral(x2, 12));
    if (!note.empty()) {
        if (needsEscaping(note))
            lines.push_back("#NoteEsc " + StringToTxt(note));
        else
            lines.push_back("#Note " + note);
    }
    if (!fitCoefs.empty()) {
        std::string line = "#FitCoefs";
        for (double c : fitCoefs) {
            line += ' ';
            line += formatGeneral(c, 15);
        }
        lines.push_back(std::move(line));
    }
}

void TWave::saveToStringList(StringList& lines, bool Xdata, bool Ydata, bool OtherData,
                             bool CompressXData) const {
    if (!Xdata && !Ydata)
        return;
    const int n = N();
    if (OtherData)
        saveOtherDataToStringList(lines);
    bool writeX = Xdata;
    if (Xdata && n > 1 && CompressXData && isXEquidistant()) {
        if (!Ydata)
            lines.push_back("#Count " + formatInt(n));
        lines.push_back("#X Eq " + formatGeneral(X[0], 12) + " " + formatGeneral(X[1] - X[0], 12));
        writeX = false;
    }
    if (!writeX && !Ydata)
        return;
    lines.reserve(lines.size() + std::size_t(n));
    std::string line;
    for (int i = 0; i < n; ++i) {
        line.clear();
        if (writeX && Ydata) {
            appendGeneral(line, X[i], 12);
            line += '\t';
            appendGeneral(line, Y[i], 12);
        } else {
            appendGeneral(line, writeX ? X[i] : Y[i], 12);
        }
        lines.emplace_back(line);
    }
}

namespace {

// The lines of a list (strings or string views) from one of them on, read as TextLineCursor reads a
// text, so that one reader of the text form serves both.
template <class List>
class ListLines {
public:
    ListLines(const List& list, std::size_t from) : list_(&list), index_(from) {}
    bool atEnd() const { return index_ >= list_->size(); }
    std::string_view current() const { return atEnd() ? std::string_view() : std::string_view((*list_)[index_]); }
    void next() { ++index_; }
    std::size_t index() const { return index_; }
    std::size_t linesLeft() const { return atEnd() ? 0 : list_->size() - index_; }

private:
    const List* list_;
    std::size_t index_;
};

template <class List>
std::size_t linesLeftAtMost(const ListLines<List>& lines) {
    return lines.linesLeft();
}

std::size_t linesLeftAtMost(const TextLineCursor&) {
    return std::numeric_limits<std::size_t>::max();
}

// What the "#" lines at the head of a text form declare besides the values they set on the wave.
struct HeadLines {
    bool rangeRead = false;
    bool equidistantX = false;
    double x0 = 0, step = 1;
    long long declaredCount = 0;
};

// The "#" lines from `lines` on; `lines` ends on the first other line. Without `OtherData` they are
// passed over.
template <class Lines>
HeadLines readHeadLines(TWave& w, Lines& lines, bool OtherData) {
    HeadLines head;
    bool& rangeRead = head.rangeRead;
    bool& equidistantX = head.equidistantX;
    double& x0 = head.x0;
    double& step = head.step;
    long long& declaredCount = head.declaredCount;
    for (; !lines.atEnd() && !lines.current().empty() && lines.current()[0] == '#'; lines.next()) {
        if (!OtherData)
            continue;
        const std::string_view text = lines.current().substr(1);
        std::size_t cut = 0;
        while (cut < text.size() && !isBlankOrTab(text[cut]))
            ++cut;
        const std::string keyword = asciiLower(text.substr(0, cut));
        const std::string_view argument = cut < text.size() ? text.substr(cut + 1) : std::string_view();
        std::size_t pos = 0;
        if (keyword == "range") {
            const double a = StrToFloatEx(nextWord(argument, pos));
            const double b = StrToFloatEx(nextWord(argument, pos));
            w.x1 = a;
            w.x2 = b;
            rangeRead = true;
        } else if (keyword == "note") {
            w.note = std::string(argument);
        } else if (keyword == "noteesc") {
            w.note = TxtToString(argument);
        } else if (keyword == "fitcoefs") {
            w.fitCoefs.clear();
            for (std::string_view t = nextWord(argument, pos); !t.empty(); t = nextWord(argument, pos))
                w.fitCoefs.push_back(strToFloatDefEx(t, 0));
        } else if (keyword == "count") {
            declaredCount = StrToInt(nextWord(argument, pos));
        } else if (keyword == "x") {
            if (asciiLower(nextWord(argument, pos)) == "eq") {
                equidistantX = true;
                x0 = strToFloatDefEx(nextWord(argument, pos), 0);
                step = strToFloatDefEx(nextWord(argument, pos), 1);
            }
        }
    }
    return head;
}

// The text form read from `lines` on; returns them as they stand after the numeric block. The arrays
// are sized once for as many points as the wave has now (a point spectrum of a scan starts as a copy
// of its region's, with the same count) instead of growing line by line, which for the many spectra of
// a scan was the largest part of reading them.
template <class Lines>
Lines readTextForm(TWave& w, Lines lines, bool Xdata, bool Ydata, bool OtherData) {
    const std::size_t sizeHint = std::min<std::size_t>(std::size_t(w.N()), linesLeftAtMost(lines));
    const HeadLines head = readHeadLines(w, lines, OtherData);
    const bool rangeRead = head.rangeRead;
    const bool equidistantX = head.equidistantX;
    const double x0 = head.x0, step = head.step;
    const long long declaredCount = head.declaredCount;

    // The numeric block: consecutive lines whose first token is a number. The lines are parsed in
    // this one pass into vectors of their own, so that a failure leaves X and Y as they were.
    const bool xFromLines = Xdata && !equidistantX;
    const bool linesNeeded = Ydata || xFromLines;
    std::vector<double> firstValues, secondValues;
    if (linesNeeded) {
        firstValues.reserve(sizeHint);
        if (xFromLines && Ydata)
            secondValues.reserve(sizeHint);
    }
    long long blockCount = 0;
    for (; !lines.atEnd(); lines.next(), ++blockCount) {
        const std::string_view line = lines.current();
        std::size_t pos = 0;
        double v;
        if (!tryParsePlainDoubleToken(line, pos, v) && !tryParseDoubleToken(line, pos, v))
            break;
        if (!linesNeeded)
            continue;
        firstValues.push_back(v);
        if (xFromLines && Ydata)
            secondValues.push_back(strictDataToken(line, pos));
    }
    // A block shorter than the wave was keeps no room for the points it does not have. (The room
    // asked for and not used was never touched, so it cost no memory until here.)
    if (firstValues.size() < sizeHint) {
        firstValues.shrink_to_fit();
        secondValues.shrink_to_fit();
    }

    // A declared count beyond the block would take whatever follows the block as data; it is only
    // sound when no point lines are read at all (X from "#X Eq" and no Y), and then it is bounded.
    if (declaredCount > blockCount) {
        if (linesNeeded)
            throw EConvertError("The wave declares " + formatInt(declaredCount) + " points but only " +
                                formatInt(blockCount) + " data lines follow");
        if (declaredCount > TWave::maxPointsWithoutData)
            throw EConvertError("The wave declares " + formatInt(declaredCount) +
                                " points without data lines; at most " + formatInt(TWave::maxPointsWithoutData) +
                                " are accepted");
    }
    const long long n = std::max(blockCount, declaredCount);
    if (n > std::numeric_limits<int>::max())
        throw EConvertError("The wave has too many points: " + formatInt(n));

    // Here every array read from lines has exactly n values.
    if (xFromLines) {
        w.X.swap(firstValues);
        if (Ydata)
            w.Y.swap(secondValues);
        else
            w.Y.resize(std::size_t(n), 0.0);
    } else if (Ydata) {
        w.Y.swap(firstValues);
        w.X.resize(std::size_t(n), 0.0);
    } else {
        w.setLen(int(n));
    }
    if (equidistantX)
        for (int i = 0; i < n; ++i)
            w.X[i] = i * step + x0;
    if (!rangeRead && n > 0)
        w.setFullRange();
    return lines;
}

} // namespace

void TWave::loadFromStringList(const StringList& lines, std::size_t& fromLine, bool Xdata, bool Ydata,
                               bool OtherData) {
    fromLine = readTextForm(*this, ListLines(lines, fromLine), Xdata, Ydata, OtherData).index();
}

void TWave::loadFromStringList(std::span<const std::string_view> lines, std::size_t& fromLine, bool Xdata,
                               bool Ydata, bool OtherData) {
    fromLine = readTextForm(*this, ListLines(lines, fromLine), Xdata, Ydata, OtherData).index();
}

void readWaveTextForm(TWave& wave, TextLineCursor& lines, bool Xdata, bool Ydata, bool OtherData) {
    lines = readTextForm(wave, lines, Xdata, Ydata, OtherData);
}

bool TWave::loadOtherDataFromStringList(const StringList& lines, std::size_t& fromLine) {
    ListLines cursor(lines, fromLine);
    const bool rangeRead = readHeadLines(*this, cursor, true).rangeRead;
    fromLine = cursor.index();
    return rangeRead;
}

bool readWaveOtherData(TWave& wave, TextLineCursor& lines) {
    return readHeadLines(wave, lines, true).rangeRead;
}

void TWave::saveToFile(const std::filesystem::path& fileName) const {
    StringList lines;
    saveToStringList(lines, true, true, true, true);
    writeTextFileLines(fileName, lines);
}

// --- plain text and CSV ------------------------------------------------------------------------------

namespace {

bool isPlainSeparator(char c) {
    return c == ' ' || c == ',' || c == ';' || c == '\t';
}

// Splits at runs of blanks, commas, semicolons and tabs.
void plainTokens(std::string_view line, std::vector<std::string_view>& tokens) {
    tokens.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isPlainSeparator(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !isPlainSeparator(line[i]))
            ++i;
        if (i > start)
            tokens.push_back(line.substr(start, i - start));
    }
}

bool isNumericLine(std::string_view line, std::vector<std::string_view>& tokens) {
    plainTokens(line, tokens);
    if (tokens.empty())
        return false;
    double v;
    for (auto t : tokens)
        if (!tryParseDoubleEx(t, v))
            return false;
    return true;
}

} // namespace

void TWave::loadFromPlainTextFile(const std::filesystem::path& fileName) {
    loadFromPlainTextLines(readTextFileLines(fileName));
}

void TWave::loadFromPlainTextLines(const StringList& lines) {
    std::vector<std::string_view> tokens;
    std::size_t first = 0;
    while (first < lines.size() && !isNumericLine(lines[first], tokens))
        ++first;
    if (first == lines.size())
        throw EConvertError("No numeric data lines found.");
    std::size_t minTokens = tokens.size();
    std::size_t end = first + 1;
    for (; end < lines.size() && isNumericLine(lines[end], tokens); ++end)
        minTokens = std::min(minTokens, tokens.size());

    const std::size_t n = end - first;
    std::vector<double> xs(n), ys(n);
    for (std::size_t i = 0; i < n; ++i) {
        plainTokens(lines[first + i], tokens);
        if (minTokens == 1) {
            xs[i] = double(i);
            ys[i] = StrToFloatEx(tokens[0]);
        } else {
            xs[i] = StrToFloatEx(tokens[0]);
            ys[i] = StrToFloatEx(tokens[1]);
        }
    }
    X.swap(xs);
    Y.swap(ys);
    setFullRange();
}

// --- binary block ------------------------------------------------------------------------------------

void TWave::saveToStream(BinaryWriter& writer, bool Xdata, bool Ydata) const {
    writer.writeBytes(kWaveTag);
    writer.writeInt32(N());
    writer.writeDouble(area);
    writer.writeDouble(Az);
    writer.writeDouble(Pol);
    writer.writeDouble(x1);
    writer.writeDouble(x2);
    if (Ydata)
        for (double y : Y)
            writer.writeDouble(y);
    if (Xdata)
        for (double x : X)
            writer.writeDouble(x);
}

void TWave::saveToStream(BinaryWriter& writer, const TWave* wave, bool Xdata, bool Ydata) {
    if (wave) {
        wave->saveToStream(writer, Xdata, Ydata);
        return;
    }
    writer.writeBytes(kWaveTag);
    writer.writeInt32(-1);
}

bool TWave::loadFromStream(BinaryReader& reader, bool Xdata, bool Ydata) {
    if (reader.remaining() < kWaveTag.size() || reader.readBytes(kWaveTag.size()) != kWaveTag)
        throw EStreamError("not a wave block");
    const std::int32_t count = reader.readInt32();
    if (count == -1)
        return false;
    if (count < 0)
        throw EStreamError("not a wave block: invalid point count " + formatInt(count));
    const double header[5] = {reader.readDouble(), reader.readDouble(), reader.readDouble(),
                              reader.readDouble(), reader.readDouble()};
    const std::size_t arrays = (Xdata ? 1 : 0) + (Ydata ? 1 : 0);
    if (arrays > 0)
        reader.requireAvailable(count, 8 * arrays, "wave point");
    else if (count > maxPointsWithoutData)
        throw EStreamError("not a wave block: " + formatInt(count) + " points without data");

    std::vector<double> ys(std::size_t(count), 0.0), xs(std::size_t(count), 0.0);
    if (Ydata)
        for (double& y : ys)
            y = reader.readDouble();
    if (Xdata)
        for (double& x : xs)
            x = reader.readDouble();
    area = header[0];
    Az = header[1];
    Pol = header[2];
    x1 = header[3];
    x2 = header[4];
    X.swap(xs);
    Y.swap(ys);
    return true;
}

std::unique_ptr<TWave> TWave::createFromStream(BinaryReader& reader, bool Xdata, bool Ydata) {
    auto wave = std::make_unique<TWave>();
    if (!wave->loadFromStream(reader, Xdata, Ydata))
        return nullptr;
    return wave;
}

} // namespace ordexa
