#pragma once
// The view of plain items and folders, and the header of the other views: the item's icon, its title
// (every change renames the item at once), the file it came from, its colour, its times and its notes
// (TFrameHTML). Notes of folders and plain items are HTML: shown rendered when they are marked so and
// not empty, else as their source; the notes of other items are plain text. Every edit of the notes
// replaces the item's notes.
//
// What is typed becomes one step of the document's undo when the title or notes editor is left, the
// notes change their form, a colour is chosen, or the window asks (commitEdits), so that the document
// shows as changed.
#include "data/TreeCommands.h"
#include "ui/FrameHTML.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ordexa {

class TExperimentItem;

class ItemView : public QWidget {
    Q_OBJECT
public:
    // Every edit of the view, already shown, is handed to `commit` with the texts as they were before
    // it (TWorkspace::commitItemEdit makes it a step): the view that shows an item is never without
    // its history.
    using Committer = std::function<void(const TItemTexts& before)>;
    ItemView(TExperimentItem& item, Committer commit, QWidget* parent = nullptr);

    TExperimentItem& item() const { return item_; }
    TFrameHTML* notes() const { return notes_; }
    // The notes' text control while they are shown as text (null while rendered).
    QPlainTextEdit* notesSource() const { return notes_->textControl(); }
    QLineEdit* titleEdit() const { return title_; }
    // Shows the item's title and notes again (they were changed elsewhere).
    void reload();
    // Hands what was typed since the last step to the recorder as a command already done.
    void commitEdits();

signals:
    // The title or the colour changed: the tree repaints the node.
    void itemChanged(TExperimentItem* item);

private:
    void showNotes();
    void chooseColor();
    void updateSwatch();

    TExperimentItem& item_;
    Committer commit_;
    QLineEdit* title_ = nullptr;
    QLabel* file_ = nullptr;
    QPushButton* swatch_ = nullptr;
    QLabel* time_ = nullptr;
    TFrameHTML* notes_ = nullptr;
    // The notes as last shown or typed: a reload leaves the editor alone while they are the same.
    QString shownNotes_;
    // The texts as of the last step recorded (or as the view found them).
    TItemTexts committed_;
    // Something was typed or chosen here since then.
    bool edited_ = false;
};

} // namespace ordexa
