#pragma once
// The view of plain items and folders: the item's icon, its title (every change renames the item at
// once), the file it came from, its colour, its times and its notes. Notes written as HTML are shown
// rendered, without scripts and without loading anything from outside; the "HTML source" switch
// edits their text. Every edit of the notes replaces the item's notes.
#include <QWidget>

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
    ItemView(TExperimentItem& item, QWidget* parent = nullptr);

    TExperimentItem& item() const { return item_; }
    // The view's notes editor (tests).
    QPlainTextEdit* notesSource() const { return source_; }
    QLineEdit* titleEdit() const { return title_; }
    // Shows the item's title and notes again (they were changed elsewhere).
    void reload();

signals:
    // The title or the colour changed: the tree repaints the node.
    void itemChanged(TExperimentItem* item);

private:
    void showNotes();
    void chooseColor();
    void updateSwatch();

    TExperimentItem& item_;
    QLineEdit* title_ = nullptr;
    QLabel* file_ = nullptr;
    QPushButton* swatch_ = nullptr;
    QLabel* time_ = nullptr;
    QStackedWidget* notesStack_ = nullptr;
    QTextBrowser* rendered_ = nullptr;
    QPlainTextEdit* source_ = nullptr;
    QToolButton* sourceSwitch_ = nullptr;
    bool html_ = false;
};

} // namespace ordexa
