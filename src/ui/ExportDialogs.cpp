/*
 * Connects the exporter's dialog interface to Qt dialogs and runs one export with error handling.
 * During save, the exporter calls editNames and chooseFile. exportInteractively owns both helpers
 * for that single call; it turns a user break into false and any other exception into a shown
 * report.
 */
#include "ui/ExportDialogs.h"

#include "support/Progress.h"
#include "ui/ErrorReport.h"
#include "ui/ExportNameForm.h"
#include "ui/GuiPrompter.h"
#include "ui/SaveFileQuestion.h"


namespace ordexa {

bool GuiExportDialogs::editNames(TDataExporter& exporter) {
    TExportNameForm form(exporter, parent_);
    return form.exec() == QDialog::Accepted;
}

std::filesystem::path GuiExportDialogs::chooseFile(const StringList& filters, int& filterIndex) {
    QStringList names;
    for (const std::string& f : filters)
        names << QString::fromStdString(f);
    // filterIndex counts from 1, so 2 preselects the second filter; 0 or an out-of-range value
    // preselects none.
    QString chosenFilter = filterIndex >= 1 && filterIndex <= names.size() ? names[filterIndex - 1] : QString();
    const QString file = askSaveFileName(parent_, QStringLiteral("Export"), names.join(QStringLiteral(";;")), {}, &chosenFilter);
    // The index is written back only when the returned filter is one of the list.
    const int chosen = int(names.indexOf(chosenFilter));
    if (chosen >= 0)
        filterIndex = chosen + 1;
    if (file.isEmpty())
        return {};
    return std::filesystem::path(file.toStdString());
}

bool exportInteractively(TDataExporter& exporter, QWidget* parent) {
    GuiExportDialogs dialogs(parent);
    GuiPrompter prompter(parent);
    // The writers report progress; whatever happens, the progress run ends with the export.
    struct EndProgress {
        // Sends FitEvent(100) on every way out: normal return, user break and reported error.
        ~EndProgress() { currentProgress().FitEvent(100); }
    } endProgress;
    try {
        return exporter.save(dialogs, &prompter);
    } catch (const EUserBreak&) {
        return false;
    } catch (const std::exception& e) {
        showErrorReport(e, parent);
        return false;
    }
}

} // namespace ordexa
