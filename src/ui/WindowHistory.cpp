/*
 * Keeps one command stack per top-level document, found by walking an item up the tree model to
 * its root. The current document is the shown item's, else the focused item's, else lastDocument_,
 * which step, changed and runAction keep up to date. The Undo and Redo actions take their enabled
 * state and text from that document's stack each time the Edit menu opens. step refuses while a
 * fit runs, commits pending view edits, asks the workspace to undo or redo, and shows its errors.
 * forget prunes history as items leave the tree.
 */
#include "ui/WindowHistory.h"

#include "data/CommandStack.h"
#include "data/DocumentCommands.h"
#include "support/Errors.h"
#include "support/Progress.h"
#include "ui/FitWindowControl.h"
#include "ui/MainWindow.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QMenu>

namespace ordexa {

WindowHistory::WindowHistory(MainWindow& window, TWorkspace& workspace, FitWindowControl& fit)
    : QObject(&window), window_(window), workspace_(workspace), fit_(fit), histories_(workspace.histories()) {
}

TExperimentItem* WindowHistory::documentOf(const TExperimentItem& item) const {
    const ExperimentTreeModel& model = window_.model();
    const TExperimentItem* top = &item;
    // Climbs to the topmost ancestor. The roots check below then returns null when that ancestor
    // is not a listed document.
    while (const TExperimentItem* p = model.treeParent(top))
        top = p;
    for (const auto& root : model.roots())
        if (root.get() == top)
            return root.get();
    return nullptr;
}

TExperimentItem* WindowHistory::currentDocument() const {
    TExperimentItem* item = window_.dispItem() ? window_.dispItem() : window_.focusedItem();
    // With nothing shown or focused, the document changed last still receives Undo and Redo.
    return item ? documentOf(*item) : lastDocument_;
}

TCommandStack* WindowHistory::currentHistory() const {
    TExperimentItem* document = currentDocument();
    return document ? &histories_.stackFor(*document) : nullptr;
}

TCommandStack* WindowHistory::historyOf(const TExperimentItem& item) const {
    TExperimentItem* document = documentOf(item);
    return document ? &histories_.stackFor(*document) : nullptr;
}

void WindowHistory::addActions(QMenu& edit) {
    undoAction_ = edit.addAction(QStringLiteral("&Undo"), this, &WindowHistory::undo);
    undoAction_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    redoAction_ = edit.addAction(QStringLiteral("&Redo"), this, &WindowHistory::redo);
    redoAction_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    edit.addSeparator();
    // The texts follow the focused document whenever the menu opens.
    connect(&edit, &QMenu::aboutToShow, this, &WindowHistory::updateActions);
    updateActions();
}

void WindowHistory::updateActions() {
    if (!undoAction_)
        return;
    TCommandStack* history = currentHistory();
    // No document, or nothing on its stack, disables the matching action.
    const bool canUndo = history && history->canUndo();
    const bool canRedo = history && history->canRedo();
    undoAction_->setEnabled(canUndo);
    redoAction_->setEnabled(canRedo);
    // The stack's own description follows the label, as in "&Undo " plus undoText().
    undoAction_->setText(canUndo ? QStringLiteral("&Undo ") + QString::fromStdString(history->undoText())
                                 : QStringLiteral("&Undo"));
    redoAction_->setText(canRedo ? QStringLiteral("&Redo ") + QString::fromStdString(history->redoText())
                                 : QStringLiteral("&Redo"));
}

void WindowHistory::undo() {
    step(currentDocument(), false);
}

void WindowHistory::redo() {
    step(currentDocument(), true);
}

void WindowHistory::step(TExperimentItem* document, bool redo) {
    // A fit writes its result into the model when it ends; the history waits for it.
    if (fit_.fitting()) {
        window_.viewPrompter().showMessage("A fit is running. Stop it first.", PromptKind::Information);
        return;
    }
    // What was typed in the view so far is a step of its own, and the first one taken back.
    window_.commitViewEdits();
    // Checked only after the commit, so edits pending in the view are committed even when no
    // document takes the step.
    if (!document)
        return;
    TCommandStack& history = histories_.stackFor(*document);
    // With nothing to take back, lastDocument_ stays as it is and no signal is emitted.
    if (!(redo ? history.canRedo() : history.canUndo()))
        return;
    // Recorded before the call, so this document stays current even when the workspace throws.
    lastDocument_ = document;
    try {
        redo ? workspace_.redo(*document) : workspace_.undo(*document);
    } catch (const EOrdexaError& e) {
        window_.viewPrompter().showMessage(e.message(), PromptKind::Error);
    }
    // Emitted after a caught error as well as after success.
    emit stepped();
}

void WindowHistory::changed(TExperimentItem* document) {
    if (document)
        lastDocument_ = document;
    updateActions();
}

bool WindowHistory::runAction(TExperimentItem& item, const std::function<bool()>& action) {
    // An item outside the tree leaves lastDocument_ as it was.
    if (TExperimentItem* document = documentOf(item))
        lastDocument_ = document;
    bool done = false;
    try {
        done = action();
    } catch (const EOrdexaError& e) {
        window_.viewPrompter().showMessage(e.message(), PromptKind::Error);
    }
    // The menu state refreshes after the action, whether it did something, refused, or threw.
    updateActions();
    return done;
}

void WindowHistory::forget(const TExperimentItem& item,
                           const std::function<bool(const TExperimentItem&)>& affected) {
    // While the histories are running a command, the item leaving the tree is that command's own
    // doing, so nothing is pruned.
    if (histories_.running())
        return;
    // Only an item with no tree parent is a document with its own stack. Only then is the whole
    // stack removed, and lastDocument_ cleared when it pointed at that item.
    if (!window_.model().treeParent(&item)) {
        histories_.remove(item);
        if (lastDocument_ == &item)
            lastDocument_ = nullptr;
    }
    histories_.discardCommands(affected);
}

} // namespace ordexa
