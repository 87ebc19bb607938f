#pragma once
// A numeric field of the region view: arrow keys and vertical mouse drags step its value (the view
// applies the step through the field's rule), a double click makes it wait (aqua) for a click on the
// chart, and its background says whether the text was taken (white) or refused (yellow; red for
// the excitation list).
#include "ui/logic/RegionFields.h"

#include <QLineEdit>

namespace ordexa {

class RegionFieldEdit : public QLineEdit {
    Q_OBJECT
public:
    enum class State { Good, Bad, Waiting };

    RegionFieldEdit(RegionField field, QWidget* parent = nullptr);
    RegionField field() const { return field_; }
    void setState(State state);
    State state() const { return state_; }

signals:
    // An arrow key or a drag step.
    void stepRequested(bool up, bool shift, bool ctrl);
    // A double click: the field waits for a value picked on the chart.
    void pickRequested();
    // The field lost the focus (a waiting field stops waiting).
    void left();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    RegionField field_;
    State state_ = State::Good;
    FieldDragStepper drag_;
    bool dragging_ = false;
};

} // namespace ordexa
