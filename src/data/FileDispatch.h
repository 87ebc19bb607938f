#pragma once
// Opening any supported file: a table of readers tried in a fixed order on the file's first bytes and
// its extension; the first reader that matches reads the file. A caller that knows the format (the
// open dialog's file type, a command's option) names it: the named reader then also matches in its
// place, or reads the file at once when its entry says so.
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
    std::string format;    // the format the caller named, "" when it is to be recognised
};

using FileMatcher = std::function<bool(const FileProbe&)>;
using FileItemReader = std::function<ExperimentItemPtr(const FileProbe& probe, bool ignoreErrors)>;

// What naming a format does to the readers before it in the table.
enum class WhenNamed {
    MatchesInItsPlace, // readers before it still claim the file by content
    ReadsAtOnce,       // no content test runs
};

struct FileReaderEntry {
    std::string name;
    int order = 0; // position in the table; lower is tried first
    FileMatcher matches;
    FileItemReader read; // empty: the format is known but cannot be read by this build
    WhenNamed whenNamed = WhenNamed::MatchesInItsPlace;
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
FileProbe probeFile(const std::filesystem::path& fileName, std::string_view format = {});

// The first reader of the table that claims the probed file by its content; the "plain text" entry
// when nothing else does.
const FileReaderEntry& recognisedReader(const FileProbe& probe);

// Reads any supported file and returns a new item (owned by the caller) with its fileName set.
// `format` names a reader of the table, or is empty to recognise the file by its content. On any
// error nothing is returned and the error passes to the caller; a name the table does not hold is
// such an error.
ExperimentItemPtr loadFromFile(const std::filesystem::path& fileName, std::string_view format = {},
                               bool ignoreErrors = false);

} // namespace ordexa
