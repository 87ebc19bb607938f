/*
 * Reads and writes Igor text files for 2-D waves of doubles; a file with the .ibw extension is
 * handed to the binary loader instead. Saving writes the IGOR header, a WAVES declaration, and one
 * line per x index holding that index's y values separated by tabs, followed by X commands for
 * scaling, note pieces, the image, axis reversal and the colour table. Loading scans for WAVES
 * declarations with exactly two sizes, loads each matching one's BEGIN..END block into the wave,
 * and runs SetScale and Note commands from X lines, ignoring all other commands.
 */
#include "waves/Double2DWave.h"

#include "support/Encoding.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/Progress.h"
#include "support/TextUtils.h"
#include "waves/IgorBinary.h"
#include "waves/IgorText.h"

#include <climits>

namespace ordexa {

namespace {

// Ours and Igor's colour tables are plain names; anything else is not written into a command.
bool isPlainIgorWord(std::string_view s) {
    // An empty palette name is rejected, so no empty table name is written into ModifyImage.
    if (s.empty())
        return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// Messages count lines from one, while indexes count from zero.
std::string lineNumber(std::size_t index) {
    return formatInt((long long)(index) + 1);
}

void checkBreak(int row, int rows, const char* message) {
    // Progress is reported only every 256 rows, and the rows > 0 check avoids dividing by zero;
    // the break is detected from FitEvent's answer.
    if (row % 256 == 0 && rows > 0 && isUserBreak(currentProgress().FitEvent(100.0 * row / rows)))
        throw EUserBreak(message);
}

// The ";"-separated commands of an "X" line; a ";" inside a double-quoted string does not separate.
std::vector<std::string_view> splitCommands(std::string_view text) {
    std::vector<std::string_view> commands;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Inside quotes, a backslash skips the next character, so an escaped quote does not end
        // the string.
        if (quoted && c == '\\') {
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && !quoted) {
            commands.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last piece is always pushed: `Note w,"a;b"; SetScale` gives two commands, and a trailing
    // ";" gives an empty one, which runCommand ignores.
    commands.push_back(text.substr(start));
    return commands;
}

// The sizes of a "/N=" flag: "(a,b,...)" or one integer. `pos` is on the "="; moves past the list.
std::vector<long long> readSizes(std::string_view line, std::size_t& pos, std::size_t lineIndex) {
    std::vector<long long> sizes;
    // Without "=", no sizes are returned, and the caller then skips the declaration because it
    // does not have two sizes.
    if (pos >= line.size() || line[pos] != '=')
        return sizes;
    ++pos;
    std::string_view list;
    if (pos < line.size() && line[pos] == '(') {
        const std::size_t close = line.find(')', pos);
        if (close == std::string_view::npos)
            throw EConvertError("\")\" expected at line " + lineNumber(lineIndex));
        list = line.substr(pos + 1, close - pos - 1);
        pos = close + 1;
    } else {
        const std::size_t start = pos;
        // A bare size reads only digits, with no sign.
        while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9')
            ++pos;
        list = line.substr(start, pos - start);
    }
    std::size_t from = 0;
    // Because of `<=`, an empty list or a trailing comma yields an empty piece, which fails to
    // parse and throws: "(3,4)" gives {3,4}, "5" gives {5}, and "()" throws.
    while (from <= list.size()) {
        std::size_t comma = list.find(',', from);
        if (comma == std::string_view::npos)
            comma = list.size();
        long long v = 0;
        if (!tryParseInt64(list.substr(from, comma - from), v))
            throw EConvertError("Wave size expected at line " + lineNumber(lineIndex));
        sizes.push_back(v);
        from = comma + 1;
    }
    return sizes;
}

struct Declaration {
    std::string name;
    std::vector<long long> sizes;
};

Declaration parseDeclaration(std::string_view line, std::size_t pos, std::size_t lineIndex) {
    Declaration d;
    igor::skipBlanks(line, pos);
    // Every flag is taken as two characters; only /N reads sizes, and a later /N replaces an
    // earlier one.
    while (pos < line.size() && line[pos] == '/') {
        const char flag = pos + 1 < line.size() ? line[pos + 1] : '\0';
        pos += 2;
        if (flag == 'n' || flag == 'N')
            d.sizes = readSizes(line, pos, lineIndex);
        igor::skipBlanks(line, pos);
    }
    d.name = igor::readName(line, pos);
    return d;
}

// "/P" 1, "/I" 2, anything else (full scaling) 0; `pos` moves past the flags.
int scaleFlag(std::string_view command, std::size_t& pos) {
    int flag = 0;
    while (pos < command.size() && command[pos] == '/') {
        std::size_t end = pos + 1;
        while (end < command.size() && command[end] != '/' && command[end] != ' ' && command[end] != '\t')
            ++end;
        const std::string_view f = command.substr(pos, end - pos);
        // Matching ignores case, and the last flag wins.
        flag = sameTextAscii(f, "/p") ? 1 : sameTextAscii(f, "/i") ? 2 : 0;
        pos = end;
    }
    return flag;
}

bool namesOtherWave(const TDouble2DWave& w, const std::string& name) {
    // A wave with no name yet accepts commands addressed to any name.
    return !w.Name.empty() && igor::nameKey(w.Name) != igor::nameKey(name);
}

void setScale(TDouble2DWave& w, std::string_view command, std::size_t pos) {
    const int flag = scaleFlag(command, pos);
    igor::skipBlanks(command, pos);
    const std::size_t dimStart = pos;
    while (pos < command.size() && command[pos] != ' ' && command[pos] != '\t' && command[pos] != ',')
        ++pos;
    const std::string_view dimWord = command.substr(dimStart, pos - dimStart);
    // Dimensions other than x and y are ignored.
    const int dim = sameTextAscii(dimWord, "x") ? 0 : sameTextAscii(dimWord, "y") ? 1 : -1;
    if (dim < 0)
        return;
    // The command's arguments are read in order: first value, second value, units, wave name.
    const double first = igor::readNumber(command, pos);
    const double second = igor::readNumber(command, pos);
    const std::string units = CppFormatToStr(igor::readStringRaw(command, pos));
    const std::string name = igor::readName(command, pos);
    if (namesOtherWave(w, name))
        return;
    TDimInfo& d = w.DimInfo[dim];
    // The step depends on the flag. /P takes the second value as the step. /I with 0,10 over 11
    // points gives (10-0)/10 = 1. Full scaling with 0,10 over 10 points gives 10/10 = 1.
    const int size = w.getSize(dim);
    // Inclusive scaling of one point, or full scaling before any point, has no step: the axis keeps
    // the one it had.
    if (flag == 1)
        d.step = second;
    else if (flag == 2 && size > 1)
        d.step = (second - first) / (size - 1);
    else if (flag == 0 && size > 0)
        d.step = (second - first) / size;
    d.start = first;
    d.caption = units;
}

void addNote(TDouble2DWave& w, std::string_view command, std::size_t pos) {
    bool sameLine = false;
    while (pos < command.size() && command[pos] == '/') {
        std::size_t end = pos + 1;
        while (end < command.size() && command[end] != '/' && command[end] != ' ' && command[end] != '\t')
            ++end;
        // /NOCR anywhere among the flags makes this text continue the previous note with no line
        // break.
        sameLine = sameLine || sameTextAscii(command.substr(pos, end - pos), "/nocr");
        pos = end;
    }
    const std::string name = igor::readName(command, pos);
    if (namesOtherWave(w, name))
        return;
    const std::string text = CppFormatToStr(igor::readStringRaw(command, pos));
    // A CRLF goes only between notes; the first note starts the text.
    if (!w.Note.empty() && !sameLine)
        w.Note += "\r\n";
    w.Note += text;
}

void runCommand(TDouble2DWave& w, std::string_view command, std::size_t) {
    std::size_t pos = 0;
    igor::skipBlanks(command, pos);
    const std::size_t start = pos;
    // The command word is letters only, so "SetScale/P" stops at the slash.
    while (pos < command.size() && ((command[pos] >= 'A' && command[pos] <= 'Z') || (command[pos] >= 'a' && command[pos] <= 'z')))
        ++pos;
    const std::string_view name = command.substr(start, pos - start);
    if (sameTextAscii(name, "setscale"))
        setScale(w, command, pos);
    else if (sameTextAscii(name, "note"))
        addNote(w, command, pos);
}

} // namespace

void TDouble2DWave::saveToITX(const std::filesystem::path& fileName, const std::string& waveName) const {
    std::string name = waveName;
    // Without a wave name, the file name up to its first dot is used: "scan.v2.itx" gives "scan".
    if (name.empty()) {
        name = fileName.filename().string();
        name = name.substr(0, name.find('.'));
    }
    name = igor::liberalName(name);
    const std::string quoted = igor::quotedName(name);

    StringList lines;
    lines.reserve(std::size_t(xLen_) + 12);
    lines.push_back("IGOR");
    lines.push_back("WAVES/D/N=(" + formatInt(xLen_) + "," + formatInt(yLen_) + ") " + quoted);
    lines.push_back("BEGIN");
    std::string row;
    // Each line holds one x index, so the file's rows are x and its columns are y.
    for (int x = 0; x < xLen_; ++x) {
        checkBreak(x, xLen_, "User break, file not saved!");
        row.clear();
        for (int y = 0; y < yLen_; ++y) {
            row += '\t';
            // Data is stored with x varying fastest: the index is x + y × xLen.
            appendGeneral(row, Data[std::size_t(x) + std::size_t(y) * std::size_t(xLen_)]);
        }
        lines.push_back(row);
    }
    lines.push_back("END");
    for (int dim = 0; dim < 2; ++dim) {
        const TDimInfo& d = DimInfo[dim];
        lines.push_back(std::string("X SetScale/P ") + (dim == 0 ? "x " : "y ") + formatGeneral(d.start) + "," +
                        formatGeneral(d.step) + "," + igor::stringLiteral(d.caption) + "," + quoted);
    }
    for (const std::string& piece : igor::splitLiteralText(Note, 1000))
        lines.push_back(std::string(lines.back().rfind("X Note", 0) == 0 ? "X Note/NOCR " : "X Note ") + quoted +
                        "," + igor::stringLiteral(piece, true));
    lines.push_back("X NewImage/F " + quoted);
    if (DimInfo[0].reverse)
        lines.push_back("X SetAxis/A/R bottom");
    // Only a palette name made of letters, digits and underscores is written, since it goes
    // unquoted into the command.
    if (isPlainIgorWord(Palette))
        lines.push_back("X ModifyImage " + quoted + " ctab= {*,*," + Palette + ",0}");
    writeTextFileLines(fileName, lines);
}

void TDouble2DWave::loadFromITX(const std::filesystem::path& fileName, const std::string& waveName) {
    // The extension is compared in lower case, so ".IBW" also goes to the binary loader.
    if (asciiLower(fileName.extension().string()) == ".ibw") {
        // A binary file holds one wave: its own name stands, whatever name was asked for.
        std::unique_ptr<TWave> none;
        auto read = std::make_unique<TDouble2DWave>();
        std::string name;
        // On success, `read` holds the loaded wave and replaces this one entirely, name included.
        if (!loadIBW(fileName, none, read, name))
            throw EOrdexaError("The Igor binary wave " + fileName.string() +
                               " is not a two-dimensional version 5 wave of 64-bit reals");
        *this = std::move(*read);
        return;
    }
    const std::string bytes = readFileBytes(fileName);
    // The file's byte count is passed on as the upper bound for declared sizes.
    loadFromITXLines(splitLines(decodeText(std::string_view(bytes))), waveName, fileName.string(), bytes.size());
}

void TDouble2DWave::loadFromITXLines(const StringList& input, const std::string& waveName, std::string_view fileName,
                                     std::size_t fileBytes) {
    if (input.empty() || input[0].compare(0, 4, "IGOR") != 0)
        throw EConvertError(igor::notIgorTextMessage(fileName));
    // Text after "IGOR" on the first line is read as a line of its own.
    StringList lines = input;
    std::size_t i = 1;
    if (trim(std::string_view(lines[0]).substr(4)).size() > 0) {
        lines[0] = trim(std::string_view(lines[0]).substr(4));
        i = 0;
    }
    const std::string wanted = igor::nameKey(waveName);
    for (; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        std::size_t pos = 0;
        const std::string_view word = igor::commandWord(line, pos);
        if (sameTextAscii(word, "waves")) {
            const Declaration d = parseDeclaration(line, pos, i);
            // Names are compared through nameKey; an empty waveName takes any declaration with two
            // sizes.
            const bool take = d.sizes.size() == 2 && (wanted.empty() || igor::nameKey(d.name) == wanted);
            if (!take) {
                // A skipped wave's block is passed over: i stops on its END line, and the loop's
                // ++i then moves past it.
                while (i + 1 < lines.size() && !sameTextAscii(trim(lines[i + 1]), "end"))
                    ++i;
                ++i;
                continue;
            }
            const long long xs = d.sizes[0], ys = d.sizes[1];
            if (xs < 0 || ys < 0)
                throw EConvertError("Negative wave size at line " + lineNumber(i));
            // Every value takes at least one byte of the file: a size beyond that is not this file's.
            if (xs > INT_MAX || ys > INT_MAX || (ys > 0 && xs > LLONG_MAX / ys) || xs * ys > (long long)fileBytes ||
                xs * ys > INT_MAX)
                throw EConvertError("Wave size (" + formatInt(xs) + "," + formatInt(ys) + ") at line " +
                                    lineNumber(i) + " is larger than the file");
            const std::size_t begin = i + 1;
            if (begin >= lines.size() || !sameTextAscii(trim(lines[begin]), "begin"))
                throw EConvertError("BEGIN expected at line " + lineNumber(begin));
            std::size_t end = begin + 1;
            while (end < lines.size() && !sameTextAscii(trim(lines[end]), "end"))
                ++end;
            if (end >= lines.size())
                throw EConvertError("END expected after BEGIN at line " + lineNumber(begin));
            // Each taken declaration replaces the name, note and size, so a later matching block
            // overwrites an earlier one.
            Name = d.name;
            Note.clear();
            setSize(int(xs), int(ys));
            // Only the rows present between BEGIN and END, up to xs of them, are read; missing
            // rows keep whatever setSize left.
            for (std::size_t k = 0; k + begin + 1 < end && k < std::size_t(xs); ++k) {
                checkBreak(int(k), int(xs), "User break, file not loaded!");
                const std::string_view row = lines[begin + 1 + k];
                std::size_t p = 0;
                for (int y = 0; y < int(ys); ++y) {
                    igor::skipBlanks(row, p);
                    // A short row stops at its last value, and values beyond ys are ignored.
                    if (p >= row.size())
                        break;
                    double v = NaN;
                    // A token that fails to parse is stored as NaN.
                    if (!tryParseDoubleToken(row, p, v))
                        v = NaN;
                    setValue(int(k), y, v);
                }
            }
            // Scanning resumes after END; the loop's ++i moves past it.
            i = end;
        } else if (sameTextAscii(word, "x")) {
            for (std::string_view command : splitCommands(line.substr(pos)))
                runCommand(*this, command, i);
        }
    }
    // Statistics are marked stale so the next drawing recomputes the range.
    statValid = false;
}

} // namespace ordexa
