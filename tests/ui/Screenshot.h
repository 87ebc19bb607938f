#pragma once
// Pictures of widgets for a person to look at: with ORDEXA_SHOT_DIR set, shot() saves NAME.png there;
// without it, nothing happens.
#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QWidget>

#include <cstdlib>

namespace ordexa::test {

inline void shot(QWidget* w, const char* name) {
    const char* dir = std::getenv("ORDEXA_SHOT_DIR");
    if (!dir || !w)
        return;
    // Layouts settle before the picture is taken.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

} // namespace ordexa::test
