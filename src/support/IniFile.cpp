/*
 * Keeps a settings file as its list of text lines and answers every query by scanning those lines,
 * so comments, order and spacing survive a write untouched. A section is found as the range from
 * its header to the next header line; keys are looked up inside that range, and writes replace,
 * insert or erase single lines there. Nothing reaches the disk until updateFile writes the whole
 * list back. IniLookup copies the values of one IniFile into a hash map once, keyed by lower-cased
 * section and key, for repeated reads of a store that no longer changes.
 */
#include "support/IniFile.h"
#include "support/TextUtils.h"

#include <system_error>

#include "support/Errors.h"

namespace ordexa {

namespace {

// Blanks and tabs around names and values do not count; other characters are kept, so a value's
// control characters survive a round trip.
std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// "[name]" (blanks allowed around and inside the brackets); a missing "]" still makes a header,
// as the profile readers of the platform the files come from treat it.
std::optional<std::string_view> sectionName(std::string_view line) {
    line = trimBlanks(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    line.remove_prefix(1);
    const auto close = line.find(']');
    if (close != std::string_view::npos)
        line = line.substr(0, close);
    return trimBlanks(line);
}

// A comment is a line whose first non-blank character is ";".
bool isComment(std::string_view line) {
    line = trimBlanks(line);
    return !line.empty() && line.front() == ';';
}

struct KeyValue {
    std::string_view key;
    std::string_view value;
};

// The line is split at its first "=", so a value may itself hold "=": "a = b=c" gives key "a" and
// value "b=c". Lines without "=" and comment lines yield nothing.
std::optional<KeyValue> keyValue(std::string_view line) {
    if (isComment(line))
        return std::nullopt;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return KeyValue{trimBlanks(line.substr(0, eq)), trimBlanks(line.substr(eq + 1))};
}

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Only a file that is certainly absent gives an empty store; any other status, including an error
// while checking, is left to readTextFileLines to read or report.
StringList readIfPresent(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found)
        return {};
    return readTextFileLines(path);
}

} // namespace

// path_ is declared before lines_, so it is already initialised when readIfPresent reads it; the
// parameter path has been moved from at that point and must not be used there.
IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)), lines_(readIfPresent(path_)) {}

IniFile::IniFile(std::filesystem::path path, StringList lines)
    : path_(std::move(path)), lines_(std::move(lines)) {}

// The first header matching the name wins; its range runs up to the next header line or the end of
// the file, so lines before the first header belong to no section.
std::optional<IniFile::Range> IniFile::findSection(std::string_view section) const {
    const std::string_view wanted = trimBlanks(section);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto name = sectionName(lines_[i]);
        if (!name || !sameTextAscii(*name, wanted))
            continue;
        std::size_t end = i + 1;
        // The range stops at any header, matching or not, so a second section of the same name is
        // a separate range that lookups never reach.
        while (end < lines_.size() && !sectionName(lines_[end]))
            ++end;
        return Range{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> IniFile::findKeyLine(const Range& range, std::string_view key) const {
    const std::string_view wanted = trimBlanks(key);
    // The scan starts after the header line and returns the first line whose key matches, so a
    // later duplicate key in the same section is never read.
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        const auto kv = keyValue(lines_[i]);
        if (kv && sameTextAscii(kv->key, wanted))
            return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniFile::find(std::string_view section, std::string_view key) const {
    const auto range = findSection(section);
    if (!range)
        return std::nullopt;
    const auto line = findKeyLine(*range, key);
    if (!line)
        return std::nullopt;
    // keyValue already trimmed the value, so blanks at its ends do not come back.
    return std::string(keyValue(lines_[*line])->value);
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    auto value = find(section, key);
    return value ? std::move(*value) : std::string(defaultValue);
}

bool IniFile::sectionExists(std::string_view section) const {
    return findSection(section).has_value();
}

bool IniFile::valueExists(std::string_view section, std::string_view key) const {
    return find(section, key).has_value();
}

StringList IniFile::readSections() const {
    StringList names;
    for (const auto& line : lines_) {
        const auto name = sectionName(line);
        if (!name)
            continue;
        bool seen = false;
        for (const auto& known : names)
            seen = seen || sameTextAscii(known, *name);
        if (!seen)
            names.emplace_back(*name);
    }
    return names;
}

StringList IniFile::readSection(std::string_view section) const {
    StringList keys;
    // Keys come from readSectionValues, so they follow its rules: file order, duplicate lines
    // kept, empty keys left out.
    for (auto& [key, value] : readSectionValues(section))
        keys.push_back(std::move(key));
    return keys;
}

std::vector<std::pair<std::string, std::string>> IniFile::readSectionValues(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> values;
    const auto range = findSection(section);
    if (!range)
        return values;
    for (std::size_t i = range->header + 1; i < range->end; ++i)
        if (const auto kv = keyValue(lines_[i]); kv && !kv->key.empty())
            values.emplace_back(std::string(kv->key), std::string(kv->value));
    return values;
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    section = trimBlanks(section);
    key = trimBlanks(key);
    // The value is checked for line breaks but not trimmed; blanks at its ends are stored, yet
    // find will not return them.
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        throw ERangeError("A setting name or value cannot hold a line break ([" + std::string(section) +
                          "] " + std::string(key) + ").");
    if (section.empty() || section.find(']') != std::string_view::npos)
        throw ERangeError("\"" + std::string(section) + "\" is not a valid settings section name.");
    if (key.empty() || key.find('=') != std::string_view::npos || key.front() == '[' || key.front() == ';')
        throw ERangeError("\"" + std::string(key) + "\" is not a valid settings key name.");

    const auto range = findSection(section);
    if (!range) {
        // A blank line separates the new section from the previous content unless the store is
        // empty or already ends in a blank line.
        if (!lines_.empty() && !trimBlanks(lines_.back()).empty())
            lines_.emplace_back();
        lines_.push_back("[" + std::string(section) + "]");
        lines_.push_back(std::string(key) + "=" + std::string(value));
        return;
    }
    if (const auto line = findKeyLine(*range, key)) {
        // Keep the spelling the file already uses for the key.
        lines_[*line] = std::string(keyValue(lines_[*line])->key) + "=" + std::string(value);
        return;
    }
    // New key: after the section's last non-blank line, so blank lines between sections stay.
    std::size_t at = range->end;
    // Example: header at 3, "a=1" at 4, a blank line at 5 and the next header at 6: at goes from 6
    // to 5, so the new key goes right after "a=1" and the blank line stays before the next header.
    // In a section holding only blank lines the key goes directly under the header.
    while (at > range->header + 1 && trimBlanks(lines_[at - 1]).empty())
        --at;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at),
                  std::string(key) + "=" + std::string(value));
}

void IniFile::deleteKey(std::string_view section, std::string_view key) {
    const auto range = findSection(section);
    if (!range)
        return;
    const std::string_view wanted = trimBlanks(key);
    // The scan runs backwards so that erasing a line does not shift the indices of lines still to
    // be checked.
    for (std::size_t i = range->end; i > range->header + 1; --i) {
        const auto kv = keyValue(lines_[i - 1]);
        if (kv && sameTextAscii(kv->key, wanted))
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i - 1));
    }
}

void IniFile::eraseSection(std::string_view section) {
    const auto range = findSection(section);
    if (!range)
        return;
    // The header and every line of the range go together; a later section of the same name becomes
    // the first match afterwards.
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(range->end));
}

void IniFile::updateFile() const {
    writeTextFileLines(path_, lines_);
}

namespace {

// Builds the same key form the constructor stores, so a lookup with different case or surrounding
// blanks still finds the value.
std::string lookupKey(std::string_view section, std::string_view key) {
    std::string joined = asciiLower(trimBlanks(section));
    joined += '\n';
    joined += asciiLower(trimBlanks(key));
    return joined;
}

} // namespace

IniLookup::IniLookup(const IniFile& ini) {
    // The first section of a name and the first key of a name in it win, as in IniFile::find: a
    // later section of a name already seen is skipped whole.
    StringList seenSections;
    bool skipping = true; // lines before the first section belong to none
    std::string section;
    for (const auto& line : ini.lines()) {
        // sectionName already trimmed the name, so lower-casing it gives the form lookupKey
        // produces.
        if (const auto name = sectionName(line)) {
            section = asciiLower(*name);
            skipping = false;
            for (const auto& seen : seenSections)
                skipping = skipping || seen == section;
            seenSections.push_back(section);
            continue;
        }
        if (skipping)
            continue;
        if (const auto kv = keyValue(line))
            values_.try_emplace(section + '\n' + asciiLower(kv->key), std::string(kv->value));
    }
}

std::optional<std::string> IniLookup::find(std::string_view section, std::string_view key) const {
    const auto it = values_.find(lookupKey(section, key));
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

} // namespace ordexa
