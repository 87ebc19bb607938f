#include "ui/logic/RecentFiles.h"

#include "support/StringListFile.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/TextUtils.h"

#include <algorithm>

namespace ordexa {

RecentFiles::RecentFiles(std::filesystem::path file) : file_(std::move(file)) {}

std::vector<RecentFile> RecentFiles::fromLines(const StringList& lines) {
    std::vector<RecentFile> out;
    for (const std::string& raw : lines) {
        const std::string line = trim(raw);
        if (line.empty())
            continue;
        if (line.front() != '#') {
            out.push_back({line, 1});
            continue;
        }
        const std::size_t blank = line.find(' ');
        int index = 0;
        // A "#" line whose number is damaged names no usable entry.
        if (blank == std::string::npos || !tryParseInt(std::string_view(line).substr(1, blank - 1), index))
            continue;
        std::string path = trim(std::string_view(line).substr(blank + 1));
        if (!path.empty())
            out.push_back({std::move(path), index});
        if (out.size() == maxEntries)
            break;
    }
    if (out.size() > maxEntries)
        out.resize(maxEntries);
    return out;
}

StringList RecentFiles::toLines(const std::vector<RecentFile>& entries) {
    StringList lines;
    for (const RecentFile& e : entries)
        lines.push_back(e.filterIndex <= 1 ? e.path : "#" + formatInt(e.filterIndex) + " " + e.path);
    return lines;
}

void RecentFiles::load() {
    entries_.clear();
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec))
        return;
    StringList lines;
    try {
        LoadStringList_UTF8(lines, file_);
    } catch (const EOrdexaError&) {
        return; // an unreadable list is no reason to refuse the start
    }
    entries_ = fromLines(lines);
}

void RecentFiles::add(const std::string& path, int filterIndex) {
    std::erase_if(entries_, [&](const RecentFile& e) { return e.path == path; });
    entries_.insert(entries_.begin(), RecentFile{path, filterIndex});
    if (entries_.size() > maxEntries)
        entries_.resize(maxEntries);
    save();
}

void RecentFiles::remove(const std::string& path) {
    const std::size_t before = entries_.size();
    std::erase_if(entries_, [&](const RecentFile& e) { return e.path == path; });
    if (entries_.size() != before)
        save();
}

void RecentFiles::save() const {
    SaveStringList_UTF8(toLines(entries_), file_);
}

} // namespace ordexa
