#pragma once
// The list of the program's windows: the main window first, then every tool window (manipulator,
// monochromator, fit) in the order it was opened; a window leaves the list when it is closed. The
// Window menu lists them (the active one checked) and brings the chosen one to the front; F6 and
// Shift+F6 activate the next and the previous one round the list, from the active window; F5
// collapses the active tool window to its title bar, or expands it again.
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QVector>

class QMenu;
class QWidget;

namespace ordexa {

class ToolWindows : public QObject {
    Q_OBJECT
public:
    explicit ToolWindows(QWidget* mainWindow);

    // Listed while shown, from now on.
    void track(QWidget* window);
    QVector<QWidget*> windows() const;
    // The entry after (before) `from` round the list; `from` not listed: the first (the last).
    QWidget* next(QWidget* from, bool forward) const;
    void activate(QWidget* window);
    // F6 / Shift+F6.
    void activateNext(bool forward);
    // F5 on the active tool window (the main window does not collapse).
    void toggleCollapsed(QWidget* window);
    bool isCollapsed(const QWidget* window) const;
    // The Window menu's entries, made anew.
    void fillMenu(QMenu& menu);
    // F5, F6 and Shift+F6 in every window of the program.
    void installShortcuts();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void forget(QObject* window);

    QWidget* main_;
    QVector<QPointer<QWidget>> windows_;
    struct Collapsed {
        QPointer<QWidget> window;
        QSize size;
        QSize minimum;
        QVector<QPointer<QWidget>> hidden;
    };
    QVector<Collapsed> collapsed_;
};

} // namespace ordexa
