#pragma once
// TFocusImage: a focusable cell showing a picture that can be zoomed (numeric-pad keys, the mouse
// wheel) and panned (arrow keys, dragging with the right button), cropped to what is visible ("C")
// and copied (Ctrl+C). The geometry rules are in ImageCellGeometry.h. Moves and zooms are reported
// through shortCut, so that a browser of several cells can pass them on to the others.
#include "ui/logic/ImageCellGeometry.h"

#include <QFrame>
#include <QImage>
#include <QMenu>
#include <QPointer>

class QMenu;

namespace ordexa {

class TFocusImage : public QFrame {
    Q_OBJECT
public:
    explicit TFocusImage(QWidget* parent = nullptr);

    const QImage& picture() const { return picture_; }
    void setPicture(const QImage& picture);
    // The cell's text, shown as the first entry of its context menu.
    void setText(const QString& text) { text_ = text; }
    const QString& text() const { return text_; }
    // Entries of the cell's own, appended to its context menu (not owned).
    void setCellMenu(QMenu* menu) { cellMenu_ = menu; }

    double zoom() const { return geometry_.zoom(); }
    void setZoom(double zoom);
    void zoomFit();
    const ImageCellGeometry& cellGeometry() const { return geometry_; }

    // Handles a key as pressed on the cell; true when it was one of the cell's keys. With fireEvent,
    // shortCut is emitted for such a key.
    bool processKey(int key, Qt::KeyboardModifiers modifiers, bool fireEvent);
    static bool isMoveOrZoomKey(int key, Qt::KeyboardModifiers modifiers);

    // The context menu as it would open now (the caller owns it).
    QMenu* createContextMenu();

signals:
    void shortCut(int key, Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateDestination();
    void crop();

    enum class Drag { None, Armed, Dragging };
    QImage picture_;
    QString text_;
    QPointer<QMenu> cellMenu_;
    ImageCellGeometry geometry_;
    Drag drag_ = Drag::None;
    QPoint dragStart_;
    double startDX_ = 0, startDY_ = 0;
};

// The cell's key for a Qt key and modifiers (numeric-pad keys only with the keypad modifier).
CellKey cellKeyOf(int key, Qt::KeyboardModifiers modifiers);

} // namespace ordexa
