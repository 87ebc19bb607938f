#pragma once
// TVokSpinEdit: a one-line numeric edit with up and down arrow buttons at its right. The arrow keys
// and buttons step the value by Increment (/10 with Ctrl, x10 with Shift); only number characters
// can be typed ("," becomes "."); a text that is not a number counts as MinValue; a value is kept
// within [MinValue, MaxValue] unless the two are equal (no limits). Enter and Escape go on to the
// dialog (its OK and Cancel). The rules are in SpinEditRules.h.
#include <QLineEdit>

class QToolButton;

namespace ordexa {

class TVokSpinEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TVokSpinEdit(QWidget* parent = nullptr);

    double value() const;
    // Clamped into the limits, written in the general format.
    void setValue(double value);

    double increment() const { return increment_; }
    void setIncrement(double increment) { increment_ = increment; }
    double minValue() const { return min_; }
    double maxValue() const { return max_; }
    void setMinValue(double v) { min_ = v; }
    void setMaxValue(double v) { max_ = v; }
    bool editorEnabled() const { return editorEnabled_; }
    void setEditorEnabled(bool on) { editorEnabled_ = on; }
    bool autoSelect() const { return autoSelect_; }
    // Whole numbers only: no decimal point or exponent can be typed, and values are rounded.
    bool integerOnly() const { return integerOnly_; }
    void setIntegerOnly(bool on) { integerOnly_ = on; }
    void setAutoSelect(bool on) { autoSelect_ = on; }

    // One step up (or down) with the given modifiers, as the arrow key does.
    void step(bool up, Qt::KeyboardModifiers modifiers);

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double increment_ = 1;
    double min_ = 0;
    double max_ = 0;
    bool editorEnabled_ = true;
    bool autoSelect_ = true;
    bool integerOnly_ = false;
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
};

} // namespace ordexa
