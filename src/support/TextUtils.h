#pragma once
// Small text helpers shared by the readers: trimming and case-insensitive comparison, key=value
// lines, and string transformations. Texts are UTF-8; positions are 1-based.
#include "support/TextLines.h"

#include <string>
#include <string_view>

namespace ordexa {

// Trimming removes blanks and control characters (bytes 0..32), never UTF-8 bytes.
std::string_view trimView(std::string_view text);
std::string trim(std::string_view text);
std::string trimLeft(std::string_view text);
std::string trimRight(std::string_view text);

// Case folding for comparisons: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic letters fold to
// lower case; everything else (and invalid UTF-8) compares byte by byte.
std::string lowerCase(std::string_view text);
// ASCII letters only: for keywords, section headers, extensions and names in files, which are ASCII
// by definition and must not fold differently with the text around them.
std::string asciiLower(std::string_view text);
bool sameTextAscii(std::string_view a, std::string_view b);

// The next blank- or tab-separated word of `line` from `pos` (0-based), which moves past it; empty at
// the end of the line. The word splitter of the line-oriented file formats.
std::string_view nextWord(std::string_view line, std::size_t& pos);
bool sameText(std::string_view a, std::string_view b);

// --- key=value lines -------------------------------------------------------------------------------

// The text after the first "="; the whole line when there is none.
std::string getStringValue(std::string_view line);
// The first blank/tab-separated word of the line, its value as by getStringValue, converted.
// EConvertError on a bad number.
int getIntValue(std::string_view line);
double getDoubleValue(std::string_view line);

// --- transformations -------------------------------------------------------------------------------

// Substring with positions counted from either end. `from` >= 1 is a normal position and a `count`
// below 1 then counts from the end (-1: up to the last character, -2: all but the last); a negative
// `from` counts from the end (-1 is the last character) and takes the rest; `from` 0 gives the last
// `count` characters. Positions and counts are in bytes.
std::string copyEx(std::string_view text, int from, int count);

// The text before the first `marker`, right-trimmed; the whole text when the marker is absent.
std::string unComment(std::string_view text, std::string_view marker);

// When the text is at least 2 characters long and starts and ends with `quote`: the inner text with
// every doubled quote reduced to one. Otherwise the text unchanged.
std::string dequote(std::string_view text, char quote = '"');

// Replaces C backslash escapes: \0 \b \f \n \r \t \v; a backslash before any other character yields
// that character; a backslash at the very end is dropped.
std::string CppFormatToStr(std::string_view text);

// Each of * < > ? \ | becomes a blank, / becomes "%", : becomes "-".
std::string StrToFileNameSafeStr(std::string_view text);

// Drops accelerator marks: each "&" is dropped and the character after it kept ("&&" gives "&").
std::string removeAmpersands(std::string_view text);
// Equal without regard to case after removeAmpersands.
bool sameCaptions(std::string_view a, std::string_view b);

// The text up to the first CR or LF.
std::string getFirstLine(std::string_view text);

// The spreadsheet-style column code of n: 1 A, 26 Z, 27 AA, 702 ZZ, 703 AAA; n < 1 gives "".
std::string IntToAzcode(long long n);

// The lines of the section "[name]": the lines after that header (matched as a whole line without
// regard to case) up to the first empty line or the next line beginning with "[", without trailing
// blank lines. Empty when the header is not found.
StringList stringsSectionCopy(const StringList& lines, std::string_view name);

// Removes the lines that are empty after trimming; returns how many were removed.
int removeEmptyLines(StringList& lines);

} // namespace ordexa
