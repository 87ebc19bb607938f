/*
 * Computes a tool window's size and top-left corner against the screen's available area and the
 * main window's frame, in the same coordinates.
 */
#include "ui/logic/ToolWindowPlace.h"

#include <algorithm>

namespace ordexa {

QSize toolWindowSize(const QRect& screen, const QSize& wanted) {
    return wanted.boundedTo(screen.size());
}

QPoint toolWindowPosition(const QRect& screen, const QRect& main, const QRect& keepVisible, const QSize& size) {
    const int screenRight = screen.x() + screen.width();
    int x;
    if (main.x() + main.width() + size.width() <= screenRight)
        x = main.x() + main.width();
    else if (main.x() - size.width() >= screen.x())
        x = main.x() - size.width();
    else
        x = std::min(keepVisible.x() + keepVisible.width(), screenRight - size.width());
    // Whichever case applies, the left edge is never placed left of the screen.
    x = std::max(x, screen.x());
    const int screenBottom = screen.y() + screen.height();
    // The top is aligned with the main window, raised so that the bottom fits, but never above the
    // screen's top.
    const int y = std::max(screen.y(), std::min(main.y(), screenBottom - size.height()));
    return {x, y};
}

} // namespace ordexa
