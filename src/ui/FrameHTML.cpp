/*
 * Edits an item's notes in one of the TEditMode modes by swapping the editing control: a QTextEdit
 * for rendered HTML, a QPlainTextEdit for plain text and for the HTML source, none for emNone.
 * buildControl frees the old control and builds the new one filled with the given text;
 * originalText_ and changed_ decide whether a mode switch carries the edited text or the text last
 * assigned. loading_ keeps a control's own filling from counting as an edit, and an event filter
 * on the control turns its losing focus into editingFinished.
 */
#include "ui/FrameHTML.h"

#include "data/ExperimentItem.h"
#include "ui/logic/NotesHtml.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace ordexa {

namespace {

// The document of rendered notes answers every resource request itself: the toolkit's own fallback
// would read any local file a note names.
class NotesDocument : public QTextDocument {
public:
    NotesDocument(const QString& folder, QObject* parent) : QTextDocument(parent), folder_(folder) {}

protected:
    // notesResourceFile decides which file, if any, a URL maps to within folder_; an empty answer,
    // an unreadable file or bytes that are no image give an empty QVariant, so nothing is shown.
    QVariant loadResource(int type, const QUrl& name) override {
        const QString file = notesResourceFile(name, folder_);
        if (file.isEmpty())
            return {};
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = f.readAll();
        if (type == QTextDocument::ImageResource) {
            QImage image;
            if (!image.loadFromData(bytes))
                return {};
            return image;
        }
        // Any resource that is not an image is read as UTF-8 text.
        return QString::fromUtf8(bytes);
    }

private:
    QString folder_;
};

// These three modes get the rich-text control.
bool isHtmlMode(TEditMode m) {
    return m == TEditMode::emHtmlReadOnly || m == TEditMode::emHtmlView || m == TEditMode::emHtmlEdit;
}

// These three get the plain-text control, the HTML source included.
bool isTextMode(TEditMode m) {
    return m == TEditMode::emPlainReadOnly || m == TEditMode::emPlain || m == TEditMode::emHtmlCode;
}

} // namespace

TFrameHTML::TFrameHTML(QWidget* parent) : QWidget(parent) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    toolBar_ = new QToolBar(this);
    toolBar_->setIconSize(QSize(16, 16));
    auto* group = new QButtonGroup(this);
    // Exclusive, so checking one mode button unchecks the others.
    group->setExclusive(true);
    auto addMode = [this, group](const QString& caption, TEditMode mode) {
        auto* b = new QToolButton(toolBar_);
        b->setText(caption);
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        group->addButton(b);
        toolBar_->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, mode] { switchMode(mode); });
        return b;
    };
    view_ = addMode(QStringLiteral("View"), TEditMode::emHtmlView);
    edit_ = addMode(QStringLiteral("Edit"), TEditMode::emHtmlEdit);
    code_ = addMode(QStringLiteral("HTML"), TEditMode::emHtmlCode);
    toolBar_->addSeparator();
    wrap_ = new QToolButton(toolBar_);
    wrap_->setText(QStringLiteral("Word wrap"));
    wrap_->setCheckable(true);
    wrap_->setChecked(true);
    wrap_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The tool bar's own action shows and hides the button (a widget in a tool bar is shown through it).
    wrapAction_ = toolBar_->addWidget(wrap_);
    connect(wrap_, &QToolButton::toggled, this, [this] { applyWrap(); });
    layout_->addWidget(toolBar_);
    // Hidden until buildControl builds a mode that has a tool bar.
    toolBar_->hide();
}

// Only the three tool-bar modes have a button; every other mode gives null, so buildControl checks
// none.
QToolButton* TFrameHTML::modeButton(TEditMode mode) const {
    switch (mode) {
    case TEditMode::emHtmlView:
        return view_;
    case TEditMode::emHtmlEdit:
        return edit_;
    case TEditMode::emHtmlCode:
        return code_;
    default:
        return nullptr;
    }
}

void TFrameHTML::setDocumentFolder(const QString& folder) {
    if (folder == folder_)
        return;
    folder_ = folder;
    // Resources already refused or loaded are asked again with the new folder.
    if (html_)
        buildControl(mode_, text());
}

bool TFrameHTML::wordWrap() const {
    return wrap_->isChecked();
}

void TFrameHTML::setWordWrap(bool on) {
    wrap_->setChecked(on);
}

void TFrameHTML::assignText(const QString& text, TEditMode mode) {
    buildControl(mode, text);
    // Assigned text is the new baseline: nothing counts as changed yet.
    originalText_ = text;
    changed_ = false;
}

void TFrameHTML::switchMode(TEditMode mode) {
    if (mode == mode_)
        return;
    // The source typed under "HTML" is what the other modes start from.
    if (mode_ == TEditMode::emHtmlCode) {
        originalText_ = text();
        changed_ = false;
    }
    // Unchanged notes go back to the assigned text, not to the HTML the rich-text control writes
    // back, which differs from what was assigned.
    buildControl(mode, changed_ ? text() : originalText_);
    // View and Edit mark the item's notes as HTML, the source mode as not; other modes leave
    // NotesHTML alone.
    if (item_ && (mode == TEditMode::emHtmlView || mode == TEditMode::emHtmlEdit))
        item_->NotesHTML = true;
    else if (item_ && mode == TEditMode::emHtmlCode)
        item_->NotesHTML = false;
    emit modeSwitched(mode);
}

QString TFrameHTML::text() const {
    if (memo_)
        return memo_->toPlainText();
    if (html_)
        return bodyInnerHtml(html_->toHtml());
    return {};
}

void TFrameHTML::freeControl() {
    if (!editor_)
        return;
    // The control goes without telling anyone: its focus leaving now is no edit ending.
    editor_->removeEventFilter(this);
    editor_->disconnect(this);
    // html_ and memo_ point at the same widget as editor_, so all three are cleared together.
    layout_->removeWidget(editor_);
    delete editor_;
    editor_ = nullptr;
    html_ = nullptr;
    memo_ = nullptr;
}

void TFrameHTML::buildControl(TEditMode mode, const QString& text) {
    // Read before the control goes, so the new control can take the focus back.
    const bool hadFocus = editor_ && editor_->hasFocus();
    freeControl();
    mode_ = mode;
    // Read-only HTML and the plain modes show no tool bar.
    const bool toolBar = mode == TEditMode::emHtmlView || mode == TEditMode::emHtmlEdit || mode == TEditMode::emHtmlCode;
    toolBar_->setVisible(toolBar);
    wrapAction_->setVisible(mode == TEditMode::emHtmlCode);
    if (QToolButton* b = modeButton(mode))
        b->setChecked(true);
    // setHtml and setPlainText emit textChanged; with loading_ set, edited() ignores that, and
    // changed_ stays false.
    loading_ = true;
    if (isHtmlMode(mode)) {
        html_ = new QTextEdit(this);
        // The document is parented to the control, so it goes when freeControl deletes the
        // control.
        html_->setDocument(new NotesDocument(folder_, html_));
        html_->setReadOnly(mode != TEditMode::emHtmlEdit);
        if (mode != TEditMode::emHtmlEdit)
            html_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        html_->setHtml(wrapNotesHtml(text));
        html_->document()->setModified(false);
        connect(html_, &QTextEdit::textChanged, this, &TFrameHTML::edited);
        editor_ = html_;
    } else if (isTextMode(mode)) {
        memo_ = new QPlainTextEdit(this);
        memo_->setReadOnly(mode == TEditMode::emPlainReadOnly);
        memo_->setTabChangesFocus(false);
        memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo_->setPlainText(text);
        connect(memo_, &QPlainTextEdit::textChanged, this, &TFrameHTML::edited);
        editor_ = memo_;
        applyWrap();
    }
    loading_ = false;
    if (editor_) {
        editor_->installEventFilter(this);
        layout_->addWidget(editor_, 1);
        if (hadFocus)
            editor_->setFocus();
    }
}

void TFrameHTML::applyWrap() {
    if (!memo_)
        return;
    // Only the source follows "Word wrap"; plain notes always wrap.
    const bool wrap = mode_ != TEditMode::emHtmlCode || wrap_->isChecked();
    // Example: in plain mode the text wraps even with "Word wrap" off; in the source mode, off
    // means no wrap and an always-shown horizontal scroll bar.
    memo_->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    memo_->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

void TFrameHTML::edited() {
    if (loading_)
        return;
    changed_ = true;
    emit textEdited();
}

bool TFrameHTML::eventFilter(QObject* watched, QEvent* event) {
    // Only the current control counts; a filter left on a freed control was removed in
    // freeControl.
    if (watched == editor_ && event->type() == QEvent::FocusOut)
        emit editingFinished();
    return QWidget::eventFilter(watched, event);
}

} // namespace ordexa
