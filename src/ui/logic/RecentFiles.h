#pragma once
// The recent-file list of the Open button: newest first, at most 16 entries, each with the filter
// index of the open dialog it was opened with. Kept in "recent.ini" of the settings folder, one line
// per entry: the bare path for filter index 1 or less, else "#" + index + " " + path.
#include "support/TextLines.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ordexa {

struct RecentFile {
    std::string path;
    int filterIndex = 1;
    bool operator==(const RecentFile&) const = default;
};

class RecentFiles {
public:
    static constexpr std::size_t maxEntries = 16;

    explicit RecentFiles(std::filesystem::path file);

    // Reads the file; a missing or unreadable file gives an empty list.
    void load();
    // Puts the file at the top (removing an older entry of the same path), drops what exceeds 16
    // entries and rewrites the file. EFileError when the file cannot be written (the list in memory
    // keeps the change).
    void add(const std::string& path, int filterIndex);
    // Removes the path if present and rewrites the file when it changed.
    void remove(const std::string& path);

    const std::vector<RecentFile>& entries() const { return entries_; }
    const std::filesystem::path& file() const { return file_; }

    static std::vector<RecentFile> fromLines(const StringList& lines);
    static StringList toLines(const std::vector<RecentFile>& entries);

private:
    void save() const;

    std::filesystem::path file_;
    std::vector<RecentFile> entries_;
};

} // namespace ordexa
