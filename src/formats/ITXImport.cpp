/*
 * Reads the columns of an Igor Text file, a table file or clipboard text, classifies them, and
 * turns the user's pairings into regions. run() or runText() hands the columns to takeColumns(),
 * which fills the Y and X candidate lists. showOrApply() then shows the dialog, accepts at once
 * ("OK to all"), or applies the defaults, and leaves the result in resultExpItem. The selection
 * setters feed a fixed chain: the Y list, then the X list, then the preview. counter, fileCount,
 * okToAll and importInfo carry over between the files of one batch, so the choices made for the
 * first file can be replayed for the later ones.
 */
#include "formats/ITXImport.h"

#include "data/ExperimentFolder.h"
#include "data/XPSRegion.h"
#include "formats/RawXY.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/TextLines.h"

#include <algorithm>

namespace ordexa {

namespace {

// Stands in for a file name, so accept() uses the whole text as the short name, since it holds no
// path separator.
constexpr const char* kClipboardName = "Pasted from clipboard";

// Rejects -1 and any position past the end, so "none" and stale positions are both handled by this
// one test.
bool validPosition(int position, const std::vector<int>& list) {
    return position >= 0 && position < int(list.size());
}

} // namespace

// The first test that passes decides the class, so a column that passes several gets the earliest
// one; any nonzero result from isYMonotonic counts as monotonic.
int classifyColumn(const TWave& w) {
    if (w.isConstant())
        return ccConstant;
    if (w.isYEquidistant())
        return ccEquidistant;
    if (w.isYMonotonic() != 0)
        return ccMonotonic;
    return ccGeneral;
}

// --- batch ---------------------------------------------------------------------------------------------

void TITXImport::reset(int count) {
    // With counter at 0, the next file counts as the first of the batch, so takeColumns() will not
    // replay choices for it.
    counter = 0;
    fileCount = count;
    okToAll = false;
    // The choices of an earlier batch are not this one's.
    importInfo.clear();
}

ExperimentItemPtr TITXImport::run(const std::filesystem::path& fileName, std::string_view how) {
    // Without a dialog there is no clipboard to read, so this yields nullptr.
    if (fileName.empty()) {
        std::optional<std::string> text = dialog_ ? dialog_->clipboardText() : std::nullopt;
        if (!text)
            return nullptr;
        return runText(splitLines(*text));
    }
    TReadColumns columns = how == "itx" ? readIgorTextColumns(fileName) : readTableColumns(fileName, "", "");
    filename = fileName.string();
    const std::string title = fileName.filename().string();

    // counter is raised here because showOrApply(), which normally raises it, is never reached on
    // this path; the batch count stays right even when this throws.
    if (columns.empty()) {
        ++counter;
        // A table whose rows are cut by other delimiters than its first lines suggest (a ";" header
        // over "," data) still holds X/Y lines the raw reader takes, as does a one-point file.
        if (how != "itx") {
            if (ExperimentItemPtr raw = loadFromRawXYFile(fileName))
                return raw;
        }
        throw EOrdexaError("No numeric columns found");
    }

    // Two columns of equal length, the first X-like: the file is a spectrum as it stands, whatever
    // its counts do (a short spectrum on a rising background is monotonic too, and is no pair of
    // curves over the row number).
    if (columns.size() == 2 && columns[0].wave->N() == columns[1].wave->N()) {
        // This shortcut skips the dialog and the batch replay, but it still counts toward the
        // batch.
        const TWave& x = *columns[0].wave;
        const TWave& y = *columns[1].wave;
        const int c0 = classifyColumn(x);
        if (c0 == ccMonotonic || c0 == ccEquidistant) {
            ++counter;
            if (how != "itx") {
                if (ExperimentItemPtr raw = loadFromRawXYFile(fileName))
                    return raw;
            }
            // The columns are the pair; reading the file as plain X/Y lines would take the first
            // block's one column of numbers instead.
            auto region = std::make_unique<TXPSRegion>();
            region->DispData.X = x.Y;
            region->DispData.Y = y.Y;
            region->DispData.setFullRange();
            setWindowFromData(*region);
            // The axis is bound (reversed) when the window taken from the data starts above where
            // it ends.
            region->AxisBind = region->EStart > region->EEnd;
            region->Title = title;
            return region;
        }
    }
    takeColumns(std::move(columns));
    return showOrApply();
}

ExperimentItemPtr TITXImport::runText(const StringList& lines) {
    // Unlike run(), clipboard text gets neither the two-column shortcut nor the raw X/Y fallback.
    TReadColumns columns = readTableColumns(lines, "", "");
    filename = kClipboardName;
    if (columns.empty()) {
        ++counter;
        throw EOrdexaError("No numeric columns found");
    }
    takeColumns(std::move(columns));
    return showOrApply();
}

ExperimentItemPtr TITXImport::showOrApply() {
    // Closes the lists and counts the file on every way out, including Cancel and the "No numeric
    // columns" throw.
    struct Closing {
        TITXImport& self;
        ~Closing() {
            self.close();
            ++self.counter;
        }
    } closing{*this};
    resultExpItem.reset();
    // Only a later file of a batch (counter > 0) skips the dialog; its list was filled by the
    // replay in takeColumns().
    if (counter > 0 && okToAll) {
        accept();
    } else if (dialog_) {
        if (!dialog_->execute(*this))
            throw EImportCancelled();
    } else {
        applyDefaults();
    }
    // accept() leaves resultExpItem empty when the import list is empty.
    if (!resultExpItem)
        throw EOrdexaError("No numeric columns found");
    return std::move(resultExpItem);
}

// --- columns and candidates ----------------------------------------------------------------------------

void TITXImport::takeColumns(TReadColumns columns) {
    close();
    columns_ = std::move(columns);
    columnClasses_.clear();
    // yLike is set when any column is general or constant; then monotonic and equidistant columns
    // are hidden from the Y list. When every column looks like X, for example three monotonic
    // columns, all four classes are shown so the Y list is not empty.
    bool yLike = false;
    for (const TReadColumn& column : columns_) {
        const int c = classifyColumn(*column.wave);
        columnClasses_.push_back(c);
        yLike = yLike || c == ccGeneral || c == ccConstant;
    }
    yFilters_ = {true, !yLike, !yLike, true};
    rebuildYList();

    // Choices are replayed only for the later files of a batch: a file opened on its own, or after
    // the batch, starts afresh.
    if (counter > 0 && counter < fileCount && !importInfo.empty()) {
        // importInfo is moved out before the loop because each add() appends to it again,
        // rebuilding it in the same order.
        const std::vector<TImportInfo> replay = std::move(importInfo);
        importInfo.clear();
        for (const TImportInfo& info : replay) {
            if (!validPosition(info.yindex, yList_))
                continue;
            // Each recorded choice is replayed as a one-column Y selection; the stored positions
            // refer to list positions, so they only match when this file's lists are laid out like
            // the first file's.
            selectY({info.yindex}, info.yindex);
            if (info.xindex >= 0)
                selectX(validPosition(info.xindex, xList_) ? info.xindex : -1);
            else if (xChoice_ == XChoice::FromWave)
                setXChoice(XChoice::Default);
            add();
        }
        // Returning here skips selectAllY(), which would replace the replayed selection.
        return;
    }
    importInfo.clear();
    selectAllY();
    setXChoice(XChoice::Default);
}

void TITXImport::setYFilter(int columnClass, bool shown) {
    if (columnClass < 0 || columnClass >= columnClassCount)
        return;
    // Out-of-range classes were rejected above, so this index is within the array.
    yFilters_[std::size_t(columnClass)] = shown;
    rebuildYList();
}

void TITXImport::setXFilter(int columnClass, bool shown) {
    if (columnClass < 0 || columnClass >= columnClassCount)
        return;
    xFilters_[std::size_t(columnClass)] = shown;
    // Only the X list is rebuilt, so the Y selection survives an X filter change.
    rebuildXList();
    updatePreview();
}

void TITXImport::rebuildYList() {
    // The Y selection and focus are dropped, so after a Y filter change nothing is selected, the X
    // list is empty and the preview is empty.
    yList_.clear();
    for (int c = 0; c < columnCount(); ++c)
        if (yFilters_[std::size_t(columnClass(c))])
            yList_.push_back(c);
    ySelection_.clear();
    yFocus_ = -1;
    rebuildXList();
    updatePreview();
}

void TITXImport::rebuildXList() {
    // The previous X choice is remembered by column index, so it stays selected when it is still
    // listed at another position.
    const int previous = validPosition(xSelection_, xList_) ? xList_[std::size_t(xSelection_)] : -1;
    xList_.clear();
    xSelection_ = -1;
    if (ySelection_.empty())
        return;
    // X candidates must match the Y length: selected Y columns of 100 and 100 points list every
    // shown column of 100 points; 100 and 50 points list none.
    const int n = columnWave(yList_[std::size_t(ySelection_.front())]).N();
    for (int p : ySelection_)
        if (columnWave(yList_[std::size_t(p)]).N() != n)
            return;
    for (int c = 0; c < columnCount(); ++c)
        if (columnWave(c).N() == n && xFilters_[std::size_t(columnClass(c))]) {
            if (c == previous)
                xSelection_ = int(xList_.size());
            xList_.push_back(c);
        }
}

void TITXImport::selectY(const std::vector<int>& positions, int focused) {
    ySelection_.clear();
    for (int p : positions)
        if (validPosition(p, yList_) && std::find(ySelection_.begin(), ySelection_.end(), p) == ySelection_.end())
            ySelection_.push_back(p);
    std::sort(ySelection_.begin(), ySelection_.end());
    // An invalid focus falls back to the first selected position; a valid focus is kept even when
    // it is not selected.
    yFocus_ = validPosition(focused, yList_) ? focused : (ySelection_.empty() ? -1 : ySelection_.front());
    rebuildXList();
    updatePreview();
}

void TITXImport::selectAllY() {
    std::vector<int> all(yList_.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = int(i);
    selectY(all, all.empty() ? -1 : 0);
}

void TITXImport::setXChoice(XChoice choice) {
    xChoice_ = choice;
    updatePreview();
}

void TITXImport::selectX(int position) {
    xSelection_ = validPosition(position, xList_) ? position : -1;
    // Choosing -1 still switches to "from wave"; the preview then gives each wave its own X.
    xChoice_ = XChoice::FromWave;
    updatePreview();
}

void TITXImport::setFrom(const std::string& text) {
    from_ = text;
    updatePreview();
}

void TITXImport::setStep(const std::string& text) {
    step_ = text;
    updatePreview();
}

void TITXImport::takeFromAndStep(const TWave& w) {
    if (w.N() < 2)
        return;
    from_ = formatGeneral(w.X[0]);
    // For X values 10 and 10.5, "From" becomes 10 and "Step" becomes 0.5.
    step_ = formatGeneral(w.X[1] - w.X[0]);
    updatePreview();
}

void TITXImport::setNamesYvsX(bool on) {
    namesYvsX_ = on;
    updatePreview();
}

// --- preview and import list ---------------------------------------------------------------------------

void TITXImport::updatePreview() {
    selWaves_.clear();
    selNames_.clear();
    selInfo_.clear();
    const TWave* xColumn = nullptr;
    int xPosition = -1;
    if (xChoice_ == XChoice::FromWave && validPosition(xSelection_, xList_)) {
        xPosition = xSelection_;
        xColumn = &columnWave(xList_[std::size_t(xSelection_)]);
    }
    double from = 0, step = 1;
    // Text that does not parse falls back to from 0 and step 1.
    if (!tryParseDouble(from_, from))
        from = 0;
    if (!tryParseDouble(step_, step))
        step = 1;
    for (int p : ySelection_) {
        const int column = yList_[std::size_t(p)];
        auto copy = TWave::createCopy(&columnWave(column));
        std::string name = columnCaption(column);
        if (xColumn && xColumn->N() == copy->N()) {
            copy->X = xColumn->Y;
            if (namesYvsX_)
                name += " vs " + columnCaption(xList_[std::size_t(xPosition)]);
        } else if (xChoice_ == XChoice::Constrained) {
            // For a constrained axis with from 5 and step 2, X becomes 5, 7, 9 and so on; the
            // Default choice keeps the wave's own X.
            for (int i = 0; i < copy->N(); ++i)
                copy->X[std::size_t(i)] = from + i * step;
        }
        selWaves_.push_back(std::move(copy));
        selNames_.push_back(std::move(name));
        // The record holds list positions, not column indices, and an X of -1 when no X column was
        // applied; add() copies it into importInfo for replay.
        selInfo_.push_back({xColumn ? xPosition : -1, p});
    }
}

void TITXImport::selectEntries(const std::vector<int>& positions) {
    entrySelection_.clear();
    for (int p : positions)
        if (p >= 0 && p < int(entries_.size()) &&
            std::find(entrySelection_.begin(), entrySelection_.end(), p) == entrySelection_.end())
            entrySelection_.push_back(p);
    std::sort(entrySelection_.begin(), entrySelection_.end());
}

int TITXImport::add() {
    int skipped = 0;
    std::vector<int> added;
    for (std::size_t i = 0; i < selWaves_.size(); ++i) {
        if (selWaves_[i]->N() == 0) {
            ++skipped;
            continue;
        }
        // The entry gets its own copy, so later preview rebuilds do not touch it.
        auto w = TWave::createCopy(selWaves_[i].get());
        w->setFullRange();
        added.push_back(int(entries_.size()));
        entries_.push_back({std::move(w), selNames_[i]});
        // importInfo grows in step with entries_, index for index, so deleteSelected() can remove
        // both together.
        importInfo.push_back(selInfo_[i]);
    }
    // When nothing is added, the earlier entry selection stays.
    if (!added.empty())
        selectEntries(added);
    return skipped;
}

void TITXImport::deleteSelected() {
    // entrySelection_ is sorted in ascending order, so erasing from the highest index down keeps
    // the lower indices valid; for {1, 3}, index 3 goes before 1.
    for (auto it = entrySelection_.rbegin(); it != entrySelection_.rend(); ++it) {
        entries_.erase(entries_.begin() + *it);
        if (*it < int(importInfo.size()))
            importInfo.erase(importInfo.begin() + *it);
    }
    entrySelection_.clear();
    if (!entries_.empty())
        entrySelection_.push_back(int(entries_.size()) - 1);
}

void TITXImport::renameEntry(int entry, const std::string& name) {
    if (entry >= 0 && entry < int(entries_.size()))
        entries_[std::size_t(entry)].name = name;
}

std::unique_ptr<TDataExporter> TITXImport::exporterOfEntries() const {
    auto exporter = std::make_unique<TDataExporter>();
    for (const Entry& e : entries_)
        exporter->addWave(e.wave.get(), e.name);
    // The export follows the same X direction as the regions that accept() builds.
    exporter->reverseAxis = reverseX;
    return exporter;
}

void TITXImport::accept() {
    resultExpItem.reset();
    if (entries_.empty())
        return;
    const std::string shortName = std::filesystem::path(filename).filename().string();
    auto folder = std::make_unique<TExperimentFolder>();
    folder->Title = shortName;
    for (const Entry& e : entries_) {
        auto region = std::make_unique<TXPSRegion>();
        // With addFileName, "a.itx" and the entry "Y1" give the title "a.itx Y1".
        region->Title = addFileName ? shortName + " " + e.name : e.name;
        region->DispData.X = e.wave->X;
        region->DispData.Y = e.wave->Y;
        region->DispData.x1 = e.wave->x1;
        region->DispData.x2 = e.wave->x2;
        region->Notes = splitLines(e.wave->note);
        setWindowFromData(*region);
        region->AxisBind = reverseX;
        folder->addChild(std::move(region));
    }
    folder->colorize(true, true, false, 0);
    // A single entry is taken out of the folder and returned on its own.
    if (entries_.size() == 1 && noFolderForSingle)
        resultExpItem = folder->detachChild(folder->child(0));
    else
        resultExpItem = std::move(folder);
    resultExpItem->Notes = {"Loaded from " + filename};
}

void TITXImport::applyDefaults() {
    selectAllY();
    setXChoice(XChoice::Default);
    // Entries already present, for example from a replayed batch, are accepted as they are;
    // otherwise every Y candidate is added with its own X.
    if (entries_.empty())
        add();
    accept();
}

void TITXImport::close() {
    // columns_, the filters, the X choice and the From/Step texts are left as they are.
    yList_.clear();
    xList_.clear();
    ySelection_.clear();
    yFocus_ = -1;
    xSelection_ = -1;
    selWaves_.clear();
    selNames_.clear();
    selInfo_.clear();
    entries_.clear();
    entrySelection_.clear();
}

} // namespace ordexa
