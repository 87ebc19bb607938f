#pragma once
// The acquisition panel under the tool bar: the energy, the item being measured, the status and the
// error of the worker, the display options of a running measurement and the sequence controls of a
// scan (the pause at scan points and the point spinner).
#include <QWidget>

#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QSpinBox;
class QToolButton;

namespace ordexa {

class AcquisitionPanel : public QWidget {
    Q_OBJECT
public:
    explicit AcquisitionPanel(QWidget* parent = nullptr);

    // The worker's texts: "E=" + energy with two decimals + "eV", the item, " " + status, and the
    // error as " " + error + " " on lime when it is "OK", on red otherwise.
    void showState(const std::string& error, const std::string& status, const std::string& item,
                   double energy);
    // The status line alone (connecting, disconnecting).
    void setStatusText(const QString& text);
    void setErrorText(const std::string& error);
    void clearItemAndEnergy();

    QLabel* energyLabel() const { return energy_; }
    QLabel* itemLabel() const { return item_; }
    QLabel* statusLabel() const { return status_; }
    QLabel* errorLabel() const { return error_; }
    QCheckBox* showNewData() const { return showNewData_; }
    QCheckBox* refreshScans() const { return refreshScans_; }
    QCheckBox* refreshImage() const { return refreshImage_; }
    QCheckBox* refreshRegions() const { return refreshRegions_; }
    QGroupBox* sequenceGroup() const { return sequence_; }
    QToolButton* sequencePause() const { return sequencePause_; }
    QSpinBox* sequenceSpinner() const { return spinner_; }
    QLabel* positionLabel() const { return position_; }

    // The error label's background: lime for "OK", red otherwise.
    QColor errorColor() const;

private:
    QLabel* energy_ = nullptr;
    QLabel* item_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* error_ = nullptr;
    QCheckBox* showNewData_ = nullptr;
    QCheckBox* refreshScans_ = nullptr;
    QCheckBox* refreshImage_ = nullptr;
    QCheckBox* refreshRegions_ = nullptr;
    QGroupBox* sequence_ = nullptr;
    QToolButton* sequencePause_ = nullptr;
    QSpinBox* spinner_ = nullptr;
    QLabel* position_ = nullptr;
};

} // namespace ordexa
