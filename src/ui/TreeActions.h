#pragma once
// The main window's commands on the tree's items: new items and "Change item to", the clipboard (Cut,
// Copy, Paste), Delete, dragging nodes, Alt+Up/Down, selecting by name, path and search, numbering
// titles, colouring children, "Merge data with ...", "Set to all items ..." and the conversion of
// spectra to a scan. Each change is one workspace action (one step of
// the document's undo); what is here is the window's part: the questions asked first, the clipboard,
// the drag's look, and where the selection goes after it. The rules are the workspace's
// (workspace/TreePlans.h) and logic/TreeEditing's.
#include "data/ExperimentItem.h"
#include "ui/logic/TreeEditing.h"

#include <QObject>
#include <QPalette>
#include <QPoint>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QTreeView;

namespace ordexa {

class ExperimentTreeModel;
class MainWindow;
class TDetectorNLCorrection;
class TWorkspace;
class TXPD;
struct MultiSetValues;
struct NewMenuEntry;

class TreeActions : public QObject {
    Q_OBJECT
public:
    // Acts on the tree and the documents `window` shows; its keys go to the window and the tree.
    explicit TreeActions(MainWindow& window);

    // The Edit menu's entries (Cut, Copy, the two Pastes, then the tree's own keys), made once.
    const std::vector<QAction*>& actions() const { return actions_; }
    // The tree's context menu entries of these commands, enabled for the focused item.
    void addCommands(QMenu& menu);
    // Cut and Copy follow the selection, the Pastes what the clipboard holds.
    void updateActions(bool selected, bool pasteable);

    // --- new items -----------------------------------------------------------------------------------

    // The New menu entry: creates the item and places it; returns it (nullptr when nothing was
    // placed). `replace` is "Change item to".
    TExperimentItem* insertNew(const NewMenuEntry& entry, bool replace = false);

    // --- clipboard and delete ----------------------------------------------------------------------

    void cutSelected();
    void copySelected();
    // "Paste (into)" / "Paste after": item sections, else the table and Igor text import.
    void paste(bool after);
    void pasteItems(std::vector<ExperimentItemPtr> items, TExperimentItem* target, bool after);
    // "Copy path(s)": the selected items' paths, one per line.
    void copyPaths();
    // Deletes the selected items (with the questions of the tree).
    void deleteSelected();

    // --- dragging and moving -----------------------------------------------------------------------

    // A drag of `dragged` dropped on `target` (copied with `copy`); false when refused.
    bool dropItem(TExperimentItem* dragged, TExperimentItem* target, bool copy);
    // While a node is dragged the tree paints no selection: the place under the mouse is what
    // counts then. Shown again when the drag ends.
    void hideTreeSelection(bool hide);
    bool treeSelectionHidden() const { return selectionHidden_; }
    // Alt+Up / Alt+Down.
    void moveSelectedSiblings(bool up);

    // --- selecting ---------------------------------------------------------------------------------

    // Ctrl+A: the focused item's siblings.
    void selectAllSiblings();
    void selectSameName(bool visibleOnly, bool sameExperiment, bool select);
    void selectByPath();
    void selectByPathText(const std::string& path);
    void findItemsDialog();
    void findItemsWith(const FindOptions& options);

    // --- titles, colours, settings, merging --------------------------------------------------------

    void enumerate(int tag);
    void enumerateFrom(TExperimentItem& selected, int tag, int first);
    void autoColorizeChildren();
    // "Set to all items ...": the dialog over `items` (the selection when empty); true when changed.
    bool setToAllItems(std::vector<TExperimentItem*> items = {});
    // The ticked settings on `items`, then the detector correction `correction` sets up (it may ask
    // first; null: none) on their regions; one step of undo in each document touched. True when
    // something changed.
    bool applySetToAll(const MultiSetValues& values, const std::vector<TExperimentItem*>& items,
                       const std::function<std::unique_ptr<TDetectorNLCorrection>()>& correction = {});
    // "Merge data with ..." on the focused scan.
    void mergeDataWith();
    // "Convert to prm-resolved experiment ...": the selected spectra on a parameter grid, as a scan
    // beside the focused item (its dialog first).
    void convertToPrmResolved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildActions();
    // True (after saying why) when one of the items is being measured or fitted.
    bool refuseIfBusy(const std::vector<TExperimentItem*>& items);
    bool askScanDataLoss(const std::vector<TExperimentItem*>& items);
    bool removeItems(std::vector<TExperimentItem*> items, const std::string& text);
    std::vector<ExperimentItemPtr> importClipboardText(const std::string& text);
    bool treeDragEvent(QEvent* event);
    // The scan a conversion made goes where a new item of the focused item's parent would, titled
    // as the focused item; one step of undo. Returns it, or null when no place takes it.
    TExperimentItem* placeConversion(TExperimentItem& focused, std::unique_ptr<TXPD> scan);

    MainWindow& window_;
    ExperimentTreeModel& model_;
    QTreeView& tree_;
    TWorkspace& workspace_;
    std::vector<QAction*> actions_;

    QPoint dragStart_;
    bool selectionHidden_ = false;
    bool treePaletteWasSet_ = false;
    QPalette treePalette_;
    TExperimentItem* dragged_ = nullptr;
    FindOptions findOptions_;
    bool cancelledImport_ = false;
    TColor lastColor_ = clBlack;
};

} // namespace ordexa
