#pragma once
// TDataExporter: the curves of one export command (regions, fit results, graphs, scan data, the
// Import dialog's list) with their names and line styles, written as Igor Text (".itx") or as plain
// tables (".dat"). It is a transient container: created by an export, filled, written and freed; it
// never enters the tree. Files are read back by ColumnReaders.h.
//
// Names: a curve is written under its caption ("Wave" and its index when the caption is empty) with
// `prefix` before and `sufix` after it. In Igor Text the name is made a liberal name of at most 31
// bytes and unique among the file's waves (IgorText.h); in tables it loses its control characters
// and is made unique too, so that no two curves share a column heading or a file.
//
// Implementation files by topic: DataExporter.cpp (container, names, colours, the interactive save),
// DataExporterItx.cpp (Igor Text writer), DataExporterTable.cpp (table writers).
#include "data/ExperimentItem.h"
#include "waves/Wave.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ordexa {

class IPrompter;
class TDataExporter;

// Drawing style of a curve. `color` is a colour with red in the lowest byte, -1 while not chosen;
// `mode` bit 1 draws lines, bit 2 markers; `width` is the line width or the marker size.
struct TLineFormat {
    std::int32_t color = -1;
    std::uint8_t width = 1;
    std::uint8_t mode = 1;
};

// Which graph the Igor Text file's commands draw the curves into, in the order of the names
// dialog's choices.
enum class TIgorGraph : std::uint8_t { newWindow, topmost, none };

// A text label of the Igor graph at data coordinates.
struct TLabelInfo {
    std::string caption;
    std::int32_t color = 0;
    double x = 0;
    double y = 0;
};

// What the interactive export asks the user; the window implements it, tests script it.
class IExportDialogs {
public:
    virtual ~IExportDialogs() = default;
    // The export-names dialog over the exporter (prefix, suffix, captions, display, wave-name list);
    // false for Cancel.
    virtual bool editNames(TDataExporter& exporter) = 0;
    // The save dialog with `filters` in order; `filterIndex` (1-based) is preselected and set to the
    // one the user ended with, also on Cancel. Returns the chosen file, empty for Cancel. The dialog
    // itself asks before overwriting the chosen file.
    virtual std::filesystem::path chooseFile(const StringList& filters, int& filterIndex) = 0;
};

class TDataExporter : public TExperimentItem {
public:
    using WaveList = std::vector<std::unique_ptr<TWave>>;

    // The table formats of saveToTXT.
    static constexpr int tableFormatCount = 7;

    WaveList waves;                  // owned copies
    StringList captions;             // parallel to waves; empty means automatic
    std::vector<TLineFormat> formats; // parallel to waves
    std::vector<TLabelInfo> labels;
    std::string prefix;
    std::string sufix;
    bool reverseAxis = false;
    bool exportWaveNames = false;
    TIgorGraph display = TIgorGraph::newWindow;

    TDataExporter();
    ~TDataExporter() override;

    ItemKind kind() const override { return ItemKind::DataExporter; }
    const char* className() const override { return "TDataExporter"; }

    int count() const { return int(waves.size()); }

    // Appends a copy of `w` with format (-1, 1, 1); returns its index, -1 when `w` is null.
    int addWave(const TWave* w, const std::string& caption);
    // The part inside the wave's own range with `rangeOnly`, else the whole wave; every Y divided
    // by the wave's mesh current with `divideByMesh`.
    int addWave(const TWave* w, const std::string& caption, bool divideByMesh, bool rangeOnly);
    // Removes every curve (captions and formats with them).
    void clearWaves();

    // The name curve i is exported under, before any format's own rules (prefix, caption or
    // "Wave" + index, suffix).
    std::string exportName(int i) const;
    // The names of the table formats: without control characters, unique without regard to case.
    StringList tableNames() const;

    // Every curve whose colour is -1 gets one from a red-to-blue ramp over all curves.
    void assignRampColors();

    // --- writing -----------------------------------------------------------------------------------

    // The nine filters of the save dialog, in order.
    static const StringList& saveFilters();
    // The interactive export: names dialog, save dialog with "lastExportFilter" of [Ordexa], then the
    // writer the filter chooses. True when something was written. `prompter` answers whether files
    // of the one-file-per-curve formats may be overwritten (null: they are not).
    bool save(IExportDialogs& dialogs, IPrompter* prompter);

    // format 0: curves with equidistant X as scaled single waves; 1: always X and Y waves.
    void saveToITX(const std::filesystem::path& fileName, int format) const;
    // Table formats 0-6. Formats 5 and 6 write a file per curve beside `fileName`, named after the
    // curve with the extension of `fileName`; when any of them exists, `askOverwrite` is asked
    // (refused without one) and a No writes nothing and returns false. True when written.
    bool saveToTXT(const std::filesystem::path& fileName, int format, IPrompter* askOverwrite = nullptr) const;
    // The files formats 5 and 6 would write for `fileName`.
    std::vector<std::filesystem::path> ownFileNames(const std::filesystem::path& fileName) const;

private:
    // Appends a curve the exporter takes over; returns its index.
    int append(std::unique_ptr<TWave> w, const std::string& caption);
};

} // namespace ordexa
