// The main window's selection: the focused and selected items of the tree, the marked item, the view
// area following them (WindowViews), the window's title, and what the window lets go of when an item
// leaves the tree.
#include "ui/MainWindow.h"

#include "data/DocumentCommands.h"
#include "ui/FitView.h"
#include "ui/FitWindowControl.h"
#include "ui/QtGuiThread.h"
#include "ui/TreeActions.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "workspace/Workspace.h"

#include <QAbstractItemDelegate>
#include <QItemSelectionModel>
#include <QTimer>
#include <QTreeView>

namespace ordexa {

namespace {

// Whether an item of kind `k` is of the focused item's class or derived from it.
bool sameOrDerived(ItemKind k, ItemKind focused) {
    if (k == focused || focused == ItemKind::Item)
        return true;
    return focused == ItemKind::Folder && k == ItemKind::File;
}

} // namespace

TExperimentItem* MainWindow::focusedItem() const {
    const QModelIndex current = tree_->currentIndex();
    if (current.isValid() && tree_->selectionModel()->isSelected(current))
        return model_->itemFromIndex(current);
    const QModelIndexList rows = tree_->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : model_->itemFromIndex(rows.front());
}

std::vector<TExperimentItem*> MainWindow::selectedItems() const {
    std::vector<TExperimentItem*> out;
    for (const QModelIndex& i : tree_->selectionModel()->selectedRows())
        if (TExperimentItem* item = model_->itemFromIndex(i))
            out.push_back(item);
    return out;
}

void MainWindow::selectItem(TExperimentItem* item) {
    const QModelIndex index = model_->indexFromItem(item);
    if (!index.isValid()) {
        tree_->selectionModel()->clearSelection();
        return;
    }
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        tree_->expand(p);
    tree_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    tree_->scrollTo(index);
}

void MainWindow::deleteSelected() {
    treeActions_->deleteSelected();
}

void MainWindow::toggleMark() {
    TExperimentItem* item = focusedItem();
    if (!item)
        return;
    paintState_.markedItem = paintState_.markedItem == item ? nullptr : item;
    tree_->viewport()->update();
}

void MainWindow::setSelection(const std::vector<TExperimentItem*>& items, TExperimentItem* current) {
    QItemSelection selection;
    for (TExperimentItem* item : items) {
        const QModelIndex index = model_->indexFromItem(item);
        if (index.isValid())
            selection.select(index, index);
    }
    tree_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (current)
        tree_->selectionModel()->setCurrentIndex(model_->indexFromItem(current), QItemSelectionModel::NoUpdate);
    updateViews();
}

void MainWindow::finishTitleEdit() {
    const QModelIndex index = tree_->currentIndex();
    QWidget* editor = index.isValid() ? tree_->indexWidget(index) : nullptr;
    if (!editor)
        return;
    QAbstractItemDelegate* delegate = tree_->itemDelegateForIndex(index);
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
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
    selectionTimer_->stop();
    updateTitle();
    std::vector<TExperimentItem*> selected = selectedItems();
    TExperimentItem* focused = focusedItem();
    if (selected.size() > 1) {
        // The selection keeps only what is of the focused item's kind.
        std::vector<TExperimentItem*> kept;
        for (TExperimentItem* item : selected) {
            if (sameOrDerived(item->kind(), focused->kind())) {
                kept.push_back(item);
            } else {
                skipTreeChange_ = true;
                tree_->selectionModel()->select(model_->indexFromItem(item), QItemSelectionModel::Deselect);
                skipTreeChange_ = false;
            }
        }
        selected = kept;
    }
    views_->show(selected, focused);
}

void MainWindow::forgetItem(TExperimentItem* item) {
    if (!item)
        return;
    auto affected = [this, item](const TExperimentItem* shown) {
        for (const TExperimentItem* p = shown; p; p = model_->treeParent(p))
            if (p == item)
                return true;
        return false;
    };
    views_->letGoOf(affected);
    // The fit view lets go before the region it fits is freed.
    if (fit_->holds(*item))
        fit_->view()->detach();
    history_->forget(*item, [&](const TExperimentItem& touched) { return affected(&touched); });
    if (paintState_.markedItem && affected(paintState_.markedItem))
        paintState_.markedItem = nullptr;
    if (paintState_.fitItem && affected(paintState_.fitItem))
        paintState_.fitItem = nullptr;
    // The selection changes with the removal: the view follows once the tree has settled.
    QTimer::singleShot(0, this, [this] {
        if (!views_->current())
            updateViews();
    });
}

void MainWindow::afterHistoryStep() {
    views_->reload();
    // After the views: the region view's chart binds the model to the whole spectrum.
    fit_->reload();
    model_->repaintAll();
    history_->updateActions();
}

} // namespace ordexa
