/*
 * Reads and writes ARE experiment text files. loadFromLines walks the lines once, in order: the
 * header keys, "[Regions]" with its definitions, one bracketed block per axis name, then the
 * "[Data]" blocks. Each data block is read by TSpectrum::loadFromStringList, which moves the
 * shared line index past its block. Everything goes into a fresh TExperiment that replaces *this
 * only after every check has passed. saveToStringList writes the same order back, with each float
 * written as the shortest text that reads back to the same value; areDecimal turns those floats
 * into the decimals they were written as, for energies and angles.
 */
#include "formats/AreExperiment.h"

#include "support/DateTime.h"
#include "support/Encoding.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/TextSplit.h"
#include "support/TextUtils.h"

#include <algorithm>
#include <cmath>

namespace ordexa {

namespace {

// Indexed by TAxisName. These texts are written into the file and matched without regard to case
// by TryStrToAxis.
constexpr std::array<const char*, areAxisCount> axisNames{"PolA", "PolM", "AzM"};

// The shortest text in the program's general format, with at least `minDigits` significant digits,
// that reads back as the same value. The file's own writer used a fixed number of digits (6 for
// definitions, 3 for angles), which loses what a single float holds beyond them: an angle of 123.5
// came back as 124. With the fewest digits that keep the value, ordinary values are written exactly
// as before.
template <class T> std::string shortestText(T value, int minDigits, int maxDigits) {
    // Non-finite values skip the search: NaN never compares equal to what is read back, so the
    // loop would only run on to maxDigits.
    if (!std::isfinite(value))
        return formatGeneral(double(value));
    // Tries more digits until the text reads back as the same value. Example: 123.5f with
    // minDigits 3 gives "124", which reads back as 124, not 123.5; with 4 digits it gives "123.5",
    // which matches and is returned.
    for (int digits = minDigits; digits < maxDigits; ++digits) {
        std::string text = formatGeneral(double(value), digits);
        double back = 0;
        // The comparison is made in T: for a float, the parsed double is rounded back to float
        // first, so "284.9" matches the float nearest 284.9 even though that float, widened to a
        // double, is not 284.9.
        if (tryParseDouble(text, back) && T(back) == value)
            return text;
    }
    // maxDigits (9 for float, 17 for double) is the well-known digit count at which every value
    // reads back exactly, so it is returned without being tested.
    return formatGeneral(double(value), maxDigits);
}

std::string floatText(float value, int minDigits) {
    // Nine significant digits are enough for any float to read back unchanged.
    return shortestText<float>(value, minDigits, 9);
}

// A date-time: the day number (every digit it needs, where the old writer's six digits cut it to
// tenths of a day) and, for the reader of the file, the date and time.
std::string timeText(double dateTime) {
    // Only the day number is read back (through firstWord); the text in parentheses is there for a
    // human reader.
    return shortestText<double>(dateTime, 6, 17) + " (" + formatDateTimeIso(dateTime) + ")";
}

// A data value: counts are integers, written without decimals; anything else keeps its digits.
std::string dataText(float value) {
    // Whole numbers below 1e15 are written without decimals, for example 17.0f as "17". Other
    // values take the shortest form that reads back: 17.25f goes through "2e+01", "17" and "17.2"
    // before "17.25" matches.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15f)
        return formatFixed(double(value), 0);
    return floatText(value, 1);
}

float floatValue(std::string_view word) {
    // An unreadable word reads as 0, not as an error; doubleValue below does the same.
    return float(strToFloatDefEx(word, 0));
}

double doubleValue(std::string_view word) {
    return strToFloatDefEx(word, 0);
}

// The first blank-separated word of a value ("45000.5 (2023-03-15 12:00:00)" gives the day number).
std::string_view firstWord(std::string_view value) {
    // pos starts at 0, so the word returned is the first one in the value.
    std::size_t pos = 0;
    return nextWord(value, pos);
}

bool beginsSection(std::string_view line) {
    // A section line is any line whose trimmed text starts with '['. Every key loop in the reader
    // stops at one.
    const std::string_view t = trimView(line);
    return !t.empty() && t.front() == '[';
}

bool isLine(std::string_view line, std::string_view text) {
    return sameTextAscii(trimView(line), text);
}

// In a data block, the first line that is a number ends the key lines and begins the values.
bool isNumberLine(std::string_view line) {
    double v = 0;
    return tryParseDoubleEx(trimView(line), v);
}

// Splits "key=value": the trimmed key and the raw value; false without "=".
bool splitKey(std::string_view line, std::string& key, std::string_view& value) {
    // The split is at the first '=', so a value may itself contain '='. The key is lowercased so
    // that keys match without regard to case. The value is not trimmed: callers trim it or take
    // its first word, and a note is kept exactly as written.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = asciiLower(trimView(line.substr(0, eq)));
    value = line.substr(eq + 1);
    return true;
}

// The first `maxChars` characters of UTF-8 text (a character is never cut in two).
std::string cutCharacters(std::string_view text, std::size_t maxChars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only bytes that are not UTF-8 continuation bytes (10xxxxxx) start a character. Example
        // with maxChars 2 and "aéb": 'a' and the lead byte of 'é' are counted, the continuation
        // byte is skipped, and the cut falls before 'b', giving "aé".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == maxChars)
                return std::string(text.substr(0, i));
            ++chars;
        }
    }
    return std::string(text);
}

// Ten definition values and the rest of the line as the name; false with fewer than ten words.
bool readDefinition(std::string_view text, TRegRec& rec, std::string& name) {
    // The values are collected in a local record, so a line with fewer than ten words leaves rec
    // and name untouched.
    std::size_t pos = 0;
    TRegRec r;
    for (int i = 0; i < TRegRec::valueCount; ++i) {
        const std::string_view word = nextWord(text, pos);
        if (word.empty())
            return false;
        r.setValue(i, floatValue(word));
    }
    rec = r;
    // std::min keeps substr valid if nextWord left pos beyond the end of the text.
    name = trim(text.substr(std::min(pos, text.size())));
    return true;
}

// Every value is followed by a space, so the writer of "[Regions]" appends the name directly after
// the last one.
std::string definitionText(const TRegRec& rec) {
    std::string text;
    for (int i = 0; i < TRegRec::valueCount; ++i) {
        text += floatText(rec.value(i), 6);
        text += ' ';
    }
    return text;
}

// A note is one line of the file: line breaks inside it would start lines of their own.
std::string oneLine(std::string_view text) {
    // Carriage returns and line feeds both become spaces, so a note read back from the file stays
    // on one line.
    std::string s(text);
    std::replace(s.begin(), s.end(), '\r', ' ');
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

std::string lineRef(std::size_t index) {
    return "line " + formatInt((long long)index + 1);
}

} // namespace

// --- TRegRec -----------------------------------------------------------------------------------------------

float TRegRec::value(int i) const {
    // The array order is the file's order of the ten values. An index outside 0..9 gives 0.
    const float values[valueCount] = {EStart, EEnd, EStep, Scans, Dwell, Len, EPass, Res1, Res2, Res3};
    return i >= 0 && i < valueCount ? values[i] : 0.0f;
}

void TRegRec::setValue(int i, float v) {
    // An index outside 0..9 is ignored.
    float* fields[valueCount] = {&EStart, &EEnd, &EStep, &Scans, &Dwell, &Len, &EPass, &Res1, &Res2, &Res3};
    if (i >= 0 && i < valueCount)
        *fields[i] = v;
}

long long TRegRec::pointCount() const {
    // The values are taken as the decimals they were written as. Example: EStart 0, EEnd 10 and
    // EStep 0.1f give exactly 100 steps, so 101 points, with both ends counted.
    const double step = areDecimal(EStep);
    if (step == 0)
        return 0;
    const double n = std::fabs((areDecimal(EEnd) - areDecimal(EStart)) / step);
    // NaN, infinities and huge ratios would overflow the conversion to long long, so they count as
    // no points.
    if (!std::isfinite(n) || n > 1e15)
        return 0;
    return (long long)roundHalfEven(n) + 1;
}

// --- axes ----------------------------------------------------------------------------------------------------

const char* axisNameText(TAxisName axis) {
    // There is no range check: axis must be 0, 1 or 2.
    return axisNames[std::size_t(axis)];
}

bool TryStrToAxis(std::string_view text, TAxisName& axis) {
    const std::string_view t = trimView(text);
    // The first name that matches wins; the match is on trimmed text, without regard to case.
    for (int i = 0; i < areAxisCount; ++i)
        if (sameTextAscii(t, axisNames[std::size_t(i)])) {
            axis = TAxisName(i);
            return true;
        }
    return false;
}

double areDecimal(float value) {
    double v = 0;
    // When the shortest text does not parse, the float is simply widened to a double.
    return tryParseDoubleEx(floatText(value, 1), v) ? v : double(value);
}

// --- TSpectrum -----------------------------------------------------------------------------------------------

double TSpectrum::energy(int i) const {
    // Built from the decimals, not the raw floats. EStart 284.9f with EStep 0.1f gives about 285.2
    // at i = 3, with only double rounding in the result.
    return areDecimal(regRec.EStart) + i * areDecimal(regRec.EStep);
}

void TSpectrum::loadFromStringList(const StringList& list, std::size_t& line) {
    // The position of the "[Data]" line is kept for the error message below.
    const std::size_t first = line;
    // Angles are reset so that an axis missing from this block reads as NaN, meaning "not given".
    angle = {NaN, NaN, NaN};
    bool regionIndexGiven = false;
    // The caller leaves `line` on the "[Data]" header, which holds no key.
    ++line; // "[Data]"
    // Key lines end at the next section or at the first number line, which starts the values.
    for (; line < list.size() && !beginsSection(list[line]) && !isNumberLine(list[line]); ++line) {
        std::string key;
        std::string_view value;
        // Lines without '=' are skipped.
        if (!splitKey(list[line], key, value))
            continue;
        TAxisName axisName;
        if (key == "regionindex") {
            regIndex = strToIntDef(trimView(value), 0);
            regionIndexGiven = true;
        } else if (key == "sequenceindex")
            seqIndex = strToIntDef(trimView(value), 0);
        else if (key == "experimentindex")
            expIndex = strToIntDef(trimView(value), 0);
        else if (key == "region")
            readDefinition(value, regRec, regName);
        else if (key == "pole")
            PolE = floatValue(firstWord(value));
        else if (key == "time")
            time = doubleValue(firstWord(value));
        else if (key == "note")
            note = std::string(value);
        else if (TryStrToAxis(key, axisName))
            angle[std::size_t(axisName)] = floatValue(firstWord(value));
    }
    // The slot names the region definition the spectrum was measured with; the conversions and the
    // writer rely on it lying among the ten.
    if (regionIndexGiven && (regIndex < 1 || regIndex > TExperiment::regionSlots))
        throw ERangeError("The spectrum at " + lineRef(first) + " names region " + formatInt(regIndex) +
                          ", outside 1.." + formatInt(TExperiment::regionSlots));
    // The values run until a blank line, a section line or a non-number. `line` is left on that
    // line, where the caller goes on reading.
    data.clear();
    data.reserve(256);
    for (; line < list.size(); ++line) {
        const std::string_view t = trimView(list[line]);
        double v = 0;
        if (t.empty() || t.front() == '[' || !tryParseDoubleEx(t, v))
            break;
        data.push_back(float(v));
    }
    // Gives back the capacity reserved above that the values did not use.
    data.shrink_to_fit();
}

// Only the parts selected by `what` are written. makeXPSRegion uses a subset of them for a
// region's notes.
void TSpectrum::saveToStringList(StringList& list, unsigned what) const {
    if (what & partHeader)
        list.push_back("[Data]");
    if (what & partIndexes) {
        list.push_back("RegionIndex=" + formatInt(regIndex));
        list.push_back("SequenceIndex=" + formatInt(seqIndex));
        list.push_back("ExperimentIndex=" + formatInt(expIndex));
    }
    if (what & partRegion)
        list.push_back("Region=" + definitionText(regRec) + " " + regName);
    if (what & partAngles) {
        // Angles that are NaN are left out, so they read back as NaN. PolE is always written.
        for (int i = 0; i < areAxisCount; ++i)
            if (!std::isnan(angle[std::size_t(i)]))
                list.push_back(std::string(axisNames[std::size_t(i)]) + "=" + floatText(angle[std::size_t(i)], 3));
        list.push_back("PolE=" + floatText(PolE, 3));
    }
    // A time of 0 means "not set" and is not written, so it reads back as 0.
    if ((what & partTime) && time != 0)
        list.push_back("Time=" + timeText(time));
    if (what & partNote)
        list.push_back("Note=" + oneLine(note));
    if (what & partData)
        for (const float v : data)
            list.push_back(dataText(v));
}

void TSpectrum::saveXYtoStringList(StringList& list) const {
    // Seven significant digits for the energy and the value, separated by a tab.
    for (std::size_t i = 0; i < data.size(); ++i)
        list.push_back(formatGeneral(energy(int(i)), 7) + "\t" + formatGeneral(double(data[i]), 7));
}

// --- TExperiment ---------------------------------------------------------------------------------------------

TExperiment::TExperiment() : timeCreate(nowDateTime()) {}

void TExperiment::loadFromARE(const std::filesystem::path& fileName) {
    // Reads the bytes, decodes whatever text encoding they are in, and splits them into lines.
    loadFromLines(splitLines(decodeText(readFileBytes(fileName))));
}

void TExperiment::loadFromLines(const StringList& lines) {
    // Read into a new experiment: a file that fails leaves this one as it was.
    TExperiment e;
    // The constructor sets the creation time to now; it is cleared so that a file without
    // TimeCreate does not get the time it was read.
    e.timeCreate = 0;
    const std::size_t n = lines.size();
    // The first line must be "[ARE]", compared after trimming and without regard to case.
    if (n == 0 || !isLine(lines[0], "[ARE]"))
        throw EConvertError("Not ARE file");

    std::size_t i = 1;
    for (; i < n && !beginsSection(lines[i]); ++i) {
        std::string key;
        std::string_view value;
        if (!splitKey(lines[i], key, value))
            continue;
        if (key == "timecreate")
            e.timeCreate = doubleValue(firstWord(value));
        else if (key == "timestart")
            e.timeStart = doubleValue(firstWord(value));
        else if (key == "timeend")
            e.timeEnd = doubleValue(firstWord(value));
        else if (key == "note")
            e.note = std::string(value);
        else if (key == "looporder") {
            StringList words;
            // LoopOrder needs at least two words, and only the first three are used. A word that
            // names no axis leaves that position at its default.
            if (parseBySpace(value, words) >= 2)
                for (std::size_t k = 0; k < words.size() && k < std::size_t(areAxisCount); ++k) {
                    TAxisName a;
                    if (TryStrToAxis(words[k], a))
                        e.loopOrder[k] = a;
                }
        }
    }
    if (i >= n)
        throw EConvertError("The ARE file ends before its \"[Regions]\" line: it is truncated");
    if (!isLine(lines[i], "[Regions]"))
        throw EConvertError("\"[Regions]\" excepted at line " + formatInt((long long)i + 1));

    ++i;
    // The slot advances on every line, so the k-th line after "[Regions]" always fills slot k. A
    // line with fewer than ten words leaves its slot empty. Lines past the tenth are consumed but
    // not stored.
    for (int slot = 1; i < n && !beginsSection(lines[i]); ++i, ++slot) {
        if (slot > regionSlots)
            continue;
        std::string name;
        if (readDefinition(lines[i], e.regList[std::size_t(slot - 1)], name))
            e.regNames[std::size_t(slot - 1)] = cutCharacters(name, maxRegionName);
    }

    TAxisName axisName;
    // An axis block starts with a bracketed axis name, such as "[PolM]". Any other section, such
    // as "[Data]", ends the axis blocks.
    while (i < n && [&] {
        const std::string_view t = trimView(lines[i]);
        return t.size() > 2 && t.back() == ']' && TryStrToAxis(t.substr(1, t.size() - 2), axisName);
    }()) {
        const std::size_t header = i;
        TAxisRec& a = e.axis[std::size_t(axisName)];
        // mode starts from the axis's current value, so a block without a "Mode=" line keeps it.
        int mode = a.Mode;
        for (++i; i < n && !beginsSection(lines[i]); ++i) {
            std::string key;
            std::string_view value;
            if (!splitKey(lines[i], key, value))
                continue;
            if (key == "mode")
                mode = strToIntDef(trimView(value), 0);
            else if (key == "start")
                a.Start = floatValue(trimView(value));
            else if (key == "end")
                a.End = floatValue(trimView(value));
            else if (key == "step")
                a.Step = floatValue(trimView(value));
        }
        // A prefix naming the axis and its header line, for the error messages below.
        const std::string where = std::string("Axis ") + axisNames[std::size_t(axisName)] + " at " + lineRef(header);
        if (mode < 0 || mode > 2)
            throw ERangeError(where + ": mode " + formatInt(mode) + " (0, 1 or 2 are known)");
        a.Mode = std::uint8_t(mode);
        // Modes 0 and 1 have one position. Mode 2 with a step has round((End − Start) / Step + 1)
        // positions: Start 0, End 90, Step 10 gives 10. An end before the start with a positive
        // step gives a count below 1, and a NaN count fails the !(count >= 1) test; both are
        // refused.
        if (a.Mode <= 1) {
            a.Count = 1;
        } else if (a.Step != 0) {
            const double count = roundHalfEven((double(a.End) - a.Start) / a.Step + 1);
            // The count decides how sequence positions map to axis positions; one that is not a
            // number of points at all is damage.
            if (!(count >= 1) || count > double(maxAxisCount))
                throw ERangeError(where + ": a scan from " + formatGeneral(a.Start, 7) + " to " +
                                  formatGeneral(a.End, 7) + " in steps of " + formatGeneral(a.Step, 7) +
                                  " does not have 1 to " + formatInt(maxAxisCount) + " points");
            a.Count = int(count);
        } else {
            // A zero step turns the axis off: mode 0, so calcSeqIndicies reports -1 for it.
            a.Count = 0;
            a.Mode = 0;
        }
    }

    // Blank lines may separate the data blocks.
    const auto skipBlank = [&] {
        while (i < n && trimView(lines[i]).empty())
            ++i;
    };
    skipBlank();
    // Each "[Data]" block is read in turn. Any other line, "[EndARE]" included, ends the reading,
    // and the lines after it are not read.
    while (i < n && isLine(lines[i], "[Data]")) {
        TSpectrum s;
        s.loadFromStringList(lines, i);
        // A block without its own "Region=" line was measured with the definition of its slot.
        if (s.regRec == TRegRec{} && s.regName.empty() && s.regIndex >= 1 && s.regIndex <= regionSlots) {
            s.regRec = e.regList[std::size_t(s.regIndex - 1)];
            s.regName = e.regNames[std::size_t(s.regIndex - 1)];
        }
        e.spectra.push_back(std::move(s));
        skipBlank();
    }
    // A measurement broken off keeps the values it reached; a file cut off inside one is damage.
    if (i >= n && !e.spectra.empty()) {
        const TSpectrum& last = e.spectra.back();
        const long long expected = last.regRec.pointCount();
        if ((long long)last.data.size() < expected)
            throw EConvertError("The ARE file ends inside spectrum " + formatInt((long long)e.spectra.size()) +
                                " after " + formatInt((long long)last.data.size()) + " of its " +
                                formatInt(expected) + " values, without \"[EndARE]\": it is truncated");
    }
    // *this changes only here, after every check has passed.
    e.valid = true;
    *this = std::move(e);
}

StringList TExperiment::saveToStringList() const {
    StringList s;
    s.push_back("[ARE]");
    // Times of 0 are not set and are left out. The reader then leaves them at 0; for TimeCreate
    // this is because it clears the value itself.
    if (timeCreate != 0)
        s.push_back("TimeCreate=" + timeText(timeCreate));
    if (timeStart != 0)
        s.push_back("TimeStart=" + timeText(timeStart));
    if (timeEnd != 0)
        s.push_back("TimeEnd=" + timeText(timeEnd));
    s.push_back(std::string("LoopOrder=") + axisNames[std::size_t(loopOrder[0])] + " " +
                axisNames[std::size_t(loopOrder[1])] + " " + axisNames[std::size_t(loopOrder[2])]);
    s.push_back("DataCount=" + formatInt((long long)spectra.size()));
    s.push_back("Note=" + oneLine(note));
    s.push_back("[Regions]");
    // All ten slots are written, empty ones included, so each slot's position matches its line
    // order when the file is read back.
    for (int k = 0; k < regionSlots; ++k)
        s.push_back(definitionText(regList[std::size_t(k)]) + oneLine(regNames[std::size_t(k)]));
    for (int k = 0; k < areAxisCount; ++k) {
        const TAxisRec& a = axis[std::size_t(k)];
        s.push_back(std::string("[") + axisNames[std::size_t(k)] + "]");
        s.push_back("Mode=" + formatInt(a.Mode));
        // Start is written only for modes 1 and 2, End and Step only for mode 2: the values each
        // mode uses.
        if (a.Mode != 0)
            s.push_back("Start=" + floatText(a.Start, 6));
        if (a.Mode > 1) {
            s.push_back("End=" + floatText(a.End, 6));
            s.push_back("Step=" + floatText(a.Step, 6));
        }
    }
    for (const TSpectrum& spectrum : spectra)
        spectrum.saveToStringList(s, TSpectrum::allParts);
    // A file that ends with this line is not subject to the reader's truncation check.
    s.push_back("[EndARE]");
    return s;
}

void TExperiment::saveToARE(const std::filesystem::path& fileName) const {
    writeTextFileLines(fileName, saveToStringList());
}

void TExperiment::saveToXYList(const std::filesystem::path& fileName) const {
    StringList s;
    for (std::size_t k = 0; k < spectra.size(); ++k) {
        // One empty line goes between spectra, none before the first.
        if (k > 0)
            s.push_back("");
        spectra[k].saveXYtoStringList(s);
    }
    writeTextFileLines(fileName, s);
}

// Positions are taken in loop order, outermost first. Example: counts 3, 4 and 5 give inner = 20,
// and seq 27 gives 27/20 = 1, (27%20)/5 = 1, 27%5 = 2. The indexes are then stored under each
// axis's own name.
std::array<int, areAxisCount> TExperiment::calcSeqIndicies(long long seq) const {
    // An axis without points (scanned by a zero step) counts as one: it takes no part in the
    // sequence, and a count of 0 would divide by zero.
    long long counts[areAxisCount];
    for (int k = 0; k < areAxisCount; ++k)
        counts[k] = std::max(1, axis[std::size_t(loopOrder[std::size_t(k)])].Count);
    const long long inner = counts[1] * counts[2];
    // Every count is at least 1, so the range 0..total−1 is never empty; a position outside it is
    // clamped.
    seq = std::clamp(seq, 0LL, counts[0] * inner - 1);
    const long long index[areAxisCount] = {seq / inner, (seq % inner) / counts[2], seq % counts[2]};
    std::array<int, areAxisCount> result{-1, -1, -1};
    for (int k = 0; k < areAxisCount; ++k) {
        const TAxisName name = loopOrder[std::size_t(k)];
        // Axes with mode 0 keep -1.
        if (axis[std::size_t(name)].Mode != 0)
            result[std::size_t(name)] = int(index[k]);
    }
    return result;
}

std::array<double, areAxisCount> TExperiment::calcSeqAngles(long long seq) const {
    const std::array<int, areAxisCount> index = calcSeqIndicies(seq);
    std::array<double, areAxisCount> angles{};
    for (int k = 0; k < areAxisCount; ++k) {
        const TAxisRec& a = axis[std::size_t(k)];
        // These follow the axis modes: NaN for an unused axis, Start for a fixed one, and Start +
        // index·Step for a scanned one, all as decimals.
        if (a.Mode == 0)
            angles[std::size_t(k)] = std::numeric_limits<double>::quiet_NaN();
        else if (a.Mode == 1)
            angles[std::size_t(k)] = areDecimal(a.Start);
        else
            angles[std::size_t(k)] = areDecimal(a.Start) + index[std::size_t(k)] * areDecimal(a.Step);
    }
    return angles;
}

} // namespace ordexa
