/*
 * A line edit for one region field that turns arrow keys and vertical mouse drags into
 * stepRequested, a double click into pickRequested and a loss of focus into left. It never changes
 * the value itself, apart from typing a point for a comma in Start and End. setState recolours the
 * background by the State's position in the enum.
 */
#include "ui/RegionFieldEdit.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace ordexa {

RegionFieldEdit::RegionFieldEdit(RegionField field, QWidget* parent) : QLineEdit(parent), field_(field) {
    setState(State::Good);
}

void RegionFieldEdit::setState(State state) {
    state_ = state;
    QPalette pal = palette();
    // The colours are indexed by the enum order Good, Bad, Waiting, so a new State needs a colour
    // at the same position here. The text is forced black to stay readable on yellow and aqua.
    const QColor colors[] = {Qt::white, QColor(255, 255, 0), QColor(0, 255, 255)};
    pal.setColor(QPalette::Base, colors[int(state)]);
    pal.setColor(QPalette::Text, Qt::black);
    setPalette(pal);
}

void RegionFieldEdit::keyPressEvent(QKeyEvent* event) {
    // Only numeric fields step; the others keep the arrow keys' cursor movement. selectAll lets
    // the next typed text replace the stepped value.
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && isNumericField(field_)) {
        emit stepRequested(event->key() == Qt::Key_Up, event->modifiers() & Qt::ShiftModifier,
                           event->modifiers() & Qt::ControlModifier);
        selectAll();
        return;
    }
    // insert does not emit textEdited, so it is emitted by hand and the view handles the typed
    // point like any other edit.
    if (event->text() == QStringLiteral(",") &&
        (field_ == RegionField::Start || field_ == RegionField::End)) {
        insert(QStringLiteral("."));
        emit textEdited(text());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void RegionFieldEdit::mousePressEvent(QMouseEvent* event) {
    // The base handler runs first so the cursor is still placed by the press.
    QLineEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && isNumericField(field_)) {
        dragging_ = true;
        const QPoint p = event->position().toPoint();
        drag_.start(p.x(), p.y());
    }
}

void RegionFieldEdit::mouseMoveEvent(QMouseEvent* event) {
    // Moves without a started drag, or with the button already up, go to QLineEdit for text
    // selection.
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) {
        QLineEdit::mouseMoveEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    // The stepper decides when the pointer has moved far enough; a positive step means up.
    const int step = drag_.moveTo(p.x(), p.y());
    if (step != 0) {
        emit stepRequested(step > 0, event->modifiers() & Qt::ShiftModifier,
                           event->modifiers() & Qt::ControlModifier);
        selectAll();
    }
}

void RegionFieldEdit::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    QLineEdit::mouseReleaseEvent(event);
}

void RegionFieldEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    QLineEdit::mouseDoubleClickEvent(event);
    if (isNumericField(field_)) {
        setState(State::Waiting);
        emit pickRequested();
    }
}

void RegionFieldEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    emit left();
}

} // namespace ordexa
