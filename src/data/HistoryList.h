#pragma once
// The entries of a history box (file names, values typed before), most recent first, at most 20,
// kept as plain lines below a "[section]" line of a side file such as "history.ini". Saving replaces
// the lines between that section line and the next line that begins with "[", and keeps the rest of
// the file as it is.
#include "support/TextLines.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace ordexa {

inline constexpr std::size_t historyMaxEntries = 20;

// The entries of `section`; empty when the file or the section does not exist. Empty lines are
// skipped.
StringList loadHistory(const std::filesystem::path& file, std::string_view section);
// Writes the entries (at most 20) under `section`, atomically. EFileError on failure.
void saveHistory(const std::filesystem::path& file, std::string_view section, const StringList& entries);
// Puts `entry` at the top, removing equal entries, and cuts the list to 20. Blank entries are not
// added.
void addToHistory(StringList& entries, std::string_view entry);

} // namespace ordexa
