/*
 * Keeps the order of the program's windows for switching and collapsing. windows_ holds tool
 * windows in the order they were shown, as QPointers that read null once a window is deleted. The
 * main window is never stored; windows() puts it first. track installs this object as the window's
 * event filter, so Show adds an entry and Hide removes it. collapsed_ keeps each collapsed
 * window's size, minimum size and the children it hid, so toggleCollapsed can undo the collapse.
 */
#include "ui/ToolWindows.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMenu>
#include <QShortcut>
#include <QWidget>

namespace ordexa {

// Parenting to the main window ties this object's lifetime to that window.
ToolWindows::ToolWindows(QWidget* mainWindow) : QObject(mainWindow), main_(mainWindow) {}

void ToolWindows::track(QWidget* window) {
    // The main window is never tracked, because windows() always lists it itself.
    if (!window || window == main_)
        return;
    window->installEventFilter(this);
    // UniqueConnection stops a repeated track of the same window from connecting forget twice.
    connect(window, &QObject::destroyed, this, &ToolWindows::forget, Qt::UniqueConnection);
    // A window that is already visible gets no Show event now, so it is added here. A hidden
    // window joins on its first Show.
    if (window->isVisible() && !windows_.contains(window))
        windows_.push_back(window);
}

void ToolWindows::forget(QObject* window) {
    // This also drops entries whose window has already gone null.
    windows_.removeIf([window](const QPointer<QWidget>& w) { return !w || w == window; });
    collapsed_.removeIf([window](const Collapsed& c) { return !c.window || c.window == window; });
}

QVector<QWidget*> ToolWindows::windows() const {
    QVector<QWidget*> out{main_};
    for (const QPointer<QWidget>& w : windows_)
        if (w)
            out.push_back(w);
    return out;
}

QWidget* ToolWindows::next(QWidget* from, bool forward) const {
    const QVector<QWidget*> all = windows();
    const qsizetype at = all.indexOf(from);
    // front() and back() always exist, because windows() starts with the main window.
    if (at < 0)
        return forward ? all.front() : all.back();
    const qsizetype n = all.size();
    // Adding n-1 steps one back without a negative remainder. With n = 3 and at = 0, backward
    // gives (0+2)%3 = 2, the last entry.
    return all[(at + (forward ? 1 : n - 1)) % n];
}

void ToolWindows::activate(QWidget* window) {
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

void ToolWindows::activateNext(bool forward) {
    QWidget* active = QApplication::activeWindow();
    activate(next(active ? active : main_, forward));
}

bool ToolWindows::isCollapsed(const QWidget* window) const {
    for (const Collapsed& c : collapsed_)
        if (c.window == window)
            return true;
    return false;
}

void ToolWindows::toggleCollapsed(QWidget* window) {
    // Only listed tool windows collapse. The main window and untracked windows are left as they
    // are.
    if (!window || window == main_ || !windows_.contains(window))
        return;
    for (qsizetype i = 0; i < collapsed_.size(); ++i) {
        if (collapsed_[i].window != window)
            continue;
        // Expanding restores the window in this order: the children are shown, the minimum is
        // restored and the layout is re-enabled. Only then is the saved size applied.
        const Collapsed c = collapsed_.takeAt(i);
        for (const QPointer<QWidget>& w : c.hidden)
            if (w)
                w->show();
        window->setMinimumSize(c.minimum);
        if (QLayout* layout = window->layout()) {
            layout->setEnabled(true);
            layout->activate();
        }
        window->resize(c.size);
        return;
    }
    Collapsed c{window, window->size(), window->minimumSize(), {}};
    // The window keeps its title bar only: what it holds is hidden and given back on F5.
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Children that were already hidden are skipped, so expanding does not show them. Child
        // widgets that are windows of their own are skipped too.
        if (child->isWindow() || child->isHidden())
            continue;
        child->hide();
        c.hidden.push_back(child);
    }
    collapsed_.push_back(c);
    // The layout would hold the window at the height of its margins.
    if (QLayout* layout = window->layout())
        layout->setEnabled(false);
    window->setMinimumSize(0, 0);
    // With the minimum at 0, a height of 1 leaves only the frame and title bar.
    window->resize(window->width(), 1);
}

void ToolWindows::fillMenu(QMenu& menu) {
    menu.clear();
    QWidget* active = QApplication::activeWindow();
    for (QWidget* w : windows()) {
        QAction* a = menu.addAction(w->windowTitle().isEmpty() ? QStringLiteral("(untitled)") : w->windowTitle());
        a->setCheckable(true);
        a->setChecked(w == active);
        QPointer<QWidget> target(w);
        // The QPointer makes an entry whose window has since been deleted activate nothing,
        // because activate returns on null.
        connect(a, &QAction::triggered, this, [this, target] { activate(target); });
    }
}

void ToolWindows::installShortcuts() {
    auto add = [this](const QKeySequence& key, auto run) {
        auto* s = new QShortcut(key, main_);
        // The shortcuts belong to the main window, but ApplicationShortcut makes them work while
        // any window of the program is active.
        s->setContext(Qt::ApplicationShortcut);
        connect(s, &QShortcut::activated, this, run);
    };
    add(QKeySequence(Qt::Key_F5), [this] { toggleCollapsed(QApplication::activeWindow()); });
    add(QKeySequence(Qt::Key_F6), [this] { activateNext(true); });
    add(QKeySequence(Qt::SHIFT | Qt::Key_F6), [this] { activateNext(false); });
}

bool ToolWindows::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && w->isWindow()) {
        if (event->type() == QEvent::Show && !windows_.contains(w))
            windows_.push_back(w);
        else if (event->type() == QEvent::Hide) {
            // Closed while collapsed: it opens again whole.
            if (isCollapsed(w))
                toggleCollapsed(w);
            // forget runs after the expand, because toggleCollapsed acts only on windows still in
            // windows_.
            forget(w);
        }
    }
    // Events are only watched, never consumed.
    return QObject::eventFilter(watched, event);
}

} // namespace ordexa
