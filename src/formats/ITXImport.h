#pragma once
// The import of Igor Text files and column tables into regions: the rules of the "Import" dialog
// without the dialog. Columns ("waves") read by ColumnReaders.h are classified, listed as Y and X
// candidates, paired (a Y column against an X column, a generated axis, or its own X), previewed,
// named and collected in an import list; "OK" turns the list into regions.
//
// One instance serves the whole program (itxImport()); a batch of files starts with reset(), and
// with "OK to all" the later files of the batch reuse the column choices of the first without the
// dialog. The window installs the dialog (IImportDialog); without one, run() applies the dialog's
// defaults (every Y candidate with its own X), which is what ordexa-cli does.
#include "data/ExperimentItem.h"
#include "formats/ColumnReaders.h"
#include "formats/DataExporter.h"
#include "support/CurrentInstance.h"
#include "support/Progress.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ordexa {

class TITXImport;

// Positions of the chosen X and Y entries in the two candidate lists; xindex -1 when no X column.
struct TImportInfo {
    std::int32_t xindex = -1;
    std::int32_t yindex = -1;
    bool operator==(const TImportInfo&) const = default;
};

// The classes of the columns, which the dialog's filter buttons show or hide.
enum TColumnClass : int { ccGeneral = 0, ccMonotonic = 1, ccEquidistant = 2, ccConstant = 3 };
inline constexpr int columnClassCount = 4;
int classifyColumn(const TWave& w);

enum class XChoice { FromWave, Default, Constrained };

// The user closed the import dialog with Cancel: nothing is loaded, and nothing is to be reported.
class EImportCancelled : public EUserBreak {
public:
    EImportCancelled() : EUserBreak("Import cancelled") {}
};

class IImportDialog {
public:
    virtual ~IImportDialog() = default;
    // Shows the dialog over `import` until it is closed; true for "OK" or "OK to all" (after which
    // import.resultExpItem holds the result).
    virtual bool execute(TITXImport& import) = 0;
    // The text on the clipboard, or nothing when it holds none.
    virtual std::optional<std::string> clipboardText() = 0;
};

class TITXImport {
public:
    struct Entry {
        std::unique_ptr<TWave> wave;
        std::string name;
    };

    // --- batch -------------------------------------------------------------------------------------

    std::string filename; // the file being imported, or "Pasted from clipboard"
    int counter = 0;      // run calls since reset
    int fileCount = 1;    // files opened together
    bool okToAll = false;
    ExperimentItemPtr resultExpItem;

    // counter 0, the batch size, "OK to all" off, no choices to replay.
    void reset(int count);
    // Reads the file ("itx": Igor Text; "txt": a table) and returns the items the user chose, or
    // nullptr for a clipboard without text. An empty file name reads the clipboard's text. A file of
    // two columns of equal length, the first monotonic, is taken as X and Y without the dialog. Reader
    // errors pass on; "No numeric columns found" when the file holds none; EImportCancelled for
    // Cancel.
    ExperimentItemPtr run(const std::filesystem::path& fileName, std::string_view how);
    // run() on lines of text (the clipboard's).
    ExperimentItemPtr runText(const StringList& lines);

    void setDialog(IImportDialog* dialog) { dialog_ = dialog; }
    IImportDialog* dialog() const { return dialog_; }

    // --- columns and candidates --------------------------------------------------------------------

    // Takes the columns a reader returned, classifies them and fills the lists; on the second and
    // later files of a batch, replays `importInfo` (the choices of the files before).
    void takeColumns(TReadColumns columns);
    int columnCount() const { return int(columns_.size()); }
    const TWave& columnWave(int column) const { return *columns_[std::size_t(column)].wave; }
    const std::string& columnCaption(int column) const { return columns_[std::size_t(column)].caption; }
    int columnClass(int column) const { return columnClasses_[std::size_t(column)]; }

    // Which classes each list shows ("filter buttons"), indexed by TColumnClass.
    const std::array<bool, columnClassCount>& yFilters() const { return yFilters_; }
    const std::array<bool, columnClassCount>& xFilters() const { return xFilters_; }
    void setYFilter(int columnClass, bool shown);
    void setXFilter(int columnClass, bool shown);

    // Column indices listed as Y candidates, and as X candidates (empty unless every selected Y
    // column has the same length).
    const std::vector<int>& yList() const { return yList_; }
    const std::vector<int>& xList() const { return xList_; }

    // Selection by list position; `focused` is a position or -1.
    void selectY(const std::vector<int>& positions, int focused);
    const std::vector<int>& ySelection() const { return ySelection_; }
    int yFocus() const { return yFocus_; }
    void selectAllY();

    XChoice xChoice() const { return xChoice_; }
    void setXChoice(XChoice choice);
    // Picks an X candidate (position, or -1 for none) and chooses "X data from wave:".
    void selectX(int position);
    int xSelection() const { return xSelection_; }
    const std::string& fromText() const { return from_; }
    const std::string& stepText() const { return step_; }
    void setFrom(const std::string& text);
    void setStep(const std::string& text);
    // "From:" and "Step:" become the first X and the X step of the wave (one of two points or more).
    void takeFromAndStep(const TWave& w);

    bool namesYvsX() const { return namesYvsX_; }
    void setNamesYvsX(bool on);

    // --- preview and import list -------------------------------------------------------------------

    const std::vector<std::unique_ptr<TWave>>& selWaves() const { return selWaves_; }
    const StringList& selNames() const { return selNames_; }
    const std::vector<TImportInfo>& selInfo() const { return selInfo_; }

    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<TImportInfo> importInfo;
    const std::vector<int>& entrySelection() const { return entrySelection_; }
    void selectEntries(const std::vector<int>& positions);
    // "Add ->": every previewed wave joins the import list (and is selected there). Waves without
    // points are left out; returns how many were.
    int add();
    // "<- Delete": the selected entries go; the last one left is selected.
    void deleteSelected();
    void renameEntry(int entry, const std::string& name);
    // True while the import list has entries ("OK" is enabled).
    bool canAccept() const { return !entries_.empty(); }

    // The import list as an exporter, under the entries' names ("Export ...").
    std::unique_ptr<TDataExporter> exporterOfEntries() const;

    bool reverseX = false;
    bool addFileName = false;
    bool noFolderForSingle = true;

    // "OK": builds resultExpItem from the import list.
    void accept();
    // What run() does without a dialog: every Y candidate selected with its own X, added, accepted.
    void applyDefaults();
    // Closing: lists, previews and selections go; importInfo stays for the next file of the batch.
    void close();

private:
    void rebuildYList();
    void rebuildXList();
    void updatePreview();
    ExperimentItemPtr showOrApply();

    IImportDialog* dialog_ = nullptr;
    TReadColumns columns_;
    std::vector<int> columnClasses_; // parallel to columns_
    std::array<bool, columnClassCount> yFilters_{true, false, false, true};
    std::array<bool, columnClassCount> xFilters_{false, true, true, false};
    std::vector<int> yList_, xList_;
    std::vector<int> ySelection_;
    int yFocus_ = -1;
    XChoice xChoice_ = XChoice::Default;
    int xSelection_ = -1;
    std::string from_ = "0";
    std::string step_ = "1";
    bool namesYvsX_ = false;
    std::vector<std::unique_ptr<TWave>> selWaves_;
    StringList selNames_;
    std::vector<TImportInfo> selInfo_;
    std::vector<Entry> entries_;
    std::vector<int> entrySelection_;
};

// The program's one import instance (a default one while no other is installed).
inline TITXImport& itxImport() {
    return CurrentInstance<TITXImport>::get();
}
using ITXImportScope = CurrentInstance<TITXImport>::Scope;

} // namespace ordexa
