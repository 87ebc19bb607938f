#pragma once
// The pictures of the experiment tree, drawn once with QPainter: one 16 x 16 icon per item kind
// (the item's icon index, 0..16) and the small status marks of update/append (0 added, 1 replaced,
// 2 kept).
#include <QPixmap>

namespace ordexa {

inline constexpr int treeIconCount = 17;
inline constexpr int treeIconSize = 16;

// A null pixmap for an index without a picture (-1: titles).
const QPixmap& treeIcon(int index);
const QPixmap& nodeStateIcon(int mark);

} // namespace ordexa
