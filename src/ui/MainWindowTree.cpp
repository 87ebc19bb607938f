// The main window's tree commands: clipboard, delete, drag and drop, Alt+Up/Down, selecting by name,
// path and search, numbering titles and colouring children. Every change of the tree is a command of
// the document's history (Edit > Undo); the rules are in logic/TreeEditing.
#include "ui/MainWindow.h"

#include "data/CommandGroup.h"
#include "data/DocumentCommands.h"
#include "data/ExperimentFolder.h"
#include "data/InsertItemCommand.h"
#include "data/TreeCommands.h"
#include "support/Config.h"
#include "support/Errors.h"
#include "formats/ITXImport.h"
#include "support/TextLines.h"
#include "data/DetectorNLCorrection.h"
#include "data/XPSRegion.h"
#include "support/TextUtils.h"
#include "ui/DetectorNLCorrectionForm.h"
#include "ui/FitView.h"
#include "ui/GuiPrompter.h"
#include "ui/MergeForm.h"
#include "ui/MultiSetForm.h"
#include "data/XPD.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "workspace/Workspace.h"
#include "workspace/MultiSet.h"
#include "ui/logic/TreeEditing.h"
#include "workspace/TreePlans.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragMoveEvent>
#include <QFormLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>

namespace ordexa {

namespace {

// MIME type of an internal drag. It carries no data: the dragged item is held in dragged_ while
// the drag runs.
constexpr const char* kItemMime = "application/x-ordexa-tree-item";

enum class TextOp { Cut, Copy, Paste };

// The text box with the focus, if one has it: Cut, Copy and Paste then work on its text.
bool forwardToTextBox(TextOp op) {
    // The three editor types share cut, copy and paste but not a base class that declares them, so
    // a generic lambda serves all three. True means the text box took the operation and the tree
    // command must be skipped.
    QWidget* focus = QApplication::focusWidget();
    auto apply = [op](auto* e) {
        switch (op) {
        case TextOp::Cut: e->cut(); break;
        case TextOp::Copy: e->copy(); break;
        case TextOp::Paste: e->paste(); break;
        }
        return true;
    };
    if (auto* e = qobject_cast<QLineEdit*>(focus))
        return apply(e);
    if (auto* e = qobject_cast<QTextEdit*>(focus))
        return apply(e);
    if (auto* e = qobject_cast<QPlainTextEdit*>(focus))
        return apply(e);
    return false;
}

} // namespace

// The lambda holds the model pointer rather than the window, so it works for as long as the model
// lives.
TreeParentOf MainWindow::treeParentOf() const {
    return [model = model_](const TExperimentItem& item) { return model->treeParent(&item); };
}

// Stops at the first item refuseIfMeasured refuses. True means the command must not go ahead.
bool MainWindow::refuseIfBusy(const std::vector<TExperimentItem*>& items) {
    // A running fit refuses there too; an item only shown in the fit window may go, the window lets go
    // of it first.
    for (TExperimentItem* item : items)
        if (refuseIfMeasured(item))
            return true;
    return false;
}

// Asks once for each valid XPD parent of the items, so several children of one XPD share a single
// question. Items under another kind of parent, or with none, pass without a question. A No
// returns false at once, and later parents are not asked.
bool MainWindow::askScanDataLoss(const std::vector<TExperimentItem*>& items) {
    std::vector<const TExperimentItem*> asked;
    for (TExperimentItem* item : items) {
        const TExperimentItem* parent = model_->treeParent(item);
        if (!parent || parent->kind() != ItemKind::XPD || !parent->valid ||
            std::find(asked.begin(), asked.end(), parent) != asked.end())
            continue;
        asked.push_back(parent);
        if (!prompter().askYesNo("This will clear all data! Continue?", PromptKind::Warning))
            return false;
    }
    return true;
}

// Removes the items as one undoable workspace step with the undo text given. Returns whether
// anything left the tree. The undo actions and views are refreshed in every case.
bool MainWindow::removeItems(std::vector<TExperimentItem*> items, const std::string& text) {
    if (items.empty())
        return false;
    // Undo serves the documents the items leave, which are known only while they are in the tree.
    TExperimentItem* document = nullptr;
    // The last item that has a document decides lastDocument_.
    for (TExperimentItem* item : items)
        if (TExperimentItem* d = documentOf(*item))
            document = d;
    if (document)
        lastDocument_ = document;
    bool done = false;
    try {
        done = workspace_.removeItems(items, text);
    } catch (const EOrdexaError& e) {
        // Another document's part may have gone before the refusal.
        done = std::any_of(items.begin(), items.end(), [this](TExperimentItem* i) { return !model_->contains(i); });
        prompter().showMessage(e.message(), PromptKind::Error);
    }
    updateUndoActions();
    updateViews();
    return done;
}

// Runs a workspace command for the item's document. An error becomes a message and false, and the
// undo actions are refreshed either way.
bool MainWindow::runAction(TExperimentItem& item, const std::function<bool()>& action) {
    if (TExperimentItem* document = documentOf(item))
        lastDocument_ = document;
    bool done = false;
    try {
        done = action();
    } catch (const EOrdexaError& e) {
        prompter().showMessage(e.message(), PromptKind::Error);
    }
    updateUndoActions();
    return done;
}

// --- clipboard -------------------------------------------------------------------------------------

void MainWindow::copySelected() {
    if (forwardToTextBox(TextOp::Copy))
        return;
    const std::vector<TExperimentItem*> items = selectedItems();
    if (items.empty())
        return;
    // The items are put on the clipboard as the text copyText writes for them.
    QApplication::clipboard()->setText(QString::fromStdString(workspace_.copyText(items)));
}

void MainWindow::cutSelected() {
    if (forwardToTextBox(TextOp::Cut))
        return;
    // A child of a selected folder goes with the folder: it is neither written twice nor removed twice.
    std::vector<TExperimentItem*> items = topMostItems(selectedItems(), treeParentOf());
    // The busy check and the data-loss question come before anything is written or removed.
    if (items.empty() || refuseIfBusy(items) || !askScanDataLoss(items))
        return;
    // The text is made while the items still exist, and the clipboard receives it only when the
    // removal succeeded.
    const std::string text = workspace_.copyText(items);
    if (removeItems(items, "Cut"))
        QApplication::clipboard()->setText(QString::fromStdString(text));
}

void MainWindow::paste(bool after) {
    if (forwardToTextBox(TextOp::Paste))
        return;
    const QString clip = QApplication::clipboard()->text();
    if (clip.trimmed().isEmpty())
        return;
    // Trimmed, so blank lines around the text do not reach the parsers.
    const std::string text = clip.trimmed().toStdString();
    std::vector<ExperimentItemPtr> items;
    try {
        // An error in the item sections stops the paste and shows its message.
        items = itemsFromText(text);
    } catch (const EOrdexaError& e) {
        prompter().showMessage(e.message(), PromptKind::Error);
        return;
    }
    if (items.empty()) {
        // No item sections: the text may be a table or Igor text.
        items = importClipboardText(text);
        if (items.empty()) {
            // After a cancelled import nothing more is said.
            if (!cancelledImport_)
                prompter().showMessage("Nothing to paste", PromptKind::Information);
            return;
        }
    }
    // The focused item is the target and may be null; after places the items beside it rather than
    // into it.
    pasteItems(std::move(items), focusedItem(), after);
}

// Pastes the parsed items relative to target. The plan is computed on raw pointers before the
// items are moved into the workspace.
void MainWindow::pasteItems(std::vector<ExperimentItemPtr> items, TExperimentItem* target, bool after) {
    std::vector<const TExperimentItem*> raw;
    for (const auto& i : items)
        raw.push_back(i.get());
    // The fit window lets go of an item only it shows before the paste changes its parent.
    const PastePlan plan = planPaste(workspace_, target, after, raw);
    // Only the parent that will receive the items is checked, and only when the plan says the
    // paste can happen.
    if (plan.possible && plan.parent && refuseIfBusy({plan.parent}))
        return;
    TWorkspace::TPasteResult pasted;
    try {
        pasted = workspace_.paste(std::move(items), target, after);
    } catch (const EOrdexaError& e) {
        prompter().showMessage(e.message(), PromptKind::Error);
        updateUndoActions();
        return;
    }
    if (pasted.placed.empty())
        return;
    // pasted.parent is read only after placed was found non-empty.
    lastDocument_ = documentOf(*pasted.parent);
    updateUndoActions();
    // pasted.select is selected first, which expands its ancestors; the last placed item then
    // becomes the selection.
    if (pasted.select)
        selectItem(pasted.select);
    // Items pasted as children need their parent expanded to be seen.
    if (pasted.asChildren)
        tree_->expand(model_->indexFromItem(pasted.parent));
    selectItem(pasted.placed.back());
    tree_->setFocus();
    updateViews();
}

// Resets the shared ITX importer and reads the text as one table. Returns at most one item, and
// none on cancel, on an error or when the text is not a table.
std::vector<ExperimentItemPtr> MainWindow::importClipboardText(const std::string& text) {
    std::vector<ExperimentItemPtr> out;
    // Cleared on every call, so paste() sees only this import's cancel.
    cancelledImport_ = false;
    TITXImport& import = itxImport();
    import.reset(1);
    try {
        if (ExperimentItemPtr item = import.runText(splitLines(text)))
            out.push_back(std::move(item));
    } catch (const EImportCancelled&) {
        // Cancelled: nothing is pasted, and nothing is to be said.
        cancelledImport_ = true;
    } catch (const EOrdexaError& e) {
        // Text that is no table either has nothing to paste; the caller says so.
        if (e.message() != "No numeric columns found")
            prompter().showMessage(e.message(), PromptKind::Error);
    }
    return out;
}

// --- delete ----------------------------------------------------------------------------------------

void MainWindow::deleteSelected() {
    std::vector<TExperimentItem*> selected = selectedItems();
    if (selected.empty())
        return;
    if (refuseIfBusy(selected))
        return;
    // The two questions differ only in singular and plural.
    const char* question = selected.size() >= 2
                               ? "Are you sure to delete all this items from memory?\r\n(No files are deleted.)"
                               : "Are you sure to delete this item from memory?\r\n(No files are deleted.)";
    if (!prompter().askYesNo(question, PromptKind::Warning))
        return;
    // Deleting a parent takes its selected children along: they are not removed on their own.
    std::vector<TExperimentItem*> items = topMostItems(selected, treeParentOf());
    if (!askScanDataLoss(items))
        return;
    // With one item the undo text names it; e.g. an item titled Au gives "Delete Au".
    removeItems(items, items.size() == 1 ? "Delete " + items.front()->Title : "Delete items");
}

// --- drag and drop ---------------------------------------------------------------------------------

bool MainWindow::dropItem(TExperimentItem* dragged, TExperimentItem* target, bool copy) {
    // canDrop is checked again because this runs on a later turn of the event loop, after the drag
    // has ended.
    if (!dragged || !target || !canDrop(workspace_, *dragged, target, copy))
        return false;
    // A copy leaves the dragged item where it is, so only the target is checked; a move touches
    // both.
    if (refuseIfBusy(copy ? std::vector<TExperimentItem*>{target} : std::vector<TExperimentItem*>{dragged, target}))
        return false;
    TExperimentItem* result = nullptr;
    try {
        result = workspace_.drop(*dragged, *target, copy);
    } catch (const EOrdexaError& e) {
        prompter().showMessage(e.message(), PromptKind::Error);
    }
    // The undo actions are refreshed even when the drop failed.
    updateUndoActions();
    if (!result)
        return false;
    lastDocument_ = documentOf(*result);
    selectItem(result);
    updateViews();
    return true;
}

// Event filter for the tree viewport; true means the event was handled. A press stores the start
// point, and a move far enough starts a drag of the row under that point. Enter and move events
// take only this window's MIME type and only while dragged_ is set. A drop defers the change to
// the event loop.
bool MainWindow::treeDragEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Only the left button starts a drag.
        if (e->button() == Qt::LeftButton)
            dragStart_ = e->position().toPoint();
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // There is no drag while a line edit (the title editor) has the focus, or before the
        // pointer has moved startDragDistance in Manhattan length; e.g. with a distance of 10, a
        // move of (6,5) gives 11 and starts a drag, while (4,5) gives 9 and does not.
        if (!(e->buttons() & Qt::LeftButton) || qobject_cast<QLineEdit*>(QApplication::focusWidget()) ||
            (e->position().toPoint() - dragStart_).manhattanLength() < QApplication::startDragDistance())
            break;
        const QModelIndex index = tree_->indexAt(dragStart_);
        TExperimentItem* item = model_->itemFromIndex(index);
        if (!item)
            break;
        // The dragged node is the only selected one while it travels.
        tree_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        dragged_ = item;
        // QDrag takes ownership of the MIME data.
        auto* drag = new QDrag(tree_);
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(kItemMime), QByteArray());
        drag->setMimeData(data);
        hideTreeSelection(true);
        // exec blocks until the drop or the cancel; move is the default action, and Ctrl turns it
        // into a copy. The selection highlight is hidden meanwhile, then restored, and dragged_ is
        // cleared after exec returns.
        drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
        hideTreeSelection(false);
        dragged_ = nullptr;
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        if (!e->mimeData()->hasFormat(QString::fromLatin1(kItemMime)) || !dragged_)
            return false;
        const bool copy = e->modifiers() & Qt::ControlModifier;
        TExperimentItem* target = model_->itemFromIndex(tree_->indexAt(e->position().toPoint()));
        // DragEnter is always accepted so the view keeps sending DragMove events. Each move then
        // checks canDrop for the row under the pointer.
        if (event->type() == QEvent::DragEnter || canDrop(workspace_, *dragged_, target, copy)) {
            e->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
            e->accept();
        } else {
            e->ignore();
        }
        // Returning true keeps the tree view's own drag handling out.
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        if (!e->mimeData()->hasFormat(QString::fromLatin1(kItemMime)) || !dragged_)
            return false;
        const bool copy = e->modifiers() & Qt::ControlModifier;
        TExperimentItem* target = model_->itemFromIndex(tree_->indexAt(e->position().toPoint()));
        // The item is copied now because dragged_ is cleared as soon as exec returns, before the
        // timer fires.
        TExperimentItem* item = dragged_;
        // The drop ends the drag before the tree changes under it.
        QTimer::singleShot(0, this, [this, item, target, copy] {
            // Either item may have left the tree by the time the timer fires, and then nothing
            // happens.
            if (model_->contains(item) && model_->contains(target))
                dropItem(item, target, copy);
        });
        e->acceptProposedAction();
        return true;
    }
    default:
        break;
    }
    return false;
}

// Makes the selection invisible by painting Highlight as Base and HighlightedText as Text in every
// colour group, keeping the palette it had for the restore. A repeated call with the same value
// does nothing, so the saved palette is never overwritten with the plain one.
void MainWindow::hideTreeSelection(bool hide) {
    if (hide == selectionHidden_)
        return;
    selectionHidden_ = hide;
    if (hide) {
        treePaletteWasSet_ = tree_->testAttribute(Qt::WA_SetPalette);
        treePalette_ = tree_->palette();
        QPalette plain = treePalette_;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            plain.setColor(group, QPalette::Highlight, treePalette_.color(group, QPalette::Base));
            plain.setColor(group, QPalette::HighlightedText, treePalette_.color(group, QPalette::Text));
        }
        tree_->setPalette(plain);
    } else {
        // A tree that followed the application's palette follows it again.
        tree_->setPalette(treePaletteWasSet_ ? treePalette_ : QPalette());
    }
    tree_->viewport()->update();
}

// --- keyboard moves --------------------------------------------------------------------------------

void MainWindow::moveSelectedSiblings(bool up) {
    const std::vector<TExperimentItem*> selected = selectedItems();
    TExperimentItem* focused = focusedItem();
    // When planSiblingMoves finds nothing to move, the command ends here without a busy message.
    if (planSiblingMoves(workspace_, selected, focused, up).empty() || refuseIfBusy(selected))
        return;
    if (!runAction(*focused, [&] { return workspace_.moveSiblings(selected, focused, up); }))
        return;
    // The moved nodes stay selected, collapsed.
    QItemSelection selection;
    for (TExperimentItem* item : selected) {
        const QModelIndex index = model_->indexFromItem(item);
        // Each moved node is collapsed and selected again.
        tree_->collapse(index);
        selection.select(index, index);
    }
    tree_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate makes the focused item current while keeping the selection just made.
    tree_->selectionModel()->setCurrentIndex(model_->indexFromItem(focused), QItemSelectionModel::NoUpdate);
}

// A top-level item has no tree parent, so it selects nothing.
void MainWindow::selectAllSiblings() {
    TExperimentItem* item = focusedItem();
    TExperimentItem* parent = item ? model_->treeParent(item) : nullptr;
    if (!parent)
        return;
    setSelection(treeChildren(*model_, parent), item);
}

// --- selecting -------------------------------------------------------------------------------------

void MainWindow::setSelection(const std::vector<TExperimentItem*>& items, TExperimentItem* current) {
    // Items not in the tree are skipped. A null current leaves the current index as it was.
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

// Adds the items itemsWithSameName returns to the present selection, or removes them from it. With
// visibleOnly, only items whose ancestors are all expanded count.
void MainWindow::selectSameName(bool visibleOnly, bool sameExperiment, bool select) {
    TExperimentItem* focused = focusedItem();
    if (!focused)
        return;
    std::function<bool(const TExperimentItem&)> visible;
    if (visibleOnly)
        visible = [this](const TExperimentItem& item) {
            for (const TExperimentItem* p = model_->treeParent(&item); p; p = model_->treeParent(p))
                if (!tree_->isExpanded(model_->indexFromItem(p)))
                    return false;
            return true;
        };
    const std::vector<TExperimentItem*> named = itemsWithSameName(*model_, *focused, sameExperiment, visible);
    std::vector<TExperimentItem*> result = selectedItems();
    for (TExperimentItem* item : named) {
        const auto it = std::find(result.begin(), result.end(), item);
        if (select && it == result.end())
            result.push_back(item);
        else if (!select && it != result.end())
            result.erase(it);
    }
    // On deselect the current index is not moved, since the focused item may itself have left the
    // selection.
    setSelection(result, select ? focused : nullptr);
}

void MainWindow::selectByPath() {
    bool ok = false;
    // The last path used, or an empty string when none is stored.
    const QString last = QString::fromStdString(getDefault("Tree", "LastSelectByPath", std::string()));
    const QString path = QInputDialog::getText(this, QStringLiteral("Select item by path"), QStringLiteral("path"),
                                               QLineEdit::Normal, last, &ok);
    if (!ok)
        return;
    selectByPathText(path.toStdString());
}

void MainWindow::selectByPathText(const std::string& path) {
    try {
        setDefault("Tree", "LastSelectByPath", path);
    } catch (const EOrdexaError&) {
        // The path is still looked up when the settings cannot keep it.
    }
    // Looked up among the model's roots; a path that finds nothing clears the selection.
    TExperimentItem* item = pathToExpItem(path, nullptr, &model_->roots());
    if (item)
        selectItem(item);
    else
        tree_->selectionModel()->clearSelection();
    updateViews();
}

void MainWindow::findItemsWith(const FindOptions& options) {
    // findItems gets the present selection and the focused item, so its result can deselect or
    // toggle as well as select.
    setSelection(findItems(*model_, options, selectedItems(), focusedItem()), nullptr);
}

void MainWindow::findItemsDialog() {
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Find options"));
    auto* form = new QFormLayout(&dialog);
    // Edits findOptions_ in place, so the dialog opens with the values used last time.
    FindOptions& o = findOptions_;
    struct Field {
        const char* label;
        int* value;
        int max;
    };
    // Each row binds a spin box to an int field of the options and gives its upper bound; e.g.
    // Type ranges from 0 to 3.
    const Field fields[] = {{"Find where: 0=anywhere, 1=this experiment, 2=subitems", &o.where, 2},
                            {"Type: 0=all, 1=folder, 2=region, 3=xpd", &o.type, 3},
                            {"Field: 0=title, 1=notes, 2=path", &o.field, 2},
                            {"Field should: 0=match, 1=include, 2=begin, 3=end with ...", &o.should, 3}};
    std::vector<QSpinBox*> boxes;
    for (const Field& f : fields) {
        auto* box = new QSpinBox(&dialog);
        box->setRange(0, f.max);
        box->setValue(*f.value);
        form->addRow(QString::fromLatin1(f.label), box);
        boxes.push_back(box);
    }
    auto* text = new QLineEdit(QString::fromStdString(o.text), &dialog);
    form->addRow(QStringLiteral("Search string:"), text);
    auto* caseBox = new QSpinBox(&dialog);
    caseBox->setRange(0, 1);
    caseBox->setValue(o.caseSensitive);
    form->addRow(QStringLiteral("Case 0=non-sensitive, 1=sensitive"), caseBox);
    auto* what = new QSpinBox(&dialog);
    what->setRange(0, 3);
    what->setValue(o.what);
    form->addRow(QStringLiteral("What than: 0=select, 1=deselect, 2=toggle, 3=select only found"), what);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Values are written back only on OK. The boxes and fields are in the same order.
    for (std::size_t i = 0; i < boxes.size(); ++i)
        *fields[i].value = boxes[i]->value();
    o.text = text->text().toStdString();
    o.caseSensitive = caseBox->value();
    o.what = what->value();
    findItemsWith(o);
}

// --- titles and colours ----------------------------------------------------------------------------

void MainWindow::enumerate(int tag) {
    TExperimentItem* selected = focusedItem();
    if (!selected)
        return;
    int first = 1;
    // Bit 4 of tag, set in the removal entries 5 and 7, skips the question, and first stays 1.
    if (!(tag & 4)) {
        bool ok = false;
        const QString text = QInputDialog::getText(this, QStringLiteral("Enumeration"),
                                                   QStringLiteral("Type first number"), QLineEdit::Normal,
                                                   QStringLiteral("1"), &ok);
        if (!ok)
            return;
        // A text that is not a number, such as "a", ends the command without a message.
        first = text.trimmed().toInt(&ok);
        if (!ok)
            return;
    }
    enumerateFrom(*selected, tag, first);
}

void MainWindow::enumerateFrom(TExperimentItem& selected, int tag, int first) {
    // The tree is repainted only when the workspace reports a change.
    if (runAction(selected, [&] { return workspace_.enumerate(selected, tag, first); }))
        model_->repaintAll();
}

void MainWindow::autoColorizeChildren() {
    TExperimentItem* item = focusedItem();
    if (!item)
        return;
    // The repaint and the view update follow whether or not anything changed.
    runAction(*item, [&] { return workspace_.autoColorize(*item); });
    tree_->viewport()->update();
    updateViews();
}

} // namespace ordexa

namespace ordexa {

// --- menus and keys --------------------------------------------------------------------------------

void MainWindow::buildTreeActions() {
    // treeOnly actions belong to the tree and use WidgetShortcut, so their keys (Alt+Up, Ctrl+A)
    // act only while the tree has the focus. The others belong to the window. Every action is kept
    // in treeActions_, where addTreeCommands finds it by its caption.
    auto add = [this](const QString& text, const QKeySequence& key, std::function<void()> run, bool treeOnly) {
        auto* a = new QAction(text, treeOnly ? static_cast<QObject*>(tree_) : this);
        if (!key.isEmpty())
            a->setShortcut(key);
        if (treeOnly) {
            a->setShortcutContext(Qt::WidgetShortcut);
            tree_->addAction(a);
        }
        connect(a, &QAction::triggered, this, std::move(run));
        treeActions_.push_back(a);
        return a;
    };
    // Cut, Copy and Paste use the platform's standard keys; forwardToTextBox lets them serve text
    // boxes too.
    add(QStringLiteral("Cu&t"), QKeySequence::Cut, [this] { cutSelected(); }, false);
    add(QStringLiteral("&Copy"), QKeySequence::Copy, [this] { copySelected(); }, false);
    add(QStringLiteral("&Paste (into)"), QKeySequence::Paste, [this] { paste(false); }, false);
    add(QStringLiteral("Paste &after"), QKeySequence(QStringLiteral("Ctrl+Shift+V")), [this] { paste(true); }, false);
    add(QStringLiteral("Move up"), QKeySequence(QStringLiteral("Alt+Up")), [this] { moveSelectedSiblings(true); }, true);
    add(QStringLiteral("Move down"), QKeySequence(QStringLiteral("Alt+Down")), [this] { moveSelectedSiblings(false); },
        true);
    add(QStringLiteral("Select siblings"), QKeySequence(QStringLiteral("Ctrl+A")), [this] { selectAllSiblings(); },
        true);
    // The viewport receives drag events, which eventFilter hands to treeDragEvent.
    tree_->viewport()->setAcceptDrops(true);
    tree_->viewport()->installEventFilter(this);
}

// Matches the whole caption, & mnemonic included, and returns null when none matches.
static QAction* findTreeAction(const std::vector<QAction*>& actions, const char* text) {
    for (QAction* a : actions)
        if (a->text() == QLatin1String(text))
            return a;
    return nullptr;
}

void MainWindow::addTreeCommands(QMenu& menu) {
    const bool any = focusedItem() != nullptr;
    // These captions must equal the ones given in buildTreeActions.
    for (const char* text : {"Cu&t", "&Copy", "&Paste (into)", "Paste &after"}) {
        QAction* a = findTreeAction(treeActions_, text);
        // The paste entries stay enabled when nothing is focused, so a paste can go into an empty
        // tree.
        a->setEnabled(any || QString::fromLatin1(text).startsWith(QLatin1String("&Paste")));
        menu.addAction(a);
    }
    menu.addAction(QStringLiteral("Copy path(s)"), this, &MainWindow::copyPaths)->setEnabled(any);
    menu.addSeparator();
    for (bool select : {true, false}) {
        QMenu* sub = menu.addMenu(select ? QStringLiteral("Select") : QStringLiteral("Deselect"));
        sub->setEnabled(any);
        sub->addAction(QStringLiteral("All items with same name"), this,
                       [this, select] { selectSameName(false, false, select); });
        sub->addAction(QStringLiteral("Visible items with same name"), this,
                       [this, select] { selectSameName(true, false, select); });
        sub->addAction(QStringLiteral("All in current experiment"), this,
                       [this, select] { selectSameName(false, true, select); });
        sub->addAction(QStringLiteral("Visible in current experiment"), this,
                       [this, select] { selectSameName(true, true, select); });
    }
    menu.addAction(QStringLiteral("Select by path ..."), this, &MainWindow::selectByPath);
    menu.addAction(QStringLiteral("Find items ..."), this, &MainWindow::findItemsDialog);
    QMenu* numbers = menu.addMenu(QStringLiteral("Enumerate"));
    numbers->setEnabled(any);
    // Read from the captions as bits: 1 numbers all children rather than only groups and folders,
    // 2 goes on over the siblings from here down, and 4 removes numbers; e.g. 3 numbers all
    // siblings from here down.
    const std::pair<const char*, int> entries[] = {{"All (direct children)", 1},
                                                   {"Groups/folders (direct children)", 0},
                                                   {"All siblings from here down", 3},
                                                   {"Sibling groups/folders from here down", 2},
                                                   {"Remove from direct children", 5},
                                                   {"Remove from here down", 7}};
    for (const auto& [text, tag] : entries) {
        // A plain copy for the lambda to capture by value.
        const int t = tag;
        numbers->addAction(QString::fromLatin1(text), this, [this, t] { enumerate(t); });
    }
    menu.addAction(QStringLiteral("Set to all items ..."), this, [this] { setToAllItems(); })->setEnabled(any);
    TExperimentItem* focused = focusedItem();
    menu.addAction(QStringLiteral("Merge data with ..."), this, &MainWindow::mergeDataWith)
        ->setEnabled(focused && focused->kind() == ItemKind::XPD);
}

// Opens the merge form for the focused XPD. The form's callback runs the merge as a workspace
// action on that item's document.
void MainWindow::mergeDataWith() {
    TExperimentItem* item = focusedItem();
    if (!item || item->kind() != ItemKind::XPD || refuseIfBusy({item}))
        return;
    // The cast to TXPD relies on the kind check above.
    TMergeForm form(static_cast<TXPD&>(*item), *model_,
                    [this, item](const TXPD& source, const TScanMerge& merge) {
                        return runAction(*item, [&] {
                            workspace_.mergeScans(static_cast<TXPD&>(*item), source, merge);
                            return true;
                        });
                    },
                    this);
    form.exec();
    updateViews();
}

// Tree viewport events go to the drag handling first. A Close of the fit view is noted and still
// passed on.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (tree_ && watched == tree_->viewport() && treeDragEvent(event))
        return true;
    if (watched == fitView_ && event->type() == QEvent::Close)
        fitViewClosed();
    return QMainWindow::eventFilter(watched, event);
}

// --- set to all items ------------------------------------------------------------------------------

bool MainWindow::setToAllItems(std::vector<TExperimentItem*> items) {
    // An empty list means the present selection.
    if (items.empty())
        items = selectedItems();
    if (items.empty() || refuseIfBusy(items))
        return false;
    MultiSetValues values;
    bool detector = false;
    {
        TMultiSetForm form(lastColor_, this);
        if (form.exec() != QDialog::Accepted)
            return false;
        // The values are copied out before the form is destroyed at the end of the block.
        values = form.values();
        detector = form.detectorCorrection();
    }
    // A chosen colour becomes the form's starting colour next time.
    if (values.color)
        lastColor_ = *values.color;
    std::function<std::unique_ptr<TDetectorNLCorrection>()> correct;
    // The correction is built only when the workspace asks for it. It captures items by reference,
    // so it must run before this method returns.
    if (detector)
        correct = [this, &items]() -> std::unique_ptr<TDetectorNLCorrection> {
            auto correction = std::make_unique<TDetectorNLCorrection>();
            for (TExperimentItem* item : items)
                if (item->kind() == ItemKind::Region)
                    correction->addRegion(static_cast<TXPSRegion*>(item));
            // Without regions a message is shown and null is returned.
            if (correction->regions.empty()) {
                prompter().showMessage("No regions selected - no detector correction performed.", PromptKind::Error);
                return nullptr;
            }
            DetectorNLCorrectionForm dialog(*correction, this);
            if (dialog.exec() != QDialog::Accepted)
                return nullptr;
            return correction;
        };
    const bool changed = applySetToAll(values, items, correct);
    updateViews();
    return changed;
}

bool MainWindow::applySetToAll(const MultiSetValues& values, const std::vector<TExperimentItem*>& items,
                               const std::function<std::unique_ptr<TDetectorNLCorrection>()>& correction) {
    if (items.empty() || refuseIfBusy(items))
        return false;
    // The first item's document is the one the action is recorded for.
    const bool changed = runAction(*items.front(), [&] { return workspace_.setToAll(values, items, correction); });
    model_->repaintAll();
    return changed;
}

// --- changed documents -----------------------------------------------------------------------------

bool MainWindow::isChanged(const TExperimentItem& document) const {
    // A document with no history counts as unchanged.
    const TCommandStack* history = histories_->find(document);
    return history && !history->isClean();
}

std::vector<TExperimentItem*> MainWindow::changedDocuments() const {
    std::vector<TExperimentItem*> out;
    // Only root items are checked, since those are the documents.
    for (const auto& root : model_->roots())
        if (isChanged(*root))
            out.push_back(root.get());
    return out;
}

// Returns false to stop (Cancel or a failed save) and true to go on. A prompter that offers Save,
// Discard and Cancel can give all three answers; otherwise Yes saves, No discards, and there is no
// cancel.
bool MainWindow::saveChangedDocuments(const std::vector<TExperimentItem*>& documents) {
    if (documents.empty())
        return true;
    std::string text = documents.size() == 1 ? "This document has changed since it was saved:\r\r"
                                             : "These documents have changed since they were saved:\r\r";
    // Each line names the document and its file if it has one; e.g. a document Run stored as
    // run.exp gives "[Run] run.exp".
    for (const TExperimentItem* doc : documents)
        text += "[" + doc->Title + "]" + (doc->fileName.empty() ? std::string() : " " + doc->fileName.string()) + "\r";
    text += "\rSave the changes?";
    SaveAnswer answer = SaveAnswer::Discard;
    if (auto* ask = dynamic_cast<ISaveQuestion*>(&prompter()))
        answer = ask->askSaveDiscardCancel(text);
    else
        answer = prompter().askYesNo(text, PromptKind::Warning) ? SaveAnswer::Save : SaveAnswer::Discard;
    if (answer == SaveAnswer::Cancel)
        return false;
    if (answer == SaveAnswer::Discard)
        return true;
    for (TExperimentItem* doc : documents) {
        // A document that left the tree while the question was open is skipped.
        if (!model_->contains(doc))
            continue;
        const std::string ext = asciiLower(doc->fileName.extension().string());
        // Only a document already stored as .exp is saved in place as text; the extension is
        // compared in lower case, so .EXP counts too. Others go through Save As.
        if (!doc->fileName.empty() && ext == ".exp") {
            QString error;
            if (!saveItemTo(*doc, QString::fromStdString(doc->fileName.string()), TSaveForm::text, &error)) {
                prompter().showMessage("Error while saving [" + doc->Title + "]: " + error.toStdString(),
                                       PromptKind::Error);
                // The first failure stops the loop, and the documents after it are not saved.
                return false;
            }
        } else if (!saveAs(doc)) {
            return false;
        }
    }
    return true;
}

} // namespace ordexa

namespace ordexa {

// --- new items as steps of undo --------------------------------------------------------------------

} // namespace ordexa
