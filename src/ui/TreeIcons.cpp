/*
 * Paints the experiment tree's pictures onto transparent, antialiased pixmaps. drawIcon chooses a
 * picture by index through a switch and builds it from small helpers (page, peak, dot, arrowDown,
 * flame) that draw in a 16-unit square, the treeIconSize of makeIcon's pixmap. makeStateIcon
 * paints the smaller 9 x 9 status marks the same way. treeIcon and nodeStateIcon paint every
 * pixmap once, on their first call, into function-local statics and hand out references to them.
 * For an index outside the known range they return a shared null pixmap.
 */
#include "ui/TreeIcons.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

namespace ordexa {

namespace {

// A sheet with a turned corner: the outline runs from (3,1) and cuts the corner between (10,1) and
// (13,4), is filled with `fill`, and the two lines after it draw the fold.
void page(QPainter& p, const QColor& edge, const QColor& fill) {
    QPainterPath path;
    path.moveTo(3, 1);
    path.lineTo(10, 1);
    path.lineTo(13, 4);
    path.lineTo(13, 15);
    path.lineTo(3, 15);
    path.closeSubpath();
    p.setPen(QPen(edge, 1));
    p.setBrush(fill);
    p.drawPath(path);
    p.drawLine(10, 1, 10, 4);
    p.drawLine(10, 4, 13, 4);
}

// A bell curve across `r`, sampled at 21 points. u runs from -10/3.5 to +10/3.5, so at the ends
// exp(-u*u) is about exp(-8.2), roughly 0.0003, and the curve sits at 15% of r's height above the
// bottom. At i = 10, exp(0) = 1 gives y = bottom - height, which is r's top.
void peak(QPainter& p, const QRectF& r, const QColor& c, double width = 1.6) {
    QPainterPath path;
    // Only the first sample starts the path. Every later one extends it.
    for (int i = 0; i <= 20; ++i) {
        const double x = r.left() + r.width() * i / 20.0;
        const double u = (i - 10) / 3.5;
        const double y = r.bottom() - r.height() * (0.15 + 0.85 * std::exp(-u * u));
        if (i == 0)
            path.moveTo(x, y);
        else
            path.lineTo(x, y);
    }
    // No brush, so the open curve is stroked and never filled as a closed shape.
    p.setPen(QPen(c, width));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// A filled disc of radius `r` centred on (x, y), with no outline.
void dot(QPainter& p, double x, double y, double r, const QColor& c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(x, y), r, r);
}

// The shaft runs down to y = 9 and the head spans y = 8..12, so the two overlap and no gap shows
// between them.
void arrowDown(QPainter& p, const QColor& c) {
    p.setPen(QPen(c, 2));
    p.drawLine(QPointF(8, 1), QPointF(8, 9));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF({QPointF(4, 8), QPointF(12, 8), QPointF(8, 12)}));
}

// A teardrop closed from three cubic segments that start and end at (8,1), with a lighter ellipse
// near its base.
void flame(QPainter& p, const QColor& outer, const QColor& inner) {
    QPainterPath f;
    f.moveTo(8, 1);
    f.cubicTo(13, 6, 14, 10, 11, 14);
    f.cubicTo(10, 15, 6, 15, 5, 14);
    f.cubicTo(2, 10, 4, 6, 8, 1);
    p.setPen(Qt::NoPen);
    p.setBrush(outer);
    p.drawPath(f);
    p.setBrush(inner);
    p.drawEllipse(QPointF(8, 11.5), 2.2, 2.8);
}

// An index with no case draws nothing, so makeIcon's pixmap stays fully transparent.
void drawIcon(QPainter& p, int index) {
    switch (index) {
    case 0: // experiment document
        page(p, QColor(0x20, 0x40, 0x90), QColor(0xE8, 0xF0, 0xFF));
        peak(p, QRectF(4, 6, 8, 8), QColor(0x20, 0x40, 0x90), 1.2);
        break;
    case 1: // spectrum set: stacked spectra
        p.fillRect(QRect(1, 1, 14, 14), QColor(0xF4, 0xEC, 0xFF));
        p.setPen(QColor(0x60, 0x30, 0x90));
        p.drawRect(QRect(1, 1, 14, 14));
        peak(p, QRectF(2, 2, 12, 6), QColor(0x80, 0x00, 0x80), 1.2);
        peak(p, QRectF(2, 8, 12, 6), QColor(0x80, 0x00, 0x80), 1.2);
        break;
    case 2: // region: one spectrum
        p.fillRect(QRect(1, 1, 14, 14), Qt::white);
        p.setPen(QColor(0x70, 0x70, 0x70));
        p.drawRect(QRect(1, 1, 14, 14));
        peak(p, QRectF(2, 3, 12, 11), QColor(0xC0, 0x00, 0x00));
        break;
    case 3: // angle scan: polar grid
    // Indices 3, 9, 10 and 5 share the circles. Only the colour, the inner lines and the extra dot
    // differ.
    case 9:
    case 10:
    case 5: {
        // 3, 9 and 10 each have their own stroke colour, and 5 takes the grey of the last branch.
        const QColor c = index == 3    ? QColor(0x00, 0x80, 0x40)
                         : index == 9  ? QColor(0x00, 0x60, 0xB0)
                         : index == 10 ? QColor(0xB0, 0x60, 0x00)
                                       : QColor(0x50, 0x50, 0x50);
        p.setPen(QPen(c, 1.2));
        p.setBrush(QColor(0xF0, 0xFF, 0xF4));
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        p.drawEllipse(QPointF(8, 8), 3.5, 3.5);
        if (index == 5) { // time sequence: clock hands
            p.drawLine(QPointF(8, 8), QPointF(8, 3));
            p.drawLine(QPointF(8, 8), QPointF(11, 9));
        } else {
            p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
            p.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
        }
        // Only 9 and 10 get a dot, in the stroke colour, at the upper right.
        if (index == 9 || index == 10)
            dot(p, 11, 5, 1.8, c);
        break;
    }
    case 4: { // folder
        p.setPen(QColor(0x9A, 0x70, 0x00));
        p.setBrush(QColor(0xF6, 0xCE, 0x46));
        p.drawPolygon(QPolygonF({QPointF(1, 3), QPointF(6, 3), QPointF(7.5, 5), QPointF(15, 5),
                                 QPointF(15, 14), QPointF(1, 14)}));
        p.setBrush(QColor(0xFC, 0xE0, 0x78));
        p.drawRect(QRectF(1, 6.5, 14, 7.5));
        break;
    }
    case 6: // sputtering: ions onto the surface
        arrowDown(p, QColor(0x00, 0x80, 0x00));
        p.fillRect(QRect(1, 13, 14, 3), QColor(0x60, 0x60, 0x60));
        dot(p, 3, 5, 1.3, QColor(0x00, 0x80, 0x00));
        dot(p, 13, 5, 1.3, QColor(0x00, 0x80, 0x00));
        break;
    case 7: // annealing
        flame(p, QColor(0xFF, 0x20, 0x00), QColor(0xFF, 0xD0, 0x40));
        break;
    case 8: // sputtering of a hot sample
        flame(p, QColor(0xFF, 0x80, 0x00), QColor(0xFF, 0xE0, 0x60));
        p.setPen(QPen(QColor(0x00, 0x80, 0x00), 2));
        p.drawLine(QPointF(2, 1), QPointF(2, 8));
        p.drawLine(QPointF(14, 1), QPointF(14, 8));
        break;
    case 11: // atom cluster
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
        p.drawLine(QPointF(4, 11), QPointF(8, 4));
        p.drawLine(QPointF(8, 4), QPointF(12, 11));
        p.drawLine(QPointF(4, 11), QPointF(12, 11));
        dot(p, 4, 11, 2.6, QColor(0x30, 0x60, 0xD0));
        dot(p, 12, 11, 2.6, QColor(0xD0, 0x30, 0x30));
        dot(p, 8, 4, 2.6, QColor(0x30, 0xA0, 0x30));
        break;
    case 12: // exposure: gas molecules
        // The first element's std::pair of doubles fixes the element type of the braced list, so
        // the later pairs convert to it.
        for (auto [x, y] :
             {std::pair{3.5, 4.0}, {9.0, 3.0}, {6.0, 8.5}, {12.0, 8.0}, {4.0, 13.0}, {11.0, 13.0}})
            dot(p, x, y, 1.8, QColor(0x00, 0x00, 0xFF));
        break;
    case 13: // deposition: growing layers
        arrowDown(p, QColor(0x80, 0x00, 0x80));
        p.fillRect(QRect(1, 12, 14, 2), QColor(0x80, 0x00, 0x80));
        p.fillRect(QRect(1, 14, 14, 2), QColor(0x60, 0x60, 0x60));
        break;
    case 14: // diffraction pattern
        p.fillRect(QRect(1, 1, 14, 14), QColor(0x10, 0x10, 0x20));
        for (auto [x, y] : {std::pair{8.0, 8.0},
                            {4.0, 8.0},
                            {12.0, 8.0},
                            {6.0, 4.5},
                            {10.0, 4.5},
                            {6.0, 11.5},
                            {10.0, 11.5}})
            dot(p, x, y, 1.1, QColor(0x60, 0xFF, 0x60));
        break;
    case 15: // chart
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(2, 1, 2, 14);
        p.drawLine(2, 14, 15, 14);
        p.fillRect(QRect(4, 8, 2, 6), QColor(0x00, 0x60, 0xC0));
        p.fillRect(QRect(7, 4, 2, 10), QColor(0xC0, 0x30, 0x30));
        p.fillRect(QRect(10, 6, 2, 8), QColor(0x30, 0xA0, 0x30));
        p.fillRect(QRect(13, 10, 2, 4), QColor(0xC0, 0xA0, 0x00));
        break;
    case 16: // notes
        page(p, QColor(0x50, 0x50, 0x50), QColor(0xFF, 0xFF, 0xE8));
        p.setPen(QColor(0x80, 0x80, 0xA0));
        // Four ruled lines at y = 6, 8, 10 and 12.
        for (int y = 6; y <= 13; y += 2)
            p.drawLine(5, y, 11, y);
        break;
    default:
        break;
    }
}

// The transparent fill gives the icon a see-through background, because QPixmap starts with
// undefined contents.
QPixmap makeIcon(int index) {
    QPixmap pixmap(treeIconSize, treeIconSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawIcon(p, index);
    return pixmap;
}

// A disc with a white rim and a white symbol. Mark 0 and mark 1 get their own colours, and every
// other value falls to grey with the tick.
QPixmap makeStateIcon(int mark) {
    QPixmap pixmap(9, 9);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = mark == 0   ? QColor(0x00, 0xA0, 0x00)
                     : mark == 1 ? QColor(0xE0, 0x60, 0x00)
                                 : QColor(0x70, 0x70, 0x70);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(c);
    p.drawEllipse(QRectF(0.5, 0.5, 8, 8));
    p.setPen(QPen(Qt::white, 1.4));
    if (mark == 0) { // added: plus
        p.drawLine(QPointF(4.5, 2.5), QPointF(4.5, 6.5));
        p.drawLine(QPointF(2.5, 4.5), QPointF(6.5, 4.5));
    } else if (mark == 1) { // replaced: arrow up
        p.drawLine(QPointF(4.5, 2.5), QPointF(4.5, 6.5));
        p.drawLine(QPointF(2.7, 4.3), QPointF(4.5, 2.5));
        p.drawLine(QPointF(6.3, 4.3), QPointF(4.5, 2.5));
    } else { // kept: tick
        p.drawLine(QPointF(2.5, 4.8), QPointF(4, 6.3));
        p.drawLine(QPointF(4, 6.3), QPointF(6.6, 2.8));
    }
    return pixmap;
}

} // namespace

// The lambda runs once, on the first call, under C++'s thread-safe static initialisation, and
// paints all treeIconCount icons. The returned references stay valid for the rest of the program.
// Indices below 0 or at or above treeIconCount, -1 included, get `none`.
const QPixmap& treeIcon(int index) {
    static const std::array<QPixmap, treeIconCount> icons = [] {
        std::array<QPixmap, treeIconCount> a;
        for (int i = 0; i < treeIconCount; ++i)
            a[std::size_t(i)] = makeIcon(i);
        return a;
    }();
    static const QPixmap none;
    if (index < 0 || index >= treeIconCount)
        return none;
    return icons[std::size_t(index)];
}

// Only marks 0..2 are painted. Any other value returns the null pixmap.
const QPixmap& nodeStateIcon(int mark) {
    static const std::array<QPixmap, 3> icons = {makeStateIcon(0), makeStateIcon(1), makeStateIcon(2)};
    static const QPixmap none;
    if (mark < 0 || mark > 2)
        return none;
    return icons[std::size_t(mark)];
}

} // namespace ordexa
