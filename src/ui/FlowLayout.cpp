/*
 * A QLayout that owns its items in a list and starts with zero margins. Placing the items
 * (setGeometry) and measuring a height for a width (heightForWidth) both run arrange, which sets
 * geometries only when asked to.
 */
#include "ui/FlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace ordexa {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), spacing_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

// takeAt removes the item from the list, so the loop ends once the list is empty; each item is
// deleted.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

int FlowLayout::count() const {
    return int(items_.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const {
    // No expanding direction: the layout does not ask for more room than its items need.
    return {};
}

bool FlowLayout::hasHeightForWidth() const {
    return true;
}

int FlowLayout::heightForWidth(int width) const {
    // A measuring pass; the height given to arrange is not used.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const {
    // As narrow as the widest single item: everything else wraps.
    QSize size;
    for (const QLayoutItem* item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    // One row.
    int width = 0, height = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint();
        // Example: visible items 50 and 30 wide with spacing 4 give 84 plus the side margins.
        width += (width > 0 ? spacing_ : 0) + s.width();
        height = std::max(height, s.height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x(), y = area.y(), rowHeight = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        // Each item is capped at the row's width, yet never below its own minimum, which is capped
        // the same way.
        QSize s = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
        s = s.expandedTo(item->minimumSize().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX)));
        // Only a row that already holds an item wraps, so an item wider than the row gets a row of
        // its own with no empty row before it.
        if (x > area.x() && x + s.width() > area.x() + area.width()) {
            x = area.x();
            y += rowHeight + spacing_;
            rowHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), s));
        x += s.width() + spacing_;
        rowHeight = std::max(rowHeight, s.height());
    }
    const QMargins m = contentsMargins();
    // Example: in a rect at 0 with no margins and width 100, two items 60 by 20 with spacing 4 put
    // the second at y 24, so 44 is returned.
    return y + rowHeight - rect.y() + m.bottom();
}

} // namespace ordexa
