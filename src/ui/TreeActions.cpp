// The main window's commands on the tree's items (TreeActions.h): the window's questions, the
// clipboard and the drag around one workspace action each.
#include "ui/TreeActions.h"

#include "data/DetectorNLCorrection.h"
#include "data/TreeCommands.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "formats/FolderToPreConversion.h"
#include "formats/ITXImport.h"
#include "support/Config.h"
#include "support/Errors.h"
#include "support/TextLines.h"
#include "ui/DetectorNLCorrectionForm.h"
#include "ui/FolderConversionForm.h"
#include "ui/GuiPrompter.h"
#include "ui/MainWindow.h"
#include "ui/MergeForm.h"
#include "ui/MultiSetForm.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "workspace/MultiSet.h"
#include "workspace/NewItems.h"
#include "workspace/TreePlans.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDrag>
#include <QDragMoveEvent>
#include <QFormLayout>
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

#include <algorithm>

namespace ordexa {

namespace {

// The drag's format carries no data; the dragged item travels in dragged_. So only a drag started
// in this tree while dragged_ is set can be dropped here.
constexpr const char* kItemMime = "application/x-ordexa-tree-item";

enum class TextOp { Cut, Copy, Paste };

// The text box with the focus, if one has it: Cut, Copy and Paste then work on its text.
bool forwardToTextBox(TextOp op) {
    QWidget* focus = QApplication::focusWidget();
    // The generic lambda serves all three editor types, which share cut, copy and paste. It
    // returns true so the caller leaves the tree items alone.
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
    // No text box has focus, so the caller acts on the tree's items.
    return false;
}

} // namespace

TreeActions::TreeActions(MainWindow& window)
    : window_(window), model_(window.model()), tree_(*window.tree()), workspace_(window.workspace()) {
    buildActions();
}

// Stops at the first item the window refuses. A true result means the caller must change nothing.
bool TreeActions::refuseIfBusy(const std::vector<TExperimentItem*>& items) {
    // A running fit refuses there too; an item only shown in the fit window may go, the window lets go
    // of it first.
    for (TExperimentItem* item : items)
        if (window_.refuseIfMeasured(item))
            return true;
    return false;
}

bool TreeActions::askScanDataLoss(const std::vector<TExperimentItem*>& items) {
    // asked makes each valid XPD parent raise the warning once, even when several of its children
    // are in items. One No answer cancels the whole operation.
    std::vector<const TExperimentItem*> asked;
    for (TExperimentItem* item : items) {
        const TExperimentItem* parent = model_.treeParent(item);
        // Only items whose tree parent is a valid XPD scan raise the data-loss question.
        if (!parent || parent->kind() != ItemKind::XPD || !parent->valid ||
            std::find(asked.begin(), asked.end(), parent) != asked.end())
            continue;
        asked.push_back(parent);
        if (!window_.viewPrompter().askYesNo("This will clear all data! Continue?", PromptKind::Warning))
            return false;
    }
    return true;
}

bool TreeActions::removeItems(std::vector<TExperimentItem*> items, const std::string& text) {
    if (items.empty())
        return false;
    // Undo serves the documents the items leave, which are known only while they are in the tree.
    TExperimentItem* document = nullptr;
    for (TExperimentItem* item : items)
        if (TExperimentItem* d = window_.documentOf(*item))
            document = d;
    // This is called before removal, because documentOf finds a document only while the item is
    // still in the tree.
    window_.historyChanged(document);
    bool done = false;
    try {
        done = workspace_.removeItems(items, text);
    } catch (const EOrdexaError& e) {
        // Another document's part may have gone before the refusal.
        done = std::any_of(items.begin(), items.end(), [this](TExperimentItem* i) { return !model_.contains(i); });
        window_.viewPrompter().showMessage(e.message(), PromptKind::Error);
    }
    // A document that went is forgotten by then; the Edit menu follows what is left.
    window_.historyChanged(nullptr);
    window_.updateViews();
    return done;
}

// --- clipboard -------------------------------------------------------------------------------------

void TreeActions::copySelected() {
    if (forwardToTextBox(TextOp::Copy))
        return;
    const std::vector<TExperimentItem*> items = window_.selectedItems();
    if (items.empty())
        return;
    // copyText turns the items into the text that itemsFromText in paste reads back.
    QApplication::clipboard()->setText(QString::fromStdString(workspace_.copyText(items)));
}

void TreeActions::copyPaths() {
    QStringList paths;
    // Each selected item's path is taken from the model's roots, and the paths are joined one per
    // line with CRLF.
    for (TExperimentItem* item : window_.selectedItems())
        paths << QString::fromStdString(item->path(nullptr, &model_.roots()));
    QApplication::clipboard()->setText(paths.join(QStringLiteral("\r\n")));
}

void TreeActions::cutSelected() {
    if (forwardToTextBox(TextOp::Cut))
        return;
    // A child of a selected folder goes with the folder: it is neither written twice nor removed twice.
    std::vector<TExperimentItem*> items = topMostItems(window_.selectedItems(), workspace_.treeParentOf());
    if (items.empty() || refuseIfBusy(items) || !askScanDataLoss(items))
        return;
    // The text is taken before removal, since removed items can no longer be written. The
    // clipboard is set only when removeItems reports a change, so a refused cut leaves the
    // clipboard untouched.
    const std::string text = workspace_.copyText(items);
    if (removeItems(items, "Cut"))
        QApplication::clipboard()->setText(QString::fromStdString(text));
}

void TreeActions::paste(bool after) {
    if (forwardToTextBox(TextOp::Paste))
        return;
    const QString clip = QApplication::clipboard()->text();
    // A clipboard holding only whitespace does nothing and shows no message.
    if (clip.trimmed().isEmpty())
        return;
    const std::string text = clip.trimmed().toStdString();
    std::vector<ExperimentItemPtr> items;
    try {
        // An error in the item sections shows its message and ends the paste; table import is not
        // tried.
        items = itemsFromText(text);
    } catch (const EOrdexaError& e) {
        window_.viewPrompter().showMessage(e.message(), PromptKind::Error);
        return;
    }
    if (items.empty()) {
        // No item sections: the text may be a table or Igor text.
        items = importClipboardText(text);
        if (items.empty()) {
            // cancelledImport_, set by importClipboardText, tells a cancel apart from text that
            // gave nothing, so a cancel shows no message.
            if (!cancelledImport_)
                window_.viewPrompter().showMessage("Nothing to paste", PromptKind::Information);
            return;
        }
    }
    // The target is the focused item, which may be null. after chooses between pasting after it
    // and pasting into it.
    pasteItems(std::move(items), window_.focusedItem(), after);
}

void TreeActions::pasteItems(std::vector<ExperimentItemPtr> items, TExperimentItem* target, bool after) {
    std::vector<const TExperimentItem*> raw;
    for (const auto& i : items)
        raw.push_back(i.get());
    // The fit window lets go of an item only it shows before the paste changes its parent.
    const PastePlan plan = planPaste(workspace_, target, after, raw);
    // planPaste only predicts the parent. The busy check runs on that parent before
    // workspace_.paste changes anything, and an impossible plan skips the check.
    if (plan.possible && plan.parent && refuseIfBusy({plan.parent}))
        return;
    TPasteResult pasted;
    try {
        pasted = workspace_.paste(std::move(items), target, after);
    } catch (const EOrdexaError& e) {
        window_.viewPrompter().showMessage(e.message(), PromptKind::Error);
        // The undo state is refreshed even on failure, since the paste may have changed the tree
        // before the error.
        window_.historyChanged(nullptr);
        return;
    }
    // When nothing was placed there is no history update and the selection stays as it was.
    if (pasted.placed.empty())
        return;
    window_.historyChanged(window_.documentOf(*pasted.parent));
    // pasted.select is selected first and the last placed item after it, so the last placed item
    // ends up as the final selection.
    if (pasted.select)
        window_.selectItem(pasted.select);
    // The items went in as children, so their parent is expanded to show them.
    if (pasted.asChildren)
        tree_.expand(model_.indexFromItem(pasted.parent));
    window_.selectItem(pasted.placed.back());
    tree_.setFocus();
    window_.updateViews();
}

std::vector<ExperimentItemPtr> TreeActions::importClipboardText(const std::string& text) {
    std::vector<ExperimentItemPtr> out;
    cancelledImport_ = false;
    // One importer object serves every call, and it is reset here before the text is run through
    // it.
    TITXImport& import = itxImport();
    import.reset(1);
    try {
        // A null result from runText adds nothing, so out stays empty.
        if (ExperimentItemPtr item = import.runText(splitLines(text)))
            out.push_back(std::move(item));
    } catch (const EImportCancelled&) {
        // Cancelled: nothing is pasted, and nothing is to be said.
        cancelledImport_ = true;
    } catch (const EOrdexaError& e) {
        // Text that is no table either has nothing to paste; the caller says so.
        if (e.message() != "No numeric columns found")
            window_.viewPrompter().showMessage(e.message(), PromptKind::Error);
    }
    return out;
}

// --- delete ----------------------------------------------------------------------------------------

void TreeActions::deleteSelected() {
    std::vector<TExperimentItem*> selected = window_.selectedItems();
    if (selected.empty())
        return;
    if (refuseIfBusy(selected))
        return;
    // The question counts the selection as made, before topMostItems folds children into their
    // parents. Two or more items get the plural wording.
    const char* question = selected.size() >= 2
                               ? "Are you sure to delete all this items from memory?\r\n(No files are deleted.)"
                               : "Are you sure to delete this item from memory?\r\n(No files are deleted.)";
    if (!window_.viewPrompter().askYesNo(question, PromptKind::Warning))
        return;
    // Deleting a parent takes its selected children along: they are not removed on their own.
    std::vector<TExperimentItem*> items = topMostItems(selected, workspace_.treeParentOf());
    if (!askScanDataLoss(items))
        return;
    // The undo text names the item by its Title when exactly one remains after folding.
    removeItems(items, items.size() == 1 ? "Delete " + items.front()->Title : "Delete items");
}

// --- drag and drop ---------------------------------------------------------------------------------

bool TreeActions::dropItem(TExperimentItem* dragged, TExperimentItem* target, bool copy) {
    // The check runs again because this drop is carried out later, from a timer, when the tree may
    // have changed since the last DragMove.
    if (!dragged || !target || !canDrop(workspace_, *dragged, target, copy))
        return false;
    // A copy leaves the dragged item where it is, so only the target is checked. A move changes
    // both.
    if (refuseIfBusy(copy ? std::vector<TExperimentItem*>{target} : std::vector<TExperimentItem*>{dragged, target}))
        return false;
    TExperimentItem* result = nullptr;
    try {
        result = workspace_.drop(*dragged, *target, copy);
    } catch (const EOrdexaError& e) {
        window_.viewPrompter().showMessage(e.message(), PromptKind::Error);
    }
    // historyChanged runs even when the drop failed, with nullptr then, so the undo state follows
    // any partial change.
    window_.historyChanged(result ? window_.documentOf(*result) : nullptr);
    if (!result)
        return false;
    window_.selectItem(result);
    window_.updateViews();
    return true;
}

bool TreeActions::treeDragEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Only a left press records the start point; MouseMove measures from it.
        if (e->button() == Qt::LeftButton)
            dragStart_ = e->position().toPoint();
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // A drag starts only while the left button is held, no QLineEdit has focus (as during
        // title editing), and the pointer has moved far enough. A move 3 px right and 4 px down
        // has a Manhattan length of 7.
        if (!(e->buttons() & Qt::LeftButton) || qobject_cast<QLineEdit*>(QApplication::focusWidget()) ||
            (e->position().toPoint() - dragStart_).manhattanLength() < QApplication::startDragDistance())
            break;
        // The item under the press point is dragged, not the item under the current pointer.
        const QModelIndex index = tree_.indexAt(dragStart_);
        TExperimentItem* item = model_.itemFromIndex(index);
        if (!item)
            break;
        // The dragged node is the only selected one while it travels.
        tree_.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        dragged_ = item;
        auto* drag = new QDrag(&tree_);
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(kItemMime), QByteArray());
        drag->setMimeData(data);
        hideTreeSelection(true);
        // exec blocks in a nested loop until the drop or a cancel, and move is the default action.
        // The DragMove and Drop events reach treeDragEvent through the viewport filter meanwhile.
        drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
        hideTreeSelection(false);
        // Clearing dragged_ makes later drags carrying this format, even ones from elsewhere, be
        // refused.
        dragged_ = nullptr;
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        // Returning false passes drags that are not this tree's own to the normal handling.
        if (!e->mimeData()->hasFormat(QString::fromLatin1(kItemMime)) || !dragged_)
            return false;
        // Ctrl is read on every move, so pressing or releasing it switches between copy and move
        // during the drag.
        const bool copy = e->modifiers() & Qt::ControlModifier;
        TExperimentItem* target = model_.itemFromIndex(tree_.indexAt(e->position().toPoint()));
        // DragEnter is always accepted so DragMove events keep coming; each move then accepts or
        // refuses through canDrop.
        if (event->type() == QEvent::DragEnter || canDrop(workspace_, *dragged_, target, copy)) {
            e->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
            e->accept();
        } else {
            e->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        if (!e->mimeData()->hasFormat(QString::fromLatin1(kItemMime)) || !dragged_)
            return false;
        const bool copy = e->modifiers() & Qt::ControlModifier;
        TExperimentItem* target = model_.itemFromIndex(tree_.indexAt(e->position().toPoint()));
        TExperimentItem* item = dragged_;
        // The drop ends the drag before the tree changes under it.
        QTimer::singleShot(0, this, [this, item, target, copy] {
            // The item and target are captured as raw pointers and used only if the model still
            // contains both when the timer fires.
            if (model_.contains(item) && model_.contains(target))
                dropItem(item, target, copy);
        });
        // The drop is accepted at once. Whether dropItem succeeds is known only later, so the drag
        // reports the proposed action either way.
        e->acceptProposedAction();
        return true;
    }
    default:
        break;
    }
    return false;
}

void TreeActions::hideTreeSelection(bool hide) {
    // A repeated call with the same value returns here, so the saved palette is never overwritten
    // by the plain one.
    if (hide == selectionHidden_)
        return;
    selectionHidden_ = hide;
    if (hide) {
        // WA_SetPalette shows whether the tree had a palette of its own, or only followed the
        // application's.
        treePaletteWasSet_ = tree_.testAttribute(Qt::WA_SetPalette);
        treePalette_ = tree_.palette();
        QPalette plain = treePalette_;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            // In each colour group, Highlight takes the Base colour and HighlightedText takes the
            // Text colour, so selected rows look like all others.
            plain.setColor(group, QPalette::Highlight, treePalette_.color(group, QPalette::Base));
            plain.setColor(group, QPalette::HighlightedText, treePalette_.color(group, QPalette::Text));
        }
        tree_.setPalette(plain);
    } else {
        // A tree that followed the application's palette follows it again.
        tree_.setPalette(treePaletteWasSet_ ? treePalette_ : QPalette());
    }
    tree_.viewport()->update();
}

// --- keyboard moves --------------------------------------------------------------------------------

void TreeActions::moveSelectedSiblings(bool up) {
    const std::vector<TExperimentItem*> selected = window_.selectedItems();
    TExperimentItem* focused = window_.focusedItem();
    // The plan is checked before the busy check, and an empty plan ends the move without changing
    // anything.
    if (planSiblingMoves(workspace_, selected, focused, up).empty() || refuseIfBusy(selected))
        return;
    // When runAction returns false the selection is left as it was.
    if (!window_.runAction(*focused, [&] { return workspace_.moveSiblings(selected, focused, up); }))
        return;
    // The moved nodes stay selected, collapsed.
    QItemSelection selection;
    for (TExperimentItem* item : selected) {
        const QModelIndex index = model_.indexFromItem(item);
        tree_.collapse(index);
        selection.select(index, index);
    }
    tree_.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate moves the current index to the focused item without disturbing the selection just
    // set.
    tree_.selectionModel()->setCurrentIndex(model_.indexFromItem(focused), QItemSelectionModel::NoUpdate);
}

void TreeActions::selectAllSiblings() {
    TExperimentItem* item = window_.focusedItem();
    // A root item has no tree parent, so nothing is selected for it.
    TExperimentItem* parent = item ? model_.treeParent(item) : nullptr;
    if (!parent)
        return;
    window_.setSelection(treeChildren(model_, parent), item);
}

// --- selecting -------------------------------------------------------------------------------------

void TreeActions::selectSameName(bool visibleOnly, bool sameExperiment, bool select) {
    TExperimentItem* focused = window_.focusedItem();
    if (!focused)
        return;
    // When visibleOnly is false, visible stays an empty std::function.
    std::function<bool(const TExperimentItem&)> visible;
    if (visibleOnly)
        visible = [this](const TExperimentItem& item) {
            // An item counts as visible only when every ancestor up to the root is expanded.
            for (const TExperimentItem* p = model_.treeParent(&item); p; p = model_.treeParent(p))
                if (!tree_.isExpanded(model_.indexFromItem(p)))
                    return false;
            return true;
        };
    const std::vector<TExperimentItem*> named = itemsWithSameName(model_, *focused, sameExperiment, visible);
    std::vector<TExperimentItem*> result = window_.selectedItems();
    // The found items are added to or taken from the current selection, not put in its place.
    // Selecting "A" while B is selected gives B plus every "A".
    for (TExperimentItem* item : named) {
        const auto it = std::find(result.begin(), result.end(), item);
        if (select && it == result.end())
            result.push_back(item);
        else if (!select && it != result.end())
            result.erase(it);
    }
    // The focused item is passed only when selecting, since deselecting may have removed it.
    window_.setSelection(result, select ? focused : nullptr);
}

void TreeActions::selectByPath() {
    bool ok = false;
    // The last path typed is offered again, read from the "Tree" settings.
    const QString last = QString::fromStdString(getDefault("Tree", "LastSelectByPath", std::string()));
    const QString path = QInputDialog::getText(&window_, QStringLiteral("Select item by path"), QStringLiteral("path"),
                                               QLineEdit::Normal, last, &ok);
    if (!ok)
        return;
    selectByPathText(path.toStdString());
}

void TreeActions::selectByPathText(const std::string& path) {
    try {
        setDefault("Tree", "LastSelectByPath", path);
    } catch (const EOrdexaError&) {
        // The path is still looked up when the settings cannot keep it.
    }
    TExperimentItem* item = pathToExpItem(path, nullptr, &model_.roots());
    // A path that finds no item clears the selection.
    if (item)
        window_.selectItem(item);
    else
        tree_.selectionModel()->clearSelection();
    window_.updateViews();
}

void TreeActions::findItemsWith(const FindOptions& options) {
    window_.setSelection(findItems(model_, options, window_.selectedItems(), window_.focusedItem()), nullptr);
}

void TreeActions::findItemsDialog() {
    QDialog dialog(&window_);
    dialog.setWindowTitle(QStringLiteral("Find options"));
    auto* form = new QFormLayout(&dialog);
    // o refers to findOptions_, so the values entered are offered again the next time the dialog
    // opens.
    FindOptions& o = findOptions_;
    struct Field {
        const char* label;
        int* value;
        int max;
    };
    // Each field's max is the highest choice in its label, and the spin box ranges keep the values
    // within it.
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
    // Values are written back only on OK. fields[i] and boxes[i] are in the same order; Cancel
    // leaves findOptions_ unchanged.
    for (std::size_t i = 0; i < boxes.size(); ++i)
        *fields[i].value = boxes[i]->value();
    o.text = text->text().toStdString();
    o.caseSensitive = caseBox->value();
    o.what = what->value();
    findItemsWith(o);
}

// --- titles and colours ----------------------------------------------------------------------------

void TreeActions::enumerate(int tag) {
    TExperimentItem* selected = window_.focusedItem();
    if (!selected)
        return;
    int first = 1;
    // The tags with bit 4, the two Remove entries 5 and 7, ask for no number, and first stays 1.
    if (!(tag & 4)) {
        bool ok = false;
        const QString text = QInputDialog::getText(&window_, QStringLiteral("Enumeration"),
                                                   QStringLiteral("Type first number"), QLineEdit::Normal,
                                                   QStringLiteral("1"), &ok);
        if (!ok)
            return;
        // Text that is not a whole number, such as "1a", ends the command silently.
        first = text.trimmed().toInt(&ok);
        if (!ok)
            return;
    }
    enumerateFrom(*selected, tag, first);
}

void TreeActions::enumerateFrom(TExperimentItem& selected, int tag, int first) {
    // The tree is repainted only when runAction reports success.
    if (window_.runAction(selected, [&] { return workspace_.enumerate(selected, tag, first); }))
        model_.repaintAll();
}

void TreeActions::autoColorizeChildren() {
    TExperimentItem* item = window_.focusedItem();
    if (!item)
        return;
    // runAction's result is not checked; the views are refreshed either way.
    window_.runAction(*item, [&] { return workspace_.autoColorize(*item); });
    tree_.viewport()->update();
    window_.updateViews();
}

// --- menus and keys --------------------------------------------------------------------------------

void TreeActions::buildActions() {
    // Tree-only actions belong to the tree with WidgetShortcut, so their keys work only while the
    // tree has focus. The others belong to the window. actions_ keeps every action for lookup by
    // text.
    auto add = [this](const QString& text, const QKeySequence& key, std::function<void()> run, bool treeOnly) {
        // The casts give the conditional expression a common type.
        auto* a = new QAction(text, treeOnly ? static_cast<QObject*>(&tree_) : static_cast<QObject*>(&window_));
        if (!key.isEmpty())
            a->setShortcut(key);
        if (treeOnly) {
            a->setShortcutContext(Qt::WidgetShortcut);
            tree_.addAction(a);
        }
        connect(a, &QAction::triggered, this, std::move(run));
        actions_.push_back(a);
        return a;
    };
    add(QStringLiteral("Cu&t"), QKeySequence::Cut, [this] { cutSelected(); }, false);
    add(QStringLiteral("&Copy"), QKeySequence::Copy, [this] { copySelected(); }, false);
    add(QStringLiteral("&Paste (into)"), QKeySequence::Paste, [this] { paste(false); }, false);
    add(QStringLiteral("Paste &after"), QKeySequence(QStringLiteral("Ctrl+Shift+V")), [this] { paste(true); }, false);
    add(QStringLiteral("Move up"), QKeySequence(QStringLiteral("Alt+Up")), [this] { moveSelectedSiblings(true); }, true);
    add(QStringLiteral("Move down"), QKeySequence(QStringLiteral("Alt+Down")), [this] { moveSelectedSiblings(false); },
        true);
    add(QStringLiteral("Select siblings"), QKeySequence(QStringLiteral("Ctrl+A")), [this] { selectAllSiblings(); },
        true);
    // The viewport accepts drops. Its event filter routes mouse and drag events to treeDragEvent
    // through eventFilter.
    tree_.viewport()->setAcceptDrops(true);
    tree_.viewport()->installEventFilter(this);
}

namespace {

// Matches the exact text, ampersand included, and returns null when nothing matches.
QAction* findTreeAction(const std::vector<QAction*>& actions, const char* text) {
    for (QAction* a : actions)
        if (a->text() == QLatin1String(text))
            return a;
    return nullptr;
}

} // namespace

// Actions are found by their text, so a label changed in buildActions must also change here and in
// addCommands.
void TreeActions::updateActions(bool selected, bool pasteable) {
    for (QAction* a : actions_) {
        const QString text = a->text();
        if (text == QLatin1String("Cu&t") || text == QLatin1String("&Copy"))
            a->setEnabled(selected);
        else if (text == QLatin1String("&Paste (into)") || text == QLatin1String("Paste &after"))
            a->setEnabled(pasteable);
    }
}

void TreeActions::addCommands(QMenu& menu) {
    const bool any = window_.focusedItem() != nullptr;
    for (const char* text : {"Cu&t", "&Copy", "&Paste (into)", "Paste &after"}) {
        // The result is dereferenced, so each text here must match an action added in
        // buildActions.
        QAction* a = findTreeAction(actions_, text);
        // The Paste entries stay enabled without a focused item. The other entries need one.
        a->setEnabled(any || QString::fromLatin1(text).startsWith(QLatin1String("&Paste")));
        menu.addAction(a);
    }
    menu.addAction(QStringLiteral("Copy path(s)"), this, &TreeActions::copyPaths)->setEnabled(any);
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
    menu.addAction(QStringLiteral("Select by path ..."), this, &TreeActions::selectByPath);
    menu.addAction(QStringLiteral("Find items ..."), this, &TreeActions::findItemsDialog);
    QMenu* numbers = menu.addMenu(QStringLiteral("Enumerate"));
    numbers->setEnabled(any);
    // These tags go to enumerate unchanged. Only 5 and 7 have bit 4 set, which skips the question
    // for a first number.
    const std::pair<const char*, int> entries[] = {{"All (direct children)", 1},
                                                   {"Groups/folders (direct children)", 0},
                                                   {"All siblings from here down", 3},
                                                   {"Sibling groups/folders from here down", 2},
                                                   {"Remove from direct children", 5},
                                                   {"Remove from here down", 7}};
    for (const auto& [text, tag] : entries) {
        // The tag is copied into t so the lambda captures a plain variable rather than a
        // structured binding.
        const int t = tag;
        numbers->addAction(QString::fromLatin1(text), this, [this, t] { enumerate(t); });
    }
    menu.addAction(QStringLiteral("Set to all items ..."), this, [this] { setToAllItems(); })->setEnabled(any);
    TExperimentItem* focused = window_.focusedItem();
    // Merging is offered only on an XPD scan.
    menu.addAction(QStringLiteral("Merge data with ..."), this, &TreeActions::mergeDataWith)
        ->setEnabled(focused && focused->kind() == ItemKind::XPD);
}

TExperimentItem* TreeActions::insertNew(const NewMenuEntry& entry, bool replace) {
    TExperimentItem* selected = window_.focusedItem();
    TExperimentItem* placed = nullptr;
    // Replacing changes the focused item, which must exist and must not be refused. No tree
    // expansion or title editing follows.
    if (replace) {
        if (!selected || window_.refuseIfMeasured(selected))
            return nullptr;
        try {
            placed = workspace_.changeItemTo(*selected, entry);
        } catch (const EOrdexaError& e) {
            window_.viewPrompter().showMessage(e.message(), PromptKind::Error);
            return nullptr;
        }
        if (placed) {
            window_.historyChanged(window_.documentOf(*placed));
            window_.selectItem(placed);
        }
        return placed;
    }
    try {
        // selected may be null here, and the workspace decides where the new item goes.
        placed = workspace_.insertNew(entry, selected);
    } catch (const EOrdexaError& e) {
        window_.viewPrompter().showMessage(e.message(), PromptKind::Error);
        return nullptr;
    }
    if (!placed)
        return nullptr;
    window_.historyChanged(window_.documentOf(*placed));
    const QModelIndex index = model_.indexFromItem(placed);
    // Both the owner and the new item are expanded so the new node shows.
    if (TExperimentItem* owner = model_.treeParent(placed))
        tree_.expand(model_.indexFromItem(owner));
    tree_.expand(index);
    window_.selectItem(placed);
    window_.updateViews();
    tree_.setFocus();
    // The new title is typed at once.
    if (window_.isVisible())
        tree_.edit(index);
    return placed;
}

void TreeActions::convertToPrmResolved() {
    TExperimentItem* focused = window_.focusedItem();
    if (!focused)
        return;
    TFolderToPreConversion conversion;
    // All selected items feed the conversion, along with a callback for their children. The
    // focused item only decides where the result is placed.
    conversion.addFromItems(window_.selectedItems(),
                            [this](TExperimentItem* item) { return treeChildren(model_, item); });
    conversion.analyzeInput();
    FolderConversionForm form(conversion, &window_);
    if (form.exec() != QDialog::Accepted)
        return;
    std::string hints;
    std::unique_ptr<TXPD> scan;
    try {
        // Failure comes either as a null scan with hints or as an exception whose message becomes
        // the hints; both are shown the same way.
        scan = conversion.makeResult(hints);
    } catch (const EOrdexaError& e) {
        hints = e.message();
    }
    if (!scan) {
        window_.viewPrompter().showMessage(hints, PromptKind::Error);
        return;
    }
    if (TExperimentItem* placed = placeConversion(*focused, std::move(scan))) {
        window_.selectItem(placed);
        window_.updateViews();
    }
}

TExperimentItem* TreeActions::placeConversion(TExperimentItem& focused, std::unique_ptr<TXPD> scan) {
    TExperimentItem* placed = nullptr;
    try {
        // The string is the undo text for the placement.
        placed = workspace_.placeBeside(focused, std::move(scan), "Convert to prm-resolved experiment");
    } catch (const EOrdexaError& e) {
        window_.viewPrompter().showMessage(e.message(), PromptKind::Error);
        return nullptr;
    }
    if (!placed) {
        window_.viewPrompter().showMessage("No place in the tree takes the scan.", PromptKind::Error);
        return nullptr;
    }
    window_.historyChanged(window_.documentOf(*placed));
    if (TExperimentItem* parent = model_.treeParent(placed))
        tree_.expand(model_.indexFromItem(parent));
    return placed;
}

void TreeActions::mergeDataWith() {
    TExperimentItem* item = window_.focusedItem();
    if (!item || item->kind() != ItemKind::XPD || refuseIfBusy({item}))
        return;
    // kind() was checked to be XPD above, which is what the casts rely on.
    TMergeForm form(static_cast<TXPD&>(*item), model_,
                    [this, item](const TXPD& source, const TScanMerge& merge) {
                        return window_.runAction(*item, [&] {
                            workspace_.mergeScans(static_cast<TXPD&>(*item), source, merge);
                            return true;
                        });
                    },
                    &window_);
    form.exec();
    window_.updateViews();
}

bool TreeActions::eventFilter(QObject* watched, QEvent* event) {
    // Only viewport events go to the drag handling, and a true result consumes the event.
    if (watched == tree_.viewport() && treeDragEvent(event))
        return true;
    return QObject::eventFilter(watched, event);
}

// --- set to all items ------------------------------------------------------------------------------

bool TreeActions::setToAllItems(std::vector<TExperimentItem*> items) {
    // An empty argument means the current selection.
    if (items.empty())
        items = window_.selectedItems();
    if (items.empty() || refuseIfBusy(items))
        return false;
    MultiSetValues values;
    bool detector = false;
    {
        TMultiSetForm form(lastColor_, &window_);
        if (form.exec() != QDialog::Accepted)
            return false;
        values = form.values();
        detector = form.detectorCorrection();
    }
    // The colour chosen is offered by the form the next time it opens.
    if (values.color)
        lastColor_ = *values.color;
    std::function<std::unique_ptr<TDetectorNLCorrection>()> correct;
    if (detector)
        correct = [this, &items]() -> std::unique_ptr<TDetectorNLCorrection> {
            auto correction = std::make_unique<TDetectorNLCorrection>();
            for (TExperimentItem* item : items)
                if (item->kind() == ItemKind::Region)
                    correction->addRegion(static_cast<TXPSRegion*>(item));
            if (correction->regions.empty()) {
                window_.viewPrompter().showMessage("No regions selected - no detector correction performed.",
                                                   PromptKind::Error);
                return nullptr;
            }
            DetectorNLCorrectionForm dialog(*correction, &window_);
            if (dialog.exec() != QDialog::Accepted)
                return nullptr;
            return correction;
        };
    const bool changed = applySetToAll(values, items, correct);
    window_.updateViews();
    return changed;
}

bool TreeActions::applySetToAll(const MultiSetValues& values, const std::vector<TExperimentItem*>& items,
                                const std::function<std::unique_ptr<TDetectorNLCorrection>()>& correction) {
    // The empty and busy checks run here too, so a direct call gets the same guard.
    if (items.empty() || refuseIfBusy(items))
        return false;
    // items.front() is valid because emptiness was checked above.
    const bool changed =
        window_.runAction(*items.front(), [&] { return workspace_.setToAll(values, items, correction); });
    // The tree is repainted whether or not anything changed.
    model_.repaintAll();
    return changed;
}

} // namespace ordexa
