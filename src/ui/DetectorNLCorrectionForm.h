#pragma once
// The dialog "Correction for detector non-linearity": the calibration file (with the names used
// before), its curve, and the first region's spectrum before and after the correction. OK is
// possible only with a curve loaded and a region to correct; the caller then runs process().
#include <QDialog>

#include <filesystem>

class QComboBox;
class QCustomPlot;
class QGroupBox;
class QLabel;
class QPushButton;

namespace ordexa {

class TDetectorNLCorrection;

// "history.ini" in the settings folder: the calibration files used before.
std::filesystem::path detectorHistoryFile();

class DetectorNLCorrectionForm : public QDialog {
    Q_OBJECT
public:
    DetectorNLCorrectionForm(TDetectorNLCorrection& correction, QWidget* parent = nullptr);

    QComboBox* fileBox() const { return file_; }
    QLabel* errorLabel() const { return error_; }
    QPushButton* okButton() const { return ok_; }
    QCustomPlot* calibrationChart() const { return calibrationChart_; }
    QCustomPlot* resultChart() const { return resultChart_; }
    QGroupBox* resultGroup() const { return resultGroup_; }

    // Checks the file and draws the curve and the preview again (every change of the name).
    void fileChanged(const QString& name);

private:
    void openFile();
    void drawResult();

    TDetectorNLCorrection& correction_;
    QComboBox* file_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* ok_ = nullptr;
    QCustomPlot* calibrationChart_ = nullptr;
    QCustomPlot* resultChart_ = nullptr;
    QGroupBox* resultGroup_ = nullptr;
};

// The side file of the dialog's file names.
inline constexpr const char* nlCorrectionHistorySection = "DetectorNLCorrection";

} // namespace ordexa
