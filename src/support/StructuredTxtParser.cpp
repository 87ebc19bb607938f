/*
 * Splits lines of text into sections that open with header lines such as "[Name]", then serves
 * them through a current-section cursor and through key=value lookups. parse fills sections_ (the
 * names) and lines_ (each section's lines) in step, so one index reaches both; after parse the
 * cursor is on the first section. Lines before the first header form an unnamed first section only
 * when a header follows them.
 */
#include "support/StructuredTxtParser.h"

#include "support/TextUtils.h"

namespace ordexa {

TStructuredTxtParser::TStructuredTxtParser(const std::filesystem::path& fileName,
                                           std::string_view sectionDelimiters, bool ignoreWhiteLines)
    : fileName_(fileName) {
    parse(readTextFileLines(fileName), sectionDelimiters, ignoreWhiteLines);
}

TStructuredTxtParser::TStructuredTxtParser(const StringList& lines, std::string_view sectionDelimiters,
                                           bool ignoreWhiteLines) {
    parse(lines, sectionDelimiters, ignoreWhiteLines);
}

void TStructuredTxtParser::parse(const StringList& lines, std::string_view sectionDelimiters,
                                 bool ignoreWhiteLines) {
    // One delimiter serves both ends, and two or more use the first two; an empty string keeps the
    // delimiters already set.
    if (sectionDelimiters.size() == 1) {
        delL_ = delR_ = sectionDelimiters[0];
    } else if (sectionDelimiters.size() >= 2) {
        delL_ = sectionDelimiters[0];
        delR_ = sectionDelimiters[1];
    }
    StringList leading; // lines before the first header
    for (const std::string& line : lines) {
        const std::string_view trimmed = trimView(line);
        if (ignoreWhiteLines && trimmed.empty())
            continue;
        // A header needs at least its two delimiters, so "[]" opens a section with an empty name.
        if (trimmed.size() >= 2 && trimmed.front() == delL_ && trimmed.back() == delR_) {
            if (sections_.empty() && !leading.empty()) {
                sections_.emplace_back();
                lines_.push_back(std::move(leading));
            }
            // Strips one delimiter from each end: "[Data]" (6 characters) gives substr(1, 4) =
            // "Data".
            sections_.emplace_back(trimmed.substr(1, trimmed.size() - 2));
            lines_.emplace_back();
        } else if (sections_.empty()) {
            leading.push_back(line);
        } else {
            lines_.back().push_back(line);
        }
    }
    // With no sections the cursor ends at -1.
    setSectionIndex(0);
}

void TStructuredTxtParser::setSectionIndex(int index) {
    if (index < 0 || index >= sectionCount()) {
        sectionIndex_ = -1;
        sectionName_.clear();
    } else {
        sectionIndex_ = index;
        sectionName_ = sections_[static_cast<std::size_t>(index)];
    }
}

bool TStructuredTxtParser::seekToNextSection() {
    // After the last section the index becomes -1 and the call returns false; the next call starts
    // again at section 0.
    setSectionIndex(sectionIndex_ + 1);
    return sectionIndex_ >= 0;
}

bool TStructuredTxtParser::hasNextSection() const {
    return sectionIndex_ + 1 < sectionCount();
}

int TStructuredTxtParser::indexOfSection(std::string_view name) const {
    for (std::size_t i = 0; i < sections_.size(); ++i)
        if (sameText(sections_[i], name))
            return static_cast<int>(i);
    return -1;
}

bool TStructuredTxtParser::sectionExists(std::string_view name) const {
    return indexOfSection(name) >= 0;
}

int TStructuredTxtParser::sectionLineCount() const {
    return static_cast<int>(sectionStrings().size());
}

const StringList& TStructuredTxtParser::sectionStrings() const {
    static const StringList none;
    return sectionIndex_ < 0 ? none : lines_[static_cast<std::size_t>(sectionIndex_)];
}

std::string TStructuredTxtParser::line(int i) const {
    const StringList& current = sectionStrings();
    // An index out of range reads as an empty string, the same as a blank line.
    return i >= 0 && static_cast<std::size_t>(i) < current.size() ? current[static_cast<std::size_t>(i)]
                                                                  : std::string();
}

bool TStructuredTxtParser::tryReadKey(std::string_view section, std::string_view key,
                                      std::string& value) const {
    const int index = indexOfSection(section);
    if (index < 0)
        return false;
    const std::string wantedKey = trimSpaces_ ? trim(key) : std::string(key);
    const std::string* found = nullptr;
    std::size_t eqAt = 0;
    // With trimSpaces_ the loop runs to the end, so the last matching line wins; without it the
    // first exact match stops the search.
    for (const std::string& line : lines_[static_cast<std::size_t>(index)]) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        // The key is everything before the first "=": in "a = b = c" the key is "a " and the value
        // is " b = c", trimmed to "b = c" when trimSpaces_ is set.
        const std::string_view lineKey = std::string_view(line).substr(0, eq);
        if (trimSpaces_ ? sameText(trimView(lineKey), wantedKey) : lineKey == wantedKey) {
            found = &line;
            eqAt = eq;
            if (!trimSpaces_)
                break;
        }
    }
    if (!found)
        return false;
    std::string_view v = std::string_view(*found).substr(eqAt + 1);
    if (trimSpaces_)
        v = trimView(v);
    value = autoDequote_ ? dequote(v, quoteChar_) : std::string(v);
    return true;
}

std::string TStructuredTxtParser::readKey(std::string_view section, std::string_view key,
                                          std::string_view defaultValue) const {
    std::string value;
    // The default covers both a missing section and a missing key; a key that exists with an empty
    // value returns the empty string.
    return tryReadKey(section, key, value) ? value : std::string(defaultValue);
}

} // namespace ordexa
