#pragma once
// The program's one main window: the experiment tree with the progress bar below it on the left,
// the view of the selected items on the right, the menus, the tool bar with the acquisition control,
// and the status bar. It owns the open documents (through the tree model) and the recent-file list,
// and is the progress display and the prompter of the core while it lives.
//
// Implementation files by topic: MainWindow.cpp (window, tree, close query), MainWindowDocuments.cpp
// (the entries of DocumentActions every caller uses, dropped files), MainWindowSelection.cpp (the
// tree's selection and mark, what the window does when an item leaves the tree),
// MainWindowViewHost.cpp (what the views ask of the window). The view area is
// WindowViews', the menus WindowMenus', the histories WindowHistory's, the commands on the tree's
// items TreeActions'.
#include "data/ExperimentItem.h"
#include "data/LoadOptions.h"
#include "data/SaveForm.h"
#include "data/TreeCommands.h"
#include "ui/AcquisitionControl.h"
#include "ui/ExperimentTreeDelegate.h"
#include "ui/RegionViewHost.h"
#include "ui/WindowHistory.h"
#include "ui/WindowViews.h"
#include "ui/logic/RecentFiles.h"

#include <QMainWindow>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QTimer;
class QTreeView;
class QVBoxLayout;

namespace ordexa {

class DocumentActions;
class ExperimentTreeModel;
class FitView;
class FitWindowControl;
class GraphFrame;
class GuiPrompter;
class IPrompter;
class InstrumentControl;
class ProgressDisplay;
class ProgressScope;
class ScanView;
class TCommandStack;
class TDocumentCommands;
class TAREImportForm;
class TITXImportForm;
class TWorkspace;
class ToolWindows;
struct MultiSetValues;
class TreeActions;
class WindowAcquisitionHost;
class WindowMenus;
struct NewMenuEntry;
struct TreeHooks;

class MainWindow : public QMainWindow, public IRegionViewHost, public ILoadOptions {
    Q_OBJECT
public:
    // Shows and changes the documents of `workspace`, which outlives the window.
    explicit MainWindow(TWorkspace& workspace, QWidget* parent = nullptr);
    ~MainWindow() override;

    ExperimentTreeModel& model() const { return *model_; }
    TWorkspace& workspace() const override { return workspace_; }
    QTreeView* tree() const { return tree_; }
    AcquisitionControl& acquisition() const { return *acq_; }
    // What the acquisition asks of the window.
    WindowAcquisitionHost& acquisitionHost() const { return *acqHost_; }
    InstrumentControl& instruments() const { return *instruments_; }
    ProgressDisplay& progress() const { return *progress_; }
    RecentFiles& recentFiles() { return recent_; }
    // Questions and messages go here (tests put scripted answers in); null restores the dialogs.
    void setPrompter(IPrompter* prompter);
    // The Igor text and table import dialog the file readers show.
    TITXImportForm* importForm() const { return importForm_; }
    // The ARE import dialog opening an ARE file shows.
    TAREImportForm* areImportForm() const { return areForm_; }

    // --- documents (DocumentActions, MainWindowDocuments.cpp) ----------------------------------------

    // Open, save, close, export and update: what the File menu and the tree's context menu do.
    DocumentActions& documentActions() const { return *documents_; }
    // The menus, the tool bar and the tree's context menu.
    WindowMenus& menus() const { return *menus_; }

    // The ones every caller of the window uses, as DocumentActions has them.
    void openFiles(const QStringList& files, int filterIndex, bool ignoreErrors);
    // An open request of a second start of the program.
    void openRequested(const QString& path, int filterIndex);
    bool saveItemTo(TExperimentItem& item, const QString& path, TSaveForm form = TSaveForm::text,
                    QString* error = nullptr);
    bool closeDocument(TExperimentItem* item, bool ask);
    // The documents changed since they were last saved (or made), in tree order.
    std::vector<TExperimentItem*> changedDocuments() const;
    bool isChanged(const TExperimentItem& document) const;

    // --- items -------------------------------------------------------------------------------------

    // The Delete entry: TreeActions::deleteSelected.
    void deleteSelected();
    void toggleMark();
    // True (after saying why) when the item, or one below it, is being measured or fitted.
    bool refuseIfMeasured(TExperimentItem* item);

    // New items, the clipboard, Delete, dragging, Alt+Up/Down, selecting by rule, numbering, colouring,
    // "Set to all items", "Merge data with" and conversions on the tree's items.
    TreeActions& treeActions() const { return *treeActions_; }

    // What the tree's nodes show besides their titles (the marked item, the tool bar's toggles).
    TreePaintState& treePaint() { return paintState_; }

    // --- selection and views -----------------------------------------------------------------------

    TExperimentItem* focusedItem() const;
    std::vector<TExperimentItem*> selectedItems() const;
    void selectItem(TExperimentItem* item);
    void setSelection(const std::vector<TExperimentItem*>& items, TExperimentItem* current);
    // Rebuilds the view area from the selection now (the tree waits 50 ms after a change), and the
    // title, which names the selected item's document file.
    void updateViews();
    // The view area: which view shows the selection.
    WindowViews& views() const { return *views_; }
    // The ones every caller of the window uses, as WindowViews has them.
    QWidget* currentView() const { return views_->current(); }
    GraphFrame* shownGraph() const { return views_->shownGraph(); }
    void commitViewEdits() { views_->commitEdits(); }
    TExperimentItem* dispItem() const { return views_->shownItem(); }

    // --- ILoadOptions: the "Load options" of the File menu -----------------------------------------

    bool loadXPDFormData() const override;
    bool copyXPDFormData() const override;
    const TXPD* displayedScan() const override;

    // --- undo (WindowHistory) -----------------------------------------------------------------------

    // The open documents' histories, Edit > Undo and Redo, and the running of changes.
    WindowHistory& history() const { return *history_; }
    // The ones every caller of the window uses, as WindowHistory has them.
    TDocumentCommands& histories() const { return history_->histories(); }
    TExperimentItem* documentOf(const TExperimentItem& item) const { return history_->documentOf(item); }
    TExperimentItem* currentDocument() const { return history_->currentDocument(); }
    TCommandStack* currentHistory() const { return history_->currentHistory(); }
    void undo() { history_->undo(); }
    void redo() { history_->redo(); }
    void historyChanged(TExperimentItem* document) { history_->changed(document); }

    bool debugMode() const override { return debugMode_; }
    void setDebugMode(bool on);
    void showStatus(const std::string& text) override;
    // What the first panel of the status bar says.
    QString statusText() const;

    // --- IRegionViewHost ---------------------------------------------------------------------------

    IPrompter& viewPrompter() override { return prompter(); }
    // What an item view hands its edits to: TWorkspace::commitItemEdit on `item`.
    std::function<void(const TItemTexts&)> itemEditCommitter(TExperimentItem& item);
    // Also every tree action of the window (TreeActions).
    bool runAction(TExperimentItem& item, const std::function<bool()>& action) override {
        return history_->runAction(item, action);
    }
    TCommandStack* historyOf(const TExperimentItem& item) override { return history_->historyOf(item); }
    void stepHistoryOf(const TExperimentItem& item, bool redo) override { history_->step(documentOf(item), redo); }
    bool isLocked(const TExperimentItem& item) const override;
    TExperimentItem* markedItem() const override;
    std::string itemPath(const TExperimentItem& item) const override;
    void appendRegions(TXPSRegion& from, std::vector<std::unique_ptr<TXPSRegion>> regions,
                       const std::string& text, int editTitleSuffix) override;
    void showMultiView() override;
    void openFitView(TXPSRegion& region) override;
    // "Fit all items ..." of a graph: the fit window over its regions, one after the other; when the
    // window closes while `graph` is still shown, the graph reads its regions again.
    void fitAllItems(std::vector<TXPSRegion*> regions, GraphFrame* graph);
    // The fit view's tool window; null until FITTING first opened it.
    FitView* fitView() const;
    // The main window and the open tool windows (the Window menu, F5, F6 and Shift+F6).
    ToolWindows& toolWindows() const { return *toolWindows_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void updateTitle();

    // MainWindowSelection.cpp
    // The tree's title editor, when open, hands over what was typed (a rename) and closes.
    void finishTitleEdit();
    // `item` leaves the tree: the view, the fit window, the histories and the marks let go of it.
    void forgetItem(TExperimentItem* item);
    // Shows what an undo or redo changed.
    void afterHistoryStep();

    void buildTree(QWidget* parent);
    // The fit window's control, and what the window shows of the fit window's work.
    void buildFitWindow();
    void buildStatusBar();
    IPrompter& prompter();
    void expandNew(TExperimentItem* item, bool oneLevel);

    ExperimentTreeModel* model_ = nullptr;
    QTreeView* tree_ = nullptr;
    TreePaintState paintState_;
    QProgressBar* progressBar_ = nullptr;
    QLabel* progressAnimation_ = nullptr;
    // The status bar's panels, left to right: hints, messages and the last progress run's duration;
    // two kept empty; the polar-angle subscription.
    enum StatusPanel : std::size_t { statusMessage, statusSpare1, statusSpare2, statusPolar };
    std::vector<QLabel*> statusPanels_;
    // The one import dialog of the program: the core's import asks it while the window lives.
    TITXImportForm* importForm_ = nullptr;
    TAREImportForm* areForm_ = nullptr;
    QTimer* selectionTimer_ = nullptr;
    bool skipTreeChange_ = false;

    std::unique_ptr<GuiPrompter> guiPrompter_;
    IPrompter* prompter_ = nullptr;
    std::unique_ptr<TreeHooks> previousHooks_;
    std::unique_ptr<ProgressDisplay> progress_;
    std::unique_ptr<ProgressScope> progressScope_;
    std::unique_ptr<WindowAcquisitionHost> acqHost_;
    std::unique_ptr<AcquisitionControl> acq_;
    std::unique_ptr<InstrumentControl> instruments_;
    RecentFiles recent_;

    ToolWindows* toolWindows_ = nullptr;
    WindowMenus* menus_ = nullptr;
    bool placementSaved_ = false;
    bool closing_ = false;
    // Set once the destructor has begun: nothing is shown any more.
    bool tearingDown_ = false;

    TWorkspace& workspace_;
    WindowHistory* history_ = nullptr;
    WindowViews* views_ = nullptr;
    bool debugMode_ = false;

    std::unique_ptr<TreeActions> treeActions_;
    std::unique_ptr<DocumentActions> documents_;
    std::unique_ptr<FitWindowControl> fit_;
};

} // namespace ordexa
