#pragma once
// The dialog "Folder to Parameter(s)-Resolved Experiment Conversion": the result's energy axis (from
// the common range of the inputs, editable) and the inner and outer loop (type, title, length,
// start, step; the end follows). The hints below say what the settings make, purple when they are
// valid and red otherwise; OK is possible only when they are valid.
#include <QDialog>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace ordexa {

class TFolderToPreConversion;

class FolderConversionForm : public QDialog {
    Q_OBJECT
public:
    // The conversion has its inputs analysed; the dialog writes its settings into it.
    explicit FolderConversionForm(TFolderToPreConversion& conversion, QWidget* parent = nullptr);

    struct LoopControls {
        QComboBox* type = nullptr;
        QLineEdit* title = nullptr;
        QSpinBox* length = nullptr;
        QLineEdit* start = nullptr;
        QLineEdit* step = nullptr;
        QLabel* end = nullptr;
    };
    const LoopControls& loop(int which) const { return loops_[std::size_t(which)]; }
    QLineEdit* energyField(int which) const { return energy_[std::size_t(which)]; }
    QLabel* hints() const { return hints_; }
    QPushButton* okButton() const { return ok_; }

private:
    QWidget* buildLoop(int which, const QString& caption);
    void typeChanged(int which);
    // Reads the fields into the conversion and refreshes the hints and OK.
    void check();

    TFolderToPreConversion& conv_;
    std::array<QLineEdit*, 3> energy_{};
    std::array<LoopControls, 2> loops_{};
    std::array<int, 2> lastType_{};
    QLabel* hints_ = nullptr;
    QPushButton* ok_ = nullptr;
};

} // namespace ordexa
