/*
 * Runs three Shirley-type background routines on a private copy of one spectrum and animates them.
 * Each run button clears stop_ and calls its routine with a callback into showIteration, which
 * adds one thin coloured curve per iteration, keeps the window responsive for the chosen delay and
 * returns false once Stop was pressed. When the routine returns, showFinal draws its result in a
 * thick pen and shows the iteration count and convergence. clear removes every curve but the black
 * spectrum; the small kernel chart shows shirleyKernel for the current kernel, a and b.
 */
#include "ui/ShirleyTestForm.h"

#include "data/ExperimentItem.h"
#include "support/NumberText.h"
#include "ui/logic/ShirleyTests.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace ordexa {

namespace {

// The colour value is unpacked with red in the lowest byte, green in the next and blue in the
// third; e.g. 0x00FF8040 gives red 0x40, green 0x80, blue 0xFF.
QColor tableColor(int index) {
    const TColor c = colorizeColor(index);
    return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
}

// A wide range is set before the value, because a QDoubleSpinBox starts at 0 to 99.99 and would
// clamp negative or large values.
QDoubleSpinBox* number(double value, int decimals, double step) {
    auto* s = new QDoubleSpinBox;
    s->setDecimals(decimals);
    s->setRange(-1e9, 1e9);
    s->setSingleStep(step);
    s->setValue(value);
    return s;
}

} // namespace

// The spectrum is moved into src_; every run works on this copy and reads it without changing it.
ShirleyTestForm::ShirleyTestForm(TWave spectrum, QWidget* parent) : QDialog(parent), src_(std::move(spectrum)) {
    setWindowTitle(QStringLiteral("FormShirleyTest"));
    auto* layout = new QHBoxLayout(this);
    auto* side = new QVBoxLayout;
    auto* clearButton = new QPushButton(QStringLiteral("Clear"));
    connect(clearButton, &QPushButton::clicked, this, &ShirleyTestForm::clear);
    auto* stopButton = new QPushButton(QStringLiteral("Stop"));
    connect(stopButton, &QPushButton::clicked, this, &ShirleyTestForm::requestStop);
    side->addWidget(clearButton);
    side->addWidget(stopButton);
    auto* delayRow = new QFormLayout;
    delay_ = new QSpinBox;
    // The delay is in milliseconds, compared directly with QElapsedTimer::elapsed in
    // showIteration.
    delay_->setRange(0, 10000);
    delay_->setSingleStep(10);
    delay_->setValue(10);
    delayRow->addRow(QStringLiteral("Animation delay:"), delay_);
    side->addLayout(delayRow);

    auto* classic = new QGroupBox;
    auto* cl = new QFormLayout(classic);
    auto* classicButton = new QPushButton(QStringLiteral("Shirley classic"));
    connect(classicButton, &QPushButton::clicked, this, &ShirleyTestForm::runClassic);
    startFactor_ = number(0.005, 6, 0.001);
    cl->addRow(classicButton);
    cl->addRow(QStringLiteral("Start factor"), startFactor_);
    side->addWidget(classic);

    auto* classic2 = new QGroupBox;
    auto* c2 = new QFormLayout(classic2);
    auto* classic2Button = new QPushButton(QStringLiteral("Shirley classic 2"));
    connect(classic2Button, &QPushButton::clicked, this, &ShirleyTestForm::runClassic2);
    monotonic2_ = new QCheckBox(QStringLiteral("Monotonic"));
    monotonic2_->setChecked(true);
    c2->addRow(classic2Button);
    c2->addRow(monotonic2_);
    side->addWidget(classic2);

    auto* cross = new QGroupBox;
    auto* cx = new QFormLayout(cross);
    auto* crossButton = new QPushButton(QStringLiteral("Shirley cross-sec."));
    connect(crossButton, &QPushButton::clicked, this, &ShirleyTestForm::runCrossSection);
    kernelType_ = new QSpinBox;
    kernelType_->setRange(0, 1);
    w_ = number(0.001, 6, 0.001);
    a_ = number(1, 4, 0.1);
    b_ = number(1, 4, 0.1);
    c_ = number(1, 4, 0.1);
    iterations_ = new QSpinBox;
    iterations_->setRange(1, 1000);
    iterations_->setValue(1);
    monotonicX_ = new QCheckBox(QStringLiteral("Monotonic"));
    cx->addRow(crossButton);
    cx->addRow(QStringLiteral("Kernel"), kernelType_);
    cx->addRow(QStringLiteral("w"), w_);
    cx->addRow(QStringLiteral("a"), a_);
    cx->addRow(QStringLiteral("b"), b_);
    cx->addRow(QStringLiteral("c"), c_);
    cx->addRow(QStringLiteral("Iterations"), iterations_);
    cx->addRow(monotonicX_);
    side->addWidget(cross);
    // Only kernel, a and b feed drawKernel, so only they redraw the kernel chart; editingFinished
    // fires on Enter or loss of focus, and the extra valueChanged on the kernel type redraws on
    // every arrow click too.
    for (QWidget* w : std::initializer_list<QWidget*>{kernelType_, a_, b_})
        if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
            connect(s, &QAbstractSpinBox::editingFinished, this, &ShirleyTestForm::drawKernel);
    connect(kernelType_, &QSpinBox::valueChanged, this, &ShirleyTestForm::drawKernel);

    iterationLabel_ = new QLabel;
    convergenceLabel_ = new QLabel;
    side->addWidget(iterationLabel_);
    side->addWidget(convergenceLabel_);
    kernel_ = new QCustomPlot;
    kernel_->setMinimumHeight(120);
    side->addWidget(kernel_);
    side->addStretch(1);
    layout->addLayout(side);
    chart_ = new QCustomPlot;
    chart_->setMinimumSize(520, 380);
    chart_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    layout->addWidget(chart_, 1);
    // The spectrum and kernel are drawn at once so the dialog shows something before any run.
    clear();
    drawKernel();
    resize(900, 560);
}

QString ShirleyTestForm::iterationText() const {
    return iterationLabel_->text();
}

void ShirleyTestForm::clear() {
    chart_->clearGraphs();
    auto* g = chart_->addGraph();
    g->setPen(QPen(Qt::black, 2));
    // The final true tells QCustomPlot the X keys are already sorted, so it does not sort them
    // again.
    g->setData(QVector<double>(src_.X.begin(), src_.X.end()), QVector<double>(src_.Y.begin(), src_.Y.end()), true);
    chart_->rescaleAxes();
    chart_->replot();
}

void ShirleyTestForm::drawKernel() {
    ShirleyCrossSection p;
    p.kernel = kernelType_->value();
    p.a = a_->value();
    p.b = b_->value();
    QVector<double> x, y;
    // 201 samples of the kernel, x from 0 to 20 in steps of 0.1.
    for (int i = 0; i <= 200; ++i) {
        x << i * 0.1;
        y << shirleyKernel(p, i * 0.1);
    }
    kernel_->clearGraphs();
    kernel_->addGraph()->setData(x, y, true);
    kernel_->rescaleAxes();
    kernel_->replot();
}

bool ShirleyTestForm::showIteration(int iteration, const std::vector<double>& background) {
    iterationLabel_->setText(QStringLiteral("Iteration ") + QString::number(iteration));
    auto* g = chart_->addGraph();
    // Colours cycle through 14 entries: iteration 0 uses entry 1, iteration 13 uses entry 0,
    // iteration 14 uses entry 1 again.
    g->setPen(QPen(tableColor((iteration + 1) % 14), 1));
    g->setData(QVector<double>(src_.X.begin(), src_.X.end()),
               QVector<double>(background.begin(), background.end()), true);
    chart_->replot();
    // The animation lets the window breathe so that Stop is seen between iterations.
    QElapsedTimer t;
    t.start();
    // The loop runs at least once, so events are handled even with a delay of 0; it sleeps 1 ms
    // only while time is left and ends early as soon as Stop sets stop_.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (t.elapsed() < delay_->value())
            QThread::msleep(1);
    } while (t.elapsed() < delay_->value() && !stop_);
    // This is returned to the routine: false once Stop was pressed.
    return !stop_;
}

void ShirleyTestForm::showFinal(const ShirleyTestResult& r, bool red) {
    iterationLabel_->setText(QStringLiteral("Iteration ") + QString::number(r.iterations));
    convergenceLabel_->setText(QString::fromStdString(formatGeneral(r.convergence, 6)));
    auto* g = chart_->addGraph();
    g->setPen(QPen(red ? QColor(Qt::red) : QColor(Qt::blue), 2));
    g->setData(QVector<double>(r.background.X.begin(), r.background.X.end()),
               QVector<double>(r.background.Y.begin(), r.background.Y.end()), true);
    chart_->replot();
}

void ShirleyTestForm::runClassic() {
    // stop_ is reset here, otherwise a Stop from an earlier run would end this one at its first
    // iteration.
    stop_ = false;
    const ShirleyTestResult r = shirleyClassic(src_, startFactor_->value(),
                                               [this](int i, const std::vector<double>& b) { return showIteration(i, b); });
    // The two classic routines end in a red curve, the cross-section routine in blue.
    showFinal(r, true);
}

void ShirleyTestForm::runClassic2() {
    stop_ = false;
    const ShirleyTestResult r = shirleyClassic2(src_, monotonic2_->isChecked(),
                                                [this](int i, const std::vector<double>& b) { return showIteration(i, b); });
    showFinal(r, true);
}

void ShirleyTestForm::runCrossSection() {
    stop_ = false;
    // The parameters are read once at the click; changing the boxes during a run does not affect
    // it.
    ShirleyCrossSection p;
    p.kernel = kernelType_->value();
    p.w = w_->value();
    p.a = a_->value();
    p.b = b_->value();
    p.c = c_->value();
    p.iterations = iterations_->value();
    p.monotonic = monotonicX_->isChecked();
    const ShirleyTestResult r = shirleyCrossSection(
        src_, p, [this](int i, const std::vector<double>& b) { return showIteration(i, b); });
    showFinal(r, false);
}

} // namespace ordexa
