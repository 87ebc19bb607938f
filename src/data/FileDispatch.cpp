/*
 * Decides which reader handles a file and turns the file into an item. probeFile captures up to
 * 512 leading bytes, the lower-cased extension and the head split into lines, with UTF-16 decoded
 * and a UTF-8 mark removed. The reader table keeps its named entries sorted by order, each pairing
 * a matcher on that probe with an optional reader. loadFromFile uses the first entry in order that
 * matches or is named, and stamps the file name on the item. Entries without a reader are
 * recognised only so that the error can name the format.
 */
#include "data/FileDispatch.h"

#include "data/ClusterItem.h"
#include "data/DocumentFile.h"
#include "data/ExperimentFolder.h"
#include "data/ItemBinary.h"
#include "data/ItemSections.h"
#include "data/XPD.h"
#include "data/XPS.h"
#include "support/Config.h"
#include "support/Encoding.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/Progress.h"
#include "support/TextLines.h"
#include "support/TextUtils.h"

#include <algorithm>
#include <fstream>

namespace ordexa {

namespace {

bool headIs(const FileProbe& p, std::string_view prefix) {
    return p.head.compare(0, prefix.size(), prefix) == 0;
}

// Only the head is lower-cased, so every prefix passed here must already be lower case.
bool headIsNoCase(const FileProbe& p, std::string_view prefix) {
    return asciiLower(p.head.substr(0, prefix.size())) == prefix;
}

// The second line holds exactly 8 numbers (a Spectra/DAT125 file).
bool secondLineHasEightNumbers(const FileProbe& p) {
    // Needs more than three lines in the head and tests the second one. Each numeric token must
    // move pos forward. Any other token fails at once, so "1 2 3 4 5 6 7 8" passes, while a ninth
    // number or a word does not.
    if (p.headLines.size() <= 3)
        return false;
    const std::string_view line = p.headLines[1];
    std::size_t pos = 0;
    int count = 0;
    double value = 0;
    while (true) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
        if (pos >= line.size())
            break;
        if (!tryParseDoubleToken(line, pos, value))
            return false;
        ++count;
    }
    return count == 8;
}

StringList readDocumentLines(const std::filesystem::path& fileName) {
    StringList lines;
    LoadStringList(lines, fileName);
    return lines;
}

// The region kind comes from a registered factory; without one the file cannot be read. A section
// that is cut short is rethrown naming the file and its line count.
ExperimentItemPtr readRegionFile(const FileProbe& p, bool) {
    ExperimentItemPtr region = TExperimentItem::CreateByType("region");
    if (!region)
        throw EOrdexaError("Region files cannot be read by this version");
    const StringList lines = readDocumentLines(p.fileName);
    int line = 0;
    try {
        region->loadFromStringList(lines, line);
    } catch (const EDocumentEndsEarly& e) {
        throwDocumentEndsEarly(p.fileName, lines.size(), e);
    }
    return region;
}

ExperimentItemPtr readTextExperiment(const FileProbe& p, bool) {
    auto root = std::make_unique<TExperimentFile>();
    root->loadFromTxtFile(p.fileName);
    return root;
}

ExperimentItemPtr readBinaryExperiment(const FileProbe& p, bool) {
    const std::string bytes = readFileBytes(p.fileName);
    return loadBinaryExperiment(bytes);
}

ExperimentItemPtr readBinaryXPS(const FileProbe& p, bool) {
    auto set = std::make_unique<TXPS>();
    set->loadFromBinaryFile(p.fileName);
    return set;
}

// There is one instantiation per TXPD load member, so binary, text and EDAC scans share
// construction and return.
template <void (TXPD::*read)(const std::filesystem::path&)>
ExperimentItemPtr readScan(const FileProbe& p, bool) {
    auto scan = std::make_unique<TXPD>();
    (scan.get()->*read)(p.fileName);
    return scan;
}

ExperimentItemPtr readCluster(const FileProbe& p, bool) {
    auto cluster = std::make_unique<TClusterItem>();
    cluster->loadFromFile(p.fileName);
    return cluster;
}

} // namespace

// Entries are pushed in ascending order, which the binary search in add relies on. Firm signatures
// come before looser tests, such as the eight-number line at 130 and the always-true plain-text
// entry at 1000. "[XPD]" and "BINXPD" are case-sensitive; "[region]" and "[folder]" are not.
FileReaderTable::FileReaderTable() {
    auto add = [this](const char* name, int order, FileMatcher m, FileItemReader r = {}) {
        entries_.push_back({name, order, std::move(m), std::move(r)});
    };
    add(
        "binary experiment", 10, [](const FileProbe& p) { return headIs(p, "BINEXP"); },
        readBinaryExperiment);
    add(
        "binary scan", 20, [](const FileProbe& p) { return headIs(p, "BINXPD"); },
        readScan<&TXPD::loadFromBinaryFile>);
    add(
        "scan", 30, [](const FileProbe& p) { return headIs(p, "[XPD]"); }, readScan<&TXPD::loadFromTxtFile>);
    add(
        "region", 40, [](const FileProbe& p) { return headIsNoCase(p, "[region]"); }, readRegionFile);
    add(
        "experiment", 50, [](const FileProbe& p) { return headIsNoCase(p, "[folder]"); }, readTextExperiment);
    add("SPECS XML", 60, [](const FileProbe& p) { return headIsNoCase(p, "<?xml") || headIs(p, "<xml"); });
    add(
        "EDAC", 70, [](const FileProbe& p) { return headIs(p, "--- scan PD"); },
        readScan<&TXPD::loadFromEdacFile>);
    add(
        "binary XPS set", 80, [](const FileProbe& p) { return headIs(p, "BINXPS"); }, readBinaryXPS);
    add("SPECS XY", 90,
        [](const FileProbe& p) { return headIs(p, "# Group:") || headIs(p, "# Created by:"); });
    add("Igor text", 100, [](const FileProbe& p) { return headIs(p, "IGOR"); });
    add("Igor binary wave", 110, [](const FileProbe& p) { return p.extension == ".ibw"; });
    add(
        "cluster", 120, [](const FileProbe& p) { return p.extension == ".cls"; },
        readCluster);
    add("Spectra/DAT125", 130,
        [](const FileProbe& p) { return secondLineHasEightNumbers(p); });
    add("Spectra lab book", 140, [](const FileProbe& p) { return headIs(p, "  Labbook="); });
    add("SPE", 150, [](const FileProbe& p) { return headIs(p, "SOFH"); });
    add("TXT", 160, [](const FileProbe& p) { return headIsNoCase(p, "[info]"); });
    add("ARE", 170, [](const FileProbe& p) { return headIsNoCase(p, "[are]"); });
    add("Omicron DAT", 180, [](const FileProbe& p) { return headIsNoCase(p, "[head]"); });
    add("Eclipse", 190, [](const FileProbe& p) {
        return !p.headLines.empty() &&
               asciiLower(p.headLines[0]) == "eclipse standard data transfer format v2.0";
    });
    // What nothing else claims is a table of numbers; asked for by name, it is one whatever it holds.
    entries_.push_back({"plain text", 1000, [](const FileProbe&) { return true; }, {}, WhenNamed::ReadsAtOnce});
}

namespace {

// Bytes no text holds: NUL, or many control characters other than tab, line ends and form feed.
bool looksBinary(std::string_view head) {
    // A NUL byte decides at once. Otherwise the head is binary when more than one byte in ten is a
    // control byte: 52 of 512 gives 520 > 512, so binary, while 51 gives 510, so text. An empty
    // head counts as text.
    std::size_t control = 0;
    for (const char ch : head) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0)
            return true;
        if (c < 32 && c != '\t' && c != '\n' && c != '\r' && c != '\f')
            ++control;
    }
    return control * 10 > head.size();
}

std::string unavailableMessage(const FileReaderEntry& e) {
    return e.name + " files cannot be read by this version";
}

} // namespace

// Replaces any entry of the same name. Order 0 keeps the old order, and a missing matcher keeps
// the old matcher and named-format behaviour, so a reader can be attached to a known format by
// name alone. upper_bound places the entry after others of equal order, so it is tested after
// them; a new entry with order 0 goes first.
void FileReaderTable::add(FileReaderEntry entry) {
    auto& t = entries_;
    auto it =
        std::find_if(t.begin(), t.end(), [&](const FileReaderEntry& e) { return e.name == entry.name; });
    if (it != t.end()) {
        if (entry.order == 0)
            entry.order = it->order;
        if (!entry.matches) {
            entry.matches = it->matches;
            entry.whenNamed = it->whenNamed;
        }
        t.erase(it);
    }
    auto pos = std::upper_bound(t.begin(), t.end(), entry.order,
                                [](int order, const FileReaderEntry& e) { return order < e.order; });
    t.insert(pos, std::move(entry));
}

const FileReaderEntry* FileReaderTable::find(std::string_view name) const {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const FileReaderEntry& e) { return e.name == name; });
    return it == entries_.end() ? nullptr : &*it;
}

// Failure to open throws EFileError before any format is checked. The head then shrinks to the
// bytes actually read.
FileProbe probeFile(const std::filesystem::path& fileName, std::string_view format) {
    FileProbe p;
    p.fileName = fileName;
    p.format = format;
    p.extension = asciiLower(fileName.extension().string());
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        throw EFileError("Cannot open file \"" + fileName.string() + "\".");
    p.head.resize(512);
    in.read(p.head.data(), std::streamsize(p.head.size()));
    p.head.resize(std::size_t(in.gcount()));
    // A text file with a byte-order mark (a document saved by another editor) is tested on its text.
    const TextEncoding encoding = detectEncoding(p.head);
    if (encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE) {
        // An odd trailing byte is dropped so that decoding sees whole 16-bit units.
        p.head.resize(p.head.size() & ~std::size_t(1));
        p.head = decodeText(p.head, encoding);
    } else if (encoding == TextEncoding::Utf8Bom) {
        p.head.erase(0, 3);
    }
    p.headLines = splitLines(p.head);
    return p;
}

// Reports the format the matchers recognise without reading the file. Plain text is the answer
// only when no other entry matches; the last entry is returned when plain text is absent.
const FileReaderEntry& recognisedReader(const FileProbe& probe) {
    const auto& entries = fileReaderTable().entries();
    for (const auto& e : entries)
        if (e.name != "plain text" && e.matches && e.matches(probe))
            return e;
    const FileReaderEntry* plain = fileReaderTable().find("plain text");
    return plain ? *plain : entries.back();
}

ExperimentItemPtr loadFromFile(const std::filesystem::path& fileName, std::string_view format,
                               bool ignoreErrors) {
    const FileReaderTable& table = fileReaderTable();
    const FileReaderEntry* named = nullptr;
    // An unknown format name fails before the file is opened.
    if (!format.empty()) {
        named = table.find(format);
        if (!named)
            throw EOrdexaError("Unknown file format \"" + std::string(format) + "\"");
    }
    const FileProbe probe = probeFile(fileName, format);
    // Every region read takes its defaults from the settings: one look at the settings file serves
    // the whole document.
    const SettingsHold settings;
    const std::string quotedName = "\"" + fileName.string() + "\"";
    // Said plainly: the reader that takes whatever nothing else claims would only report a missing table.
    if (probe.head.empty() && !named)
        throw EOrdexaError(quotedName + ": empty file");
    // A named entry that reads at once skips matching. Otherwise the first entry in order that
    // either is the named one or matches wins, so a file starting "BINEXP" that is named as
    // "region" is still read as a binary experiment. With no name, the always-true plain-text
    // entry keeps chosen non-null while that entry exists.
    const FileReaderEntry* chosen = named && named->whenNamed == WhenNamed::ReadsAtOnce ? named : nullptr;
    for (const auto& e : table.entries()) {
        if (chosen)
            break;
        if (&e == named || (e.matches && e.matches(probe)))
            chosen = &e;
    }
    // Fallback means that nothing recognised the file and no format was named; heads that look
    // binary are refused before the table reader runs.
    const bool fallback = !named && chosen && chosen->name == "plain text";
    if (fallback && looksBinary(probe.head))
        throw EOrdexaError(quotedName + ": unknown file format");
    // A recognised format without a reader reports that this version cannot read it.
    if (!chosen || !chosen->read)
        throw EOrdexaError(chosen ? unavailableMessage(*chosen) : quotedName + ": unknown file format");
    ExperimentItemPtr item;
    if (fallback) {
        // A user break passes through unchanged. Any other reader error is reworded as an unknown
        // format, with the reader's message appended, because the table reader was tried only
        // after nothing matched.
        try {
            item = chosen->read(probe, ignoreErrors);
        } catch (const EUserBreak&) {
            throw;
        } catch (const EOrdexaError& e) {
            throw EOrdexaError(quotedName + ": unknown file format (no reader recognises it, and as a table of "
                               "numbers: " + e.message() + ")");
        }
    } else {
        item = chosen->read(probe, ignoreErrors);
    }
    // A reader that returns nothing is an error rather than an empty result.
    if (!item)
        throw EOrdexaError("No item could be read from \"" + fileName.string() + "\"");
    // The item's fileName is set to the path that was read, overriding whatever the reader stored.
    item->fileName = fileName;
    return item;
}

} // namespace ordexa
