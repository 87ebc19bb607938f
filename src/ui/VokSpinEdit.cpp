/*
 * A line edit that holds a number as text, with two auto-repeating arrow buttons in a strip kept
 * free by the right text margin. Every change goes through the rules in SpinEditRules. value()
 * parses the text and falls back to min_. step() adds the signed step from spinStep. setValue()
 * rounds when integerOnly_ is set, clamps, and writes the text back. keyPressEvent filters typed
 * characters one at a time, and focusOutEvent rewrites a typed value only when it lies outside the
 * limits.
 */
#include "ui/VokSpinEdit.h"

#include "support/NumberText.h"
#include "ui/logic/SpinEditRules.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QToolButton>

namespace ordexa {

namespace {

// Width of the button strip; the text margin and resizeEvent both use it, so the text stops before
// the buttons.
constexpr int buttonWidth = 15;

QToolButton* arrowButton(QWidget* parent, Qt::ArrowType arrow) {
    auto* b = new QToolButton(parent);
    b->setArrowType(arrow);
    b->setAutoRepeat(true);
    // With NoFocus, clicking a button leaves focus and the caret in the edit; auto-repeat makes a
    // held button step again and again.
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::ArrowCursor);
    return b;
}

} // namespace

TVokSpinEdit::TVokSpinEdit(QWidget* parent) : QLineEdit(parent) {
    // Starts at 0, which lies within the default limits of 0 and 0.
    setText(QStringLiteral("0"));
    up_ = arrowButton(this, Qt::UpArrow);
    down_ = arrowButton(this, Qt::DownArrow);
    setTextMargins(0, 0, buttonWidth, 0);
    // The buttons act as the keys, with the modifier keys held at the moment.
    connect(up_, &QToolButton::clicked, this, [this] { step(true, QApplication::keyboardModifiers()); });
    connect(down_, &QToolButton::clicked, this, [this] { step(false, QApplication::keyboardModifiers()); });
}

double TVokSpinEdit::value() const {
    return spinTextValue(text().toStdString(), min_);
}

void TVokSpinEdit::setValue(double value) {
    // Rounding comes before clamping: an integer-only edit with limits 0 and 10, given 10.5,
    // rounds half-even to 10, which the clamp keeps.
    if (integerOnly_)
        value = roundHalfEven(value);
    setText(QString::fromStdString(spinValueText(clampSpinValue(value, min_, max_))));
}

void TVokSpinEdit::step(bool up, Qt::KeyboardModifiers modifiers) {
    if (isReadOnly()) {
        QApplication::beep();
        return;
    }
    // The header gives the step: with increment 1, Shift makes it 10 and Ctrl makes it 0.1. The
    // base comes from value(), so a text that is not a number steps from min_.
    const double delta = spinStep(increment_, modifiers & Qt::ShiftModifier, modifiers & Qt::ControlModifier);
    setValue(value() + (up ? delta : -delta));
}

void TVokSpinEdit::keyPressEvent(QKeyEvent* event) {
    // Up and Down are handled here before the line edit sees them, and they step even when typing
    // is disabled.
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        step(event->key() == Qt::Key_Up, event->modifiers());
        return;
    }
    // With typing disabled, any key that would remove or replace text is refused before the base
    // class can act on it.
    if (!editorEnabled_ && (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
                            event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        QApplication::beep(); // only the arrows change a value that cannot be typed
        return;
    }
    const QString text = event->text();
    // Only single characters are filtered. Return, Enter and keys with empty or longer text go to
    // the base class, so Enter can still reach the dialog.
    if (text.size() == 1 && event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        const QChar ch = text.front();
        // Non-ASCII characters become 0 and are refused without calling the filter.
        const char c = ch.unicode() < 128 ? char(ch.unicode()) : 0;
        const char accepted = c ? filterSpinChar(c, editorEnabled_, integerOnly_) : 0;
        if (!accepted) {
            QApplication::beep();
            return;
        }
        // The filter may return a different character (the header names ',' becoming '.'), and
        // that character is inserted in place of the pressed one.
        if (accepted != c) {
            insert(QString(QLatin1Char(accepted)));
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TVokSpinEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // The select-all is queued to the event loop, so it runs after the focus change and any mouse
    // press that came with it have been handled.
    if (autoSelect_)
        QTimer::singleShot(0, this, [this] { selectAll(); });
}

void TVokSpinEdit::focusOutEvent(QFocusEvent* event) {
    const double v = value();
    // Only an out-of-range value is rewritten; a text within the limits keeps the user's own
    // formatting.
    if (clampSpinValue(v, min_, max_) != v)
        setValue(v);
    QLineEdit::focusOutEvent(event);
}

void TVokSpinEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    // The top button takes the upper half and the bottom button the rest. For a height of 21, h is
    // 10, so the buttons are 9 and 10 pixels tall after the 1-pixel insets.
    const int h = height() / 2;
    up_->setGeometry(width() - buttonWidth - 1, 1, buttonWidth, h - 1);
    down_->setGeometry(width() - buttonWidth - 1, h, buttonWidth, height() - h - 1);
}

} // namespace ordexa
