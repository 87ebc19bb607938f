#pragma once
// The dialog "Set prms for selected items": one row per setting, each with a box that editing its
// field ticks; only ticked settings are applied (logic/MultiSet.h).
#include "workspace/MultiSet.h"

#include <QDialog>

#include <map>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ordexa {

class TMultiSetForm : public QDialog {
    Q_OBJECT
public:
    // `color` is the colour the swatch starts with (the last one chosen in the window).
    explicit TMultiSetForm(TColor color, QWidget* parent = nullptr);

    // The ticked settings.
    MultiSetValues values() const;
    // Whether "Detector non-linearity correction" is ticked (run after the others).
    bool detectorCorrection() const;

    // The box of a setting by its caption, and its field (tests).
    QCheckBox* box(const QString& caption) const;
    QLineEdit* field(const QString& caption) const;
    QCheckBox* deleteMcRecord() const { return deleteMc_; }

private:
    QCheckBox* addRow(const QString& caption, QWidget* editor);
    QLineEdit* addText(const QString& caption);
    void chooseColor();

    QGridLayout* grid_ = nullptr;
    std::map<QString, QCheckBox*> boxes_;
    std::map<QString, QLineEdit*> fields_;
    TColor color_;
    QPushButton* swatch_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QComboBox* useWF_ = nullptr;
    QComboBox* axis_ = nullptr;
    QCheckBox* deleteMc_ = nullptr;
};

} // namespace ordexa
