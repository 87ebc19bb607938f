#pragma once
// The main window's placement in [Window-Main]: Maximized, Top, Left, Height, Width. A stored
// -10000 means "nothing stored": the designed size stays.
#include <QString>

class QWidget;

namespace ordexa {

void restoreWindowPlacement(QWidget& window, const QString& section);
// Throws EFileError when the settings file cannot be written.
void saveWindowPlacement(const QWidget& window, const QString& section);

} // namespace ordexa
