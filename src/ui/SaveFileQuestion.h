#pragma once
// The question for one file to save: the save dialog over a few file types, and the extension of the
// chosen type for a name the user typed without one, so that the writer and the next Open dialog
// both see the type the user picked.
#include <QString>

class QWidget;

namespace ordexa {

// `filters` as the save dialog takes them ("PNG image (*.png);;SVG (*.svg)"). The chosen name, with
// the chosen type's extension added when it has none ("Bitmap (*.bmp)" adds ".bmp"); empty for
// Cancel. The dialog asks before replacing a file, of the name with its extension. `chosenFilter`,
// when given, is the type shown first (when it is one of `filters`) and is set to the type the user
// ended with, also on Cancel.
QString askSaveFileName(QWidget* parent, const QString& caption, const QString& filters,
                        const QString& suggested = {}, QString* chosenFilter = nullptr);

} // namespace ordexa
