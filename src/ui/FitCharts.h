#pragma once
// The fit window's charts: the data, the fit, the background and every component above the residual
// (with its smoothed line), their X ranges kept in step, the selected component drawn thicker, and
// the Ctrl-drag that draws the selected component with the mouse. The charts only show the model of
// the TFitLogic they are given; what a drag or a click means is the window's business (signals).
#include <QObject>

#include <functional>

class QCustomPlot;
class QMouseEvent;
class QWidget;

namespace ordexa {

class TFitLogic;

class FitCharts : public QObject {
    Q_OBJECT
public:
    // The two charts are made as children of `parent`; the window lays them out.
    FitCharts(TFitLogic& logic, QWidget* parent);

    QCustomPlot* chart() const { return chart_; }
    QCustomPlot* residual() const { return residual_; }

    // Whether a Ctrl-drag may start now (no fit runs and a component is selected).
    std::function<bool()> canDraw;

    // The model drawn again. `showBackgrounds` draws the backgrounds and the peaks without their
    // offset; `smoothResidual` adds the smoothed residual, which costs too much between fit steps.
    // `selectedPeak` is drawn thicker.
    void draw(bool showBackgrounds, bool smoothResidual, int selectedPeak);
    // A region's charts: the axis direction of its energies, and everything in view.
    void setReversed(bool reversed);
    void showAll();
    // The selected component thicker than the others.
    void highlight(int peak);
    // The curves drawn, for "Export graph ...".
    void exportCurves(QWidget* parent) const;

signals:
    // A Ctrl-drag from (x0, y0) to (x1, y1) in chart coordinates, sent as the mouse moves.
    void drawn(double x0, double y0, double x1, double y1);
    void drawingEnded();
    // A component's curve was clicked.
    void componentClicked(int peak);
    // The mouse is over this point of the chart.
    void pointerMoved(double x, double y);

private:
    void drawComponents(bool showBackgrounds);
    void applyHighlight(int peak);
    void syncRanges(QCustomPlot* from);
    void pressed(QMouseEvent* event);
    void moved(QMouseEvent* event);
    void released(QMouseEvent* event);

    TFitLogic& logic_;
    QCustomPlot* chart_ = nullptr;
    QCustomPlot* residual_ = nullptr;
    bool syncing_ = false;
    bool drag_ = false;
    double dragX_ = 0, dragY_ = 0;
};

} // namespace ordexa
