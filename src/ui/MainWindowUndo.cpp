// What the views ask of the main window (IRegionViewHost: the tree, the marked item, the fit window,
// appended regions), and what the window shows after an undo or redo.
#include "ui/MainWindow.h"

#include "ui/ScanRegionView.h"
#include "ui/ScanView.h"

#include "data/CommandGroup.h"
#include "data/DocumentCommands.h"
#include "data/InsertItemCommand.h"
#include "data/ScanRegion.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/Progress.h"
#include "ui/ChartItemView.h"
#include "ui/FitView.h"
#include "ui/FrameCluster.h"
#include "ui/FitWindowControl.h"
#include "ui/FrameLeed.h"
#include "ui/MultiPanel.h"
#include "ui/ToolWindows.h"
#include "ui/WindowMenus.h"
#include "ui/GraphFrame.h"
#include "ui/ItemView.h"
#include "ui/RegionView.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "workspace/Workspace.h"

#include <QApplication>

#include <algorithm>
#include <QLineEdit>
#include <QMenu>
#include <QTreeView>

namespace ordexa {

// Only the first frame type that matches the shown frame is refreshed; a shown graph is redrawn
// only when the frame is none of the listed views.
void MainWindow::afterHistoryStep() {
    if (auto* view = qobject_cast<RegionView*>(dispFrame_))
        view->reload();
    else if (auto* chart = qobject_cast<ChartItemView*>(dispFrame_))
        chart->display();
    else if (auto* item = qobject_cast<ItemView*>(dispFrame_))
        item->reload();
    else if (auto* leed = qobject_cast<TFrameLeed*>(dispFrame_))
        leed->reload();
    else if (auto* cluster = qobject_cast<TFrameCluster*>(dispFrame_))
        cluster->header()->reload();
    else if (auto* panel = qobject_cast<TMultiPanel*>(dispFrame_))
        for (ChartItemView* cell : panel->cells())
            cell->display();
    else if (auto* scan = qobject_cast<ScanView*>(dispFrame_))
        scan->reload();
    else if (auto* graph = shownGraph())
        graph->redraw(true);
    // After the views: the region view's chart binds the model to the whole spectrum.
    fit_->reload();
    model_->repaintAll();
    // Called last so that the action state is read after every view and the tree have been
    // refreshed.
    history_->updateActions();
}

// The flag is stored even when the menus do not exist yet; of the views, only a shown region view
// is told.
void MainWindow::setDebugMode(bool on) {
    debugMode_ = on;
    if (menus_)
        menus_->showDebugMode(on);
    if (auto* view = qobject_cast<RegionView*>(dispFrame_))
        view->setDebugMode(on);
}

std::function<void(const TItemTexts&)> MainWindow::itemEditCommitter(TExperimentItem& item) {
    // The committer captures the item and the window by reference, so it must not be called after
    // the item or the window is gone.
    return [this, &item](const TItemTexts& before) {
        runAction(item, [&] { return workspace_.commitItemEdit(item, before); });
    };
}

bool MainWindow::isLocked(const TExperimentItem& item) const {
    return workspace_.isLocked(item);
}

TExperimentItem* MainWindow::markedItem() const {
    // The painted marked item may have been removed from the tree, for example by an undo; null is
    // returned unless the model still contains it.
    auto* marked = const_cast<TExperimentItem*>(paintState_.markedItem);
    return marked && model_->contains(marked) ? marked : nullptr;
}

std::string MainWindow::itemPath(const TExperimentItem& item) const {
    return item.path(nullptr, &model_->roots());
}

void MainWindow::appendRegions(TXPSRegion& from, std::vector<std::unique_ptr<TXPSRegion>> regions,
                               const std::string& text, int editTitleSuffix) {
    // With no regions, nothing is appended, recorded or selected.
    if (regions.empty())
        return;
    // Raw pointers are kept before the regions are moved to the workspace, which then owns them,
    // so the first new region can be selected afterwards.
    std::vector<TExperimentItem*> placed;
    for (auto& region : regions)
        placed.push_back(region.get());
    try {
        workspace_.appendRegions(from, std::move(regions), text);
    } catch (const EOrdexaError& e) {
        // On failure the message is shown and the method returns before the history, selection or
        // views change.
        prompter().showMessage(e.message(), PromptKind::Error);
        return;
    }
    history_->changed(documentOf(from));
    selectItem(placed.front());
    updateViews();
    tree_->setFocus();
    // A suffix length of zero or less leaves the new title without an editor.
    if (editTitleSuffix <= 0)
        return;
    const QModelIndex index = model_->indexFromItem(placed.front());
    tree_->edit(index);
    // The suffix is selected, ready to be typed over.
    for (QLineEdit* editor : tree_->findChildren<QLineEdit*>()) {
        // Editors that are neither visible nor focused are skipped.
        if (!editor->isVisible() && editor != QApplication::focusWidget())
            continue;
        const int length = int(editor->text().size());
        // The selection covers the last editTitleSuffix characters, clamped to the text: title
        // "C1s copy" (8) with suffix 5 selects from 3 for 5; with suffix 12 it selects from 0 for
        // 8.
        editor->setSelection(std::max(0, length - editTitleSuffix), std::min(length, editTitleSuffix));
    }
}

void MainWindow::itemChanged(TExperimentItem& item) {
    model_->itemChanged(&item);
}

void MainWindow::showMultiView() {
    // Only selected items of kind Region are shown; with none selected, no frame is made.
    std::vector<TXPSRegion*> regions;
    for (TExperimentItem* item : selectedItems())
        if (item->kind() == ItemKind::Region)
            regions.push_back(static_cast<TXPSRegion*>(item));
    if (regions.empty())
        return;
    showView(newGraphFrame(std::move(regions)), nullptr);
}

FitView* MainWindow::fitView() const {
    return fit_->view();
}

void MainWindow::buildFitWindow() {
    fit_ = std::make_unique<FitWindowControl>(
        *this, *this, *tree_, [model = model_](const TExperimentItem& item) { return model->treeParent(&item); });
    // The Window menu and F5/F6 reach the fit window like the other tool windows.
    connect(fit_.get(), &FitWindowControl::windowMade, toolWindows_, &ToolWindows::track);
    connect(fit_.get(), &FitWindowControl::sourceChanged, this, [this](TXPSRegion* changed) {
        // A region view is reloaded only when it shows the changed region; otherwise a shown graph
        // is redrawn.
        if (auto* view = qobject_cast<RegionView*>(dispFrame_); view && changed == dispItem_)
            view->reload();
        else if (auto* graph = shownGraph())
            graph->redraw(true);
        history_->updateActions();
    });
    // Stepping through a scan's points in the fit window moves the scan views' cursor there.
    connect(fit_.get(), &FitWindowControl::scanPointChosen, this, [this](TXPD* scan, int pol, int az) {
        if (auto* view = qobject_cast<ScanView*>(dispFrame_); view && &view->scan() == scan && view->regionView())
            view->regionView()->setCursor(pol, az);
    });
    connect(fit_.get(), &FitWindowControl::fittedRegionChanged, this, [this](TXPSRegion* fitted) {
        // The fitted region is kept in the paint state, and the tree is repainted so its mark
        // moves.
        paintState_.fitItem = fitted;
        model_->repaintAll();
    });
    // The regions are read again: the fitted peaks and areas show.
    connect(fit_.get(), &FitWindowControl::closedOver, this, [this](GraphFrame* graph) {
        if (graph == shownGraph())
            graph->redraw(true);
    });
}

void MainWindow::openFitView(TXPSRegion& region) {
    std::vector<TXPSRegion*> regions;
    for (TExperimentItem* item : selectedItems())
        if (item->kind() == ItemKind::Region)
            regions.push_back(static_cast<TXPSRegion*>(item));
    // The region is passed on its own, together with every selected region, whether or not it is
    // among them.
    fit_->open(region, std::move(regions));
}

void MainWindow::fitAllItems(std::vector<TXPSRegion*> regions, GraphFrame* graph) {
    // Both the regions and the graph are handed on to the fit window unchanged.
    fit_->openOver(std::move(regions), graph);
}

} // namespace ordexa
