// What the views ask of the main window (IRegionViewHost: the tree, the marked item, the fit window,
// appended regions); the fit window's control and what the tree shows of its work.
#include "ui/MainWindow.h"

#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "ui/FitView.h"
#include "ui/FitWindowControl.h"
#include "ui/WindowMenus.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QLineEdit>
#include <QTreeView>

#include <algorithm>

namespace ordexa {

// Hands the flag both to the menus (when they exist) and to the views, so that both follow one
// switch.
void MainWindow::setDebugMode(bool on) {
    debugMode_ = on;
    if (menus_)
        menus_->showDebugMode(on);
    views_->setDebugMode(on);
}

std::function<void(const TItemTexts&)> MainWindow::itemEditCommitter(TExperimentItem& item) {
    // The item is captured by reference, so it must outlive the returned function; each call
    // passes the texts from before the edit, and the commit runs through runAction for that item.
    return [this, &item](const TItemTexts& before) {
        runAction(item, [&] { return workspace_.commitItemEdit(item, before); });
    };
}

bool MainWindow::isLocked(const TExperimentItem& item) const {
    return workspace_.isLocked(item);
}

TExperimentItem* MainWindow::markedItem() const {
    // The paint state may still point at an item the tree no longer has; it is returned only while
    // the model contains it, and null otherwise.
    auto* marked = const_cast<TExperimentItem*>(paintState_.markedItem);
    return marked && model_->contains(marked) ? marked : nullptr;
}

std::string MainWindow::itemPath(const TExperimentItem& item) const {
    return item.path(nullptr, &model_->roots());
}

void MainWindow::appendRegions(TXPSRegion& from, std::vector<std::unique_ptr<TXPSRegion>> regions,
                               const std::string& text, int editTitleSuffix) {
    if (regions.empty())
        return;
    // The raw pointers are taken before the regions are moved into the workspace, which then holds
    // them; the first one is selected and edited afterwards.
    std::vector<TExperimentItem*> placed;
    for (auto& region : regions)
        placed.push_back(region.get());
    try {
        workspace_.appendRegions(from, std::move(regions), text);
    } catch (const EOrdexaError& e) {
        prompter().showMessage(e.message(), PromptKind::Error);
        return;
    }
    history_->changed(documentOf(from));
    selectItem(placed.front());
    updateViews();
    tree_->setFocus();
    if (editTitleSuffix <= 0)
        return;
    const QModelIndex index = model_->indexFromItem(placed.front());
    tree_->edit(index);
    // The suffix is selected, ready to be typed over.
    for (QLineEdit* editor : tree_->findChildren<QLineEdit*>()) {
        // An editor is skipped only when it is both hidden and not focused, so the open title
        // editor is the one that gets the selection.
        if (!editor->isVisible() && editor != QApplication::focusWidget())
            continue;
        const int length = int(editor->text().size());
        // The last editTitleSuffix characters are selected; for "Region copy" (11 characters) and
        // a suffix of 4, the selection starts at 7 and spans 4.
        editor->setSelection(std::max(0, length - editTitleSuffix), std::min(length, editTitleSuffix));
    }
}

void MainWindow::showMultiView() {
    std::vector<TXPSRegion*> regions;
    for (TExperimentItem* item : selectedItems())
        if (item->kind() == ItemKind::Region)
            regions.push_back(static_cast<TXPSRegion*>(item));
    views_->showGraphOf(std::move(regions));
}

FitView* MainWindow::fitView() const {
    return fit_->view();
}

void MainWindow::buildFitWindow() {
    // The lambda copies the model pointer, so it needs no access to the window to find an item's
    // tree parent.
    fit_ = std::make_unique<FitWindowControl>(
        *this, *this, *tree_, [model = model_](const TExperimentItem& item) { return model->treeParent(&item); });
    connect(fit_.get(), &FitWindowControl::fittedRegionChanged, this, [this](TXPSRegion* fitted) {
        // The tree paints the fitted region differently, so the whole tree is repainted whenever
        // the fitted region changes.
        paintState_.fitItem = fitted;
        model_->repaintAll();
    });
}

void MainWindow::openFitView(TXPSRegion& region) {
    std::vector<TXPSRegion*> regions;
    // The fit window gets the clicked region plus every selected region, in selection order; items
    // of other kinds are left out.
    for (TExperimentItem* item : selectedItems())
        if (item->kind() == ItemKind::Region)
            regions.push_back(static_cast<TXPSRegion*>(item));
    fit_->open(region, std::move(regions));
}

void MainWindow::fitAllItems(std::vector<TXPSRegion*> regions, GraphFrame* graph) {
    fit_->openOver(std::move(regions), graph);
}

} // namespace ordexa
