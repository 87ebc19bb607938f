/*
 * Implements the fit window: a tool bar, the model editor's grid beside two charts, and status,
 * evaluate and log lines, over a TFitLogic that binds one spectrum and its multi-peak model. It
 * shows either one region, a region list (FitRegionList) or a scan's points (FitScanPoints); each
 * assign releases the others, and bind() is the path that points logic_, charts and editor at a
 * spectrum. A single fit runs on TFitRunner, whose steps and completion come back as queued calls,
 * with steps throttled to one redraw per gap. A generation counter drops completions from
 * cancelled runs, and beginChange/endChange turn a captured before-state into a command on the
 * region's history.
 */
#include "ui/FitView.h"

#include "data/CommandStack.h"
#include "data/ItemLock.h"

#include "data/ScanRegion.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "fitting/FitMethod.h"
#include "fitting/MultiPeakCurve.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/Progress.h"
#include "ui/FitCharts.h"
#include "ui/FitModelEditor.h"
#include "ui/FitRegionList.h"
#include "ui/FitScanPoints.h"
#include "ui/RegionViewHost.h"
#include "ui/SaveFileQuestion.h"
#include "workspace/Workspace.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace ordexa {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

// The editor is made before the tool bar because buildToolBar asks it for its buttons.
FitView::FitView(IRegionViewHost& host, QWidget* parent) : QWidget(parent, Qt::Tool), host_(host) {
    setWindowTitle(QStringLiteral("Fit"));
    setObjectName(QStringLiteral("FitView"));
    editor_ = new FitModelEditor(*this, host_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    buildToolBar(layout);
    // The region list's and scan bar's sourceChanged signals are forwarded as this window's own.
    regionList_ = new FitRegionList(*this, host_);
    connect(regionList_, &FitRegionList::sourceChanged, this, &FitView::sourceChanged);
    layout->addWidget(regionList_->bar());
    scanPoints_ = new FitScanPoints(*this, host_);
    connect(scanPoints_, &FitScanPoints::pointChosen, this, &FitView::scanPointChosen);
    connect(scanPoints_, &FitScanPoints::sourceChanged, this, &FitView::sourceChanged);
    layout->addWidget(scanPoints_->bar());
    charts_ = new FitCharts(logic_, this);
    // Components may be drawn on the chart only when no fit runs and the selected row belongs to a
    // peak (peakOfRow ≥ 0).
    charts_->canDraw = [this] { return !fitting() && logic_.peakOfRow(selectedRow()) >= 0; };
    connect(charts_, &FitCharts::drawn, editor_, &FitModelEditor::drawSelected);
    connect(charts_, &FitCharts::drawingEnded, editor_, &FitModelEditor::finishDrawing);
    connect(charts_, &FitCharts::componentClicked, this,
            [this](int peak) { selectRow(logic_.firstRowOf(peak)); });
    auto* charts = new QSplitter(Qt::Vertical);
    charts->addWidget(charts_->chart());
    charts->addWidget(charts_->residual());
    charts->setStretchFactor(0, 3);
    charts->setStretchFactor(1, 1);
    auto* split = new QSplitter(Qt::Horizontal);
    QTableWidget* grid = editor_->grid();
    split->addWidget(grid);
    split->addWidget(charts);
    // The grid's side shows every column, the standard errors included; a wider window widens the
    // grid (its last column) as well as the charts.
    int gridWidth = grid->frameWidth() * 2 + grid->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c <= TFitLogic::columnCount; ++c)
        gridWidth += grid->columnWidth(c);
    grid->horizontalHeader()->setStretchLastSection(true);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    const int chartsWidth = 480;
    // These are only the starting sizes; the 1:2 stretch factors share any later width.
    split->setSizes({gridWidth, chartsWidth});
    layout->addWidget(split, 1);
    // Wide enough for the whole grid beside the charts (kept on the screen when first shown).
    resize(std::max(1100, gridWidth + chartsWidth + 16), 640);
    buildStatus(layout);
    connect(charts_, &FitCharts::pointerMoved, this, [this](double x, double y) {
        readout_->setText(QStringLiteral(" X = ") + q(formatGeneral(x, 6)) + QStringLiteral(" Y = ") +
                          q(formatGeneral(y, 6)));
    });

    // A step waits in the runner's mailbox until the window has had its breathing time since the
    // last redraw; a newer step replaces it there, so a fit never queues more than one redraw.
    stepTimer_ = new QTimer(this);
    // Single shot: stepReady starts it at most once per pending redraw, and showLatestStep takes
    // only the newest step when it fires.
    stepTimer_->setSingleShot(true);
    connect(stepTimer_, &QTimer::timeout, this, &FitView::showLatestStep);
    // The runner calls these on its own thread; queued invokeMethod moves the work onto this
    // object's thread, where widgets may be touched.
    runner_.onStepReady = [this] {
        QMetaObject::invokeMethod(
            this, [this] { stepReady(); }, Qt::QueuedConnection);
    };
    // The generation is read when the completion is posted, so fitDone can reject a run that was
    // superseded before the call arrives; the load() is needed because it is read off the GUI
    // thread.
    runner_.onDone = [this](TFitRunner::Done d) {
        QMetaObject::invokeMethod(
            this, [this, d = std::move(d), g = pendingGeneration_.load()] { fitDone(d, g); },
            Qt::QueuedConnection);
    };
    // With nothing bound yet, the bar's controls and FIT start disabled.
    updateEnabled();
}

FitView::~FitView() {
    // Bumping the generation makes any completion that still arrives fail fitDone's check; cancel
    // then ends the runner's work.
    ++generation_;
    runner_.cancel();
    regionList_->release();
}

// --- tool bar --------------------------------------------------------------------------------------------

void FitView::buildToolBar(QVBoxLayout* layout) {
    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    // Each button made here joins fitDisabled_, so updateEnabled turns it off during a fit or when
    // no region is bound.
    auto tool = [&](const QString& text, const QString& hint, auto slot) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, slot);
        bar->addWidget(b);
        fitDisabled_.push_back(b);
        return b;
    };
    // The editor adds its own buttons both to this bar and to fitDisabled_.
    editor_->addButtons(*bar, fitDisabled_);
    methodBox_ = new QComboBox(this);
    for (const IFitMethod* m : fitMethods())
        methodBox_->addItem(q(std::string(m->name())));
    // Tool tips are attached by position in fitMethods()'s list, not by name.
    methodBox_->setItemData(0, QStringLiteral("Quad searching method"), Qt::ToolTipRole);
    methodBox_->setItemData(1, QStringLiteral("Amoeba method"), Qt::ToolTipRole);
    methodBox_->setItemData(2, QStringLiteral("Levenberg-Marquardt, with standard errors"), Qt::ToolTipRole);
    methodBox_->setToolTip(QStringLiteral("Fit method"));
    bar->addWidget(methodBox_);
    fitDisabled_.push_back(methodBox_);
    quickSearch_ = new QCheckBox(QStringLiteral("Pos"), this);
    quickSearch_->setToolTip(QStringLiteral("Quick search of position before fitting"));
    bar->addWidget(quickSearch_);
    fitDisabled_.push_back(quickSearch_);
    // Kept out of fitDisabled_: during a run it reads STOP and must stay clickable.
    fitButton_ = new QToolButton(this);
    fitButton_->setText(QStringLiteral("FIT"));
    fitButton_->setToolTip(QStringLiteral("Start/stop fitting"));
    QFont bold = fitButton_->font();
    bold.setBold(true);
    fitButton_->setFont(bold);
    connect(fitButton_, &QToolButton::clicked, this, [this] { startStopFit(); });
    bar->addWidget(fitButton_);
    // updateEnabled sets Undo and Redo again after its fitDisabled_ loop, from the region's
    // command history.
    undoButton_ = tool(QStringLiteral("Undo"), QStringLiteral("Undo"), [this] { undoModel(); });
    redoButton_ = tool(QStringLiteral("Redo"), QStringLiteral("Redo"), [this] { redoModel(); });
    showBackgrounds_ = new QCheckBox(QStringLiteral("Bck"), this);
    showBackgrounds_->setToolTip(QStringLiteral("Zero-offset peaks, show background components"));
    connect(showBackgrounds_, &QCheckBox::toggled, this, [this] { drawCharts(); });
    bar->addWidget(showBackgrounds_);

    stopLabel_ = new QLabel(this);
    stopSpin_ = new QSpinBox(this);
    // Not in fitDisabled_, so it stays changeable during a run; each value goes to logic_, and the
    // label shows logic_'s text for it.
    stopSpin_->setRange(1, 11);
    stopSpin_->setValue(logic_.stopExponent());
    stopSpin_->setToolTip(QStringLiteral("The fit stops when dErr falls below this"));
    connect(stopSpin_, &QSpinBox::valueChanged, this, [this](int v) {
        logic_.setStopExponent(v);
        stopLabel_->setText(q(logic_.stopText()));
    });
    stopLabel_->setText(q(logic_.stopText()));
    bar->addWidget(stopLabel_);
    bar->addWidget(stopSpin_);
    reduceLabel_ = new QLabel(q(logic_.reductionText()), this);
    reduceSpin_ = new QSpinBox(this);
    reduceSpin_->setRange(1, 10);
    reduceSpin_->setToolTip(QStringLiteral("Data reduction: points averaged into one"));
    connect(reduceSpin_, &QSpinBox::valueChanged, this, [this](int v) {
        // A new reduction changes the data fitted, so the grid, charts and status are all rebuilt.
        logic_.setReduction(v);
        reduceLabel_->setText(q(logic_.reductionText()));
        refreshAll();
    });
    bar->addWidget(reduceLabel_);
    bar->addWidget(reduceSpin_);
    fitDisabled_.push_back(reduceSpin_);

    auto* files = new QToolButton(this);
    files->setText(QStringLiteral("File"));
    files->setPopupMode(QToolButton::InstantPopup);
    auto* fileMenu = new QMenu(files);
    // A name without .fit (case-insensitive) gets it appended: "peaks" saves as "peaks.fit", while
    // "peaks.FIT" is kept.
    fileMenu->addAction(QStringLiteral("Save fit parameters as ..."), this, [this] {
        const QString f =
            askSaveFileName(this, QStringLiteral("Save fit parameters as ..."), QStringLiteral("Fit settings (*.fit)"));
        if (!f.isEmpty())
            saveSettings(
                f.endsWith(QStringLiteral(".fit"), Qt::CaseInsensitive) ? f : f + QStringLiteral(".fit"));
    });
    // Two entries come from one loop; the index (0 plain load, 1 load-merge) reaches loadSettings
    // as its merge flag.
    for (int merge = 0; merge < 2; ++merge)
        fileMenu->addAction(merge ? QStringLiteral("Load-merge fit parameters ...")
                                  : QStringLiteral("Load fit parameters ..."),
                            this, [this, merge] {
                                const QString f = QFileDialog::getOpenFileName(
                                    this, QStringLiteral("Load fit parameters ..."), {},
                                    QStringLiteral("Fit settings (*.fit)"));
                                if (!f.isEmpty())
                                    loadSettings(f, merge != 0);
                            });
    fileMenu->addAction(QStringLiteral("Export graph ..."), this, [this] { exportGraph(); });
    files->setMenu(fileMenu);
    bar->addWidget(files);
    fitDisabled_.push_back(files);
    bar->addStretch(1);
    layout->addLayout(bar);
}

// --- binding ---------------------------------------------------------------------------------------------

bool FitView::fitting() const {
    // fitPending_ covers the gap between the runner finishing and the queued fitDone; the other
    // two terms are the batch runs of the region list and the scan bar.
    return runner_.running() || fitPending_ || regionList_->fittingAll() || scanPoints_->fitting();
}

TXPD* FitView::scan() const {
    return scanPoints_->scan();
}

void FitView::assignRegions(std::vector<TXPSRegion*> regions) {
    if (fitting())
        return;
    // A scan shown before goes: its point bar would bind its points over the regions.
    scanPoints_->release();
    regionList_->assign(std::move(regions));
}

void FitView::assignXPD(TXPD& scan) {
    if (fitting())
        return;
    // The region list lets go before the scan bar binds its first point.
    regionList_->release();
    scanPoints_->assign(scan);
}

bool FitView::assignRegion(TXPSRegion& region) {
    // The lock is checked before the fitting test, so a locked region is refused with a message
    // even during a run.
    if (const ItemLock lock = host_.workspace().lockOf(region); lock != ItemLock::none) {
        host_.viewPrompter().showMessage(fitRefusal(lock), PromptKind::Error);
        return false;
    }
    if (fitting())
        return false;
    regionList_->release();
    scanPoints_->release();
    // No source is passed, so bind fits the region's display data.
    bind(&region);
    return true;
}

void FitView::bind(TXPSRegion* region, TWave* source) {
    region_ = region;
    if (region) {
        // The model is always the region's fitcurve; only the spectrum differs between a region
        // and one of its scan points.
        logic_.assign(source ? source : &region->DispData, &region->fitcurve, region->AxisBind);
        setWindowTitle(QStringLiteral("Fit - ") + q(region->Title));
    } else {
        logic_.detach();
        setWindowTitle(QStringLiteral("Fit"));
    }
    charts_->setReversed(region && region->AxisBind);
    // The editor learns whether the region already has peaks before it reloads the grid.
    editor_->regionBound(region && region->fitcurve.peakCount() > 0);
    editor_->load();
    // Selects grid row 1 whenever the grid has rows.
    if (region && editor_->grid()->rowCount() > 0)
        selectRow(1);
    drawCharts();
    charts_->showAll();
    updateStatus();
    updateEvaluate();
    updateEnabled();
}

void FitView::detach() {
    // Taken before the reset, since afterwards fitting() is false and fitRunningChanged(false)
    // would never be sent.
    const bool wasFitting = fitting();
    // A completion already queued from the old run carries the old generation and fails fitDone's
    // check.
    ++generation_;
    pendingGeneration_ = generation_;
    runner_.cancel();
    stepTimer_->stop();
    fitPending_ = false;
    stopAll_ = true;
    // The open before-state is dropped, so nothing cut off here becomes an undo step.
    changeBefore_.reset();
    changeRegion_ = nullptr;
    scanPoints_->release();
    regionList_->release();
    bind(nullptr);
    if (wasFitting)
        emit fitRunningChanged(false);
}

// Answers whether this window depends on anything that below accepts: the bound region, the scan,
// or any listed region.
bool FitView::holds(const TExperimentItem& item,
                    const std::function<bool(const TExperimentItem*)>& below) const {
    if (region_ && below(region_))
        return true;
    // A region leaving a scan that holds data clears every point spectrum of the scan.
    if (TXPD* scan = scanPoints_->scan(); scan && (below(scan) || item.parent() == scan))
        return true;
    // Each listed region is tested the same way; the first match answers true.
    for (TXPSRegion* r : regionList_->regions())
        if (below(r))
            return true;
    return false;
}

void FitView::reload() {
    // Nothing is reloaded during a fit, so the model being fitted is not rebound under the run.
    if (!region_ || fitting())
        return;
    if (TXPD* scan = scanPoints_->scan()) {
        // In scan mode the scan bar looks region and point up again by index and unbinds if either
        // is gone.
        scanPoints_->showPoint(scan->az, scan->pol);
        return;
    }
    // logic_ is pointed at the region's spectrum and model again before everything is redrawn.
    logic_.assign(&region_->DispData, &region_->fitcurve, region_->AxisBind);
    refreshAll();
}

// --- document undo ---------------------------------------------------------------------------------------

void FitView::beginChange() {
    // A fit of every point records one step for the whole loop, not one per point.
    if (!region_ || scanPoints_->fitting())
        return;
    // The before-state is taken now, and endChange turns it into the command; with a scan bound,
    // every point's fit is captured as well.
    changeBefore_ = TRegionFitState::capture(*region_);
    changeRegion_ = region_;
    if (scanPoints_->scan())
        changeScanBefore_ = captureScanFits(*region_);
}

void FitView::endChange(const std::string& text) {
    // Dropped when no capture is open or the shown region changed since beginChange, so one
    // region's before-state is never committed against another.
    if (!changeBefore_ || !changeRegion_ || changeRegion_ != region_) {
        changeBefore_.reset();
        return;
    }
    TRegionState before;
    // The parts flags say which parts the state carries; the scan's fits are added only when a
    // scan is bound.
    before.parts = rpFit;
    before.fit = std::move(*changeBefore_);
    changeBefore_.reset();
    if (scanPoints_->scan()) {
        before.parts |= rpScanFits;
        before.scanFits = std::move(changeScanBefore_);
    }
    TXPSRegion& region = *region_;
    host_.runAction(region, [&] { return host_.workspace().commitRegionEdit(region, text, before); });
    emit sourceChanged(region_);
    logic_.ensureBound();
    // The Undo button names the step just made.
    updateEnabled();
}

// --- components ------------------------------------------------------------------------------------------

// --- grid ------------------------------------------------------------------------------------------------

// --- charts ----------------------------------------------------------------------------------------------

QCustomPlot* FitView::chart() const {
    return charts_->chart();
}

QCustomPlot* FitView::residualChart() const {
    return charts_->residual();
}

void FitView::drawCharts() {
    if (!fitting())
        logic_.ensureBound();
    // logic_ is not rebound during a fit; the second argument tells the charts whether a run still
    // awaits fitDone.
    charts_->draw(showBackgrounds_->isChecked(), !fitPending_, logic_.peakOfRow(selectedRow()));
}

void FitView::highlightSelected() {
    charts_->highlight(logic_.peakOfRow(selectedRow()));
}

// --- the model editor ------------------------------------------------------------------------------------

QTableWidget* FitView::grid() const {
    return editor_->grid();
}

QToolButton* FitView::addButton() const {
    return editor_->addButton();
}

void FitView::addComponent(int menuIndex) {
    editor_->addComponent(menuIndex);
}

void FitView::applyFix(int bits, bool value) {
    editor_->applyFix(bits, value);
}

void FitView::selectRow(int row) {
    editor_->selectRow(row);
}

int FitView::selectedRow() const {
    return editor_->selectedRow();
}

void FitView::cancelChange() {
    // With the before-state dropped, the next endChange makes no step.
    changeBefore_.reset();
}

void FitView::rowChosen() {
    highlightSelected();
    updateStatus();
}

void FitView::setStatusText(StatusPanel panel, const QString& text) {
    // Panels outside status_ are ignored.
    if (panel < status_.size())
        status_[panel]->setText(text);
}

void FitView::refreshAll(int skipRow) {
    editor_->load(skipRow);
    drawCharts();
    updateStatus();
    updateEvaluate();
    updateEnabled();
}

// --- status ----------------------------------------------------------------------------------------------

void FitView::buildStatus(QVBoxLayout* layout) {
    auto* line = new QHBoxLayout;
    // Panels from statusArea on are at least 160 pixels wide with stretch 2; the ones before are
    // at least 70 pixels wide and do not stretch.
    for (std::size_t i = 0; i < statusPanelCount; ++i) {
        auto* l = new QLabel(this);
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(i >= statusArea ? 160 : 70);
        line->addWidget(l, i >= statusArea ? 2 : 0);
        // status_ is indexed by StatusPanel, which holds because panels are pushed in order from
        // 0.
        status_.push_back(l);
    }
    layout->addLayout(line);
    auto* eval = new QHBoxLayout;
    eval->addWidget(new QLabel(QStringLiteral("Evaluate:"), this));
    evaluate_ = new QLineEdit(QStringLiteral("area"), this);
    evaluate_->setObjectName(QStringLiteral("evaluate"));
    // Both every text change and the end of editing re-evaluate the expression.
    connect(evaluate_, &QLineEdit::textChanged, this, [this] { updateEvaluate(); });
    connect(evaluate_, &QLineEdit::editingFinished, this, [this] { updateEvaluate(); });
    eval->addWidget(evaluate_, 1);
    evaluateResult_ = new QLabel(this);
    evaluateResult_->setMinimumWidth(200);
    eval->addWidget(evaluateResult_, 1);
    readout_ = new QLabel(this);
    readout_->setMinimumWidth(200);
    eval->addWidget(readout_);
    layout->addLayout(eval);
    log_ = new QPlainTextEdit(this);
    log_->setReadOnly(true);
    // Only the newest 500 lines are kept.
    log_->setMaximumBlockCount(500);
    log_->setFixedHeight(60);
    layout->addWidget(log_);
}

void FitView::showLabels(double err, double derr, int iteration) {
    status_[statusErr]->setText(q(TFitLogic::errText(err)));
    status_[statusErrPerN]->setText(q(logic_.errPerNText(err)));
    status_[statusDErr]->setText(q(TFitLogic::dErrText(derr)));
    status_[statusIteration]->setText(q(TFitLogic::iterationText(iteration)));
}

void FitView::updateStatus() {
    if (!fitting())
        logic_.ensureBound();
    TMultiPeakCurve* model = logic_.model();
    if (!model) {
        for (QLabel* l : status_)
            l->clear();
        return;
    }
    // Sum of squared residuals, Y minus the model, over every data point: residuals 1 and −2 give
    // 5.
    double err = 0;
    if (model->wave)
        for (int i = 0; i < model->wave->N(); ++i) {
            const double d = model->wave->Y[std::size_t(i)] - model->getYbyIndex(i);
            err += d * d;
        }
    status_[statusErr]->setText(q(TFitLogic::errText(err)));
    status_[statusErrPerN]->setText(q(logic_.errPerNText(err)));
    const int peak = logic_.peakOfRow(selectedRow());
    // The area panels change only when the selected row belongs to a peak; otherwise they keep
    // their last text.
    if (peak >= 0) {
        status_[statusArea]->setText(q(logic_.peakAreaText(peak)));
        status_[statusTotals]->setText(q(logic_.totalAreaText()));
    }
}

void FitView::updateEvaluate() {
    const QString text = evaluate_->text();
    // Blank text or no model clears both the result and its tool tip.
    if (text.trimmed().isEmpty() || !logic_.model()) {
        evaluateResult_->clear();
        evaluateResult_->setToolTip(QString());
        return;
    }
    bool ok = false;
    QString r;
    double value = 0;
    if (TXPD* scan = scanPoints_->scan()) {
        // A scan point's expression may name its angles and energies, as the scan's point values do.
        scan->loadPointVars(scanPoints_->az(), scanPoints_->pol(), scan->reg);
        r = q(logic_.evaluate(text.toStdString(), ok, scan->pointVariables(), &value));
    } else {
        r = q(logic_.evaluate(text.toStdString(), ok, {}, &value));
    }
    // The value rounded for reading; every digit in the tool tip.
    evaluateResult_->setText(ok ? q(formatForReading(value)) : r);
    evaluateResult_->setToolTip(r);
    // A failed evaluation shows evaluate's error text in red.
    evaluateResult_->setStyleSheet(ok ? QString() : QStringLiteral("color: red"));
}

void FitView::updateEnabled() {
    const bool run = fitting();
    for (QWidget* w : fitDisabled_)
        w->setEnabled(!run && region_);
    scanPoints_->setButtonsEnabled(!run && region_);
    regionList_->setButtonsEnabled(!run && region_);
    // The editor's editability depends only on whether a run is going, not on a region being
    // bound.
    editor_->setEditable(!run);
    fitButton_->setText(run ? QStringLiteral("STOP") : QStringLiteral("FIT"));
    // Enabled whenever a region is bound, so a running fit can always be stopped from here.
    fitButton_->setEnabled(region_ != nullptr);
    // The buttons are the document's Undo and Redo, named by what they would take back or make again.
    TCommandStack* history = region_ ? host_.historyOf(*region_) : nullptr;
    undoButton_->setEnabled(!run && history && history->canUndo());
    redoButton_->setEnabled(!run && history && history->canRedo());
    undoButton_->setToolTip(history && history->canUndo() ? QStringLiteral("Undo ") + q(history->undoText())
                                                          : QStringLiteral("Undo"));
    redoButton_->setToolTip(history && history->canRedo() ? QStringLiteral("Redo ") + q(history->redoText())
                                                          : QStringLiteral("Redo"));
}

void FitView::logLine(const QString& line) {
    log_->appendPlainText(QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss ")) + line);
}

QString FitView::statusText(StatusPanel panel) const {
    return panel < status_.size() ? status_[panel]->text() : QString();
}

QString FitView::logText() const {
    return log_->toPlainText();
}

QString FitView::evaluateResult() const {
    // The tool tip holds evaluate's full text, not the rounded display.
    return evaluateResult_->toolTip();
}

// --- fit run ---------------------------------------------------------------------------------------------

void FitView::setMethod(const QString& name) {
    // An unknown name leaves the selection unchanged.
    const int i = methodBox_->findText(name);
    if (i >= 0)
        methodBox_->setCurrentIndex(i);
}

QString FitView::method() const {
    return methodBox_->currentText();
}

bool FitView::quickSearch() const {
    return quickSearch_->isChecked();
}

void FitView::startStopFit(int fitOnlyBits) {
    if (fitting())
        stopFit();
    else
        startFit(fitOnlyBits);
}

bool FitView::startFit(int fitOnlyBits) {
    // Only this window's own runner is checked; batch runs of the region list or scan bar are not
    // tested here.
    if (runner_.running() || fitPending_)
        return false;
    // ensureBound comes first so that hasData looks at the spectrum actually bound.
    if (region_)
        logic_.ensureBound();
    if (!region_ || !logic_.hasData())
        return false;
    if (const ItemLock lock = host_.workspace().lockOf(*region_); lock != ItemLock::none) {
        host_.viewPrompter().showMessage(fitRefusal(lock), PromptKind::Error);
        return false;
    }
    const IFitMethod* m = findFitMethod(method().toStdString());
    if (!m)
        return false;
    TMultiPeakCurve& model = *logic_.model();
    // Compiled before anything changes, so a compile error leaves no before-state opened and no
    // run started.
    const std::string compileError = model.compileExpressions();
    if (!compileError.empty()) {
        status_[statusArea]->setText(q(compileError));
        logLine(QStringLiteral("Fit stopped: ") + q(compileError));
        return false;
    }
    // A capture left open by an earlier edit is kept, so that edit and the fit become one step;
    // beginChange itself opens none while scan points are being fitted.
    if (!changeBefore_)
        beginChange();
    // Positive bits fit only those coefficients of the selected peak; the fixed flags returned are
    // restored in fitDone.
    restoreFixPending_ = fitOnlyBits > 0;
    if (restoreFixPending_)
        restoreFix_ = logic_.prepareFitOnly(fitOnlyBits, logic_.peakOfRow(selectedRow()));
    // Set before the runner starts, so fitting() is already true for updateEnabled and for any
    // step that arrives.
    fitPending_ = true;
    pendingGeneration_ = generation_;
    // Invalidated so stepReady treats the first step as a full gap past and draws it at once.
    sinceRedraw_.invalidate();
    updateEnabled();
    emit fitRunningChanged(true);
    runner_.start(model, logic_.fitSettings(*m, quickSearch()));
    return true;
}

void FitView::stopFit() {
    stopAll_ = true;
    runner_.stop();
    regionList_->stop();
}

void FitView::stepReady() {
    // A step arriving with no run pending is taken and dropped so the mailbox empties.
    if (!fitPending_) {
        runner_.takeStep();
        return;
    }
    // A redraw already scheduled takes the latest step, this one included.
    if (stepTimer_->isActive())
        return;
    // The wait is the gap minus the time since the last redraw, never below zero: for a 50 ms gap
    // with 20 ms past, the timer waits 30 ms.
    const qint64 since = sinceRedraw_.isValid() ? sinceRedraw_.elapsed() : stepRedrawGapMs;
    stepTimer_->start(int(std::max<qint64>(0, stepRedrawGapMs - since)));
}

void FitView::showLatestStep() {
    const std::optional<TFitRunner::Step> step = runner_.takeStep();
    // Nothing is drawn if the mailbox is empty or fitDone already ran.
    if (!step || !fitPending_)
        return;
    showStep(step->coefs, step->err, step->derr, step->iteration);
}

void FitView::showStep(const std::vector<double>& coefs, double err, double derr, int iteration) {
    if (!logic_.model())
        return;
    showLabels(err, derr, iteration);
    // The step's coefficients go into the model before the grid and charts read it.
    logic_.model()->loadCoefs(coefs);
    logic_.modelChanged();
    editor_->load();
    drawCharts();
    // Measured from the end of the redraw: however long drawing takes, the window then has this long
    // for the user's input before the next one.
    sinceRedraw_.start();
}

void FitView::fitDone(const TFitRunner::Done& done, unsigned generation) {
    // A result from a run cancelled by detach or by destruction carries an old generation and is
    // ignored.
    if (generation != generation_)
        return;
    // The waiting redraw is cancelled and any last step is emptied, so nothing draws over the
    // final result.
    stepTimer_->stop();
    runner_.takeStep();
    fitPending_ = false;
    TMultiPeakCurve* model = logic_.model();
    if (!model) {
        updateEnabled();
        return;
    }
    // The rollback applies only while the capture still belongs to the shown region.
    if (!done.error.empty() && changeBefore_ && changeRegion_ == region_) {
        // A run that failed leaves the model and the spectrum as they were before it, as the fit of
        // ordexa-cli does: no step of undo, nothing half-fitted stored.
        changeBefore_->applyTo(*region_);
        changeBefore_.reset();
        restoreFixPending_ = false;
    } else {
        // The coefficients reached are kept, whatever else ended the run.
        model->loadCoefs(done.coefs);
        if (restoreFixPending_) {
            // On both branches restoreFixPending_ ends cleared.
            logic_.setFixedFlags(restoreFix_);
            restoreFixPending_ = false;
        }
        // The fitted values go into the source spectrum the model was fitted against.
        storeFittedValues(*logic_.source(), *model);
    }
    logic_.modelChanged();
    showLabels(done.err, done.derr, done.iteration);
    const QString name = method();
    if (!done.error.empty()) {
        const QString text = QStringLiteral("Fit stopped: ") + q(done.error);
        status_[statusArea]->setText(text);
        status_[statusFitResult]->setText(text);
        logLine(text);
    } else {
        if (done.result.uncertainty)
            logic_.setUncertainty(*done.result.uncertainty);
        status_[statusArea]->setText(q(logic_.areaText()));
        QString chi;
        if (done.result.uncertainty) {
            const TFitUncertainty& u = *done.result.uncertainty;
            chi = QStringLiteral("χ² = ") + q(formatGeneral(u.chi2, 6)) + QStringLiteral("  reduced χ² = ") +
                  q(formatGeneral(u.reducedChi2, 6));
        } else {
            chi = QStringLiteral("χ² = ") + q(formatGeneral(done.err, 6));
        }
        status_[statusFitResult]->setText(chi);
        // Indexed by the outcome's integer value; entry 0 is an empty text.
        static const char* const outcomes[] = {"",           "converged", "zero cost",
                                               "step limit", "stopped",   "failed"};
        logLine(QStringLiteral("Fit (") + name + QStringLiteral("): ") +
                QString::fromLatin1(outcomes[int(done.result.outcome)]) + QStringLiteral(", ") + chi +
                QStringLiteral(", ") + QString::number(done.iteration) + QStringLiteral(" steps"));
    }
    // While scan points are fitted, beginChange opened no capture, so no step is made here.
    if (!scanPoints_->fitting())
        endChange("Fit (" + name.toStdString() + ")");
    editor_->load();
    drawCharts();
    // The fit's own line stays in the area panel: the row's areas go only to the totals panel.
    const QString areaLine = status_[statusArea]->text();
    updateStatus();
    status_[statusArea]->setText(areaLine);
    updateEvaluate();
    updateEnabled();
    emit fitRunningChanged(false);
}

// Runs the event loop in 20 ms slices with 1 ms sleeps, so queued steps and fitDone can arrive;
// returns false on timeout with the fit still going.
bool FitView::waitForFit(int milliseconds) {
    QElapsedTimer t;
    t.start();
    while (fitting()) {
        if (t.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// --- history ---------------------------------------------------------------------------------------------

void FitView::undoModel() {
    // Steps the region's history through the host; the model is reloaded from whatever it applies.
    if (region_ && !fitting())
        host_.stepHistoryOf(*region_, false);
}

void FitView::redoModel() {
    if (region_ && !fitting())
        host_.stepHistoryOf(*region_, true);
}

// --- files -----------------------------------------------------------------------------------------------

bool FitView::saveSettings(const QString& file) {
    if (!logic_.model())
        return false;
    try {
        // Only EOrdexaError is turned into a message and false.
        saveFitSettings(std::filesystem::path(file.toStdString()), *logic_.model());
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
        return false;
    }
    return true;
}

bool FitView::loadSettings(const QString& file, bool merge) {
    // Refused during a fit or with no bound spectrum.
    if (!logic_.model() || !logic_.source() || fitting())
        return false;
    TXPSRegion& region = *region_;
    TWave& spectrum = *logic_.source();
    // A false result from runAction ends here without rebinding or signalling.
    if (!host_.runAction(region, [&] {
            host_.workspace().loadFitSettings(region, spectrum, std::filesystem::path(file.toStdString()),
                                              merge);
            return true;
        }))
        return false;
    // logic_ is rebound to the loaded model before listeners and the view refresh.
    logic_.rebind();
    emit sourceChanged(region_);
    refreshAll();
    return true;
}

void FitView::exportGraph() {
    TMultiPeakCurve* model = logic_.model();
    // With no peaks there is nothing to export.
    if (!model || model->peakCount() == 0)
        return;
    charts_->exportCurves(this);
}

// --- keys and closing ------------------------------------------------------------------------------------

void FitView::keyPressEvent(QKeyEvent* event) {
    // Escape stops a running fit instead of reaching the base class.
    if (event->key() == Qt::Key_Escape && fitting()) {
        stopFit();
        return;
    }
    // Alt+Up moves the selected row up by one and Alt+Down moves it down.
    if ((event->modifiers() & Qt::AltModifier) &&
        (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        editor_->shiftSelected(event->key() == Qt::Key_Up ? -1 : 1);
        return;
    }
    QWidget::keyPressEvent(event);
}

void FitView::closeEvent(QCloseEvent* event) {
    // Closing ends a fit in progress; the coefficients it reached still arrive and are kept.
    if (fitting())
        stopFit();
    QWidget::closeEvent(event);
}

} // namespace ordexa
