#pragma once
// The "VG 2D detector import" dialog over TVGImport: the data and calibration waves with their lists,
// the settings fields (typed text, red while it is no value), the derived values the import computes
// on every change, the settings files, and the display of a wave with its row and column profiles
// (VGImportDisplay). "OK" is enabled exactly when the import's check passes; the scan is the import's.
#include "formats/VGImport.h"
#include "ui/logic/HistoryList.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace ordexa {

class VGImportDisplay;

class TVGImportForm : public QDialog {
    Q_OBJECT
public:
    // Opens with the defaults of "VG_2D_import.ini".
    explicit TVGImportForm(QWidget* parent = nullptr);
    ~TVGImportForm() override;

    TVGImport& import() { return import_; }
    // After the import's waves or settings changed outside the dialog (tests): every field and list
    // shown anew.
    void showImport();
    // The scan of "OK" (null before, or after Cancel); owned by the caller once taken.
    std::unique_ptr<TXPD> takeResult();

    // The controls, for tests.
    QListWidget* dataList() const { return dataList_; }
    QListWidget* calibrationList() const { return intList_; }
    QPushButton* okButton() const { return ok_; }
    QLabel* usedRowsLabel() const { return usedRows_; }
    QLabel* timePerChannelLabel() const { return tpc_; }
    QLineEdit* field(const char* key) const;
    VGImportDisplay* display() const { return display_; }

private:
    struct Field {
        const char* key;
        QLineEdit* edit;
        std::function<bool(const QString&)> apply; // false: the text is no value of its kind
    };

    void buildLayout();
    QWidget* buildDataPanel();
    QWidget* buildSettingsPanel();
    QLineEdit* addField(class QFormLayout* form, const char* caption, const char* key,
                        std::function<bool(const QString&)> apply);
    // False when a field holds no value of its kind (that field turns red).
    bool fieldsToSettings();
    void settingsToFields();
    void update();
    void refreshLists();
    void showSelectedWave();
    void loadWaves();
    void loadIntensityWaves();
    void loadEnergyShift();
    void saveSettings();
    void loadSettings();
    void saveDefaults();
    void reportFailures(const std::vector<std::string>& failures);
    void acceptImport();

    TVGImport import_;
    std::unique_ptr<TXPD> result_;
    bool dontupdate_ = false;
    HistoryList yTitleHistory_;
    HistoryList scannedTitleHistory_;

    std::vector<Field> fields_;
    QListWidget* dataList_ = nullptr;
    QPushButton* showSum_ = nullptr;
    QListWidget* intList_ = nullptr;
    QCheckBox* applyInt_ = nullptr;
    QDoubleSpinBox* bckFrom_ = nullptr;
    QSpinBox* bckSmooth_ = nullptr;
    QLabel* usable_ = nullptr;
    QLabel* enFile_ = nullptr;
    QCheckBox* applyShift_ = nullptr;
    QCheckBox* binding_ = nullptr;
    QComboBox* yTitle_ = nullptr;
    QComboBox* scannedTitle_ = nullptr;
    QRadioButton* sum_ = nullptr;
    QRadioButton* avg_ = nullptr;
    QCheckBox* applySettings_ = nullptr;
    QLabel* polStep_ = nullptr;
    QLabel* polMax_ = nullptr;
    QLabel* usedRows_ = nullptr;
    QLabel* azMax_ = nullptr;
    QLabel* tpc_ = nullptr;
    VGImportDisplay* display_ = nullptr;
    QPushButton* ok_ = nullptr;
};

} // namespace ordexa
