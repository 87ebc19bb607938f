// The main window's item commands: new items, delete, mark, colours, expand and collapse.
#include "ui/MainWindow.h"

#include "support/TextUtils.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "ui/logic/NewItems.h"

#include <QTreeView>

namespace ordexa {

TExperimentItem* MainWindow::insertNew(const NewMenuEntry& entry, bool replace) {
    ExperimentItemPtr item = createNewItem(entry);
    if (!item)
        return nullptr;
    TExperimentItem* selected = focusedItem();
    TExperimentItem* placed = nullptr;
    if (replace) {
        if (!selected || refuseIfMeasured(selected))
            return nullptr;
        try {
            placed = replaceItem(*model_, selected, std::move(item));
        } catch (const EItemLocked& e) {
            prompter().showMessage(e.message(), PromptKind::Error);
            return nullptr;
        }
        if (placed)
            selectItem(placed);
        return placed;
    }
    try {
        if (entry.tag == NewItemTag::XPS)
            placed = placeNewSet(*model_, selected, std::move(item));
        else
            placed = placeNewItem(*model_, selected, std::move(item));
    } catch (const EItemLocked& e) {
        prompter().showMessage(e.message(), PromptKind::Error);
        return nullptr;
    }
    if (!placed)
        return nullptr;
    const QModelIndex index = model_->indexFromItem(placed);
    if (TExperimentItem* owner = model_->treeParent(placed))
        tree_->expand(model_->indexFromItem(owner));
    tree_->expand(index);
    selectItem(placed);
    updateViews();
    tree_->setFocus();
    // The new title is typed at once.
    if (isVisible())
        tree_->edit(index);
    return placed;
}

void MainWindow::deleteSelected() {
    std::vector<TExperimentItem*> items = selectedItems();
    if (items.empty())
        return;
    for (TExperimentItem* item : items)
        if (refuseIfMeasured(item))
            return;
    if (items.size() >= 2) {
        if (!prompter().askYesNo(
                "Are you sure to delete all this items from memory?\r\n(No files are deleted.)",
                PromptKind::Warning))
            return;
        // Deleting a parent frees its selected children too: they go first, deepest first.
        std::vector<TExperimentItem*> order = model_->allItems();
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            if (std::find(items.begin(), items.end(), *it) != items.end())
                model_->deleteItem(*it, false);
    } else {
        model_->deleteItem(items.front(), true);
    }
    updateViews();
}

void MainWindow::toggleMark() {
    TExperimentItem* item = focusedItem();
    if (!item)
        return;
    paintState_.markedItem = paintState_.markedItem == item ? nullptr : item;
    tree_->viewport()->update();
}

void MainWindow::autoColorizeChildren() {
    if (TExperimentItem* item = focusedItem()) {
        item->colorize(true, true, false);
        tree_->viewport()->update();
        updateViews();
    }
}

void MainWindow::expandChildren(bool expand) {
    const QModelIndex index = tree_->currentIndex();
    if (!index.isValid())
        return;
    if (expand) {
        tree_->expandRecursively(index);
    } else {
        std::function<void(const QModelIndex&)> collapseAll = [&](const QModelIndex& i) {
            for (int r = 0; r < model_->rowCount(i); ++r)
                collapseAll(model_->index(r, 0, i));
            tree_->collapse(i);
        };
        collapseAll(index);
        tree_->expand(index);
    }
}

} // namespace ordexa
