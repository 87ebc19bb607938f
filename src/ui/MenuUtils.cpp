/*
 * Builds menu entries and copies of menus: a new action with caption, hint and handler; a sub-menu
 * that reuses a popup's own actions; and a standalone action that forwards its trigger to the
 * original.
 */
#include "ui/MenuUtils.h"

#include <QMenu>

namespace ordexa {

QAction* createMenuItem(QMenu& menu, const QString& caption, const QString& hint,
                        std::function<void()> onClick) {
    QAction* action = menu.addAction(caption);
    action->setStatusTip(hint);
    action->setToolTip(hint);
    // The menu is the connection's context, so the moved-in handler stops being called once the
    // menu is destroyed.
    if (onClick)
        QObject::connect(action, &QAction::triggered, &menu, [handler = std::move(onClick)] { handler(); });
    return action;
}

QMenu* PopupMenuToSubMenu(const QMenu& popup, QMenu& target, const QString& caption) {
    QMenu* sub = target.addMenu(caption);
    for (QAction* action : popup.actions()) {
        // Nested popups recurse and become sub-menus of the new sub-menu, titled with the nested
        // action's text.
        if (QMenu* nested = action->menu())
            PopupMenuToSubMenu(*nested, *sub, action->text());
        else
            sub->addAction(action);
    }
    return sub;
}

QAction* DuplicateMenuItem(QAction& entry, QMenu& target) {
    QAction* copy = target.addAction(entry.icon(), entry.text());
    copy->setStatusTip(entry.statusTip());
    copy->setToolTip(entry.toolTip());
    copy->setCheckable(entry.isCheckable());
    copy->setChecked(entry.isChecked());
    copy->setEnabled(entry.isEnabled());
    copy->setShortcut(entry.shortcut());
    // The copied states are a snapshot taken now, and the original entry is the connection's
    // context, so forwarding ends when the original is deleted.
    QObject::connect(copy, &QAction::triggered, &entry, [&entry] { entry.trigger(); });
    return copy;
}

} // namespace ordexa
