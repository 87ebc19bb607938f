#pragma once
// Opening any supported file: a table of readers tried in a fixed order on the file's first bytes,
// its extension and the open dialog's filter; the first reader that matches reads the file.
//
// A new table holds the native kinds. The core context adds the readers of the other formats under
// the names below; a format whose reader is not in the table fails with an error naming it.
// Reader names: "binary experiment", "binary scan", "scan", "region", "experiment", "SPECS XML",
// "EDAC", "binary XPS set", "SPECS XY", "Igor text", "Igor binary wave", "cluster", "Spectra/DAT125",
// "Spectra lab book", "SPE", "TXT", "ARE", "Omicron DAT", "Eclipse", "plain text".
#include "data/ExperimentItem.h"
#include "support/CurrentInstance.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ordexa {

// What the tests look at.
struct FileProbe {
    std::filesystem::path fileName;
    std::string head;      // the first 512 bytes
    StringList headLines;  // `head` split into lines
    std::string extension; // lower case, with the dot
    int filterIndex = 0;   // 1-based filter of the open dialog, 0 when unknown
};

using FileMatcher = std::function<bool(const FileProbe&)>;
using FileItemReader = std::function<ExperimentItemPtr(const FileProbe& probe, bool ignoreErrors)>;

struct FileReaderEntry {
    std::string name;
    int order = 0; // position in the table; lower is tried first
    FileMatcher matches;
    FileItemReader read; // empty: the format is known but cannot be read by this build
};

class FileReaderTable {
public:
    // The native kinds, and the names of the formats that other modules read.
    FileReaderTable();

    // Adds a reader, or replaces the one of the same name (keeping its order when `order` is 0 and
    // its matcher when none is given).
    void add(FileReaderEntry entry);
    // The readers in the order they are tried.
    const std::vector<FileReaderEntry>& entries() const { return entries_; }
    // The reader of that name; nullptr when there is none.
    const FileReaderEntry* find(std::string_view name) const;

private:
    std::vector<FileReaderEntry> entries_;
};

// The table files are opened with: the core context's, or one with the native kinds only.
inline FileReaderTable& fileReaderTable() {
    return CurrentInstance<FileReaderTable>::get();
}
using FileReaderTableScope = CurrentInstance<FileReaderTable>::Scope;
// The probe of a file; EFileError when it cannot be read.
FileProbe probeFile(const std::filesystem::path& fileName, int filterIndex);

// Reads any supported file and returns a new item (owned by the caller) with its fileName set. On
// any error nothing is returned and the error passes to the caller.
ExperimentItemPtr loadFromFile(const std::filesystem::path& fileName, int filterIndex = 0,
                               bool ignoreErrors = false);

} // namespace ordexa
