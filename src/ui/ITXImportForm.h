#pragma once
// The "Import" dialog over TITXImport: Y and X candidate lists with their class filters, the choice
// of X (a column, the columns' own, or From/Step), naming, the import list and a preview chart. All
// rules live in TITXImport; the dialog shows its state and passes the user's actions on.
#include "formats/ITXImport.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QCustomPlot;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace ordexa {

class TITXImportForm : public QDialog, public IImportDialog {
    Q_OBJECT
public:
    explicit TITXImportForm(QWidget* parent = nullptr);

    bool execute(TITXImport& import) override;
    std::optional<std::string> clipboardText() override;

    // Shows the state of `import` without running the dialog (tests and screenshots).
    void attach(TITXImport& import);

    // The controls, for tests.
    QListWidget* yList() const { return yList_; }
    QListWidget* xList() const { return xList_; }
    QListWidget* importList() const { return importList_; }
    QToolButton* yFilterButton(int columnClass) const { return yFilters_[std::size_t(columnClass)]; }
    QToolButton* xFilterButton(int columnClass) const { return xFilters_[std::size_t(columnClass)]; }
    QRadioButton* xFromWave() const { return xFromWave_; }
    QRadioButton* xDefault() const { return xDefault_; }
    QRadioButton* xConstrained() const { return xConstrained_; }
    QLineEdit* fromEdit() const { return from_; }
    QLineEdit* stepEdit() const { return step_; }
    QComboBox* titleRule() const { return titleRule_; }
    QCheckBox* reverseX() const { return reverseX_; }
    QLineEdit* renameEdit() const { return rename_; }
    QCheckBox* addFileName() const { return addFileName_; }
    QCheckBox* noFolder() const { return noFolder_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* okToAllButton() const { return okToAll_; }
    QLabel* lengthLabel() const { return length_; }
    QPlainTextEdit* dataText() const { return data_; }
    QCustomPlot* chart() const { return chart_; }

private:
    void buildLayout();
    void connectControls();
    void refresh();
    void refreshYList();
    void refreshXList();
    void refreshImportList();
    void refreshFocusedColumn();
    void drawPreview();
    void drawEntries();
    void clearControls();
    void acceptWith(bool all);
    void exportEntries();

    TITXImport* logic_ = nullptr;
    bool dontupdate_ = false;
    bool showPoints_ = false;

    std::array<QToolButton*, columnClassCount> yFilters_{};
    std::array<QToolButton*, columnClassCount> xFilters_{};
    QListWidget* yList_ = nullptr;
    QListWidget* xList_ = nullptr;
    QListWidget* importList_ = nullptr;
    QLabel* length_ = nullptr;
    QLabel* dataIndex_ = nullptr;
    QPlainTextEdit* data_ = nullptr;
    QRadioButton* xFromWave_ = nullptr;
    QRadioButton* xDefault_ = nullptr;
    QRadioButton* xConstrained_ = nullptr;
    QLineEdit* from_ = nullptr;
    QLineEdit* step_ = nullptr;
    QPushButton* add_ = nullptr;
    QComboBox* titleRule_ = nullptr;
    QCheckBox* reverseX_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* export_ = nullptr;
    QLineEdit* rename_ = nullptr;
    QCustomPlot* chart_ = nullptr;
    QCheckBox* addFileName_ = nullptr;
    QCheckBox* noFolder_ = nullptr;
    QPushButton* okToAll_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace ordexa
