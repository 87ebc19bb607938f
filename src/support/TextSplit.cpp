/*
 * Splits text into fields at delimiters through getTokenAt, turns grids of text cells into grids
 * of numbers, and reads lists of numbers out of a text. It also holds lookup helpers over arrays
 * and a version comparison. nextField is the single step shared by the splitters: it guarantees
 * that the position moves forward even when a tokenizer step consumes nothing.
 * getTokensByDelimiters shortens its input to the unread rest, so repeated calls continue where
 * the last one stopped.
 */
#include "support/TextSplit.h"

#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/TextUtils.h"
#include "support/Tokens.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ordexa {

namespace {

// One tokenizer step from `pos` that always makes progress: with flags that consume nothing (no
// skipping bit and a delimiter at the front) the text would never shrink, so that delimiter is
// dropped and the step yields no field.
bool nextField(std::string_view text, std::size_t& pos, std::string_view delimiters, unsigned flags,
               std::string& token) {
    const std::size_t before = pos;
    token = getTokenAt(text, pos, delimiters, flags);
    if (pos == before) {
        ++pos;
        return false;
    }
    return true;
}

// getTokensByDelimiters on `text` from `pos`; `pos` ends where the rest begins.
void splitFields(std::string_view text, std::size_t& pos, std::string_view delimiters, int count,
                 StringList& fields, unsigned flags) {
    fields.clear();
    std::string token;
    // A count of 0 or less means no limit. Otherwise the loop stops after count fields and leaves
    // pos where the rest of the text begins.
    while (pos < text.size() && (count <= 0 || static_cast<int>(fields.size()) < count)) {
        if (!nextField(text, pos, delimiters, flags, token))
            continue;
        // An empty field that reaches the end of the text, left by a trailing delimiter, is not
        // recorded. With DropOneDelimiter it is kept as the last field instead.
        if (token.empty() && pos >= text.size() && !(flags & tokenflags::DropOneDelimiter))
            break;
        fields.push_back(std::move(token));
    }
}

} // namespace

int parseBySpace(std::string_view text, StringList& fields) {
    fields.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::string token = getTokenAt(text, pos, " ", tokenflags::Word);
        // Empty tokens are not recorded, so runs of spaces give no empty fields.
        if (!token.empty())
            fields.push_back(std::move(token));
    }
    return static_cast<int>(fields.size());
}

int parseByDelimiters(std::string_view text, std::string_view delimiters, StringList& fields,
                      unsigned flags) {
    fields.clear();
    std::size_t pos = 0;
    std::string token;
    while (pos < text.size()) {
        if (!nextField(text, pos, delimiters, flags, token))
            continue;
        // As in splitFields, an empty final field left by a trailing delimiter is dropped.
        if (token.empty() && pos >= text.size())
            break;
        fields.push_back(std::move(token));
    }
    return static_cast<int>(fields.size());
}

int getTokensBySpace(std::string& text, int count, StringList& fields) {
    // Both space and tab delimit fields here, and the QuotedWord flag is passed to the tokenizer.
    return getTokensByDelimiters(text, " \t", count, fields, tokenflags::QuotedWord);
}

int getTokensByDelimiters(std::string& text, std::string_view delimiters, int count, StringList& fields,
                          unsigned flags) {
    std::size_t pos = 0;
    splitFields(text, pos, delimiters, count, fields, flags);
    // Everything consumed is erased, so a later call with the same string continues with the
    // fields not yet taken.
    text.erase(0, pos);
    return static_cast<int>(fields.size());
}

StringGrid StringsToGrid(const StringList& lines, std::string_view delimiters, unsigned flags) {
    StringGrid grid;
    grid.reserve(lines.size());
    for (const std::string& line : lines) {
        StringList row;
        std::size_t pos = 0;
        // A count of 0 takes every field of the line, and there is exactly one row per line, in
        // the same order.
        splitFields(line, pos, delimiters, 0, row, flags);
        grid.push_back(std::move(row));
    }
    return grid;
}

DoubleGrid String2DToDouble2D(const StringGrid& table, unsigned flags, double defaultValue) {
    using namespace gridflags;
    struct Row {
        std::vector<double> values;
        std::size_t first = 0, last = 0; // numeric cells [first, last] when hasNumber
        bool hasNumber = false;
    };
    std::vector<Row> rows(table.size());
    std::size_t firstRow = table.size(), lastRow = 0;
    for (std::size_t r = 0; r < table.size(); ++r) {
        const StringList& cells = table[r];
        Row& row = rows[r];
        // A row holding a single empty cell counts as blank: it keeps no values and marks no
        // number.
        if (cells.size() == 1 && cells[0].empty())
            continue;
        row.values.reserve(cells.size());
        for (std::size_t c = 0; c < cells.size(); ++c) {
            double v;
            if (tryParseDouble(cells[c], v)) {
                if (!row.hasNumber)
                    row.first = c;
                row.last = c;
                row.hasNumber = true;
            } else {
                // Cells that are not numbers take defaultValue, so that column positions stay
                // aligned. first and last track the span of numeric cells.
                v = defaultValue;
            }
            row.values.push_back(v);
        }
        if (row.hasNumber) {
            firstRow = std::min(firstRow, r);
            lastRow = r;
        }
    }
    std::size_t begin = 0, end = table.size();
    const bool anyNumber = firstRow < table.size();
    // Example: with row 0 a header, rows 1 to 3 numeric and row 4 blank, DropLeadingRows starts at
    // row 1 and DropTrailingRows ends after row 3. When no row has a number, either flag gives an
    // empty grid.
    if (flags & DropLeadingRows)
        begin = anyNumber ? firstRow : end;
    if ((flags & DropTrailingRows) && end > begin)
        end = anyNumber ? lastRow + 1 : begin;

    DoubleGrid out;
    out.reserve(end - begin);
    for (std::size_t r = begin; r < end; ++r) {
        Row& row = rows[r];
        // Cells are trimmed to the numeric span. Example: cells "x","1","2","y" hold {d,1,2,d},
        // where d is defaultValue; StartAtNumber gives {1,2,d} and both flags give {1,2}. A row
        // without any number becomes an empty row, which keeps the row count.
        if (flags & (StartAtNumber | EndAtNumber)) {
            if (!row.hasNumber) {
                out.emplace_back();
                continue;
            }
            const std::size_t from = (flags & StartAtNumber) ? row.first : 0;
            const std::size_t to = (flags & EndAtNumber) ? row.last + 1 : row.values.size();
            out.emplace_back(row.values.begin() + static_cast<std::ptrdiff_t>(from),
                             row.values.begin() + static_cast<std::ptrdiff_t>(to));
        } else {
            // The values are moved out; rows is not read again after this loop.
            out.push_back(std::move(row.values));
        }
    }
    return out;
}

int StringToIntArray(std::string_view text, std::vector<int>& values, int maxCount) {
    values.clear();
    int pos = 1;
    // A maxCount of 0 or less reads every integer token in the text.
    while (maxCount <= 0 || static_cast<int>(values.size()) < maxCount) {
        const std::string token = findToken_Int(text, pos, true);
        if (token.empty())
            break;
        values.push_back(StrToInt(token));
    }
    return static_cast<int>(values.size());
}

int StringToUIntArray(std::string_view text, std::vector<std::uint32_t>& values, int maxCount) {
    values.clear();
    int pos = 1;
    while (maxCount <= 0 || static_cast<int>(values.size()) < maxCount) {
        const std::string token = findToken_Int(text, pos, true);
        if (token.empty())
            break;
        long long v;
        // A token that does not parse, or that lies outside 0 to 4294967295, throws instead of
        // being clipped. Values read before it stay in `values`.
        if (!tryParseInt64(token, v) || v < 0 || v > std::numeric_limits<std::uint32_t>::max())
            throw EConvertError("'" + token + "' is not a valid unsigned 32-bit integer value");
        values.push_back(static_cast<std::uint32_t>(v));
    }
    return static_cast<int>(values.size());
}

int StringToDoubleArray(std::string_view text, std::vector<double>& values, int maxCount) {
    values.clear();
    // The same as taking getToken_Float from the front after dropping blanks and control characters,
    // walked by position so that a long text is not copied at every number.
    constexpr std::string_view numberChars = "+-.0123456789Ee";
    std::size_t pos = 0;
    while (maxCount <= 0 || static_cast<int>(values.size()) < maxCount) {
        // Bytes up to 32 (space and control characters) are skipped; bytes above 127 are not.
        while (pos < text.size() && static_cast<unsigned char>(text[pos]) <= 32)
            ++pos;
        std::size_t end = pos;
        while (end < text.size() && numberChars.find(text[end]) != std::string_view::npos)
            ++end;
        double value;
        // The whole run of number characters has to parse, or reading stops there. Any other
        // character also stops it: "1.5, 2" gives only 1.5, because "," is neither skipped nor
        // part of a number.
        if (end == pos || !tryParseDouble(text.substr(pos, end - pos), value))
            break;
        values.push_back(value);
        pos = end;
    }
    return static_cast<int>(values.size());
}

namespace {
// True only for an index from 0 to size minus 1.
template <class T> bool inTable(int index, std::span<const T> values) {
    return index >= 0 && static_cast<std::size_t>(index) < values.size();
}
} // namespace

// Outside the table the result is an empty string, 0 or nullptr, as each of these functions
// returns.
std::string selectStr(int index, std::span<const std::string> values) {
    return inTable(index, values) ? values[static_cast<std::size_t>(index)] : std::string();
}

double selectDouble(int index, std::span<const double> values) {
    return inTable(index, values) ? values[static_cast<std::size_t>(index)] : 0.0;
}

int selectInteger(int index, std::span<const int> values) {
    return inTable(index, values) ? values[static_cast<std::size_t>(index)] : 0;
}

const int* selectPInteger(int index, std::span<const int> values) {
    return inTable(index, values) ? &values[static_cast<std::size_t>(index)] : nullptr;
}

int findInteger(int key, std::span<const int> values, int last, int first) {
    // A negative last, or one beyond the end, searches up to the last element. A negative first
    // starts at 0. The result is the first matching index, or -1.
    const int high = static_cast<int>(values.size()) - 1;
    if (last < 0 || last > high)
        last = high;
    for (int i = std::max(first, 0); i <= last; ++i)
        if (values[static_cast<std::size_t>(i)] == key)
            return i;
    return -1;
}

int findDouble(std::span<const double> values, double tolerance, double x) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        // A tolerance of 0 requires exact equality; otherwise the difference has to be strictly
        // less than tolerance. The first match wins.
        const bool match = tolerance == 0 ? values[i] == x : std::fabs(values[i] - x) < tolerance;
        if (match)
            return static_cast<int>(i);
    }
    return -1;
}

int FindString(std::string_view text, std::span<const std::string> values, bool ignoreCase) {
    for (std::size_t i = 0; i < values.size(); ++i)
        if (ignoreCase ? sameText(values[i], text) : values[i] == text)
            return static_cast<int>(i);
    return -1;
}

int addToDoubleValueList(std::vector<double>& list, double tolerance, double x) {
    // Returns the list size whether or not x was added.
    if (findDouble(list, tolerance, x) < 0)
        list.push_back(x);
    return static_cast<int>(list.size());
}

int addToStringArray(std::string_view text, StringList& values) {
    // Duplicates are allowed; the result is the index of the new element.
    values.emplace_back(text);
    return static_cast<int>(values.size()) - 1;
}

namespace {
std::vector<long long> versionParts(std::string_view version) {
    std::vector<long long> parts;
    std::size_t pos = 0;
    while (pos < version.size()) {
        const std::size_t before = pos;
        const std::string token = getTokenAt(version, pos, ".", tokenflags::VersionPart);
        if (pos == before)
            ++pos; // a leading dot: an empty part
        long long v;
        // A part that does not read as an integer counts as 0.
        parts.push_back(tryParseInt64(token, v) ? v : 0);
    }
    return parts;
}
} // namespace

int compareVersions(std::string_view a, std::string_view b, int count) {
    const std::vector<long long> pa = versionParts(a), pb = versionParts(b);
    // A positive count compares only that many parts. Missing parts count as 0, so a shorter
    // version equals one that continues with zeros.
    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : std::max(pa.size(), pb.size());
    for (std::size_t i = 0; i < n; ++i) {
        const long long x = i < pa.size() ? pa[i] : 0;
        const long long y = i < pb.size() ? pb[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace ordexa
