#include "data/HistoryList.h"

#include "support/StringListFile.h"
#include "support/TextUtils.h"

#include <algorithm>

namespace ordexa {

namespace {

bool isHeaderOf(const std::string& line, std::string_view section) {
    const std::string_view t = trimView(line);
    return t.size() >= 2 && t.front() == '[' && t.back() == ']' &&
           sameText(t.substr(1, t.size() - 2), section);
}

// [first, last) of the section's entry lines; first == npos when the section is missing.
std::pair<std::size_t, std::size_t> sectionLines(const StringList& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!isHeaderOf(lines[i], section))
            continue;
        std::size_t end = i + 1;
        while (end < lines.size() && !(lines[end].size() > 0 && lines[end][0] == '['))
            ++end;
        return {i + 1, end};
    }
    return {std::string::npos, std::string::npos};
}

} // namespace

StringList loadHistory(const std::filesystem::path& file, std::string_view section) {
    StringList lines;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return {};
    LoadStringList_UTF8(lines, file);
    StringList out;
    const auto [first, last] = sectionLines(lines, section);
    if (first == std::string::npos)
        return {};
    for (std::size_t i = first; i < last && out.size() < historyMaxEntries; ++i)
        if (!trimView(lines[i]).empty())
            out.push_back(lines[i]);
    return out;
}

void saveHistory(const std::filesystem::path& file, std::string_view section, const StringList& entries) {
    StringList lines;
    std::error_code ec;
    if (std::filesystem::exists(file, ec))
        LoadStringList_UTF8(lines, file);
    StringList block;
    for (const std::string& e : entries) {
        if (block.size() == historyMaxEntries)
            break;
        // A line break or a leading "[" would end the section early.
        if (e.find_first_of("\r\n") != std::string::npos || (!e.empty() && e[0] == '['))
            continue;
        block.push_back(e);
    }
    auto [first, last] = sectionLines(lines, section);
    if (first == std::string::npos) {
        std::string header(1, '[');
        header.append(section).push_back(']');
        lines.push_back(std::move(header));
        lines.insert(lines.end(), block.begin(), block.end());
    } else {
        lines.erase(lines.begin() + std::ptrdiff_t(first), lines.begin() + std::ptrdiff_t(last));
        lines.insert(lines.begin() + std::ptrdiff_t(first), block.begin(), block.end());
    }
    SaveStringList_UTF8(lines, file);
}

void addToHistory(StringList& entries, std::string_view entry) {
    if (trimView(entry).empty())
        return;
    entries.erase(std::remove(entries.begin(), entries.end(), entry), entries.end());
    entries.insert(entries.begin(), std::string(entry));
    if (entries.size() > historyMaxEntries)
        entries.resize(historyMaxEntries);
}

} // namespace ordexa
