#pragma once
// The entries of a history combo box: most recent first, at most 20, kept as plain lines (no key)
// below a "[section]" line of a settings file. Saving replaces the lines between that section line
// and the next line that begins with "["; the rest of the file is left as it is.
#include <filesystem>
#include <string>
#include <vector>

namespace ordexa {

class HistoryList {
public:
    static constexpr std::size_t maxEntries = 20;

    HistoryList(std::filesystem::path file, std::string section);

    const std::vector<std::string>& entries() const { return entries_; }
    // Puts `entry` at the top, removing equal entries further down; blank entries are not added.
    void add(const std::string& entry);
    // Reads the section (a missing file or section gives no entries).
    void load();
    // Writes the section back (atomically); EFileError when it cannot. Entries that would break
    // the file (a line break, a leading "[") are left out.
    void save() const;
    void setSection(std::string section) { section_ = std::move(section); }
    const std::string& section() const { return section_; }

private:
    std::filesystem::path file_;
    std::string section_;
    std::vector<std::string> entries_;
};

} // namespace ordexa
