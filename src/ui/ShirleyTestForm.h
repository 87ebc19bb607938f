#pragma once
// The "Shirley tests ..." dialog of the region view: three experimental Shirley-type backgrounds
// (ui/logic/ShirleyTests.h) animated iteration by iteration on one spectrum in kinetic energy. It only
// draws: nothing here changes the region.
#include "waves/Wave.h"

#include <QDialog>

class QCheckBox;
class QCustomPlot;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;

namespace ordexa {

struct ShirleyTestResult;

class ShirleyTestForm : public QDialog {
    Q_OBJECT
public:
    ShirleyTestForm(TWave spectrum, QWidget* parent = nullptr);

    void clear();
    void runClassic();
    void runClassic2();
    void runCrossSection();
    void requestStop() { stop_ = true; }

    QCustomPlot* chart() const { return chart_; }
    QCustomPlot* kernelChart() const { return kernel_; }
    QString iterationText() const;
    QSpinBox* delay() const { return delay_; }
    QSpinBox* crossIterations() const { return iterations_; }

private:
    bool showIteration(int iteration, const std::vector<double>& background);
    void showFinal(const ShirleyTestResult& r, bool red);
    void drawKernel();

    TWave src_;
    bool stop_ = false;
    QCustomPlot* chart_ = nullptr;
    QCustomPlot* kernel_ = nullptr;
    QSpinBox* delay_ = nullptr;
    QDoubleSpinBox* startFactor_ = nullptr;
    QCheckBox* monotonic2_ = nullptr;
    QSpinBox* kernelType_ = nullptr;
    QDoubleSpinBox* w_ = nullptr;
    QDoubleSpinBox* a_ = nullptr;
    QDoubleSpinBox* b_ = nullptr;
    QDoubleSpinBox* c_ = nullptr;
    QSpinBox* iterations_ = nullptr;
    QCheckBox* monotonicX_ = nullptr;
    QLabel* iterationLabel_ = nullptr;
    QLabel* convergenceLabel_ = nullptr;
};

} // namespace ordexa
