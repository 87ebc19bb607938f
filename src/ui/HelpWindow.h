#pragma once
// Help > Contents: the user sections of the README, built into the program, in a window of its own
// with their headings to jump to. Nothing is fetched: links to the web are shown, never followed, and
// no picture is loaded.
#include <QDialog>

class QListWidget;
class QTextBrowser;

namespace ordexa {

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // The README as built in (empty when the build left it out).
    static QString builtInReadme();
    QTextBrowser* text() const { return text_; }
    QListWidget* contents() const { return contents_; }
    // Scrolls to the section with this heading; false when there is none.
    bool showSection(const QString& heading);
    // Help > How to Use Help: what the window offers, above the contents.
    void showHowToUse();

private:
    QListWidget* contents_ = nullptr;
    QTextBrowser* text_ = nullptr;
};

} // namespace ordexa
