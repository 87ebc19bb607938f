#include "ui/MainWindow.h"

#include "ui/FitView.h"
#include "ui/FitWindowControl.h"
#include "ui/InstrumentControl.h"

#include "support/AppFolders.h"
#include "data/DocumentCommands.h"
#include "data/ItemLock.h"
#include "data/TreeObserver.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "ui/GuiPrompter.h"
#include "ui/AREImportForm.h"
#include "ui/DocumentActions.h"
#include "ui/ITXImportForm.h"
#include "ui/ProgressDisplay.h"
#include "ui/QtGuiThread.h"
#include "ui/GraphFrame.h"
#include "ui/RegionView.h"
#include "ui/ToolWindows.h"
#include "ui/TreeActions.h"
#include "ui/WindowAcquisitionHost.h"
#include "ui/WindowMenus.h"
#include "ui/WindowPlacement.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QProxyStyle>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace ordexa {

namespace {

// A plain click on an item of a multi-selection selects it alone, as in every tree. The view itself
// would take that click as "rename the selected item" and keep the selection; the press still leaves
// the selection alone, so that the whole of it can be dragged.
class MultiSelectionClick : public QObject {
public:
    explicit MultiSelectionClick(QTreeView& tree) : QObject(&tree), tree_(tree) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton ||
            (mouse->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
            return false;
        const QModelIndex index = tree_.indexAt(mouse->position().toPoint());
        QItemSelectionModel* selection = tree_.selectionModel();
        if (!index.isValid() || !selection->isSelected(index) || selection->selectedRows().size() < 2)
            return false;
        // Without the rename trigger for this one release, the view selects the item alone.
        const auto triggers = tree_.editTriggers();
        tree_.setEditTriggers(triggers & ~QAbstractItemView::SelectedClicked);
        QTimer::singleShot(0, &tree_, [tree = &tree_, triggers] { tree->setEditTriggers(triggers); });
        return false;
    }

private:
    QTreeView& tree_;
};

} // namespace

namespace {
const QString kPlacementSection = QStringLiteral("Window-Main");

// The selection covers the node's text only, so that the indentation does not hide the
// backgrounds of the measured and marked nodes.
class TreeStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ItemView_ShowDecorationSelected)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
} // namespace

MainWindow::MainWindow(TWorkspace& workspace, QWidget* parent)
    : QMainWindow(parent), recent_(configFile("recent.ini")), workspace_(workspace) {
    setWindowTitle(QtGuiThread::mainCaption({}));
    resize(1200, 800);
    setAcceptDrops(true);

    guiPrompter_ = std::make_unique<GuiPrompter>(this);
    prompter_ = guiPrompter_.get();
    model_ = new ExperimentTreeModel(workspace_.documents(), this);
    workspace_.setLockTest([this](const TExperimentItem& item) { return acq_ && acq_->isInMeasuredTask(item); });
    workspace_.histories().onChanged = [this](TCommandStack&) {
        if (history_)
            history_->updateActions();
        updateTitle();
        if (tree_)
            tree_->viewport()->update();
    };
    paintState_.changed = [this](const TExperimentItem& item) {
        return !model_->treeParent(&item) && isChanged(item);
    };
    previousHooks_ = std::make_unique<TreeHooks>(treeHooks());
    treeHooks().keyboard = guiPrompter_.get();
    treeHooks().prompter = prompter_;
    treeHooks().observer = model_;
    importForm_ = new TITXImportForm(this);
    itxImport().setDialog(importForm_);
    areForm_ = new TAREImportForm(this);
    areImportHooks().dialog = areForm_;

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(2);
    buildTree(left);
    buildFitWindow();
    history_ = new WindowHistory(*this, workspace_, *fit_);
    connect(history_, &WindowHistory::stepped, this, &MainWindow::afterHistoryStep);
    leftLayout->addWidget(tree_, 1);
    auto* progressRow = new QHBoxLayout();
    progressAnimation_ = new QLabel(left);
    progressAnimation_->setFixedSize(18, 18);
    progressBar_ = new QProgressBar(left);
    progressRow->addWidget(progressAnimation_);
    progressRow->addWidget(progressBar_, 1);
    leftLayout->addLayout(progressRow);

    // The tree keeps room for its titles however wide the view beside it would like to be.
    left->setMinimumWidth(180);
    views_ = new WindowViews(*this, *fit_, splitter);
    splitter->addWidget(left);
    splitter->addWidget(views_->area());
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({300, 900});

    buildStatusBar();
    progress_ = std::make_unique<ProgressDisplay>(progressBar_, statusPanels_[statusMessage], progressAnimation_);
    progressScope_ = std::make_unique<ProgressScope>(*progress_);
    documents_ = std::make_unique<DocumentActions>(*this, *progress_, recent_);

    acqHost_ = std::make_unique<WindowAcquisitionHost>(*this, *fit_);
    acq_ = std::make_unique<AcquisitionControl>(this, *acqHost_);
    paintState_.measureState = [this](const TExperimentItem& item) {
        if (acq_->measuredItem() == &item)
            return 2;
        return acq_->isInMeasuredTask(item) ? 1 : 0;
    };
    model_->lockOf = [this](const TExperimentItem& item) { return workspace_.lockOf(item); };
    instruments_ = std::make_unique<InstrumentControl>(this, prompter());
    instruments_->setPolarStatusLabel(statusPanels_[statusPolar]);
    connect(acq_.get(), &AcquisitionControl::acqStateChanged, this, [this](AcqState state) {
        instruments_->acquisitionRuns(state >= AcqState::Running ? acq_->measuredRoot() : nullptr);
    });

    toolWindows_ = new ToolWindows(this);
    toolWindows_->installShortcuts();
    connect(instruments_.get(), &InstrumentControl::windowOpened, toolWindows_, &ToolWindows::track);
    // The Window menu and F5/F6 reach the fit window like the other tool windows. Connected here, once
    // the list exists: the fit window's control is made before it.
    connect(fit_.get(), &FitWindowControl::windowMade, toolWindows_, &ToolWindows::track);

    treeActions_ = std::make_unique<TreeActions>(*this);
    menus_ = new WindowMenus(*this, views_->layout());

    // The acquisition panel sits under the tool bar, above the tree and the views.
    auto* central = new QWidget(this);
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(2, 2, 2, 2);
    if (QWidget* panel = acq_->panel()) {
        panel->setParent(central);
        centralLayout->addWidget(panel);
    }
    centralLayout->addWidget(splitter, 1);
    setCentralWidget(central);

    connect(model_, &ExperimentTreeModel::aboutToRemoveItem, this, &MainWindow::forgetItem);
    model_->renameItem = [this](TExperimentItem& item, const std::string& title) {
        try {
            workspace_.rename(item, title);
        } catch (const EOrdexaError& e) {
            prompter().showMessage(e.message(), PromptKind::Error);
            return false;
        }
        history_->changed(documentOf(item));
        return true;
    };
    connect(model_, &ExperimentTreeModel::itemRenamed, this, [this](TExperimentItem*) {
        tree_->setFocus();
        updateViews();
    });
    connect(acq_.get(), &AcquisitionControl::acqStateChanged, this, [this] { acqHost_->repaintTree(); });

    connect(tree_, &QTreeView::customContextMenuRequested, menus_, &WindowMenus::showTreeContextMenu);
    // The entries that need a selected item, an open document or something to paste follow them.
    connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, menus_,
            &WindowMenus::updateDocumentActions);
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, menus_,
            &WindowMenus::updateDocumentActions);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model_, signal, menus_, &WindowMenus::updateDocumentActions);
    connect(model_, &QAbstractItemModel::modelReset, menus_, &WindowMenus::updateDocumentActions);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, menus_, &WindowMenus::updateDocumentActions);
    menus_->updateDocumentActions();

    recent_.load();
    restoreWindowPlacement(*this, kPlacementSection);
}

MainWindow::~MainWindow() {
    // A title still being typed in the tree is committed while the window is whole: left to the
    // tree's own teardown, the commit would reach this window's views after they are gone.
    finishTitleEdit();
    tearingDown_ = true;
    views_->clear();
    if (!placementSaved_) {
        try {
            saveWindowPlacement(*this, kPlacementSection);
        } catch (const EOrdexaError&) {
            // Nobody is left to tell: the placement stays as it was stored.
        }
    }
    // The instrument panels finish what their helper threads do; then the acquisition control goes:
    // its worker may still reach the tree through the host.
    // The fit window lets go of the documents first, without telling a window that is going.
    fit_->letGo();
    instruments_.reset();
    acq_.reset();
    progressScope_.reset();
    if (previousHooks_)
        treeHooks() = *previousHooks_;
    if (itxImport().dialog() == importForm_)
        itxImport().setDialog(nullptr);
    if (areImportHooks().dialog == areForm_)
        areImportHooks().dialog = nullptr;
    // The documents are the workspace's and stay; nothing of the window may be called for them.
    workspace_.histories().onChanged = nullptr;
    workspace_.setLockTest({});
}

void MainWindow::buildTree(QWidget* parent) {
    tree_ = new QTreeView(parent);
    tree_->setModel(model_);
    tree_->setHeaderHidden(true);
    tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree_->setIndentation(23);
    tree_->setUniformRowHeights(true);
    tree_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    tree_->setItemDelegate(new ExperimentTreeDelegate(paintState_, tree_));
    tree_->setIconSize(QSize(16, 16));
    auto* style = new TreeStyle();
    style->setParent(tree_);
    tree_->setStyle(style);
    // The selection stays visible when the tree loses the focus.
    QPalette pal = tree_->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    tree_->setPalette(pal);

    selectionTimer_ = new QTimer(this);
    selectionTimer_->setSingleShot(true);
    selectionTimer_->setInterval(50);
    connect(selectionTimer_, &QTimer::timeout, this, &MainWindow::updateViews);
    connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (skipTreeChange_) {
            skipTreeChange_ = false;
            return;
        }
        selectionTimer_->start();
    });
    tree_->viewport()->installEventFilter(new MultiSelectionClick(*tree_));
    connect(tree_, &QTreeView::doubleClicked, this, [this] { views_->treeDoubleClicked(); });
}

void MainWindow::showStatus(const std::string& text) {
    statusPanels_[statusMessage]->setText(messageText(text));
}

QString MainWindow::statusText() const {
    return statusPanels_[statusMessage]->text();
}

void MainWindow::buildStatusBar() {
    const int widths[] = {300, 150, 150, 50};
    for (int w : widths) {
        auto* label = new QLabel(this);
        label->setMinimumWidth(w);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Permanent, so that hints (copied into the first panel) never hide the others.
        statusBar()->addPermanentWidget(label, w == 300 ? 1 : 0);
        statusPanels_.push_back(label);
    }
    statusPanels_[statusMessage]->setText(QStringLiteral("Ordexa"));
    // Hints of menus and buttons go to the first panel.
    connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString& text) {
        if (!text.isEmpty())
            statusPanels_[statusMessage]->setText(text);
    });
}

void MainWindow::setPrompter(IPrompter* prompter) {
    prompter_ = prompter ? prompter : guiPrompter_.get();
    treeHooks().prompter = prompter_;
    acq_->setPrompter(prompter);
    instruments_->setPrompter(*prompter_);
}

IPrompter& MainWindow::prompter() {
    return *prompter_;
}

bool MainWindow::refuseIfMeasured(TExperimentItem* item) {
    if (!item)
        return false;
    if (fit_->refuseWhileFitting(*item))
        return true;
    bool used = acq_->isUsedByAcquisition(*item);
    // A region of a spectrum set has no parent link of its own; the tree knows whose list it is in,
    // so a set or folder above a region measured alone is found here.
    for (TExperimentItem* p = acq_->measuredRoot(); p && !used; p = model_->treeParent(p))
        used = p == item;
    if (!used)
        return false;
    prompter().showMessage(lockRefusal(ItemLock::measured, "This item"), PromptKind::Error);
    return true;
}

// --- closing ---------------------------------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* event) {
    if (progress_->running()) {
        event->ignore();
        return;
    }
    if (fit_->fitting()) {
        prompter().showMessage("A fit is running. Stop it first.", PromptKind::Information);
        event->ignore();
        return;
    }
    if (acq_->acqState() != AcqState::Disconnected || acq_->analyzerConnected()) {
        prompter().showMessage("Can't close while analyzer connected.", PromptKind::Information);
        event->ignore();
        return;
    }
    // Only documents changed since they were saved are asked about, by name; what was just typed
    // counts, a title in the tree too.
    finishTitleEdit();
    commitViewEdits();
    if (!documents_->saveChangedDocuments(changedDocuments())) {
        event->ignore();
        return;
    }
    tree_->selectionModel()->clearSelection();
    views_->clear();
    if (!placementSaved_) {
        try {
            saveWindowPlacement(*this, kPlacementSection);
            placementSaved_ = true;
        } catch (const EOrdexaError& e) {
            // Closing goes on: a lost window placement is no reason to keep the user in.
            prompter().showMessage(e.message(), PromptKind::Error);
        }
    }
    event->accept();
}

} // namespace ordexa
