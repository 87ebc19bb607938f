#include "ui/SaveFileQuestion.h"

#include <QFileDialog>
#include <QFileInfo>

namespace ordexa {

namespace {

// ".bmp" of "Bitmap (*.bmp)"; the first pattern of a type that lists several.
QString extensionOf(const QString& filter) {
    const qsizetype star = filter.indexOf(QLatin1Char('*'));
    if (star < 0)
        return {};
    qsizetype end = star + 1;
    while (end < filter.size() && filter[end] != QLatin1Char(')') && !filter[end].isSpace())
        ++end;
    return filter.mid(star + 1, end - star - 1);
}

} // namespace

QString askSaveFileName(QWidget* parent, const QString& caption, const QString& filters, const QString& suggested) {
    QString chosen;
    QString file = QFileDialog::getSaveFileName(parent, caption, suggested, filters, &chosen);
    // A dialog that reports no type leaves the first one chosen.
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty())
        file += extensionOf(chosen.isEmpty() ? filters.section(QStringLiteral(";;"), 0, 0) : chosen);
    return file;
}

} // namespace ordexa
