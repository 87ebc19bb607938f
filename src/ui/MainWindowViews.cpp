// The main window's view area: the view of the selected item, or one view of several selected
// regions or scans.
#include "ui/MainWindow.h"

#include "data/DocumentCommands.h"
#include "data/XPSRegion.h"
#include "ui/FitView.h"
#include "ui/FitWindowControl.h"
#include "ui/ItemView.h"
#include "ui/QtGuiThread.h"
#include "data/ExperimentChart.h"
#include "ui/ChartItemView.h"
#include "data/ClusterItem.h"
#include "data/ExperimentLEED.h"
#include "ui/FrameCluster.h"
#include "ui/FrameLeed.h"
#include "ui/MultiPanel.h"
#include "ui/GraphFrame.h"
#include "ui/RegionView.h"
#include "ui/ImageBrowser.h"
#include "ui/ScanBrowser.h"
#include "ui/ScanView.h"
#include "ui/TreeActions.h"
#include "data/XPD.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "workspace/Workspace.h"

#include <QAbstractItemDelegate>
#include <QItemSelectionModel>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace ordexa {

namespace {

// Whether an item of kind `k` is of the focused item's class or derived from it.
bool sameOrDerived(ItemKind k, ItemKind focused) {
    // Any kind matches a plain Item, and a Folder also accepts a File; otherwise the kinds must be
    // equal, so a Region focus keeps only Regions.
    if (k == focused || focused == ItemKind::Item)
        return true;
    return focused == ItemKind::Folder && k == ItemKind::File;
}

} // namespace

TExperimentItem* MainWindow::focusedItem() const {
    // The current index counts only while it is also selected; otherwise the first selected row
    // stands in, and with nothing selected the result is null.
    const QModelIndex current = tree_->currentIndex();
    if (current.isValid() && tree_->selectionModel()->isSelected(current))
        return model_->itemFromIndex(current);
    const QModelIndexList rows = tree_->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : model_->itemFromIndex(rows.front());
}

std::vector<TExperimentItem*> MainWindow::selectedItems() const {
    std::vector<TExperimentItem*> out;
    // Rows whose index maps to no item are dropped, so the result may be shorter than the
    // selection.
    for (const QModelIndex& i : tree_->selectionModel()->selectedRows())
        if (TExperimentItem* item = model_->itemFromIndex(i))
            out.push_back(item);
    return out;
}

void MainWindow::selectItem(TExperimentItem* item) {
    const QModelIndex index = model_->indexFromItem(item);
    // An item the model does not hold clears the selection rather than leaving the old one
    // standing.
    if (!index.isValid()) {
        tree_->selectionModel()->clearSelection();
        return;
    }
    // Every ancestor is expanded first, so that the row is visible when it is made current and
    // scrolled to.
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        tree_->expand(p);
    tree_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    tree_->scrollTo(index);
}

void MainWindow::commitViewEdits() {
    // Only the first type that matches commits; frames of any other type, such as a graph of
    // several regions or a scan browser, have nothing to commit.
    if (auto* view = qobject_cast<RegionView*>(dispFrame_))
        view->commitEdits();
    else if (auto* view = qobject_cast<TFrameLeed*>(dispFrame_))
        view->commitEdits();
    else if (auto* view = qobject_cast<TFrameCluster*>(dispFrame_))
        view->header()->commitEdits();
    else if (auto* view = qobject_cast<TMultiPanel*>(dispFrame_))
        view->commitEdits();
    else if (auto* view = qobject_cast<ItemView*>(dispFrame_))
        view->commitEdits();
    else if (auto* view = qobject_cast<ChartItemView*>(dispFrame_))
        view->commitEdits();
    else if (auto* view = qobject_cast<ScanView*>(dispFrame_))
        view->commitEdits();
}

void MainWindow::finishTitleEdit() {
    const QModelIndex index = tree_->currentIndex();
    QWidget* editor = index.isValid() ? tree_->indexWidget(index) : nullptr;
    if (!editor)
        return;
    QAbstractItemDelegate* delegate = tree_->itemDelegateForIndex(index);
    // The editor's text is committed to the model before the editor is closed; closing alone would
    // drop what was typed.
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void MainWindow::clearViews() {
    // What was typed goes into the history while the item is still there; a command that runs now
    // (and takes the item out) has had the view commit before it started.
    if (dispFrame_ && !histories().running())
        commitViewEdits();
    // The frame is disabled first, so that it takes no further input while it is taken apart.
    if (dispFrame_)
        dispFrame_->setEnabled(false);
    if (auto* graph = shownGraph())
        graph->clearNodeColors();
    if (auto* panel = qobject_cast<TMultiPanel*>(dispFrame_))
        panel->clearNodeColors();
    if (dispFrame_) {
        viewLayout_->removeWidget(dispFrame_);
        dispFrame_->hide();
        // The frame is deleted once control returns to the event loop, so that a call that started
        // inside it can finish before it goes.
        dispFrame_->deleteLater();
    }
    dispFrame_ = nullptr;
    dispItem_ = nullptr;
}

void MainWindow::showView(QWidget* view, TExperimentItem* item) {
    clearViews();
    dispFrame_ = view;
    dispItem_ = item;
    viewLayout_->addWidget(view, 1);
    view->show();
    // A view of the item that acq_ is measuring is shown but disabled.
    if (item && acq_->measuredItem() == item)
        view->setEnabled(false);
}

void MainWindow::updateTitle() {
    std::string part;
    // Nothing selected (after a cut): the document changed last.
    const TExperimentItem* item = focusedItem();
    if (const TExperimentItem* doc = item ? documentOf(*item) : history_->lastDocument())
        part = " - " + (doc->fileName.empty() ? doc->Title + " (not saved)" : doc->fileName.filename().string()) +
               (isChanged(*doc) ? " *" : "");
    setProperty(QtGuiThread::kDocumentCaptionProperty, QString::fromStdString(part));
    setWindowTitle(QtGuiThread::mainCaption(part));
}

void MainWindow::updateViews() {
    if (tearingDown_)
        return;
    // The update happens now, so a pending delayed update would only repeat it.
    selectionTimer_->stop();
    updateTitle();
    std::vector<TExperimentItem*> selected = selectedItems();
    if (selected.empty()) {
        clearViews();
        return;
    }
    // Not null here: with a non-empty selection focusedItem falls back to the first selected row.
    TExperimentItem* focused = focusedItem();
    if (selected.size() > 1) {
        // The selection keeps only what is of the focused item's kind.
        std::vector<TExperimentItem*> kept;
        for (TExperimentItem* item : selected) {
            if (sameOrDerived(item->kind(), focused->kind())) {
                kept.push_back(item);
            } else {
                // The flag is held only while deselecting, so that the window can tell this tree
                // change from one the user made.
                skipTreeChange_ = true;
                tree_->selectionModel()->select(model_->indexFromItem(item), QItemSelectionModel::Deselect);
                skipTreeChange_ = false;
            }
        }
        // Example: with a Folder focused and a Folder, a File and a Region selected, the Region is
        // deselected and the Folder and File are kept; with two items left, no branch below
        // matches the Folder, so the focused Folder gets an ItemView.
        selected = kept;
    }
    if (selected.size() > 1 && focused->kind() == ItemKind::Region) {
        std::vector<TXPSRegion*> regions;
        for (TExperimentItem* item : selected)
            regions.push_back(static_cast<TXPSRegion*>(item));
        // A view of several items has no single displayed item, so dispItem_ stays null;
        // forgetItem then checks the graph's regions instead.
        showView(newGraphFrame(std::move(regions)), nullptr);
        return;
    }
    if (selected.size() > 1 && focused->kind() == ItemKind::XPD) {
        std::vector<TXPD*> scans;
        for (TExperimentItem* item : selected)
            scans.push_back(static_cast<TXPD*>(item));
        showView(newScanBrowser(scans, [this](const TXPD& scan) { return isLocked(scan); }, viewArea_), nullptr);
        return;
    }
    if (selected.size() > 1 && focused->kind() == ItemKind::Chart) {
        std::vector<TExperimentChart*> charts;
        for (TExperimentItem* item : selected)
            charts.push_back(static_cast<TExperimentChart*>(item));
        auto* panel = new TMultiPanel(
            charts, [this](TExperimentChart&) { return chartHost(); },
            [this](TExperimentChart& chart) { return QString::fromStdString(itemPath(chart)); }, viewArea_);
        showView(panel, nullptr);
        return;
    }
    // With one item left it is shown; with several of a kind that has no view of many, the focused
    // item is shown alone.
    TExperimentItem* item = selected.size() == 1 ? selected.front() : focused;
    if (item->kind() == ItemKind::Region) {
        auto* view = new RegionView(*static_cast<TXPSRegion*>(item), *this, viewArea_);
        connect(view, &RegionView::itemChanged, this,
                [this](TExperimentItem* changed) { model_->itemChanged(changed); });
        showView(view, item);
        // The history's actions are updated after the view is in place, since region and scan
        // views carry their own edits.
        history_->updateActions();
        return;
    }
    if (item->kind() == ItemKind::XPD) {
        auto* view = new ScanView(static_cast<TXPD&>(*item), *this, viewArea_);
        connect(view, &ScanView::itemChanged, this,
                [this](TExperimentItem* changed) { model_->itemChanged(changed); });
        // A fit view of the scan's points shows the point the scan views point at.
        connect(view, &ScanView::cursorMoved, this, [this](TXPD* scan) { fit_->followScan(*scan); });
        showView(view, item);
        history_->updateActions();
        return;
    }
    if (item->kind() == ItemKind::Chart) {
        showView(new ChartItemView(static_cast<TExperimentChart&>(*item), chartHost(), viewArea_), item);
        return;
    }
    if (item->kind() == ItemKind::LEED) {
        auto* view = new TFrameLeed(static_cast<TExperimentLEED&>(*item), *this, viewArea_);
        connect(view, &TFrameLeed::itemChanged, this, [this](TExperimentItem* changed) { model_->itemChanged(changed); });
        showView(view, item);
        return;
    }
    if (item->kind() == ItemKind::Cluster) {
        auto* view = new TFrameCluster(static_cast<TClusterItem&>(*item), *this, viewArea_);
        connect(view, &TFrameCluster::itemChanged, this,
                [this](TExperimentItem* changed) { model_->itemChanged(changed); });
        showView(view, item);
        return;
    }
    // Any kind not handled above, folders and files among them, gets the general item view, which
    // commits its edits through itemEditCommitter.
    auto* view = new ItemView(*item, itemEditCommitter(*item), viewArea_);
    connect(view, &ItemView::itemChanged, this,
            [this](TExperimentItem* changed) { model_->itemChanged(changed); });
    showView(view, item);
}

ChartItemView::Host MainWindow::chartHost() {
    ChartItemView::Host host;
    host.graph = graphHost();
    // Paths are resolved against the model's roots, the same roots that itemPath builds paths
    // from.
    host.resolve = [this](const std::string& path) { return pathToExpItem(path, nullptr, &model_->roots()); };
    host.select = [this](const std::vector<TExperimentItem*>& items) {
        // An empty list changes nothing; otherwise the first item becomes current.
        if (!items.empty())
            setSelection(items, items.front());
    };
    host.workspace = &workspace_;
    host.runAction = [this](TExperimentItem& changed, const std::function<bool()>& action) {
        return runAction(changed, action);
    };
    return host;
}

void MainWindow::setSelection(const std::vector<TExperimentItem*>& items, TExperimentItem* current) {
    QItemSelection selection;
    for (TExperimentItem* item : items) {
        const QModelIndex index = model_->indexFromItem(item);
        // Items without a row in the model are skipped, so the selection may be smaller than the
        // list.
        if (index.isValid())
            selection.select(index, index);
    }
    tree_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (current)
        tree_->selectionModel()->setCurrentIndex(model_->indexFromItem(current), QItemSelectionModel::NoUpdate);
    updateViews();
}

GraphFrame* MainWindow::shownGraph() const {
    // A chart view holds its graph inside itself; a bare GraphFrame is the frame itself; any other
    // view has no graph and gives null.
    if (auto* chart = qobject_cast<ChartItemView*>(dispFrame_))
        return chart->graph();
    return qobject_cast<GraphFrame*>(dispFrame_);
}

GraphFrame* MainWindow::newGraphFrame(std::vector<TXPSRegion*> regions) {
    auto* frame = new GraphFrame(graphHost(), viewArea_);
    frame->assignRegions(std::move(regions));
    return frame;
}

GraphFrameHost MainWindow::graphHost() {
    GraphFrameHost host;
    host.selectItem = [this](TExperimentItem* item, bool select) {
        const QModelIndex index = model_->indexFromItem(item);
        if (!index.isValid())
            return;
        // Selecting adds to the selection without clearing it, and deselecting removes only this
        // row, so the graph can build a selection of several regions.
        tree_->selectionModel()->select(index, select ? QItemSelectionModel::Select | QItemSelectionModel::Rows
                                                      : QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        if (select) {
            tree_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            tree_->scrollTo(index);
            tree_->setFocus();
        }
    };
    host.itemPath = [this](const TExperimentItem& item) { return itemPath(item); };
    host.setDataRange = [this](TXPSRegion& region, double x1, double x2, const std::string& text) {
        // The range change runs as an action on the region, so it goes through the same path as
        // every other edit.
        runAction(region, [&] { return workspace_.setDataRange(region, x1, x2, text); });
    };
    host.repaintTree = [this] { tree_->viewport()->update(); };
    host.setAllItems = [this](const std::vector<TExperimentItem*>& items) {
        return treeActions_->setToAllItems(items);
    };
    host.fitAllItems = [this](const std::vector<TXPSRegion*>& regions) {
        // The graph that is on show at the time of the call becomes the fit window's graph.
        fitAllItems(regions, shownGraph());
    };
    return host;
}

void MainWindow::forgetItem(TExperimentItem* item) {
    if (!item)
        return;
    auto affected = [this, item](const TExperimentItem* shown) {
        // True when the shown item is the forgotten item or lies anywhere beneath it in the tree,
        // so removing a folder also catches the regions inside it.
        for (const TExperimentItem* p = shown; p; p = model_->treeParent(p))
            if (p == item)
                return true;
        return false;
    };
    // The view is cleared when its single item, any chart cell of a multi panel, or any region of
    // the shown graph is affected.
    bool clear = dispItem_ && affected(dispItem_);
    if (auto* panel = qobject_cast<TMultiPanel*>(dispFrame_))
        for (ChartItemView* cell : panel->cells())
            clear = clear || affected(&cell->chart());
    if (auto* chart = shownGraph())
        for (TXPSRegion* r : chart->regions())
            clear = clear || affected(r);
    if (clear)
        clearViews();
    // The fit view lets go before the region it fits is freed.
    if (fit_->holds(*item))
        fit_->view()->detach();
    // The history drops what it holds for the item and for everything beneath it, using the same
    // ancestor test.
    history_->forget(*item, [&](const TExperimentItem& touched) { return affected(&touched); });
    // Paint-state pointers into the removed subtree are reset so that the tree no longer paints
    // marks for items that are gone.
    if (paintState_.markedItem && affected(paintState_.markedItem))
        paintState_.markedItem = nullptr;
    if (paintState_.fitItem && affected(paintState_.fitItem))
        paintState_.fitItem = nullptr;
    // The selection changes with the removal: the view follows once the tree has settled.
    QTimer::singleShot(0, this, [this] {
        // A view that is still standing is left alone; only an emptied view area is refilled from
        // the new selection.
        if (!dispFrame_)
            updateViews();
    });
}

void MainWindow::treeDoubleClicked() {
    // Double-clicking while a single region is shown switches to one graph of all selected
    // regions.
    if (qobject_cast<RegionView*>(dispFrame_)) {
        showMultiView();
        return;
    }
    auto* chart = shownGraph();
    TExperimentItem* focused = focusedItem();
    // In a graph of several regions with a region focused, that region is selected alone and shown
    // in its own view, the reverse of the step above.
    if (chart && !dispItem_ && focused && focused->kind() == ItemKind::Region) {
        selectItem(focused);
        updateViews();
    }
}

} // namespace ordexa
