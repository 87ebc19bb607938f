/*
 * Paints one picture panel from data pushed in by setters: the image, the axis texts, the colour
 * bar, the scan-cursor marker and the polar cursor. Each setter stores its value and schedules a
 * repaint. imageArea reserves the strips and the colour bar, and paintEvent fits the image inside
 * that area with shownImageRect. The mouse handlers map the pointer back through pointerToImage
 * into image pixels and only emit signals, leaving any reaction to the owner.
 */
#include "ui/ScanImageCanvas.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace ordexa {

ScanImageCanvas::ScanImageCanvas(QWidget* parent) : QWidget(parent) {
    // Tracking lets pointerMoved fire with no button held, which the polar cursor's hover status
    // needs.
    setMouseTracking(true);
    setMinimumSize(200, 200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // paintEvent fills the whole rect itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ScanImageCanvas::setImage(QImage image) {
    image_ = std::move(image);
    update();
}

void ScanImageCanvas::setAxes(const TImageAxisText& bottom, const TImageAxisText& left) {
    bottom_ = bottom;
    left_ = left;
    update();
}

void ScanImageCanvas::setMarker(bool shown, double column, double row) {
    marker_ = shown;
    markerColumn_ = column;
    markerRow_ = row;
    update();
}

void ScanImageCanvas::setColorBar(QImage bar) {
    bar_ = std::move(bar);
    update();
}

int ScanImageCanvas::stripSize() const {
    // Four pixels of padding above the text height, for both the bottom and the left strip.
    return fontMetrics().height() + 4;
}

QRect ScanImageCanvas::imageArea() const {
    const int strip = stripSize();
    const int left = left_.visible ? strip : 0;
    const int bottom = bottom_.visible ? strip : 0;
    // The area keeps a left strip, the colour bar width and a 4-pixel gap free. A tiny widget
    // still gets at least 1×1, so the scale factors derived from it never divide by zero.
    return QRect(left, 0, std::max(1, width() - left - kColorBarWidth - 4), std::max(1, height() - bottom));
}

TImagePixel ScanImageCanvas::pixelAt(QPoint p) const {
    const QRect area = imageArea();
    return pointerToImage(image_.width(), image_.height(), area.width(), area.height(), p.x() - area.left(),
                          p.y() - area.top());
}

void ScanImageCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QRect area = imageArea();
    // The axis strips run along the picture as shown, not along the whole panel.
    QRect target = area;
    // With no image, target stays the full area, so the axis strips still have a place to go.
    if (!image_.isNull()) {
        const TShownRect shown = shownImageRect(image_.width(), image_.height(), area.width(), area.height());
        target = QRect(area.left() + shown.left, area.top() + shown.top, shown.width, shown.height);
        painter.drawImage(target, image_);
        if (marker_) {
            // The scan's cursor: a cross on the point, or a line along the row it cuts.
            painter.save();
            painter.setClipRect(target);
            painter.setPen(QPen(Qt::green, 1));
            // The scale from image pixels to shown pixels. For example, a 200-pixel-wide image
            // shown 400 wide gives sx = 2, and column 10 lands at target.left() + 21, the centre
            // of that pixel because of the +0.5.
            const double sx = double(shown.width) / image_.width(), sy = double(shown.height) / image_.height();
            const double y = target.top() + (markerRow_ + 0.5) * sy;
            // A NaN column marks the whole row, drawn as a full-width line. Otherwise a 12-pixel
            // cross is drawn.
            if (std::isnan(markerColumn_)) {
                painter.drawLine(QPointF(target.left(), y), QPointF(target.right(), y));
            } else {
                const double x = target.left() + (markerColumn_ + 0.5) * sx;
                painter.drawLine(QPointF(x - 6, y), QPointF(x + 6, y));
                painter.drawLine(QPointF(x, y - 6), QPointF(x, y + 6));
            }
            painter.restore();
        }
        if (cursor_.visible()) {
            // The cursor in image pixels, mapped onto the shown picture.
            painter.save();
            painter.setClipRect(target);
            painter.setRenderHint(QPainter::Antialiasing);
            // XOR keeps the white cursor visible over any palette colour.
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter.setPen(QPen(Qt::white, 1));
            const double sx = double(shown.width) / image_.width(), sy = double(shown.height) / image_.height();
            const QPointF centre(target.left() + (cursor_.centerX() + 0.5) * sx,
                                 target.top() + (cursor_.centerY() + 0.5) * sy);
            const double a = cursor_.angle();
            // No point inside the image is farther than its diagonal, about 1.41 × the longer
            // side, from the centre. A 1.5× reach therefore always carries the line to the clipped
            // edge.
            const double reach = 1.5 * std::max(image_.width(), image_.height());
            painter.drawLine(centre, centre + QPointF(std::cos(a) * reach * sx, std::sin(a) * reach * sy));
            const double r = std::round(cursor_.radiusPixels());
            painter.drawEllipse(centre, r * sx, r * sy);
            painter.restore();
        }
    }
    const int strip = stripSize();
    painter.setPen(palette().windowText().color());
    if (bottom_.visible) {
        const QRect s(target.left(), target.bottom() + 1, target.width(), strip);
        painter.drawText(s, Qt::AlignLeft | Qt::AlignVCenter, bottom_.start);
        painter.drawText(s, Qt::AlignHCenter | Qt::AlignVCenter, bottom_.caption);
        painter.drawText(s, Qt::AlignRight | Qt::AlignVCenter, bottom_.end);
    }
    if (left_.visible) {
        painter.save();
        // Moving to the picture's bottom left and rotating by −90° lays the strip along the left
        // side, with text reading upward. The strip's width is the picture's height.
        painter.translate(target.left() - strip, target.bottom());
        painter.rotate(-90);
        const QRect s(0, 0, target.height(), strip);
        painter.drawText(s, Qt::AlignLeft | Qt::AlignVCenter, left_.start);
        painter.drawText(s, Qt::AlignHCenter | Qt::AlignVCenter, left_.caption);
        painter.drawText(s, Qt::AlignRight | Qt::AlignVCenter, left_.end);
        painter.restore();
    }
    if (!bar_.isNull())
        painter.drawImage(QRect(width() - kColorBarWidth, 0, kColorBarWidth, area.height()), bar_);
}

void ScanImageCanvas::mouseMoveEvent(QMouseEvent* event) {
    // A picture of at most one pixel gives no usable position, so nothing is emitted.
    if (image_.width() > 1 || image_.height() > 1)
        emit pointerMoved(pixelAt(event->position().toPoint()));
}

void ScanImageCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && (image_.width() > 1 || image_.height() > 1))
        emit pressed(pixelAt(event->position().toPoint()));
}

void ScanImageCanvas::mouseDoubleClickEvent(QMouseEvent*) {
    emit doubleClicked();
}

void ScanImageCanvas::leaveEvent(QEvent*) {
    emit pointerLeft();
}

} // namespace ordexa
