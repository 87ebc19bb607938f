#pragma once
// Igor Text (".itx"): the pieces every writer and reader of the format shares, and the reader of
// one-dimensional waves.
//
// Names and texts that go into the file come from titles, and titles come from imported files, so
// nothing is written as it stands: a wave name keeps to Igor's liberal-name rules (no quote, colon,
// semicolon or control character; at most 31 bytes) and is always written between single quotes; a
// text is written as an escaped string literal without a raw line break. That way no title can end
// a name or a string early and become a command when Igor runs the file's "X" lines.
#include "waves/Wave.h"

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ordexa::igor {

// The longest wave name older Igor versions accept, in bytes.
inline constexpr std::size_t maxNameBytes = 31;

// `text` as a liberal name: every double quote, single quote, colon, semicolon and control
// character becomes "_", and the text is cut to `maxBytes` without splitting a UTF-8 sequence. An
// empty result gives `fallback`.
std::string liberalName(std::string_view text, std::size_t maxBytes = maxNameBytes,
                        std::string_view fallback = "wave");

// Igor compares names without regard to case: the key a set of used names holds.
std::string nameKey(std::string_view name);

// `base` + "_" + k, `base` cut (at a whole UTF-8 sequence) so that the whole stays within `maxBytes`.
std::string numberedName(std::string_view base, long long k, std::size_t maxBytes = maxNameBytes);

// The set of names a file already uses, and the rule that makes a new one unique in it.
class NameSet {
public:
    bool contains(std::string_view name) const;
    void insert(std::string_view name);
    // `base` itself when it is free, else `base` + "_2", "_3", ... (cut so that the whole stays within
    // `maxBytes`). The result is not inserted.
    std::string unique(std::string_view base, std::size_t maxBytes = maxNameBytes) const;

private:
    std::set<std::string> keys_;
};

// `name` between single quotes.
std::string quotedName(std::string_view name);

// `text` as an Igor string literal, quotes included: backslash and double quote escaped, tab as
// "\t". Line breaks are written as "\r" and "\n" with `keepLineBreaks` (notes, which must read back
// as they were) and dropped otherwise; other control characters are dropped.
std::string stringLiteral(std::string_view text, bool keepLineBreaks = false);

// `text` (unescaped) cut into pieces of at most `maxBytes` bytes, never inside a UTF-8 sequence;
// for string literals longer than an Igor command line may be.
std::vector<std::string> splitLiteralText(std::string_view text, std::size_t maxBytes);

// --- reading -------------------------------------------------------------------------------------------

// "\"name\" is not an Igor Text File"
std::string notIgorTextMessage(std::string_view fileName);

// The first token of a line (after blanks and tabs), ended by a blank, "/" or tab; `pos` moves past it.
std::string_view commandWord(std::string_view line, std::size_t& pos);
// Skips blanks and tabs.
void skipBlanks(std::string_view line, std::size_t& pos);
// A name at `pos` (after blanks): the text between single or double quotes, or a plain run ended by
// a blank, tab, "," or ";". `pos` moves past it and past one "," that follows (blanks around it
// included).
std::string readName(std::string_view line, std::size_t& pos);
// A double-quoted string at `pos` (after blanks and one ","), raw (escapes not resolved); empty
// when none is there. `pos` moves past it.
std::string readStringRaw(std::string_view line, std::size_t& pos);
// A number at `pos` (after blanks and one ","): strict "." form, else the conversion error.
double readNumber(std::string_view line, std::size_t& pos);

// One curve of an Igor Text file.
struct ItxCurve {
    std::string name;
    std::unique_ptr<TWave> wave;
};
using ItxCurves = std::vector<ItxCurve>;

// The one-dimensional subset: WAVES blocks (text waves, "/T", are passed over), "X SetScale/P x"
// and "X Note". Curves are appended to `curves` as their blocks end, so that those completed before
// an error stay; at the end each new curve's range spans its X. Errors (EConvertError) name the
// 1-based line. `fileName` is for the first line's message. Progress goes to the current progress
// callback; a break raises EUserBreak.
void readCurves(const StringList& lines, std::string_view fileName, ItxCurves& curves);

} // namespace ordexa::igor
