#include "ui/WindowPlacement.h"

#include "support/Config.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ordexa {

namespace {
constexpr int kNothingStored = -10000;
}

void restoreWindowPlacement(QWidget& window, const QString& section) {
    const std::string s = section.toStdString();
    const int top = getDefault(s, "Top", kNothingStored);
    const int left = getDefault(s, "Left", kNothingStored);
    const int height = getDefault(s, "Height", kNothingStored);
    const int width = getDefault(s, "Width", kNothingStored);
    if (width != kNothingStored && height != kNothingStored && width > 100 && height > 100)
        window.resize(width, height);
    // Never larger than the screen it opens on (a size stored on a larger one, or the designed one).
    if (const QScreen* screen = window.screen())
        window.resize(window.size().boundedTo(screen->availableGeometry().size()));
    if (top != kNothingStored && left != kNothingStored) {
        // A placement stored on a screen that is gone would put the window out of reach.
        const QRect wanted(left, top, window.width(), window.height());
        for (const QScreen* screen : QGuiApplication::screens()) {
            if (screen->availableGeometry().intersects(wanted)) {
                window.move(left, top);
                break;
            }
        }
    }
    if (getDefault(s, "Maximized", true))
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void saveWindowPlacement(const QWidget& window, const QString& section) {
    const std::string s = section.toStdString();
    const bool maximized = window.isMaximized();
    setDefault(s, "Maximized", maximized);
    // The normal geometry is what comes back when the window is un-maximized next time.
    const QRect g = maximized ? window.normalGeometry() : window.geometry();
    if (g.isValid()) {
        setDefault(s, "Top", g.top());
        setDefault(s, "Left", g.left());
        setDefault(s, "Height", g.height());
        setDefault(s, "Width", g.width());
    }
}

} // namespace ordexa
