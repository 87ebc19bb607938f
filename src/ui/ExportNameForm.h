#pragma once
// The export-names dialog: the names the curves of an export get (prefix, suffix, one caption per
// curve), the Igor graph option and the list of wave names, with the curves previewed as a graph and
// as a table. Changes reach the exporter only with OK.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QCustomPlot;
class QLineEdit;
class QTableView;
class QTableWidget;

namespace ordexa {

class TDataExporter;

class TExportNameForm : public QDialog {
    Q_OBJECT
public:
    TExportNameForm(TDataExporter& exporter, QWidget* parent = nullptr);

    // Writes the edited settings into the exporter (what OK does).
    void apply();

    QLineEdit* prefixEdit() const { return prefix_; }
    QLineEdit* suffixEdit() const { return suffix_; }
    QTableWidget* namesTable() const { return names_; }
    QComboBox* displayBox() const { return display_; }
    QCheckBox* waveNamesBox() const { return waveNames_; }
    QCustomPlot* chart() const { return chart_; }
    QTableView* dataTable() const { return data_; }
    // "Enum": the captions numbered 1, 2, ... after their text.
    void enumerate();
    // "Copy": names and values as tab-separated text on the clipboard.
    void copyToClipboard();

private:
    void updatePreviewNames();

    TDataExporter& exporter_;
    QLineEdit* prefix_ = nullptr;
    QLineEdit* suffix_ = nullptr;
    QTableWidget* names_ = nullptr;
    QComboBox* display_ = nullptr;
    QCheckBox* waveNames_ = nullptr;
    QCustomPlot* chart_ = nullptr;
    QTableView* data_ = nullptr;
};

} // namespace ordexa
