#pragma once
// Building and copying menus: one entry made in one call, and copies of menus whose entries act as
// the originals do (the operation menus of a view shown as drop-downs and again in a context menu).
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QObject;

namespace ordexa {

// A new entry at the end of `menu` with its caption, hint (status tip and tool tip) and handler.
QAction* createMenuItem(QMenu& menu, const QString& caption, const QString& hint,
                        std::function<void()> onClick);
// Appends the entries of `popup` to `target` as a sub-menu titled `caption`; its entries are the
// popup's own actions (enabled, checked and triggered together), sub-menus copied the same way.
QMenu* PopupMenuToSubMenu(const QMenu& popup, QMenu& target, const QString& caption);
// An independent copy of `entry` (caption, hint, icon, checkable state, enabled state, shortcut) at
// the end of `target` whose triggering triggers the original.
QAction* DuplicateMenuItem(QAction& entry, QMenu& target);

} // namespace ordexa
