#pragma once
// The view of plain items and folders: the item's icon, its title (every change renames the item at
// once), the file it came from, its colour, its times and its notes. Notes written as HTML are shown
// rendered, without scripts and without loading anything from outside; the "HTML source" switch
// edits their text. Every edit of the notes replaces the item's notes.
//
// What is typed becomes one step of the document's undo when the title or notes editor is left, a
// colour is chosen, or the window asks (commitEdits), so that the document shows as changed.
#include "data/TreeCommands.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTextBrowser;
class QToolButton;

namespace ordexa {

class TExperimentItem;

class ItemView : public QWidget {
    Q_OBJECT
public:
    // Every edit of the view ends as a command handed to `recordEdit` (already done): the view that
    // shows an item is never without its history.
    using Recorder = std::function<void(std::unique_ptr<TCommand>)>;
    ItemView(TExperimentItem& item, Recorder recordEdit, QWidget* parent = nullptr);

    TExperimentItem& item() const { return item_; }
    // The view's notes editor (tests).
    QPlainTextEdit* notesSource() const { return source_; }
    QLineEdit* titleEdit() const { return title_; }
    // Shows the item's title and notes again (they were changed elsewhere).
    void reload();
    // Hands what was typed since the last step to the recorder as a command already done.
    void commitEdits();

signals:
    // The title or the colour changed: the tree repaints the node.
    void itemChanged(TExperimentItem* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showNotes();
    void chooseColor();
    void updateSwatch();

    TExperimentItem& item_;
    Recorder recordEdit_;
    QLineEdit* title_ = nullptr;
    QLabel* file_ = nullptr;
    QPushButton* swatch_ = nullptr;
    QLabel* time_ = nullptr;
    QStackedWidget* notesStack_ = nullptr;
    QTextBrowser* rendered_ = nullptr;
    QPlainTextEdit* source_ = nullptr;
    QToolButton* sourceSwitch_ = nullptr;
    bool html_ = false;
    // The texts as of the last step recorded (or as the view found them).
    TItemTexts committed_;
    // Something was typed or chosen here since then.
    bool edited_ = false;
};

} // namespace ordexa
