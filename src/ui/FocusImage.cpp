/*
 * A framed cell that draws a QImage through ImageCellGeometry, which keeps the zoom and offsets
 * and yields the visible source rectangle; the widget feeds it the content size and the picture
 * size and repaints after each change. Keys and the wheel reach the geometry through processKey,
 * right-button drags through dragTo. The right button both pans and opens the context menu: a
 * press arms a drag, a move of more than 5 pixels starts it, and a release without one opens the
 * menu.
 */
#include "ui/FocusImage.h"

#include "support/NumberText.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

namespace ordexa {

// Arrows map whatever the modifiers; *, +, - and / count only with the keypad modifier, and C maps
// with any modifiers, leaving processKey to sort them out.
CellKey cellKeyOf(int key, Qt::KeyboardModifiers modifiers) {
    const bool pad = modifiers & Qt::KeypadModifier;
    switch (key) {
    case Qt::Key_Left:
        return CellKey::Left;
    case Qt::Key_Right:
        return CellKey::Right;
    case Qt::Key_Up:
        return CellKey::Up;
    case Qt::Key_Down:
        return CellKey::Down;
    case Qt::Key_Asterisk:
        return pad ? CellKey::PadStar : CellKey::Other;
    case Qt::Key_Plus:
        return pad ? CellKey::PadPlus : CellKey::Other;
    case Qt::Key_Minus:
        return pad ? CellKey::PadMinus : CellKey::Other;
    case Qt::Key_Slash:
        return pad ? CellKey::PadSlash : CellKey::Other;
    case Qt::Key_C:
        return CellKey::C;
    default:
        return CellKey::Other;
    }
}

TFocusImage::TFocusImage(QWidget* parent) : QFrame(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setContextMenuPolicy(Qt::NoContextMenu); // the right button pans; its click opens the menu
}

void TFocusImage::updateDestination() {
    const QRect r = contentsRect();
    geometry_.setDestination(r.width(), r.height());
}

// The content size is handed over before the picture size.
void TFocusImage::setPicture(const QImage& picture) {
    picture_ = picture;
    updateDestination();
    geometry_.setPicture(picture.width(), picture.height());
    update();
}

void TFocusImage::setZoom(double zoom) {
    geometry_.setZoom(zoom);
    update();
}

void TFocusImage::zoomFit() {
    geometry_.zoomFit();
    update();
}

void TFocusImage::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    updateDestination();
}

void TFocusImage::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (picture_.isNull())
        return;
    const CellRect s = geometry_.sourceRect();
    if (s.width <= 0 || s.height <= 0)
        return;
    // Picture pixel px lands at dest.left + (px - x0) * scale, x0 the left edge of the visible part
    // before it is cut to the picture; where the picture ends, the cell stays empty.
    const QRect dest = contentsRect();
    const double scale = geometry_.zoom() / 100;
    // Example: zoom 200 gives scale 2; a picture 400 pixels wide in a cell 300 wide with dX 0
    // gives x0 = (400 - 150) / 2 = 125, so picture column 125 is drawn at the cell's left edge.
    const double x0 = (picture_.width() - dest.width() / scale) / 2 + geometry_.dX();
    const double y0 = (picture_.height() - dest.height() / scale) / 2 + geometry_.dY();
    QPainter p(this);
    // Clipping keeps the drawing inside the frame.
    p.setClipRect(dest);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(dest.left() + (s.x - x0) * scale, dest.top() + (s.y - y0) * scale, s.width * scale,
                       s.height * scale),
                picture_, QRectF(s.x, s.y, s.width, s.height));
}

// Does nothing without a picture or without a visible part.
void TFocusImage::crop() {
    const CellRect s = geometry_.sourceRect();
    if (picture_.isNull() || s.width <= 0 || s.height <= 0)
        return;
    // setPicture hands the geometry the size of the cut picture; the offsets are then zeroed and
    // the zoom set to the geometry's minimum.
    setPicture(picture_.copy(s.x, s.y, s.width, s.height));
    geometry_.setOffsets(0, 0);
    geometry_.setZoom(geometry_.minZoom());
    update();
}

bool TFocusImage::processKey(int key, Qt::KeyboardModifiers modifiers, bool fireEvent) {
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const CellKey k = cellKeyOf(key, modifiers);
    bool handled = false;
    // Plain C crops and Ctrl+C copies the whole picture, not only the visible part; other
    // combinations such as Shift+C or Alt+C are not the cell's keys.
    if (k == CellKey::C) {
        if (!shift && !ctrl && !(modifiers & Qt::AltModifier)) {
            crop();
            handled = true;
        } else if (ctrl && !shift) {
            QApplication::clipboard()->setImage(picture_);
            handled = true;
        }
    } else {
        handled = geometry_.applyKey(k, shift, ctrl);
    }
    // Only a handled key repaints and emits shortCut.
    if (!handled)
        return false;
    update();
    if (fireEvent)
        emit shortCut(key, modifiers);
    return true;
}

bool TFocusImage::isMoveOrZoomKey(int key, Qt::KeyboardModifiers modifiers) {
    return ImageCellGeometry::isMoveOrZoomKey(cellKeyOf(key, modifiers));
}

void TFocusImage::keyPressEvent(QKeyEvent* event) {
    // Keys the cell does not take go on to QFrame.
    if (!processKey(event->key(), event->modifiers(), true))
        QFrame::keyPressEvent(event);
}

void TFocusImage::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // A purely horizontal wheel move is ignored and left unaccepted.
    if (delta == 0)
        return;
    // Fine zoom steps, as Ctrl with the numeric-pad keys.
    processKey(delta > 0 ? Qt::Key_Plus : Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, true);
    // Each wheel event, however large its delta, is one fine zoom step.
    event->accept();
}

void TFocusImage::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    // Focus moves here, so the keys then act on the cell being panned.
    setFocus();
    drag_ = Drag::Armed;
    dragStart_ = event->position().toPoint();
    // The offsets at the press; the drag is measured from them, not added up move by move.
    startDX_ = geometry_.dX();
    startDY_ = geometry_.dY();
}

void TFocusImage::mouseMoveEvent(QMouseEvent* event) {
    if (drag_ == Drag::None)
        return;
    const QPoint moved = event->position().toPoint() - dragStart_;
    if (drag_ == Drag::Armed) {
        // A movement of 5 pixels or less, measured as a Manhattan length, keeps the press a click.
        if (moved.manhattanLength() <= 5)
            return;
        drag_ = Drag::Dragging;
        // The mouse is grabbed once a drag begins, so moves outside the cell keep panning.
        grabMouse();
    }
    geometry_.dragTo(startDX_, startDY_, moved.x(), moved.y());
    update();
}

void TFocusImage::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton || drag_ == Drag::None) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    const bool wasDragging = drag_ == Drag::Dragging;
    drag_ = Drag::None;
    // A release that ended a drag gives the mouse back and opens no menu.
    if (wasDragging) {
        releaseMouse();
        return;
    }
    QMenu* menu = createContextMenu();
    // exec blocks until the menu closes; the menu is deleted afterwards.
    menu->exec(event->globalPosition().toPoint());
    delete menu;
}

QMenu* TFocusImage::createContextMenu() {
    auto* menu = new QMenu(this);
    // The text and zoom lines are disabled: they inform and do not act.
    menu->addAction(text_)->setEnabled(false);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Zoom = %1 %").arg(QString::fromStdString(formatFixed(zoom(), 1))))
        ->setEnabled(false);
    if (cellMenu_ && !cellMenu_->actions().isEmpty()) {
        menu->addSeparator();
        // The cell menu's own actions are added, so they keep the connections they already have.
        menu->addActions(cellMenu_->actions());
    }
    return menu;
}

} // namespace ordexa
