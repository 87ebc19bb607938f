// The main window's item commands: new items, delete, mark, expand and collapse, conversions.
#include "ui/MainWindow.h"

#include "data/XPD.h"
#include "formats/FolderToPreConversion.h"
#include "support/TextUtils.h"
#include "ui/FolderConversionForm.h"
#include "ui/TreeActions.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "ui/logic/TreeEditing.h"
#include "workspace/NewItems.h"
#include "workspace/Workspace.h"

#include <QTreeView>

namespace ordexa {

// With replace set, the focused item is turned in place into the entry's kind. Otherwise the
// workspace places a new item relative to the focused one, which may be null. The result is the
// placed item, or null when nothing was placed or the workspace threw; a thrown error is shown
// first.
TExperimentItem* MainWindow::insertNew(const NewMenuEntry& entry, bool replace) {
    TExperimentItem* selected = focusedItem();
    TExperimentItem* placed = nullptr;
    if (replace) {
        // Changing needs an item to change, and it stops when refuseIfMeasured refuses the focused
        // item.
        if (!selected || refuseIfMeasured(selected))
            return nullptr;
        try {
            placed = workspace_.changeItemTo(*selected, entry);
        } catch (const EOrdexaError& e) {
            prompter().showMessage(e.message(), PromptKind::Error);
            return nullptr;
        }
        if (placed) {
            // The placed item's document is recorded as changed in its history before the item is
            // selected.
            history_->changed(documentOf(*placed));
            selectItem(placed);
        }
        return placed;
    }
    try {
        placed = workspace_.insertNew(entry, selected);
    } catch (const EOrdexaError& e) {
        prompter().showMessage(e.message(), PromptKind::Error);
        return nullptr;
    }
    if (!placed)
        return nullptr;
    history_->changed(documentOf(*placed));
    const QModelIndex index = model_->indexFromItem(placed);
    // Both the owner and the new item are expanded, so the new node shows in place with any
    // children it got.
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
    treeActions_->deleteSelected();
}

void MainWindow::toggleMark() {
    TExperimentItem* item = focusedItem();
    if (!item)
        return;
    // Marking the marked item again clears the mark. The single pointer means at most one item is
    // marked at a time.
    paintState_.markedItem = paintState_.markedItem == item ? nullptr : item;
    tree_->viewport()->update();
}

void MainWindow::convertToPrmResolved() {
    TExperimentItem* focused = focusedItem();
    if (!focused)
        return;
    TFolderToPreConversion conversion;
    // The lambda lets the conversion walk the tree children of the selected items through the
    // model.
    conversion.addFromItems(selectedItems(), [this](TExperimentItem* item) { return treeChildren(*model_, item); });
    conversion.analyzeInput();
    FolderConversionForm form(conversion, this);
    if (form.exec() != QDialog::Accepted)
        return;
    std::string hints;
    std::unique_ptr<TXPD> scan;
    try {
        // makeResult either returns null with its reasons in hints or throws; either way hints
        // ends up holding the text shown below.
        scan = conversion.makeResult(hints);
    } catch (const EOrdexaError& e) {
        hints = e.message();
    }
    if (!scan) {
        prompter().showMessage(hints, PromptKind::Error);
        return;
    }
    // Selection and view update happen only when the scan found a place.
    if (TExperimentItem* placed = placeConversion(*focused, std::move(scan))) {
        selectItem(placed);
        updateViews();
    }
}

// Puts the scan beside focused under the undo text given. Returns null after showing a message
// when the workspace throws and also when it finds no place.
TExperimentItem* MainWindow::placeConversion(TExperimentItem& focused, std::unique_ptr<TXPD> scan) {
    TExperimentItem* placed = nullptr;
    try {
        placed = workspace_.placeBeside(focused, std::move(scan), "Convert to prm-resolved experiment");
    } catch (const EOrdexaError& e) {
        prompter().showMessage(e.message(), PromptKind::Error);
        return nullptr;
    }
    if (!placed) {
        prompter().showMessage("No place in the tree takes the scan.", PromptKind::Error);
        return nullptr;
    }
    history_->changed(documentOf(*placed));
    // The parent is expanded so the new item is visible.
    if (TExperimentItem* parent = model_->treeParent(placed))
        tree_->expand(model_->indexFromItem(parent));
    return placed;
}

} // namespace ordexa
