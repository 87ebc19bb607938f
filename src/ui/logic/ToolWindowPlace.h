#pragma once
// Where a tool window (the fit window) opens: beside the main window where the screen has room,
// else over the main window's view side, so that the tree it was opened from stays in sight.
#include <QRect>
#include <QSize>

namespace ordexa {

// The top-left corner for a window of `size` (already no larger than `screen`), given the screen's
// available area, the main window's frame and the part of it to keep visible (the tree). Right of
// the main window first, then left of it, then over it right of `keepVisible`, and when even that
// does not fit, against the screen's right edge.
QPoint toolWindowPosition(const QRect& screen, const QRect& main, const QRect& keepVisible, const QSize& size);

// `wanted` no larger than the screen's available area.
QSize toolWindowSize(const QRect& screen, const QSize& wanted);

} // namespace ordexa
