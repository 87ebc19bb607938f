#pragma once
// A reader of bracket-sectioned key=value text files ("[Section]" headers, "key=value" lines).
#include "support/TextLines.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace ordexa {

class TStructuredTxtParser {
public:
    // Reads the file (BOM / UTF-8 / Windows-1252, any line ends). `sectionDelimiters`: one character
    // used on both sides, or the left and right delimiter as its first two characters, or "[" and
    // "]" when empty. With `ignoreWhiteLines`, lines that are empty after trimming are dropped.
    // EFileError when the file cannot be read.
    explicit TStructuredTxtParser(const std::filesystem::path& fileName,
                                  std::string_view sectionDelimiters = "", bool ignoreWhiteLines = true);
    // The same from lines already in memory.
    explicit TStructuredTxtParser(const StringList& lines, std::string_view sectionDelimiters = "",
                                  bool ignoreWhiteLines = true);

    // Makes the next section current (or none after the last); true when a section is current.
    bool seekToNextSection();
    bool hasNextSection() const;
    // The first section of that name, without regard to case, or -1.
    int indexOfSection(std::string_view name) const;
    bool sectionExists(std::string_view name) const;

    // Looks `key` up in `section` (found by name without regard to case). With TrimSpaces, keys are
    // trimmed and compared without regard to case and the last matching line wins; otherwise the
    // first line whose key is exactly `key`. The value is the text after the first "=", trimmed with
    // TrimSpaces and unquoted with AutoDequote.
    bool tryReadKey(std::string_view section, std::string_view key, std::string& value) const;
    std::string readKey(std::string_view section, std::string_view key,
                        std::string_view defaultValue = {}) const;

    // The current section: index -1 and an empty name when none. Setting an index outside the
    // sections makes it -1.
    int sectionIndex() const { return sectionIndex_; }
    void setSectionIndex(int index);
    const std::string& sectionName() const { return sectionName_; }
    int sectionCount() const { return static_cast<int>(sections_.size()); }
    int sectionLineCount() const;
    // The lines of the current section (empty when none).
    const StringList& sectionStrings() const;
    // Line i of the current section; empty outside.
    std::string line(int i) const;
    // The names of all sections in file order.
    const StringList& sectionNames() const { return sections_; }
    const std::filesystem::path& fileName() const { return fileName_; }

    char quoteChar() const { return quoteChar_; }
    void setQuoteChar(char c) { quoteChar_ = c; }
    bool autoDequote() const { return autoDequote_; }
    void setAutoDequote(bool on) { autoDequote_ = on; }
    bool trimSpaces() const { return trimSpaces_; }
    void setTrimSpaces(bool on) { trimSpaces_ = on; }

private:
    void parse(const StringList& lines, std::string_view sectionDelimiters, bool ignoreWhiteLines);

    char delL_ = '[';
    char delR_ = ']';
    char quoteChar_ = '"';
    bool autoDequote_ = false;
    bool trimSpaces_ = true;
    std::filesystem::path fileName_;
    StringList sections_;
    std::vector<StringList> lines_;
    int sectionIndex_ = -1;
    std::string sectionName_;
};

} // namespace ordexa
