#pragma once
// One-line escaping of free text (notes, comments) so that it fits in a key=value line of a
// document, and the joining and splitting of multi-line text that goes with it.
#include "support/TextLines.h"

#include <string>
#include <string_view>

namespace ordexa {

// Every byte below 32 becomes "#" and its code as two upper-case hex digits (CR LF becomes
// "#0D#0A"); "#" becomes "##"; every other byte (UTF-8 sequences included) is copied.
std::string StringToTxt(std::string_view text);
// The reverse: "##" gives "#", "#" and two hex digits (either case) give that byte; a "#" followed by
// anything else drops itself and the (at most two) characters after it; all else is copied.
std::string TxtToString(std::string_view text);

// The lines joined with CR LF between them, then escaped.
std::string linesToString(const StringList& lines);
// Unescapes and splits at CR LF, LF or CR; every line break starts a line (so a trailing empty line
// survives the round trip); an empty text gives no lines.
StringList stringToLines(std::string_view text);

// The text with "&", "<", ">" and '"' written as HTML entities, safe inside HTML text and attributes.
std::string htmlEscape(std::string_view text);

} // namespace ordexa
