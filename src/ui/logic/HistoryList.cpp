/*
 * Keeps a most-recent-first list of at most maxEntries lines stored below a "[section]" line of a
 * text file; load reads the lines up to the next line starting with "[", and save rewrites only
 * that block.
 */
#include "ui/logic/HistoryList.h"

#include <algorithm>
#include <system_error>

#include "support/TextLines.h"
#include "support/TextUtils.h"

namespace ordexa {

namespace {

// Ignores ASCII case and surrounding spaces but needs the exact length: section "Find" matches "
// [find] " but not "[Finder]".
bool isSectionLine(const std::string& line, const std::string& section) {
    const std::string t = trim(line);
    return t.size() == section.size() + 2 && t.front() == '[' && t.back() == ']' &&
           sameTextAscii(t.substr(1, section.size()), section);
}

bool startsSection(const std::string& line) {
    return !line.empty() && line.front() == '[';
}

} // namespace

HistoryList::HistoryList(std::filesystem::path file, std::string section)
    : file_(std::move(file)), section_(std::move(section)) {}

void HistoryList::add(const std::string& entry) {
    if (trim(entry).empty())
        return;
    // Exact duplicates are removed first, so adding "b" to [a, b, c] gives [b, a, c].
    entries_.erase(std::remove(entries_.begin(), entries_.end(), entry), entries_.end());
    entries_.insert(entries_.begin(), entry);
    if (entries_.size() > maxEntries)
        entries_.resize(maxEntries);
}

void HistoryList::load() {
    entries_.clear();
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec))
        return;
    const StringList lines = readTextFileLines(file_);
    auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return isSectionLine(l, section_); });
    if (it == lines.end())
        return;
    // Blank lines are dropped; reading ends at the next section line.
    for (++it; it != lines.end() && !startsSection(*it); ++it)
        if (!trim(*it).empty() && entries_.size() < maxEntries)
            entries_.push_back(*it);
}

void HistoryList::save() const {
    // An entry with a line break or a leading "[" would end the section early: it is not written.
    StringList block;
    for (const std::string& e : entries_)
        if (e.find_first_of("\r\n") == std::string::npos && !startsSection(e))
            block.push_back(e);
    StringList lines;
    std::error_code ec;
    if (std::filesystem::exists(file_, ec))
        lines = readTextFileLines(file_);
    auto begin = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return isSectionLine(l, section_); });
    // The section is appended at the end, after a blank separator unless the last line is already
    // blank.
    if (begin == lines.end()) {
        if (!lines.empty() && !trim(lines.back()).empty())
            lines.push_back("");
        lines.push_back("[" + section_ + "]");
        lines.insert(lines.end(), block.begin(), block.end());
    } else {
        auto end = std::find_if(std::next(begin), lines.end(), startsSection);
        // The old block, blank lines included, is replaced in place just after the section line.
        const auto at = lines.erase(std::next(begin), end);
        lines.insert(at, block.begin(), block.end());
    }
    writeTextFileLines(file_, lines);
}

} // namespace ordexa
