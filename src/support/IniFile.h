#pragma once
// A sectioned key=value text store read from and written to one file, in the manner of the
// Windows profile files that the settings and side files of the program have always been.
//
// Section and key names are matched ignoring ASCII letter case; on reading, the first matching
// section and the first matching key in it win. A write changes the value in place and keeps
// every other line as it was (comments, order, blank lines); a key or section that does not exist
// yet is appended. Values are raw text: typing is the caller's business.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "support/TextLines.h"

namespace ordexa {

class IniFile {
public:
    // Reads the file. A file that does not exist gives an empty store; a file that exists but
    // cannot be read raises EFileError (writing over it would lose what it holds).
    explicit IniFile(std::filesystem::path path);

    // A store that starts from the given lines instead of a file (its path is still the one
    // updateFile writes to).
    IniFile(std::filesystem::path path, StringList lines);

    const std::filesystem::path& path() const { return path_; }
    const StringList& lines() const { return lines_; }

    // The stored text, blanks around it removed; nothing when the section or key is absent.
    std::optional<std::string> find(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    bool sectionExists(std::string_view section) const;
    bool valueExists(std::string_view section, std::string_view key) const;

    // Section names in file order (each once, first spelling kept).
    StringList readSections() const;
    // Key names of the first matching section, in file order.
    StringList readSection(std::string_view section) const;
    // key/value pairs of the first matching section, in file order.
    std::vector<std::pair<std::string, std::string>> readSectionValues(std::string_view section) const;

    // Sets the value in memory; updateFile writes the store back. Section, key or value holding a
    // line break, a key holding "=" or starting with "[" or ";", and a section holding "]" are
    // refused with ERangeError: written out they would forge other lines of the file.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    // Removes the key (every line naming it) from the first matching section.
    void deleteKey(std::string_view section, std::string_view key);
    // Removes the first matching section with its header and all its lines.
    void eraseSection(std::string_view section);

    // Writes the whole store atomically (temporary file + rename, CR LF). EFileError on failure;
    // the old file then stays as it was.
    void updateFile() const;

private:
    struct Range {
        std::size_t header; // index of the "[section]" line
        std::size_t end;    // one past the section's last line
    };
    std::optional<Range> findSection(std::string_view section) const;
    std::optional<std::size_t> findKeyLine(const Range& range, std::string_view key) const;

    std::filesystem::path path_;
    StringList lines_;
};

// Every value IniFile::find would give for the store as it is, looked up in constant time: for a
// store that is read far more often than it changes (the settings, read by every new region).
class IniLookup {
public:
    IniLookup() = default;
    explicit IniLookup(const IniFile& ini);
    std::optional<std::string> find(std::string_view section, std::string_view key) const;

private:
    // Lower-case section and key, joined by a line break (which neither may hold), to the value.
    std::unordered_map<std::string, std::string> values_;
};

} // namespace ordexa
