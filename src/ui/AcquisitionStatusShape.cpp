/*
 * Draws the analyzer's state as a circle. showAnalyzer picks the fill, outline and tool tip from
 * the analyzer's open and stand-by flags, then asks for a repaint. paintEvent draws the circle in
 * those colours.
 */
#include "ui/AcquisitionStatusShape.h"

#include "acquisition/Analyzer.h"

#include <QPainter>

namespace ordexa {

AcquisitionStatusShape::AcquisitionStatusShape(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("acqStatusShape"));
    setFixedSize(sizeHint());
    // The widget starts in the disconnected look until a caller passes an analyzer.
    showAnalyzer(nullptr);
}

void AcquisitionStatusShape::showAnalyzer(const TAnalyzer* analyzer) {
    const QColor grey(0x80, 0x80, 0x80);
    if (!analyzer || !analyzer->isOpened.load()) {
        fill_ = grey;
        outline_ = grey;
        setToolTip(QStringLiteral("Analyzer is disconnected"));
    } else if (analyzer->isStandBy.load()) {
        fill_ = QColor(0xFF, 0xFF, 0x00);
        outline_ = Qt::black;
        setToolTip(QStringLiteral("Analyzer is in Stand-By mode"));
    } else {
        fill_ = QColor(0x00, 0xFF, 0x00);
        outline_ = Qt::black;
        setToolTip(QStringLiteral("Analyzer is connected"));
    }
    update();
}

void AcquisitionStatusShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(outline_, 1.5));
    p.setBrush(fill_);
    // With the fixed 22 by 22 size the side is 22 - 6 = 16, so the circle sits 3 pixels in from
    // every edge.
    const int side = qMin(width(), height()) - 6;
    p.drawEllipse(QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side));
}

} // namespace ordexa
