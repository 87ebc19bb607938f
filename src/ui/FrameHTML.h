#pragma once
// TFrameHTML: the notes editor of an item's header. Notes are shown in one of the modes of
// TEditMode: plain text (read-only or editable), rendered HTML (read-only, viewed, or edited in place
// as rich text), or the HTML source as plain text. The tool bar of the HTML modes switches between
// "View", "Edit" and "HTML"; "Word wrap" wraps the source.
//
// Rendered notes never run anything and load nothing from outside their document: a picture that
// sits in the document's folder is shown, every other resource (network, other folders) is not.
#include <QWidget>

class QAction;
class QPlainTextEdit;
class QTextEdit;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace ordexa {

class TExperimentItem;

enum class TEditMode { emNone, emPlainReadOnly, emPlain, emHtmlReadOnly, emHtmlView, emHtmlEdit, emHtmlCode };

class TFrameHTML : public QWidget {
    Q_OBJECT
public:
    explicit TFrameHTML(QWidget* parent = nullptr);

    // Shows `text` in `mode`; it becomes the text a later switch falls back to while nothing changed.
    void assignText(const QString& text, TEditMode mode);
    // The item whose NotesHTML follows the mode the tool bar switches to (null: none).
    void assignExpItem(TExperimentItem* item) { item_ = item; }
    // The folder whose files rendered notes may show (empty: none).
    void setDocumentFolder(const QString& folder);
    // What a tool-bar button does: the mode's control with the current text.
    void switchMode(TEditMode mode);

    // The current text: the text control's, the HTML body's inner HTML, or empty.
    QString text() const;
    TEditMode mode() const { return mode_; }
    bool changed() const { return changed_; }
    bool wordWrap() const;
    void setWordWrap(bool on);

    // The controls, for the tests and the header's focus handling; null when the mode has none.
    QPlainTextEdit* textControl() const { return memo_; }
    QTextEdit* htmlControl() const { return html_; }
    QToolBar* toolBar() const { return toolBar_; }
    QToolButton* modeButton(TEditMode mode) const;
    QToolButton* wordWrapButton() const { return wrap_; }
    // Shows and hides the button in the tool bar ("Word wrap" is there for the source only).
    QAction* wordWrapAction() const { return wrapAction_; }

signals:
    // Every edit of the text.
    void textEdited();
    // The tool bar switched the mode (the item's NotesHTML followed).
    void modeSwitched(TEditMode mode);
    // The editing control lost the focus.
    void editingFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControl(TEditMode mode, const QString& text);
    void freeControl();
    void applyWrap();
    void edited();

    QVBoxLayout* layout_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QToolButton* view_ = nullptr;
    QToolButton* edit_ = nullptr;
    QToolButton* code_ = nullptr;
    QToolButton* wrap_ = nullptr;
    QAction* wrapAction_ = nullptr;
    QWidget* editor_ = nullptr;
    QTextEdit* html_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    TEditMode mode_ = TEditMode::emNone;
    QString originalText_;
    bool changed_ = false;
    bool loading_ = false;
    QString folder_;
    TExperimentItem* item_ = nullptr;
};

} // namespace ordexa
