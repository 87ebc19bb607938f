#pragma once
// TWorkspace: the open documents of a run with their undo histories, and the user's actions on them.
// Both programs make one after the core context: the window shows its documents in the tree and calls
// its actions from menus and views; ordexa-cli opens a file into it, runs one action and prints what
// came back. An action returns what it made or throws EOrdexaError with the message both programs
// show; an action that changes a document runs as one command of that document's history
// (data/Command.h), so it is undone here as in the window. No window, no Qt and no state of its own
// beyond the core context: a script may drive it as the programs do.
//
// A document is a top-level item: an experiment file, or any item the batch tool opens on its own
// (a region file gives a region). Long actions report to `progress` when one is given (else to the
// current progress callback) and end with EUserBreak when it answers with a break.
//
// The workspace itself keeps the documents, their histories and the locks (Workspace.cpp) and takes
// the edits a view has already made (WorkspaceEdits.cpp). The actions of each topic are a class of
// their own, whose header says what each action does: TWorkspaceFiles (WorkspaceFiles.h: open, save,
// convert, export), TWorkspaceTree (WorkspaceTree.h: new items, clipboard, drag and drop, moves,
// titles, colours), TWorkspaceFit (WorkspaceFit.h: a region, several regions, a scan's points, the fit
// window's model actions), TWorkspaceMeasure (WorkspaceMeasure.h) and TWorkspaceProcess
// (WorkspaceProcess.h: a region's data, merging scans, a scan's set-up and spectra). The workspace
// owns one of each and forwards its actions to them: the window, ordexa-cli and the Python module
// call one object, whatever topic an action belongs to.
#include "data/Command.h"
#include "data/ExperimentItem.h"
#include "data/ItemLock.h"
#include "data/SaveForm.h"
#include "data/TreeCommands.h"
#include "workspace/FileForms.h"
#include "workspace/NewItems.h"
#include "workspace/WorkspaceFiles.h"
#include "workspace/WorkspaceFit.h"
#include "workspace/WorkspaceMeasure.h"
#include "workspace/WorkspaceProcess.h"
#include "workspace/WorkspaceRequests.h"
#include "workspace/WorkspaceTree.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ordexa {

class CoreContext;
class IProgress;
class TCommandStack;
class TDetectorNLCorrection;
class TDocumentCommands;
class TExperimentChart;
class TExperimentLEED;
class TMultiPeakCurve;
class TOpenTarget;
class TXPD;
class TXPSRegion;
struct MultiSetValues;
struct TChartLists;
struct TFitSettings;
struct TLeedSettings;
struct TRegionState;
struct TScanLimits;
struct TScanMerge;
struct TScanSetupValues;
struct TScanSpectraOperation;
class TWave;

class TWorkspace {
public:
    // The core context must outlive the workspace.
    explicit TWorkspace(CoreContext& core);
    ~TWorkspace();
    TWorkspace(const TWorkspace&) = delete;
    TWorkspace& operator=(const TWorkspace&) = delete;

    CoreContext& core() const { return core_; }

    // --- documents ---------------------------------------------------------------------------------

    // The top-level items in the order the tree shows them. The tree model of the window adapts this
    // list; commands that insert at the top level insert here.
    const ItemList& documents() const { return documents_; }
    ItemList& documents() { return documents_; }
    // Appends `document` at the end of the top level, with a new (clean) history, and returns it.
    TExperimentItem& addDocument(ExperimentItemPtr document);
    // Takes a document out of the workspace with its history and frees it. ECommandRefused while an
    // item of it is locked.
    void closeDocument(TExperimentItem& document);
    // The document (top-level item) that holds `item`; `item` itself when it is in no tree yet.
    TExperimentItem& documentOf(const TExperimentItem& item) const;
    // The parent as the tree shows it: a spectrum set for its regions (which it keeps in a list of
    // its own), else the item's parent; null at the top level.
    TExperimentItem* treeParent(const TExperimentItem& item) const;
    TreeParentOf treeParentOf() const;
    bool contains(const TExperimentItem& item) const;

    // The item at a bracketed path ("[My sample]\[Folder]\C 1s[2]", the first component a document's
    // title); "No item at path ..." when there is none.
    TExperimentItem& itemAt(const std::string& path) const;
    // The same, which must be a region ("... is not a region").
    TXPSRegion& regionAt(const std::string& path) const;
    // The same, which must be a scan ("... is not a scan").
    TXPD& scanAt(const std::string& path) const;
    std::string pathOf(const TExperimentItem& item) const;
    // The same within `document` alone: its first component is the document's title as the path of
    // the document opened on its own has it (`ordexa-cli tree --paths`), whatever else is open; an
    // empty path is the document. A script keeps several documents open, each named so.
    TExperimentItem& itemIn(TExperimentItem& document, const std::string& path) const;
    std::string pathInDocument(const TExperimentItem& item) const;

    // --- histories ---------------------------------------------------------------------------------

    TDocumentCommands& histories() const { return *histories_; }
    // The history of the document holding `item` (made empty and clean on first use).
    TCommandStack& historyOf(const TExperimentItem& item) const;
    // Runs `command` on the history of the document that holds `anchor` (a new top-level document:
    // the item the command inserts). ECommandRefused while one of its items is locked; any error of
    // the command itself goes on, and the history records nothing then.
    void run(std::unique_ptr<TCommand> command, const TExperimentItem& anchor);
    // Undo and redo in the history of `document`; nothing when there is nothing to take back.
    void undo(const TExperimentItem& document);
    void redo(const TExperimentItem& document);
    // Whether the document differs from what was last saved (or how it was made or opened).
    bool isChanged(const TExperimentItem& document) const;
    // Items that must not change now because they are being measured. Every history asks lockOf
    // before a command runs.
    void setLockTest(std::function<bool(const TExperimentItem&)> isLocked);
    // Measured when that test holds the item; else fitted when it is, or lies in, a region or scan a
    // running fitRegions or fitScan holds (their threads write it while the caller's events run).
    ItemLock lockOf(const TExperimentItem& item) const;
    bool isLocked(const TExperimentItem& item) const { return lockOf(item) != ItemLock::none; }
    // The refusal of a change to `item` while it is locked (ItemLock.h); empty when it is not.
    std::string lockRefusal(const TExperimentItem& item) const;
    // lockRefusal as the error an action throws.
    ECommandRefused lockedRefusal(const TExperimentItem& item) const;

    // --- files: open, save, convert, export (WorkspaceFiles.h says what each does) -----------------

    TExperimentItem& open(const std::filesystem::path& file, const TOpenOptions& options = {}) {
        return files_.open(file, options);
    }
    TExperimentItem* openInto(TOpenTarget& target, const std::filesystem::path& file, int position,
                              const TOpenOptions& options = {}) {
        return files_.openInto(target, file, position, options);
    }
    std::string saveLosses(const TExperimentItem& item, const std::filesystem::path& target,
                           TSaveForm form) const {
        return files_.saveLosses(item, target, form);
    }
    void save(TExperimentItem& item, const std::filesystem::path& target, TSaveForm form,
              bool allowLoss = false, IProgress* progress = nullptr) {
        files_.save(item, target, form, allowLoss, progress);
    }
    void convert(const std::filesystem::path& in, const std::filesystem::path& out, TSaveForm form,
                 bool allowLoss, const TOpenOptions& options = {}) {
        files_.convert(in, out, form, allowLoss, options);
    }
    void updateAppend(TExperimentItem& target, const std::filesystem::path& file,
                      const TOpenOptions& options = {}) {
        files_.updateAppend(target, file, options);
    }
    std::vector<std::filesystem::path> exportItem(const TExperimentItem& item,
                                                  const std::filesystem::path& target,
                                                  const TExportRequest& request) const {
        return files_.exportItem(item, target, request);
    }

    // --- tree edits: new items, clipboard, drag and drop, moves, titles, colours (WorkspaceTree.h) --

    TNewItemPlace newItemPlace(const TExperimentItem& item, TExperimentItem* selected) const {
        return tree_.newItemPlace(item, selected);
    }
    TExperimentItem* insertNew(const NewMenuEntry& entry, TExperimentItem* selected) {
        return tree_.insertNew(entry, selected);
    }
    TExperimentItem* changeItemTo(TExperimentItem& item, const NewMenuEntry& entry) {
        return tree_.changeItemTo(item, entry);
    }
    TExperimentItem* placeBeside(TExperimentItem& beside, ExperimentItemPtr scan, const std::string& text) {
        return tree_.placeBeside(beside, std::move(scan), text);
    }
    void rename(TExperimentItem& item, const std::string& title) { tree_.rename(item, title); }
    bool removeItems(const std::vector<TExperimentItem*>& items, const std::string& text) {
        return tree_.removeItems(items, text);
    }
    // Defined with the documents: the regions' type is complete there.
    void appendRegions(TXPSRegion& from, std::vector<std::unique_ptr<TXPSRegion>> regions,
                       const std::string& text);
    std::string copyText(const std::vector<TExperimentItem*>& selected) const {
        return tree_.copyText(selected);
    }
    TPasteResult paste(std::vector<ExperimentItemPtr> items, TExperimentItem* target, bool after) {
        return tree_.paste(std::move(items), target, after);
    }
    TExperimentItem* drop(TExperimentItem& dragged, TExperimentItem& target, bool copy, bool notes) {
        return tree_.drop(dragged, target, copy, notes);
    }
    TExperimentItem* drop(TExperimentItem& dragged, TExperimentItem& target, bool copy) {
        return tree_.drop(dragged, target, copy);
    }
    bool moveSiblings(const std::vector<TExperimentItem*>& selected, const TExperimentItem* focused,
                      bool up) {
        return tree_.moveSiblings(selected, focused, up);
    }
    bool enumerate(TExperimentItem& selected, int tag, int first) {
        return tree_.enumerate(selected, tag, first);
    }
    bool autoColorize(TExperimentItem& item) { return tree_.autoColorize(item); }
    bool setToAll(const MultiSetValues& values, const std::vector<TExperimentItem*>& items,
                  const std::function<std::unique_ptr<TDetectorNLCorrection>()>& correction = {}) {
        return tree_.setToAll(values, items, correction);
    }

    // --- fitting, and the fit window's actions on region models (WorkspaceFit.h) -------------------

    TRegionFitReport fitRegion(TXPSRegion& region, const TFitRequest& request,
                               IProgress* progress = nullptr) {
        return fit_.fitRegion(region, request, progress);
    }
    TRegionsFitReport fitRegions(const std::vector<TXPSRegion*>& regions, const TFitSettings& settings,
                                 const TRegionsFitWatch& watch = {}) {
        return fit_.fitRegions(regions, settings, watch);
    }
    TScanFitReport fitScan(TXPD& scan, const TScanFitOptions& options, const TFitModelSource& model = {},
                           IProgress* progress = nullptr) {
        return fit_.fitScan(scan, options, model, progress);
    }
    int copyFitValues(const TMultiPeakCurve& model, const std::vector<bool>& coefs, unsigned parts,
                      const std::vector<TXPSRegion*>& regions) {
        return fit_.copyFitValues(model, coefs, parts, regions);
    }
    int copyFit(const TMultiPeakCurve& model, const std::vector<TXPSRegion*>& regions) {
        return fit_.copyFit(model, regions);
    }
    int deleteFits(const std::vector<TXPSRegion*>& regions) { return fit_.deleteFits(regions); }
    void loadFitSettings(TXPSRegion& region, TWave& spectrum, const std::filesystem::path& file, bool merge) {
        fit_.loadFitSettings(region, spectrum, file, merge);
    }
    bool loadScanFits(TXPD& scan, int region, const std::filesystem::path& file) {
        return fit_.loadScanFits(scan, region, file);
    }

    // --- typed edits (WorkspaceEdits.cpp) ----------------------------------------------------------

    // A change the view already shows, made as the user typed or dragged since `before` (the parts
    // it holds): taken back and made again by the history, so that it passes the lock test like
    // every other change; one step named `text`. False, and no step, when nothing changed. A refused
    // change stays taken back and ECommandRefused goes on.
    bool commitRegionEdit(TXPSRegion& region, const std::string& text, const TRegionState& before);
    // The same for any other command that has already made its change (an item's texts, a scan's
    // set-up typed in, a LEED set's settings, a chart's legend).
    void commitEdit(std::unique_ptr<TCommand> done, const TExperimentItem& anchor);
    // A text edit of the region already made (its title typed) with what the region changed along
    // with it since `before` (a core level the new title filled in): one step, named as the edit.
    void commitEditWith(std::unique_ptr<TCommand> done, TXPSRegion& region, const TRegionState& before);
    // What a view of `item` let the user type or choose since `before` (its title, its notes, their
    // HTML form, its colour), already shown: one step "Edit <title>". False, and no step, when none of
    // them changed.
    bool commitItemEdit(TExperimentItem& item, const TItemTexts& before);
    // The same for a region's header, with what the region changed along with it since
    // `regionBefore` (a core level the new title filled in), in the same step.
    bool commitItemEditWith(TXPSRegion& region, const TItemTexts& before, const TRegionState& regionBefore);
    // What the LEED view let the user type or choose for the set since `before` (its patterns, path
    // prefix, columns, picture ratio, label colour): one step "<text>". False, and no step, when
    // nothing changed.
    bool commitLeedEdit(TExperimentLEED& leed, const TLeedSettings& before, const std::string& text);

    // --- chart items (WorkspaceEdits.cpp) ----------------------------------------------------------

    // The legend typed since the lists were `before`: one step "Legend". False when they are those still.
    bool commitLegendEdit(TExperimentChart& chart, const TChartLists& before);
    // "Delete curves": the curves at the rows (0-based) go with their legend lines; legend lines
    // beyond the curves stay as typed. One step; false when no row names a curve.
    bool deleteChartCurves(TExperimentChart& chart, const std::set<std::size_t>& rows);
    // "Edit curves": the chart's curve paths become `paths`, each trimmed, empty ones left out; the
    // legend stays. One step; false when the paths are those already.
    bool setChartCurves(TExperimentChart& chart, const StringList& paths);

    // --- measuring (WorkspaceMeasure.h) ------------------------------------------------------------

    TMeasureReport measureNewRegion(const TMeasureRequest& request) {
        return measure_.measureNewRegion(request);
    }
    TMeasureReport measureNewScan(const TScanMeasureRequest& request) {
        return measure_.measureNewScan(request);
    }

    // --- a region's data, merging scans, a scan's set-up and spectra (WorkspaceProcess.h) ----------

    std::string process(TXPSRegion& region, TRegionOpResult result) {
        return process_.process(region, std::move(result));
    }
    bool setDataRange(TXPSRegion& region, double x1, double x2, const std::string& text) {
        return process_.setDataRange(region, x1, x2, text);
    }
    bool setData(TXPSRegion& region, const TWave& data, const std::string& text) {
        return process_.setData(region, data, text);
    }
    bool selectSweeps(TXPSRegion& region, const std::vector<bool>& channels,
                      const std::vector<bool>& sweeps) {
        return process_.selectSweeps(region, channels, sweeps);
    }
    void mergeScans(TXPD& destination, const TXPD& source, const TScanMerge& merge) {
        process_.mergeScans(destination, source, merge);
    }
    bool commitScanSetup(TXPD& scan, const TScanSetupValues& before) {
        return process_.commitScanSetup(scan, before);
    }
    void acceptScan(TXPD& scan, const TScanLimits& limits) { process_.acceptScan(scan, limits); }
    void clearScan(TXPD& scan, bool manualAxis) { process_.clearScan(scan, manualAxis); }
    bool setScanAxisTitle(TXPD& scan, bool polar, const std::string& title) {
        return process_.setScanAxisTitle(scan, polar, title);
    }
    int processScan(TXPD& scan, const TScanSpectraOperation& operation, IProgress* progress = nullptr) {
        return process_.processScan(scan, operation, progress);
    }

private:
    // A running fit holds the items its threads write (inUse_).
    friend class TWorkspaceFit;

    CoreContext& core_;
    ItemList documents_;
    std::unique_ptr<TDocumentCommands> histories_;
    std::function<bool(const TExperimentItem&)> lockTest_;
    // The items a long action is changing from other threads now (fitScan's scan, the regions of
    // fitRegions).
    std::vector<const TExperimentItem*> inUse_;
    // The topics of the actions, each with its own file.
    TWorkspaceFiles files_{*this};
    TWorkspaceMeasure measure_{*this};
    TWorkspaceProcess process_{*this};
    TWorkspaceTree tree_{*this};
    TWorkspaceFit fit_{*this};
};

} // namespace ordexa
