#pragma once
// The main window's undo: the workspace's history of each open document, Edit > Undo and Redo on the
// document of the shown or focused item (the one changed last while nothing is selected), and the
// running of what the views and the window's parts change, each refusal shown to the user. An undo
// or redo waits for a running fit and takes what was typed in the shown view as a step first; the
// window shows the documents again when told (stepped).
#include <QObject>

#include <functional>

class QAction;
class QMenu;

namespace ordexa {

class FitWindowControl;
class MainWindow;
class TCommandStack;
class TDocumentCommands;
class TExperimentItem;
class TWorkspace;

class WindowHistory : public QObject {
    Q_OBJECT
public:
    WindowHistory(MainWindow& window, TWorkspace& workspace, FitWindowControl& fit);

    TDocumentCommands& histories() const { return histories_; }
    // The top-level item (document) of the tree that holds `item`; null when it is not in the tree.
    TExperimentItem* documentOf(const TExperimentItem& item) const;
    // The document of the shown or focused item (the one changed last when nothing is selected).
    TExperimentItem* currentDocument() const;
    // Its history; null without one.
    TCommandStack* currentHistory() const;
    // The document changed last through its history; null when none was or it was closed.
    TExperimentItem* lastDocument() const { return lastDocument_; }
    TCommandStack* historyOf(const TExperimentItem& item) const;

    // Edit > Undo and Redo, their texts following the current document whenever `edit` opens.
    void addActions(QMenu& edit);
    void updateActions();
    void undo();
    void redo();
    // Undo (redo) in the history of `document`; refusals are shown.
    void step(TExperimentItem* document, bool redo);
    // A change was made (or refused) in the history of `document` (null: not known): Undo and Redo
    // serve that document while nothing is selected, and the Edit menu follows.
    void changed(TExperimentItem* document);

    // Runs a workspace action that changes `item`; its error is shown. Returns what the action did.
    bool runAction(TExperimentItem& item, const std::function<bool()>& action);

    // `item` leaves the tree: commands that reach into what `affected` says is in or below it can no
    // longer be taken back, and a closed document takes its whole history along. A command's own
    // removals (an insertion undone) keep theirs.
    void forget(const TExperimentItem& item, const std::function<bool(const TExperimentItem&)>& affected);

signals:
    // An undo or redo was made: the window shows the documents again.
    void stepped();

private:
    MainWindow& window_;
    TWorkspace& workspace_;
    FitWindowControl& fit_;
    TDocumentCommands& histories_;
    TExperimentItem* lastDocument_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
};

} // namespace ordexa
