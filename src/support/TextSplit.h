#pragma once
// Splitting lines into fields and texts into numbers, and lookups in small tables.
#include "support/TextLines.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ordexa {

using StringGrid = std::vector<StringList>;
using DoubleGrid = std::vector<std::vector<double>>;

// --- fields ----------------------------------------------------------------------------------------

// The blank-separated fields of `text` (GetToken flags 3); empty fields are dropped. `fields` is
// replaced; returns its count.
int parseBySpace(std::string_view text, StringList& fields);

// GetToken with `flags` repeated until the text is used up; a step that yields an empty token and
// leaves nothing is not stored. `fields` is replaced; returns its count.
int parseByDelimiters(std::string_view text, std::string_view delimiters, StringList& fields, unsigned flags);

// Up to `count` fields (0 = all) separated by blanks or tabs, quoted fields allowed (flags 15);
// `text` keeps the rest. `fields` is replaced; returns its count.
int getTokensBySpace(std::string& text, int count, StringList& fields);

// As getTokensBySpace with any delimiters and flags. Empty fields are stored, except that a step
// which yields an empty token and leaves nothing is stored only with flag 16 (DropOneDelimiter).
int getTokensByDelimiters(std::string& text, std::string_view delimiters, int count, StringList& fields,
                          unsigned flags);

// One row per line, split by getTokensByDelimiters (all fields).
StringGrid StringsToGrid(const StringList& lines, std::string_view delimiters, unsigned flags);

// Flag bits of String2DToDouble2D.
namespace gridflags {
inline constexpr unsigned DropLeadingRows = 1;  // rows before the first row holding a number
inline constexpr unsigned DropTrailingRows = 2; // rows after the last row holding a number
inline constexpr unsigned StartAtNumber = 4;    // each row starts at its first numeric cell
inline constexpr unsigned EndAtNumber = 8;      // each row ends at its last numeric cell
} // namespace gridflags

// Every cell converted to a real (a cell that is not a number becomes `defaultValue`; a row holding
// one empty cell has no cells), trimmed as `flags` say (gridflags). A row without numbers stays empty
// when StartAtNumber or EndAtNumber is set.
DoubleGrid String2DToDouble2D(const StringGrid& table, unsigned flags, double defaultValue);

// --- number arrays ---------------------------------------------------------------------------------

// Every integer found anywhere in `text` (findToken_Int), in order; `maxCount` 0 means no limit.
// `values` is replaced by exactly the integers found; returns their count. A value outside the
// 32-bit range is an EConvertError.
int StringToIntArray(std::string_view text, std::vector<int>& values, int maxCount = 0);
// As StringToIntArray for unsigned 32-bit values; a negative value or one above 4294967295 is an
// EConvertError.
int StringToUIntArray(std::string_view text, std::vector<std::uint32_t>& values, int maxCount = 0);
// Blank-separated reals from the front of `text`; parsing stops at the first text that is not a
// number. `values` is replaced by exactly the numbers read; returns their count.
int StringToDoubleArray(std::string_view text, std::vector<double>& values, int maxCount = 0);

// --- small tables ----------------------------------------------------------------------------------
// The table's last index (the "high" bound) is the span's; pass a subspan to look at fewer entries.

// values[index], or "", 0, 0 or nullptr when index is outside the table.
std::string selectStr(int index, std::span<const std::string> values);
double selectDouble(int index, std::span<const double> values);
int selectInteger(int index, std::span<const int> values);
const int* selectPInteger(int index, std::span<const int> values);

// The first index from `first` up to `last` (-1 or beyond the table means its end) whose value is
// `key`, or -1. A negative `first` starts at 0.
int findInteger(int key, std::span<const int> values, int last = -1, int first = 0);
// The first index whose value equals x (tolerance 0) or lies within `tolerance` of it
// (|value - x| < tolerance), or -1.
int findDouble(std::span<const double> values, double tolerance, double x);
// The first index whose text equals `text` (optionally without regard to case), or -1.
int FindString(std::string_view text, std::span<const std::string> values, bool ignoreCase);

// Appends x unless findDouble finds it; returns the new length.
int addToDoubleValueList(std::vector<double>& list, double tolerance, double x);
// Appends `text`; returns its index.
int addToStringArray(std::string_view text, StringList& values);

// -1, 0 or 1: the dot-separated numeric parts compared in order (a missing or non-numeric part counts
// as 0); with `count` > 0 only the first `count` parts are compared.
int compareVersions(std::string_view a, std::string_view b, int count = 0);

} // namespace ordexa
