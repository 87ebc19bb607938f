#include "ui/SaveFileQuestion.h"

#include <QFileDialog>

namespace ordexa {

namespace {

// "bmp" of "Bitmap (*.bmp)"; the first pattern of a type that lists several ("*.tif *.tiff" or
// "*.tif;*.tiff"); "" for "All files (*)".
QString extensionOf(const QString& filter) {
    const qsizetype star = filter.indexOf(QStringLiteral("*."));
    if (star < 0)
        return {};
    qsizetype end = star + 2;
    while (end < filter.size() && filter[end] != QLatin1Char(')') && filter[end] != QLatin1Char(';') &&
           !filter[end].isSpace())
        ++end;
    return filter.mid(star + 2, end - star - 2);
}

// The dialog adds the extension before it looks for the file, so that the question before replacing
// one is asked of the name that will be written. The type is read when the name is accepted: a type
// chosen by the program, not the user, announces no change.
class SaveDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    void accept() override {
        setDefaultSuffix(extensionOf(selectedNameFilter()));
        QFileDialog::accept();
    }
};

} // namespace

QString askSaveFileName(QWidget* parent, const QString& caption, const QString& filters, const QString& suggested,
                        QString* chosenFilter) {
    SaveDialog dialog(parent, caption, suggested, filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (chosenFilter && !chosenFilter->isEmpty())
        dialog.selectNameFilter(*chosenFilter);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (chosenFilter)
        *chosenFilter = dialog.selectedNameFilter();
    if (!accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

} // namespace ordexa
