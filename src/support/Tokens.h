#pragma once
// The tokenizer and number scanners that every line parser of text formats is built on.
//
// Texts are UTF-8 std::string; delimiter sets are std::string_view of single-byte characters (a byte
// of the text counts as a delimiter when it occurs in the set; an empty set means no delimiters).
// Positions in texts are 1-based, as in the rest of the program's text handling: position 1 is the
// first byte, and a position past the end (length + 1) means "nothing left".
#include <string>
#include <string_view>

namespace ordexa {

// Flag bits of GetToken.
namespace tokenflags {
// Skip delimiters at the front of the text first.
inline constexpr unsigned SkipLeading = 1;
// Take a token (without it the token is empty and only the skipping bits act).
inline constexpr unsigned TakeToken = 2;
// After the token, skip all delimiters that follow.
inline constexpr unsigned SkipTrailing = 4;
// A token starting with a double quote or an apostrophe runs to the next same quote, delimiters
// inside included; the closing quote is consumed.
inline constexpr unsigned Quoted = 8;
// After the token, drop exactly one delimiter (two adjacent delimiters mean an empty field).
inline constexpr unsigned DropOneDelimiter = 16;
// Trim blanks around an unquoted token.
inline constexpr unsigned TrimBlanks = 32;
// Keep the quote characters around a quoted token.
inline constexpr unsigned KeepQuotes = 64;

// The combinations in use.
inline constexpr unsigned Word = SkipLeading | TakeToken;                         // 3
inline constexpr unsigned WordSkipAfter = SkipLeading | TakeToken | SkipTrailing; // 7
inline constexpr unsigned QuotedWord = WordSkipAfter | Quoted;                    // 15
inline constexpr unsigned VersionPart = TakeToken | SkipTrailing;                 // 6
inline constexpr unsigned Field = TakeToken | DropOneDelimiter;                   // 18
inline constexpr unsigned QuotedArgument = TakeToken | Quoted;                    // 10
} // namespace tokenflags

// Consumes one token from the front of `text` as `flags` say (see tokenflags). The delimiter that
// ends an unquoted token stays in `text` unless SkipTrailing or DropOneDelimiter removes it.
std::string GetToken(std::string& text, std::string_view delimiters, unsigned flags);
// GetToken on the part of `text` that begins at byte offset `start`: returns the token and moves
// `start` to where the rest begins. Walks long lines without copying the rest at every step.
std::string getTokenAt(std::string_view text, std::size_t& start, std::string_view delimiters,
                       unsigned flags);
// The token GetToken would return, without consuming anything.
std::string getTokenFirst(std::string_view text, std::string_view delimiters, unsigned flags);

// The text up to the first `ch` (all of it when there is none); `text` becomes what follows `ch`.
std::string getTokenC(std::string& text, char ch);

// The text up to the first delimiter outside a quoted part, trimmed; `text` becomes the rest after
// that delimiter, left-trimmed. `quotePairs` lists opening and closing characters in pairs ("()\"\""):
// between an opening character and its closing character delimiters do not count.
std::string getTokenQ(std::string& text, std::string_view delimiters, std::string_view quotePairs);

// The run of ASCII letters and characters of `extraChars` starting at `pos`; `pos` moves past it.
std::string getTokenText(std::string_view text, int& pos, std::string_view extraChars);

// An integer at `pos`: an optional sign (with allowSign), then decimal digits, or with allowHex "$"
// and hexadecimal digits. Sign and "$" are part of the token. With no digit the token is empty and
// `pos` stays; otherwise `pos` moves past the token.
std::string getTokenInt(std::string_view text, int& pos, bool allowSign, bool allowHex);

// A real number at `pos`: optional sign (allowSign), digits, optional ".", digits, and with
// allowExponent an exponent "E"/"e", optional sign and digits. Fails as a whole (empty token, `pos`
// unchanged) without a mantissa digit or when an exponent letter has no digits after it.
std::string getTokenFloat(std::string_view text, int& pos, bool allowSign, bool allowExponent);

// The next integer token at or after `pos`: with `skip`, `pos` first advances to the next digit or to
// a "-" directly followed by a digit. The token is an optional "-" and the digits that follow; `pos`
// moves past it. Integers are thus found anywhere in a text, separated by anything. Without `skip`
// and no integer at `pos`, the token is empty and `pos` stays.
std::string findToken_Int(std::string_view text, int& pos, bool skip);

// The longest run of + - . 0-9 E e starting at `from`, when that run is a valid real number; `text`
// then loses the run. Otherwise an empty token and `text` unchanged.
std::string getToken_Float(std::string& text, int from = 1);

// Two tokens (flags 7), each converted to a real (NaN when not a number); true when both are numbers.
bool getTokenTwoFloat(std::string& text, std::string_view delimiters, double& x, double& y);

} // namespace ordexa
