#pragma once
// The interactive export in the window: the export-names dialog, the save dialog with the nine
// filters, and the question before files of the one-file-per-curve layouts are overwritten. Every
// export command of the window ends in exportInteractively().
#include "formats/DataExporter.h"

class QWidget;

namespace ordexa {

class GuiExportDialogs : public IExportDialogs {
public:
    explicit GuiExportDialogs(QWidget* parent) : parent_(parent) {}
    bool editNames(TDataExporter& exporter) override;
    std::filesystem::path chooseFile(const StringList& filters, int& filterIndex) override;

private:
    QWidget* parent_;
};

// Runs the exporter's interactive save with the window's dialogs; errors are shown, not passed on.
// True when something was written.
bool exportInteractively(TDataExporter& exporter, QWidget* parent);

} // namespace ordexa
