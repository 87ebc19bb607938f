/*
 * Paints nodes of the experiment tree from the item behind each index and the shared
 * TreePaintState. initStyleOption turns the item's fields and that state into icon, font, text
 * mark, text colour and background. paint lets the base class draw all that, then draws the node
 * sign or colour square and the node-state marks over the decoration cell. sizeHint keeps rows
 * tall enough for the icons. The state is held by reference, so the owner can change it and
 * repaint, and it must outlive the delegate.
 */
#include "ui/ExperimentTreeDelegate.h"

#include "data/ExperimentItem.h"
#include "ui/TreeIcons.h"
#include "ui/WavePlot.h"
#include "ui/logic/ExperimentTreeModel.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace ordexa {

namespace {

// The model stores the item's address as a quintptr under ItemPointerRole; an index without that
// role gives 0, which becomes a null item.
const TExperimentItem* itemOf(const QModelIndex& index) {
    return reinterpret_cast<const TExperimentItem*>(
        index.data(ExperimentTreeModel::ItemPointerRole).value<quintptr>());
}

// Folders, files and regions are the nodes that get a colour square when item colours are shown.
bool isFolderOrRegion(const TExperimentItem& item) {
    const ItemKind k = item.kind();
    return k == ItemKind::Folder || k == ItemKind::File || k == ItemKind::Region;
}

} // namespace

QColor mixColors(double f, const QColor& a, const QColor& b) {
    f = std::clamp(f, 0.0, 1.0);
    // The result is truncated. Example: f = 0.2, x = 255, y = 100 gives 0.2*255 + 0.8*100 = 131.
    auto channel = [f](int x, int y) { return int(f * x + (1 - f) * y); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

ExperimentTreeDelegate::ExperimentTreeDelegate(const TreePaintState& state, QObject* parent)
    : QStyledItemDelegate(parent), state_(state) {}

void ExperimentTreeDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const TExperimentItem* item = itemOf(index);
    if (!item)
        return;
    const QPixmap& icon = treeIcon(item->icon);
    if (!icon.isNull()) {
        option->icon = QIcon(icon);
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->decorationSize = QSize(treeIconSize, treeIconSize);
    }
    const bool selected = option->state & QStyle::State_Selected;
    const QColor base = option->palette.color(QPalette::Base);
    QColor background;
    bool redWhenSelected = false;
    // Without a measureState callback, every item counts as unmeasured. The later checks override
    // earlier ones: the marked item beats the fit item, and both beat the measurement state.
    const int measured = state_.measureState ? state_.measureState(*item) : 0;
    if (measured == 2) {
        background = QColor(0xFF, 0xFF, 0x70);
        redWhenSelected = true;
    } else if (measured == 1) {
        background = QColor(0xFF, 0xFF, 0xD0);
        redWhenSelected = true;
    }
    if (item == state_.fitItem) {
        // A light red, 20% red over the base colour; on a white base this gives (255, 204, 204).
        background = mixColors(0.2, Qt::red, base);
        redWhenSelected = true;
    }
    if (item == state_.markedItem) {
        background = Qt::yellow;
        redWhenSelected = true;
    }
    // icon -1 marks a title node, which is shown bold; the same test keeps titles out of the
    // blending below.
    if (item->icon == -1)
        option->font.setBold(true);
    if (state_.changed && state_.changed(*item))
        option->text += QStringLiteral(" *");
    QPalette& pal = option->palette;
    // Items of kind Item show their own colour. When selected, it is mixed 25% into the highlight
    // text colour. Otherwise it is blended 25% into the base when blendNonData is set, or used
    // pure.
    if (item->kind() == ItemKind::Item) {
        const QColor own = colorFromRgbLow(std::uint32_t(item->color));
        if (selected)
            pal.setColor(QPalette::HighlightedText,
                         mixColors(0.25, own, pal.color(QPalette::HighlightedText)));
        else if (state_.blendNonData && item->icon != -1)
            pal.setColor(QPalette::Text, mixColors(0.25, own, base));
        else
            pal.setColor(QPalette::Text, own);
    }
    if (background.isValid()) {
        option->backgroundBrush = background;
        if (selected && redWhenSelected) {
            // The highlight would hide the background: the selection shows as red text instead.
            option->state &= ~QStyle::State_Selected;
            pal.setColor(QPalette::Text, Qt::red);
        }
    }
}

void ExperimentTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    // The base paint draws background, text and icon as set up by initStyleOption; the signs and
    // marks below must come after it so they end up on top.
    QStyledItemDelegate::paint(painter, option, index);
    const TExperimentItem* item = itemOf(index);
    if (!item)
        return;
    // The option passed in has not been through initStyleOption yet; the filled copy is needed to
    // find the decoration rectangle the base class laid out.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    QRect cell = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, widget);
    // Falls back to an icon-sized square at the row's top-left when the style reports no
    // decoration rectangle.
    if (!cell.isValid() || cell.width() <= 0)
        cell = QRect(option.rect.left(), option.rect.top(), treeIconSize, treeIconSize);
    painter->save();
    // The node sign takes precedence over the colour square, so a node shows at most one of them.
    if (item->nodeColor != clNone) {
        // The node sign: a white square with a black outline, filled with the node colour.
        const QRect sign(cell.left() + 6, cell.top() + 7, 10, 9);
        painter->setPen(Qt::black);
        painter->setBrush(Qt::white);
        painter->drawRect(sign.adjusted(0, 0, -1, -1));
        // Inset 1 px at the sides and 3 px at top and bottom, so the 10×9 sign holds an 8×3 strip
        // of the node colour.
        painter->fillRect(sign.adjusted(1, 3, -1, -3), colorFromRgbLow(std::uint32_t(item->nodeColor)));
    } else if (state_.showItemColors && isFolderOrRegion(*item)) {
        const QRect square(cell.left() + 9, cell.top() + 9, 7, 7);
        painter->setPen(Qt::black);
        painter->setBrush(colorFromRgbLow(std::uint32_t(item->color)));
        painter->drawRect(square.adjusted(0, 0, -1, -1));
    }
    // Every mark is drawn at the cell's top-left, each later one over the earlier; marks with a
    // null pixmap are skipped.
    for (int mark : item->nodeState) {
        const QPixmap& pm = nodeStateIcon(mark);
        if (!pm.isNull())
            painter->drawPixmap(cell.topLeft(), pm);
    }
    painter->restore();
}

QSize ExperimentTreeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // At least 2 px taller than the icon, so icons are never clipped by a short text row.
    size.setHeight(std::max(size.height(), treeIconSize + 2));
    return size;
}

} // namespace ordexa
