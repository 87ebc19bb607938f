#pragma once
// A file format as the program knows it: its name, how its files are recognised, how they are read
// and (where the program writes them) written, and how the Open and Save dialogs list them. Every
// format has one descriptor, defined in the format's own file beside its reader and writer, and one
// line in the registry (FormatTable.cpp), which is the only list of formats there is.
#include "data/ExperimentItem.h"
#include "data/SaveForm.h"
#include "support/TextLines.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace ordexa {

// What a format's content test looks at: the first bytes of the file and its name.
struct FileProbe {
    std::filesystem::path fileName;
    std::string head;      // the first 512 bytes (decoded to UTF-8 when a UTF-16 byte-order mark says so)
    StringList headLines;  // `head` split into lines
    std::string extension; // lower case, with the dot
    std::string format;    // the format the caller named, "" when it is to be recognised
};

// True when the head starts with `prefix` exactly / ignoring the case of ASCII letters.
bool headStartsWith(const FileProbe& probe, std::string_view prefix);
bool headStartsWithNoCase(const FileProbe& probe, std::string_view prefix);

// True when the probed file is one of this format's.
using FileMatcher = std::function<bool(const FileProbe&)>;
// Reads the file into new items (owned by the caller). Errors pass on with their message; a reader
// that finds nothing to read returns nullptr.
using FileItemReader = std::function<ExperimentItemPtr(const FileProbe& probe, bool ignoreErrors)>;

// What naming a format does to the formats before it in the registry.
enum class WhenNamed {
    MatchesInItsPlace, // formats before it still claim the file by content
    ReadsAtOnce,       // no content test runs
};

// How a written form holds the item it is asked to write.
enum class ItemFit {
    No,       // not at all
    AsItIs,   // the item is the file's whole content
    Wrapped,  // the item becomes the one item of the form's container (a document, a spectrum set)
};

struct FileFormat {
    // How callers, command options and messages name the format ("SPECS XY", "binary scan").
    std::string name{};

    // --- reading ---------------------------------------------------------------------------------
    FileMatcher matches{};                             // empty: only when named
    FileItemReader read{};                             // empty: recognised, but not read by this build
    WhenNamed whenNamed = WhenNamed::MatchesInItsPlace;

    // --- the Open dialog -------------------------------------------------------------------------
    // The file type's position in the Open dialog (counted from 1, the first being all files), 0
    // when the format has none. Recent files keep the number they were opened with, so a number
    // never moves to another type; the forms of one kind of file share theirs.
    int openType = 0;
    std::string openCaption{}; // "Specs XY"
    std::string patterns{};    // "*.xy": the Open type's and the Save type's file names
    // Choosing the type in the Open dialog reads the chosen files as this format.
    bool openTypeNamesFormat = false;

    // --- writing ---------------------------------------------------------------------------------
    std::string saveCaption{}; // "Text file": the Save dialog's type, with `patterns`
    TSaveForm form = TSaveForm::text;
    // Which items the Save dialog offers the form for, and how the form holds them.
    std::function<ItemFit(const TExperimentItem&)> fits{};
    // Why this item cannot be written in the form ("\"C 1s\" is not a scan: a .xpd file holds one
    // scan"); empty when it can.
    std::function<std::string(const TExperimentItem&)> refusal{};
    // Writes the item (and everything below it) to the file, which is replaced only when complete.
    // The item may note that it was saved (a scan takes the file as its own).
    std::function<void(TExperimentItem& item, const std::filesystem::path& file)> write{};
    // What writing the item in this form would drop, as one readable phrase; empty when nothing.
    std::function<std::string(const TExperimentItem&)> losses{};
    // The form in the sentence that names the losses ("binary region": "The binary region form
    // would drop ...").
    std::string lossNoun{};

    bool writes() const { return bool(write); }
    // The extension of the files the form writes (".xpd"), from `patterns`.
    std::string extension() const;
};

} // namespace ordexa
