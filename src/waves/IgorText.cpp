/*
 * Reads the one-dimensional part of Igor Text files into named TWave curves, and holds the helpers
 * that make names, keys and string literals for the writers. readCurves checks the IGOR first line
 * and hands the lines to CurveReader. Its run walks them once: a WAVES line starts a block that
 * readBlock turns into new curves, and an X line goes to command for SetScale/P or Note, which
 * find their curve through curveNamed. The token readers each take a line and a position and leave
 * the position past what they consumed. TWave::loadFromITX reads every curve and copies one of
 * them into the wave.
 */
#include "waves/IgorText.h"

#include "support/Encoding.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/Progress.h"
#include "support/TextUtils.h"

namespace ordexa::igor {

namespace {

// Blank and tab are the only separators inside a line; any other whitespace counts as text.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// ASCII control codes 0..31 and DEL only; bytes from 128 up, such as parts of UTF-8 sequences,
// pass.
bool isControl(unsigned char c) {
    return c < 32 || c == 127;
}

// After the blanks, only the first word.size() characters are compared, ignoring case, so "End"
// and "ENDx" both match "end".
bool startsWithNoCase(std::string_view line, std::string_view word) {
    std::size_t pos = 0;
    skipBlanks(line, pos);
    return sameTextAscii(line.substr(pos, word.size()), word);
}

// Line indexes are 0-based; messages show them 1-based, so index 0 is printed as 1.
std::string lineNumber(std::size_t index) {
    return formatInt((long long)(index) + 1);
}

// Lines between progress reports of long files.
constexpr std::size_t kProgressStride = 4096;

// Reports only on every 4096th line, as the percentage done. A break from the progress callback
// aborts the load with EUserBreak.
void reportProgress(std::size_t line, std::size_t total) {
    if (line % kProgressStride != 0 || total == 0)
        return;
    if (isUserBreak(currentProgress().FitEvent(100.0 * double(line) / double(total))))
        throw EUserBreak("User break, file not loaded!");
}

// The flags and names of a WAVES line after its keyword.
struct WavesDeclaration {
    // Names in declaration order; column k of each data line feeds names[k].
    StringList names;
    bool text = false;
};

// Parsing starts at `pos`, just past the WAVES keyword. A quoted name runs to the matching quote,
// or to the line's end when that quote is missing. A flag group is split at each '/', so "/D/T"
// sets text. Anything else is a name up to the next blank.
WavesDeclaration parseWavesLine(std::string_view line, std::size_t pos) {
    WavesDeclaration d;
    for (;;) {
        skipBlanks(line, pos);
        if (pos >= line.size())
            break;
        const char c = line[pos];
        if (c == '\'' || c == '"') {
            const std::size_t close = line.find(c, pos + 1);
            const std::size_t end = close == std::string_view::npos ? line.size() : close;
            d.names.emplace_back(line.substr(pos + 1, end - pos - 1));
            pos = close == std::string_view::npos ? line.size() : close + 1;
        } else if (c == '/') {
            // A flag such as /D, /T or /N=(3, 4): a parenthesised list may hold blanks.
            const std::size_t start = pos;
            // depth keeps "/N=(3, 4)" as one token although it holds a blank.
            int depth = 0;
            while (pos < line.size() && (depth > 0 || !isBlank(line[pos]))) {
                depth += line[pos] == '(' ? 1 : line[pos] == ')' ? -1 : 0;
                ++pos;
            }
            std::string_view flags = line.substr(start, pos - start);
            std::size_t from = 0;
            while (from < flags.size()) {
                std::size_t next = flags.find('/', from + 1);
                if (next == std::string_view::npos)
                    next = flags.size();
                // Only a flag that is exactly "/T", in any case, marks text; "/N=(3)" and "/D" are
                // passed over.
                if (sameTextAscii(flags.substr(from, next - from), "/T"))
                    d.text = true;
                from = next;
            }
        } else {
            const std::size_t start = pos;
            while (pos < line.size() && !isBlank(line[pos]))
                ++pos;
            d.names.emplace_back(line.substr(start, pos - start));
        }
    }
    return d;
}

class CurveReader {
public:
    CurveReader(const StringList& lines, ItxCurves& curves)
        : lines_(lines), curves_(curves), first_(curves.size()) {}

    void run() {
        for (std::size_t i = 1; i < lines_.size(); ++i) {
            reportProgress(i, lines_.size());
            const std::string_view line = lines_[i];
            std::size_t pos = 0;
            const std::string_view word = commandWord(line, pos);
            if (sameTextAscii(word, "waves"))
                i = readBlock(i, pos);
            else if (sameTextAscii(word, "x"))
                command(i, pos);
        }
    }

    // Runs after the data lines and the SetScale lines have set X, and only over curves this
    // reader appended. readCurves calls it when run throws, too.
    void finish() {
        for (std::size_t k = first_; k < curves_.size(); ++k)
            curves_[k].wave->setFullRange();
    }

private:
    // Reads the block declared at line `at`; returns the index of its END line.
    std::size_t readBlock(std::size_t at, std::size_t pos) {
        const WavesDeclaration d = parseWavesLine(lines_[at], pos);
        const std::size_t begin = at + 1;
        // BEGIN must be on the line right after WAVES; any line in between is an error.
        if (begin >= lines_.size() || !startsWithNoCase(lines_[begin], "begin"))
            throw EConvertError("BEGIN expected at line " + lineNumber(begin));
        std::size_t end = begin + 1;
        // The block ends at the first following line that begins with END. A missing END is an
        // error naming the BEGIN line.
        while (end < lines_.size() && !startsWithNoCase(lines_[end], "end"))
            ++end;
        if (end >= lines_.size())
            throw EConvertError("END expected after BEGIN at line " + lineNumber(begin));
        // Text waves (our own list of names among them) hold no numbers.
        if (d.text || d.names.empty())
            return end;

        // Data lines lie strictly between BEGIN and END, so an empty block gives n = 0 and waves
        // of zero points.
        const std::size_t n = end - begin - 1;
        // Each name gets a point per data line. A line short of tokens gives NaN points, but a
        // declaration of thousands of names over thousands of lines that hold no such numbers is
        // not a file anyone wrote: it is refused before it takes the memory.
        std::size_t bytes = 0;
        for (std::size_t r = begin + 1; r < end; ++r)
            bytes += lines_[r].size() + 1;
        // Names × lines are refused above 8 values per byte of data plus a margin of 1024.
        // Example: 1000 names over 1000 lines holding 10000 bytes ask for 1000000 values against
        // 81024, so the block is refused.
        if (double(d.names.size()) * double(n) > 8.0 * double(bytes) + 1024)
            throw EConvertError("The WAVES block at line " + lineNumber(at) +
                                " declares more values than its lines hold");
        std::vector<std::unique_ptr<TWave>> waves;
        for (std::size_t k = 0; k < d.names.size(); ++k)
            waves.push_back(std::make_unique<TWave>(int(n)));
        // p runs along the line across all waves. Each wave takes the next token, and once the
        // tokens run out the remaining waves get NaN for that row.
        for (std::size_t r = 0; r < n; ++r) {
            reportProgress(begin + 1 + r, lines_.size());
            const std::string_view line = lines_[begin + 1 + r];
            std::size_t p = 0;
            for (auto& w : waves) {
                double v = TWave::NaN;
                if (!tryParseDoubleToken(line, p, v))
                    v = TWave::NaN;
                // X is the point index until a SetScale/P line replaces it.
                w->X[r] = double(r);
                w->Y[r] = v;
            }
        }
        // Curves are appended only after the whole block is parsed, so a block that throws adds
        // none.
        for (std::size_t k = 0; k < d.names.size(); ++k)
            curves_.push_back({d.names[k], std::move(waves[k])});
        return end;
    }

    // Searches from the newest curve back to first_, so when two blocks declare the same name the
    // later one wins, and curves from before this reader are never matched. Names are compared
    // case-insensitively through nameKey.
    TWave& curveNamed(const std::string& name, std::size_t lineIndex) {
        const std::string key = nameKey(name);
        for (std::size_t k = curves_.size(); k > first_; --k)
            if (nameKey(curves_[k - 1].name) == key)
                return *curves_[k - 1].wave;
        throw EConvertError("Wave \"" + name + "\" not found at line " + lineNumber(lineIndex));
    }

    // The word after X selects the command; any other command is passed over.
    void command(std::size_t i, std::size_t pos) {
        const std::string_view line = lines_[i];
        const std::string_view name = commandWord(line, pos);
        if (sameTextAscii(name, "setscale"))
            setScale(i, pos);
        else if (sameTextAscii(name, "note"))
            note(i, pos);
    }

    // Accepts only the exact flag "/P" and the dimension "x". The order is start, step, a units
    // string that is skipped, then the wave name. Example: x0 = 1 and dx = 0.5 give X = 1, 1.5, 2
    // for three points; Y stays as read.
    void setScale(std::size_t i, std::size_t pos) {
        const std::string_view line = lines_[i];
        std::size_t flagEnd = pos;
        while (flagEnd < line.size() && !isBlank(line[flagEnd]))
            ++flagEnd;
        if (!sameTextAscii(line.substr(pos, flagEnd - pos), "/p"))
            throw EConvertError("\"SetScale/P\" expected at line " + lineNumber(i));
        pos = flagEnd;
        skipBlanks(line, pos);
        std::size_t dimEnd = pos;
        while (dimEnd < line.size() && !isBlank(line[dimEnd]) && line[dimEnd] != ',')
            ++dimEnd;
        if (!sameTextAscii(line.substr(pos, dimEnd - pos), "x"))
            throw EConvertError("\"SetScale/P x\" expected at line " + lineNumber(i));
        pos = dimEnd;
        const double x0 = readNumber(line, pos);
        const double dx = readNumber(line, pos);
        readStringRaw(line, pos);
        TWave& w = curveNamed(readName(line, pos), i);
        for (int k = 0; k < w.N(); ++k)
            w.X[k] = x0 + k * dx;
    }

    void note(std::size_t i, std::size_t pos) {
        const std::string_view line = lines_[i];
        // /NOCR continues the note on the same line: long notes are written in pieces.
        bool sameLine = false;
        // Flags are read one '/'-started run at a time, so "/NOCR" is found in any position among
        // them.
        while (pos < line.size() && line[pos] == '/') {
            std::size_t end = pos + 1;
            while (end < line.size() && !isBlank(line[end]) && line[end] != '/')
                ++end;
            sameLine = sameLine || sameTextAscii(line.substr(pos, end - pos), "/nocr");
            pos = end;
        }
        TWave& w = curveNamed(readName(line, pos), i);
        // The raw literal, escapes unresolved, passes through CppFormatToStr before it is
        // appended.
        const std::string text = CppFormatToStr(readStringRaw(line, pos));
        // A break separates notes only when the wave already holds text, so the first note never
        // starts with one.
        if (!w.note.empty() && !sameLine)
            w.note += "\r\n";
        w.note += text;
    }

    // Held by reference: the lines and the curve list must outlive the reader.
    const StringList& lines_;
    ItxCurves& curves_;
    // Index of the first curve this reader appended; finish and curveNamed touch only curves from
    // here on.
    std::size_t first_;
};

} // namespace

// Example: "a:b" becomes "a_b". A tab turns into '_' before trim runs, so it stays as '_'. A title
// of only blanks trims to empty and gives the fallback, which is itself cut to maxBytes.
std::string liberalName(std::string_view text, std::size_t maxBytes, std::string_view fallback) {
    std::string name;
    name.reserve(text.size());
    for (char c : text) {
        const bool forbidden = c == '"' || c == '\'' || c == ':' || c == ';' || isControl(static_cast<unsigned char>(c));
        name += forbidden ? '_' : c;
    }
    name = trim(name);
    name = std::string(utf8Prefix(name, maxBytes));
    if (name.empty())
        return std::string(utf8Prefix(fallback, maxBytes));
    return name;
}

// Lower-casing is the only folding, so two names that differ only in case share a key.
std::string nameKey(std::string_view name) {
    return lowerCase(name);
}

bool NameSet::contains(std::string_view name) const {
    return keys_.count(nameKey(name)) > 0;
}

void NameSet::insert(std::string_view name) {
    keys_.insert(nameKey(name));
}

std::string numberedName(std::string_view base, long long k, std::size_t maxBytes) {
    std::string suffix(1, '_');
    suffix += formatInt(k);
    // Example: base "spectrum", k = 12, maxBytes 31: the suffix "_12" leaves 28 bytes for the
    // base. When maxBytes is no larger than the suffix, room is 0 and the result is the suffix
    // alone.
    const std::size_t room = maxBytes > suffix.size() ? maxBytes - suffix.size() : 0;
    return std::string(utf8Prefix(base, room)) + suffix;
}

std::string NameSet::unique(std::string_view base, std::size_t maxBytes) const {
    if (!contains(base))
        return std::string(base);
    // Numbering starts at 2, the base counting as the first. Each candidate is checked against the
    // same case-insensitive keys, and nothing is inserted.
    for (long long k = 2;; ++k) {
        std::string candidate = numberedName(base, k, maxBytes);
        if (!contains(candidate))
            return candidate;
    }
}

std::string quotedName(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 2);
    out += '\'';
    out += name;
    out += '\'';
    return out;
}

// Without keepLineBreaks, "a\r\nb" becomes "a b": lastWasBreak lets only the first break of a run
// write a blank. With it, each break is written escaped instead.
std::string stringLiteral(std::string_view text, bool keepLineBreaks) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    bool lastWasBreak = false;
    for (char c : text) {
        const bool lineBreak = c == '\r' || c == '\n';
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\t') {
            out += "\\t";
        } else if (lineBreak && keepLineBreaks) {
            out += c == '\r' ? "\\r" : "\\n";
        } else if (lineBreak) {
            // A run of line breaks becomes one blank, so that the words around it stay apart.
            if (!lastWasBreak)
                out += ' ';
        } else if (!isControl(static_cast<unsigned char>(c))) {
            out += c;
        }
        lastWasBreak = lineBreak;
    }
    out += '"';
    return out;
}

std::vector<std::string> splitLiteralText(std::string_view text, std::size_t maxBytes) {
    std::vector<std::string> pieces;
    // A zero limit is raised to 1, so each pass removes at least one byte and the loop ends.
    if (maxBytes == 0)
        maxBytes = 1;
    while (!text.empty()) {
        std::string_view piece = utf8Prefix(text, maxBytes);
        if (piece.empty()) // a piece too short for the letter, or no UTF-8: cut anywhere rather than never
            piece = text.substr(0, maxBytes);
        pieces.emplace_back(piece);
        text.remove_prefix(piece.size());
    }
    return pieces;
}

std::string notIgorTextMessage(std::string_view fileName) {
    std::string message(1, '"');
    message += fileName;
    message += "\" is not an Igor Text File";
    return message;
}

void skipBlanks(std::string_view line, std::size_t& pos) {
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;
}

// Stops at '/' as well, so "SetScale/P" gives "SetScale" and leaves pos on the '/', where the
// command's flags are read next.
std::string_view commandWord(std::string_view line, std::size_t& pos) {
    skipBlanks(line, pos);
    const std::size_t start = pos;
    while (pos < line.size() && !isBlank(line[pos]) && line[pos] != '/')
        ++pos;
    return line.substr(start, pos - start);
}

namespace {

// Blanks, then at most one ",", then blanks.
void skipSeparator(std::string_view line, std::size_t& pos) {
    skipBlanks(line, pos);
    // At most one comma is taken, so an empty field between two commas is left for the next
    // reader.
    if (pos < line.size() && line[pos] == ',') {
        ++pos;
        skipBlanks(line, pos);
    }
}

} // namespace

std::string readName(std::string_view line, std::size_t& pos) {
    skipSeparator(line, pos);
    std::string name;
    // An unclosed quote takes the rest of the line as the name.
    if (pos < line.size() && (line[pos] == '\'' || line[pos] == '"')) {
        const char quote = line[pos];
        const std::size_t close = line.find(quote, pos + 1);
        const std::size_t end = close == std::string_view::npos ? line.size() : close;
        name = std::string(line.substr(pos + 1, end - pos - 1));
        pos = close == std::string_view::npos ? line.size() : close + 1;
    } else {
        const std::size_t start = pos;
        while (pos < line.size() && !isBlank(line[pos]) && line[pos] != ',' && line[pos] != ';')
            ++pos;
        name = std::string(line.substr(start, pos - start));
    }
    skipSeparator(line, pos);
    return name;
}

std::string readStringRaw(std::string_view line, std::size_t& pos) {
    skipSeparator(line, pos);
    if (pos >= line.size() || line[pos] != '"')
        return {};
    const std::size_t start = ++pos;
    while (pos < line.size() && line[pos] != '"')
        pos += line[pos] == '\\' ? 2 : 1;
    const std::size_t end = std::min(pos, line.size());
    std::string raw(line.substr(start, end - start));
    pos = std::min(pos + 1, line.size());
    return raw;
}

double readNumber(std::string_view line, std::size_t& pos) {
    skipSeparator(line, pos);
    const std::size_t start = pos;
    while (pos < line.size() && !isBlank(line[pos]) && line[pos] != ',' && line[pos] != ';')
        ++pos;
    // The token ends at a blank, tab, comma or semicolon; StrToFloat converts it.
    return StrToFloat(line.substr(start, pos - start));
}

void readCurves(const StringList& lines, std::string_view fileName, ItxCurves& curves) {
    // On a first line shorter than four characters, the comparison is against the shorter text and
    // fails, so any first line not starting with IGOR is refused.
    if (lines.empty() || lines[0].compare(0, 4, "IGOR") != 0)
        throw EConvertError(notIgorTextMessage(fileName));
    CurveReader reader(lines, curves);
    // Curves finished before an error stay in `curves`; finish still sets their range before the
    // error goes on.
    try {
        reader.run();
    } catch (...) {
        reader.finish();
        throw;
    }
    reader.finish();
}

} // namespace ordexa::igor

namespace ordexa {

void TWave::loadFromITX(const std::filesystem::path& fileName, const std::string& waveName) {
    igor::ItxCurves curves;
    igor::readCurves(readTextFileLines(fileName), fileName.string(), curves);
    // A file without numeric curves leaves this wave as it was.
    if (curves.empty())
        return;
    const TWave* found = nullptr;
    // Without a name, the first curve in file order is taken. With one, the first curve whose key
    // matches is taken, whereas curveNamed picks the latest.
    if (waveName.empty()) {
        found = curves.front().wave.get();
    } else {
        const std::string key = igor::nameKey(waveName);
        for (const auto& c : curves)
            if (igor::nameKey(c.name) == key) {
                found = c.wave.get();
                break;
            }
    }
    // A name the file lacks empties the wave and its note.
    if (!found) {
        setLen(0);
        note.clear();
        return;
    }
    // X, Y and the note are copied from the chosen curve; the range then spans the new X.
    X = found->X;
    Y = found->Y;
    note = found->note;
    setFullRange();
}

} // namespace ordexa
