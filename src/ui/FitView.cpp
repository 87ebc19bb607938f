#include "ui/FitView.h"

#include "data/CommandStack.h"

#include "data/ScanRegion.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "fitting/CurveCustom.h"
#include "fitting/FitEnvironment.h"
#include "fitting/FitMethod.h"
#include "fitting/MultiPeakCurve.h"
#include "support/AppFolders.h"
#include "support/Config.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/Progress.h"
#include "support/TextLines.h"
#include "ui/FitCharts.h"
#include "ui/FitRegionList.h"
#include "ui/FitScanPoints.h"
#include "ui/RegionViewHost.h"
#include "ui/logic/FitComponents.h"
#include "workspace/Workspace.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace ordexa {

namespace {

const char* const settingsSection = "Fitting";

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

QColor componentQColor(int peak) {
    const std::uint32_t c = TMultiPeakCurve::componentColor(peak);
    return QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff));
}

// Paints the grid: the component number in the component's colour, fixed coefficients as a yellow
// cell with a dot, and a line where a new component starts.
class FitGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int firstOfPeakRole = Qt::UserRole + 1;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (index.column() == TFitLogic::colFix) {
            QStyleOptionViewItem o = option;
            initStyleOption(&o, index);
            const bool fixed = index.data(Qt::EditRole).toString() == QStringLiteral("True");
            p->save();
            if (option.state & QStyle::State_Selected)
                p->fillRect(option.rect, option.palette.highlight());
            else if (fixed)
                p->fillRect(option.rect, QColor(255, 255, 0));
            if (fixed) {
                p->setRenderHint(QPainter::Antialiasing);
                p->setBrush(Qt::black);
                p->drawEllipse(option.rect.center(), 3, 3);
            }
            p->restore();
        } else {
            QStyledItemDelegate::paint(p, option, index);
        }
        if (index.data(firstOfPeakRole).toBool() && index.row() > 0) {
            p->save();
            p->setPen(QPen(Qt::darkGray, 1));
            p->drawLine(option.rect.topLeft(), option.rect.topRight());
            p->restore();
        }
    }
};

// A cell that shows a value rounded for reading while an edit starts from all its digits (the
// edit role). What is typed replaces both.
class FitGridItem : public QTableWidgetItem {
public:
    void setShown(const QString& shown) { shown_ = shown; }
    QVariant data(int role) const override {
        if (role == Qt::DisplayRole && !shown_.isNull())
            return shown_;
        return QTableWidgetItem::data(role);
    }
    void setData(int role, const QVariant& value) override {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            shown_ = QString();
        QTableWidgetItem::setData(role, value);
    }

private:
    QString shown_;
};

} // namespace

FitView::FitView(IRegionViewHost& host, QWidget* parent) : QWidget(parent, Qt::Tool), host_(host) {
    setWindowTitle(QStringLiteral("Fit"));
    setObjectName(QStringLiteral("FitView"));
    lastCurveIndex_ = getDefault(settingsSection, "LastCurve", 6);
    lastBckIndex_ = getDefault(settingsSection, "LastBck", 1);
    chosenIndex_ = lastBckIndex_;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    buildToolBar(layout);
    regionList_ = new FitRegionList(*this, host_);
    connect(regionList_, &FitRegionList::sourceChanged, this, &FitView::sourceChanged);
    layout->addWidget(regionList_->bar());
    scanPoints_ = new FitScanPoints(*this, host_);
    connect(scanPoints_, &FitScanPoints::pointChosen, this, &FitView::scanPointChosen);
    connect(scanPoints_, &FitScanPoints::sourceChanged, this, &FitView::sourceChanged);
    layout->addWidget(scanPoints_->bar());
    buildGrid();
    charts_ = new FitCharts(logic_, this);
    charts_->canDraw = [this] { return !fitting() && logic_.peakOfRow(selectedRow()) >= 0; };
    connect(charts_, &FitCharts::drawn, this, &FitView::drawSelected);
    connect(charts_, &FitCharts::drawingEnded, this, &FitView::finishDrawing);
    connect(charts_, &FitCharts::componentClicked, this, [this](int peak) { selectRow(logic_.firstRowOf(peak)); });
    auto* charts = new QSplitter(Qt::Vertical);
    charts->addWidget(charts_->chart());
    charts->addWidget(charts_->residual());
    charts->setStretchFactor(0, 3);
    charts->setStretchFactor(1, 1);
    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(grid_);
    split->addWidget(charts);
    // The grid's side shows every column, the standard errors included; a wider window widens the
    // grid (its last column) as well as the charts.
    int gridWidth = grid_->frameWidth() * 2 + grid_->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c <= TFitLogic::columnCount; ++c)
        gridWidth += grid_->columnWidth(c);
    grid_->horizontalHeader()->setStretchLastSection(true);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    const int chartsWidth = 480;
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
    stepTimer_->setSingleShot(true);
    connect(stepTimer_, &QTimer::timeout, this, &FitView::showLatestStep);
    runner_.onStepReady = [this] {
        QMetaObject::invokeMethod(this, [this] { stepReady(); }, Qt::QueuedConnection);
    };
    runner_.onDone = [this](TFitRunner::Done d) {
        QMetaObject::invokeMethod(
            this, [this, d = std::move(d), g = pendingGeneration_.load()] { fitDone(d, g); },
            Qt::QueuedConnection);
    };
    updateEnabled();
}

FitView::~FitView() {
    ++generation_;
    runner_.cancel();
    regionList_->release();
}

// --- tool bar --------------------------------------------------------------------------------------------

void FitView::buildToolBar(QVBoxLayout* layout) {
    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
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
    addButton_ = new QToolButton(this);
    addButton_->setPopupMode(QToolButton::MenuButtonPopup);
    addButton_->setToolTip(QStringLiteral("Add component"));
    addButton_->setMinimumWidth(80);
    addMenu_ = buildAddMenu();
    addButton_->setMenu(addMenu_);
    connect(addButton_, &QToolButton::clicked, this, [this] { addComponent(chosenIndex_); });
    bar->addWidget(addButton_);
    fitDisabled_.push_back(addButton_);
    tool(QStringLiteral("Del"), QStringLiteral("Delete selected peak"), [this] { deleteSelectedComponent(); });
    tool(QStringLiteral("Del all"), QStringLiteral("Delete all peaks"), [this] { deleteAllComponents(); });
    tool(QStringLiteral("▲"), QStringLiteral("Shift selected peak up"), [this] { shiftSelected(-1); });
    tool(QStringLiteral("▼"), QStringLiteral("Shift selected peak down"), [this] { shiftSelected(1); });
    for (int mode = 0; mode < 3; ++mode) {
        static const char* const captions[] = {"Fix ...", "Release ...", "Start fit only ..."};
        auto* b = new QToolButton(this);
        b->setText(QString::fromLatin1(captions[mode]));
        b->setPopupMode(QToolButton::InstantPopup);
        b->setMenu(fixMenu(mode));
        b->setAutoRaise(true);
        bar->addWidget(b);
        fitDisabled_.push_back(b);
    }
    methodBox_ = new QComboBox(this);
    for (const IFitMethod* m : fitMethods())
        methodBox_->addItem(q(std::string(m->name())));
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
    fitButton_ = new QToolButton(this);
    fitButton_->setText(QStringLiteral("FIT"));
    fitButton_->setToolTip(QStringLiteral("Start/stop fitting"));
    QFont bold = fitButton_->font();
    bold.setBold(true);
    fitButton_->setFont(bold);
    connect(fitButton_, &QToolButton::clicked, this, [this] { startStopFit(); });
    bar->addWidget(fitButton_);
    undoButton_ = tool(QStringLiteral("Undo"), QStringLiteral("Undo"), [this] { undoModel(); });
    redoButton_ = tool(QStringLiteral("Redo"), QStringLiteral("Redo"), [this] { redoModel(); });
    showBackgrounds_ = new QCheckBox(QStringLiteral("Bck"), this);
    showBackgrounds_->setToolTip(QStringLiteral("Zero-offset peaks, show background components"));
    connect(showBackgrounds_, &QCheckBox::toggled, this, [this] { drawCharts(); });
    bar->addWidget(showBackgrounds_);

    stopLabel_ = new QLabel(this);
    stopSpin_ = new QSpinBox(this);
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
    fileMenu->addAction(QStringLiteral("Save fit parameters as ..."), this, [this] {
        const QString f = QFileDialog::getSaveFileName(this, QStringLiteral("Save fit parameters as ..."), {},
                                                       QStringLiteral("Fit settings (*.fit)"));
        if (!f.isEmpty())
            saveSettings(f.endsWith(QStringLiteral(".fit"), Qt::CaseInsensitive) ? f : f + QStringLiteral(".fit"));
    });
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

QMenu* FitView::buildAddMenu() {
    auto* menu = new QMenu(this);
    addMenu_ = menu;
    rebuildAddMenu();
    return menu;
}

void FitView::rebuildAddMenu() {
    addMenu_->clear();
    const auto& entries = fitMenuEntries();
    for (int i = 0; i < int(entries.size()); ++i) {
        QAction* a = addMenu_->addAction(QString::fromUtf8(entries[std::size_t(i)].caption),
                                         this, [this, i] { addComponent(i); });
        a->setToolTip(QString::fromUtf8(entries[std::size_t(i)].hint));
    }
    const StringList& custom = fitEnvironment().customCurveNames;
    if (!custom.empty()) {
        addMenu_->addSeparator();
        for (const std::string& name : custom) {
            const QString n = q(name);
            addMenu_->addAction(n, this, [this, n] { addCustomComponent(n); });
        }
    }
    addMenu_->addSeparator();
    addMenu_->addAction(QStringLiteral("Add independent fit parameter"), this, [this] { addIndependentParameter(); });
    addMenu_->addSeparator();
    addMenu_->addAction(QStringLiteral("Edit custom curves ..."), this, [this] { editCustomCurves(); });
    if (chosenIndex_ >= 0 && chosenIndex_ < int(entries.size()))
        addButton_->setText(QString::fromUtf8(entries[std::size_t(chosenIndex_)].shortCaption));
}

QMenu* FitView::fixMenu(int mode) {
    auto* menu = new QMenu(this);
    for (const TFitLogic::FixChoice& c : TFitLogic::fixChoices()) {
        const int bits = c.bits;
        menu->addAction(QString::fromLatin1(c.caption), this, [this, mode, bits] {
            if (mode == 2)
                startStopFit(bits);
            else
                applyFix(bits, mode == 0);
        });
    }
    return menu;
}

// --- binding ---------------------------------------------------------------------------------------------

bool FitView::fitting() const {
    return runner_.running() || fitPending_ || regionList_->fittingAll() || scanPoints_->fitting();
}

TXPD* FitView::scan() const {
    return scanPoints_->scan();
}

void FitView::assignRegions(std::vector<TXPSRegion*> regions) {
    if (fitting())
        return;
    regionList_->assign(std::move(regions));
}

void FitView::assignXPD(TXPD& scan) {
    if (fitting())
        return;
    regionList_->release();
    scanPoints_->assign(scan);
}

bool FitView::assignRegion(TXPSRegion& region) {
    if (host_.isLocked(region)) {
        host_.viewPrompter().showMessage("This region is being measured and cannot be fitted.", PromptKind::Error);
        return false;
    }
    if (fitting())
        return false;
    regionList_->release();
    scanPoints_->release();
    bind(&region);
    return true;
}

void FitView::bind(TXPSRegion* region, TWave* source) {
    region_ = region;
    if (region) {
        logic_.assign(source ? source : &region->DispData, &region->fitcurve, region->AxisBind);
        setWindowTitle(QStringLiteral("Fit - ") + q(region->Title));
    } else {
        logic_.detach();
        setWindowTitle(QStringLiteral("Fit"));
    }
    charts_->setReversed(region && region->AxisBind);
    chosenIndex_ = region && region->fitcurve.peakCount() > 0 ? lastCurveIndex_ : lastBckIndex_;
    rebuildAddMenu();
    loadGrid();
    if (region && grid_->rowCount() > 0)
        selectRow(1);
    drawCharts();
    charts_->showAll();
    updateStatus();
    updateEvaluate();
    updateEnabled();
}

void FitView::detach() {
    const bool wasFitting = fitting();
    ++generation_;
    pendingGeneration_ = generation_;
    runner_.cancel();
    stepTimer_->stop();
    fitPending_ = false;
    stopAll_ = true;
    changeBefore_.reset();
    changeRegion_ = nullptr;
    scanPoints_->release();
    regionList_->release();
    bind(nullptr);
    if (wasFitting)
        emit fitRunningChanged(false);
}

bool FitView::holds(const TExperimentItem& item,
                    const std::function<bool(const TExperimentItem*)>& below) const {
    if (region_ && below(region_))
        return true;
    // A region leaving a scan that holds data clears every point spectrum of the scan.
    if (TXPD* scan = scanPoints_->scan(); scan && (below(scan) || item.parent() == scan))
        return true;
    for (TXPSRegion* r : regionList_->regions())
        if (below(r))
            return true;
    return false;
}

void FitView::reload() {
    if (!region_ || fitting())
        return;
    if (TXPD* scan = scanPoints_->scan()) {
        scanPoints_->showPoint(scan->az, scan->pol);
        return;
    }
    logic_.assign(&region_->DispData, &region_->fitcurve, region_->AxisBind);
    refreshAll();
}

// --- document undo ---------------------------------------------------------------------------------------

void FitView::beginChange() {
    // A fit of every point records one step for the whole loop, not one per point.
    if (!region_ || scanPoints_->fitting())
        return;
    changeBefore_ = TRegionFitState::capture(*region_);
    changeRegion_ = region_;
    if (scanPoints_->scan())
        changeScanBefore_ = captureScanFits(*region_);
}

void FitView::endChange(const std::string& text) {
    if (!changeBefore_ || !changeRegion_ || changeRegion_ != region_) {
        changeBefore_.reset();
        return;
    }
    TRegionState before;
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

void FitView::addComponent(int menuIndex) {
    if (!fitting())
        logic_.ensureBound();
    TMultiPeakCurve* model = logic_.model();
    if (!model || !model->wave || model->wave->N() == 0 || fitting())
        return;
    const auto& entries = fitMenuEntries();
    if (menuIndex < 0 || menuIndex >= int(entries.size()))
        return;
    beginChange();
    std::unique_ptr<TCurve> c = createFitComponent(menuIndex, *model, logic_.inverted());
    const int row = logic_.addComponent(std::move(c));
    // Peaks are remembered apart from backgrounds; after a background the next click adds a peak.
    if (!fitMenuRemembersAsBackground(menuIndex)) {
        lastCurveIndex_ = menuIndex;
        setDefault(settingsSection, "LastCurve", menuIndex);
        chosenIndex_ = menuIndex;
    } else {
        lastBckIndex_ = menuIndex;
        setDefault(settingsSection, "LastBck", menuIndex);
        chosenIndex_ = menuIndex == fitMenuRangedShirley ? menuIndex : lastCurveIndex_;
    }
    addButton_->setText(QString::fromUtf8(entries[std::size_t(chosenIndex_)].shortCaption));
    endChange("Fit: add " + std::string(entries[std::size_t(menuIndex)].caption));
    loadGrid();
    selectRow(row);
    refreshAll();
}

void FitView::addCustomComponent(const QString& name) {
    if (!fitting())
        logic_.ensureBound();
    TMultiPeakCurve* model = logic_.model();
    if (!model || !model->wave || fitting())
        return;
    std::unique_ptr<TCurve> c;
    try {
        c = createCustomFitComponent(name.toStdString(), *model);
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
        return;
    }
    if (!c)
        return;
    beginChange();
    const int row = logic_.addComponent(std::move(c));
    endChange("Fit: add " + name.toStdString());
    loadGrid();
    selectRow(row);
    refreshAll();
}

void FitView::addIndependentParameter() {
    if (!logic_.model() || fitting())
        return;
    beginChange();
    const int row = logic_.addComponent(createIndependentParameter());
    endChange("Fit: add independent fit parameter");
    loadGrid();
    selectRow(row);
    refreshAll();
}

void FitView::deleteSelectedComponent() {
    if (!fitting())
        logic_.ensureBound();
    const int peak = logic_.peakOfRow(selectedRow());
    if (peak < 0 || fitting())
        return;
    beginChange();
    logic_.deleteComponent(peak);
    if (logic_.model()->peakCount() == 0) {
        chosenIndex_ = lastBckIndex_;
        rebuildAddMenu();
        status_[statusArea]->clear();
    }
    endChange("Fit: delete peak");
    loadGrid();
    selectRow(std::min(selectedRow(), logic_.rowCount()));
    refreshAll();
}

void FitView::deleteAllComponents() {
    if (!logic_.model() || logic_.model()->peakCount() == 0 || fitting())
        return;
    beginChange();
    logic_.deleteAllComponents();
    chosenIndex_ = lastBckIndex_;
    rebuildAddMenu();
    status_[statusArea]->clear();
    endChange("Fit: delete all peaks");
    loadGrid();
    refreshAll();
}

void FitView::shiftSelected(int direction) {
    if (!fitting())
        logic_.ensureBound();
    const int row = selectedRow();
    const int peak = logic_.peakOfRow(row);
    if (peak < 0 || fitting())
        return;
    const int coef = logic_.coefOfRow(row);
    beginChange();
    const int moved = logic_.shiftComponent(peak, direction);
    if (moved == peak) {
        changeBefore_.reset();
        return;
    }
    endChange("Fit: move peak");
    loadGrid();
    selectRow(logic_.firstRowOf(moved) + coef);
    refreshAll();
}

void FitView::applyFix(int bits, bool value) {
    if (!fitting())
        logic_.ensureBound();
    if (!logic_.model() || fitting())
        return;
    beginChange();
    logic_.applyFix(bits, value, logic_.peakOfRow(selectedRow()));
    logic_.storeCoefs();
    endChange(value ? "Fit: fix" : "Fit: release");
    loadGrid();
}

void FitView::drawSelected(double x0, double y0, double x1, double y1) {
    if (!fitting())
        logic_.ensureBound();
    const int peak = logic_.peakOfRow(selectedRow());
    if (peak < 0 || fitting())
        return;
    if (!changeBefore_)
        beginChange();
    logic_.manualDraw(peak, x0, y0, x1, y1);
    refreshAll(0);
}

void FitView::editCustomCurves() {
    const std::filesystem::path file = configFile("CustomCurves.ini");
    makeDemoCustomCurvesIfEmpty(file);
    QFile in(QString::fromStdString(file.string()));
    QString text;
    if (in.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(in.readAll());
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Edit custom curves definition file"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral(
        "This is beta version. Custom curves are stored locally (in user's AppData folder) and must be "
        "transferred manually to other computer.")));
    auto* edit = new QPlainTextEdit(text);
    edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(edit, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(640, 480);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        // Written beside the old file and renamed over it only when complete.
        writeTextFileLines(file, splitLines(edit->toPlainText().toStdString()));
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
        return;
    }
    std::string error;
    reloadCustomCurves(file, error);
    rebuildAddMenu();
    if (!error.empty())
        host_.viewPrompter().showMessage("Error during compile:\r\n" + error, PromptKind::Error);
}

// --- grid ------------------------------------------------------------------------------------------------

void FitView::buildGrid() {
    grid_ = new QTableWidget(this);
    grid_->setColumnCount(TFitLogic::columnCount + 1);
    QStringList headers;
    for (int c = 0; c <= TFitLogic::columnCount; ++c)
        headers << q(logic_.cell(0, c));
    grid_->setHorizontalHeaderLabels(headers);
    grid_->verticalHeader()->hide();
    grid_->setItemDelegate(new FitGridDelegate(grid_));
    // Wide enough for what the columns hold in the grid's own font: a value and a limit rounded for
    // reading, the longer component names, the reasons in place of a standard error.
    const QFontMetrics fm(grid_->font());
    auto fits = [&](const char* sample) { return fm.horizontalAdvance(QString::fromLatin1(sample)) + 12; };
    const int widths[] = {fits("000"),
                          fits("00"),
                          fits("Shirley_B"),
                          fits("gwid"),
                          fits("-0.000123457"),
                          22,
                          fits("-1.23457e-05"),
                          fits("-1.23457e-05"),
                          100,
                          fits("does not change the model")};
    for (int c = 0; c <= TFitLogic::columnCount; ++c)
        grid_->setColumnWidth(c, std::max(widths[c], fm.horizontalAdvance(headers[c]) + 12));
    grid_->verticalHeader()->setDefaultSectionSize(20);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                           QAbstractItemView::SelectedClicked);
    connect(grid_, &QTableWidget::cellChanged, this, [this](int r, int c) { cellEdited(r + 1, c); });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) { cellDoubleClicked(r + 1, c); });
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int r, int c, int, int) {
        if (loading_)
            return;
        // The name columns only pick the row.
        if (c >= 0 && c < TFitLogic::colValue) {
            loading_ = true;
            grid_->setCurrentCell(r, TFitLogic::colValue);
            loading_ = false;
        }
        highlightSelected();
        updateStatus();
    });
}

void FitView::loadGrid(int skipRow) {
    loading_ = true;
    const int rows = logic_.rowCount();
    grid_->setRowCount(rows);
    for (int r = 1; r <= rows; ++r)
        if (r != skipRow)
            paintRow(r);
    grid_->setColumnHidden(TFitLogic::colError, !logic_.hasErrors());
    loading_ = false;
}

void FitView::paintRow(int row) {
    const int peak = logic_.peakOfRow(row);
    const bool first = peak >= 0 && logic_.firstRowOf(peak) == row;
    for (int c = 0; c <= TFitLogic::columnCount; ++c) {
        auto* item = static_cast<FitGridItem*>(grid_->item(row - 1, c));
        if (!item) {
            item = new FitGridItem;
            grid_->setItem(row - 1, c, item);
        }
        const QString text = q(logic_.cell(row, c));
        item->setText(text);
        item->setShown(q(logic_.shownCell(row, c)));
        // The whole text (a value with all its digits) when a column shows less.
        item->setToolTip(text);
        Qt::ItemFlags flags = Qt::ItemIsEnabled;
        if (c >= TFitLogic::colValue && c < TFitLogic::columnCount && peak >= 0)
            flags |= Qt::ItemIsSelectable | Qt::ItemIsEditable;
        if (c < TFitLogic::colValue || c == TFitLogic::colError)
            flags |= Qt::ItemIsSelectable;
        item->setFlags(flags);
        item->setData(FitGridDelegate::firstOfPeakRole, first);
        if (c == TFitLogic::colPeakNo && peak >= 0) {
            const QColor color = componentQColor(peak);
            item->setBackground(color);
            const bool dark = 2 * color.red() + 1.5 * color.green() + color.blue() < 300;
            item->setForeground(dark ? Qt::white : Qt::black);
        }
    }
}

void FitView::cellEdited(int row, int column) {
    if (!fitting())
        logic_.ensureBound();
    if (loading_ || fitting())
        return;
    QTableWidgetItem* item = grid_->item(row - 1, column);
    if (!item)
        return;
    beginChange();
    const TFitLogic::Edit e = logic_.setCell(row, column, item->text().toStdString());
    loading_ = true;
    item->setText(q(e.shown.empty() ? logic_.cell(row, column) : e.shown));
    loading_ = false;
    if (e.hasStatus)
        status_[statusArea]->setText(q(e.status));
    if (!e.applied) {
        changeBefore_.reset();
        return;
    }
    endChange("Fit: edit " + logic_.cell(row, TFitLogic::colCoefName));
    if (e.valueChanged)
        refreshAll(row);
    else
        loadGrid(row);
}

void FitView::cellDoubleClicked(int row, int column) {
    if (!fitting())
        logic_.ensureBound();
    if (fitting() || (column != TFitLogic::colFix && column != TFitLogic::colExpression))
        return;
    beginChange();
    const TFitLogic::Edit e = logic_.toggleCell(row, column);
    if (e.hasStatus)
        status_[statusArea]->setText(q(e.status));
    if (!e.applied) {
        changeBefore_.reset();
        return;
    }
    endChange("Fit: edit " + logic_.cell(row, TFitLogic::colCoefName));
    refreshAll();
}

void FitView::finishDrawing() {
    if (!changeBefore_)
        return;
    endChange("Fit: draw peak");
    refreshAll();
}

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
    charts_->draw(showBackgrounds_->isChecked(), !fitPending_, logic_.peakOfRow(selectedRow()));
}

void FitView::highlightSelected() {
    charts_->highlight(logic_.peakOfRow(selectedRow()));
}

void FitView::selectRow(int row) {
    if (row < 1 || row > grid_->rowCount())
        return;
    grid_->setCurrentCell(row - 1, TFitLogic::colValue);
    highlightSelected();
    updateStatus();
}

int FitView::selectedRow() const {
    return grid_->currentRow() + 1;
}

void FitView::refreshAll(int skipRow) {
    loadGrid(skipRow);
    drawCharts();
    updateStatus();
    updateEvaluate();
    updateEnabled();
}

// --- status ----------------------------------------------------------------------------------------------

void FitView::buildStatus(QVBoxLayout* layout) {
    auto* line = new QHBoxLayout;
    for (std::size_t i = 0; i < statusPanelCount; ++i) {
        auto* l = new QLabel(this);
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(i >= statusArea ? 160 : 70);
        line->addWidget(l, i >= statusArea ? 2 : 0);
        status_.push_back(l);
    }
    layout->addLayout(line);
    auto* eval = new QHBoxLayout;
    eval->addWidget(new QLabel(QStringLiteral("Evaluate:"), this));
    evaluate_ = new QLineEdit(QStringLiteral("area"), this);
    evaluate_->setObjectName(QStringLiteral("evaluate"));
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
    double err = 0;
    if (model->wave)
        for (int i = 0; i < model->wave->N(); ++i) {
            const double d = model->wave->Y[std::size_t(i)] - model->getYbyIndex(i);
            err += d * d;
        }
    status_[statusErr]->setText(q(TFitLogic::errText(err)));
    status_[statusErrPerN]->setText(q(logic_.errPerNText(err)));
    const int peak = logic_.peakOfRow(selectedRow());
    if (peak >= 0) {
        status_[statusArea]->setText(q(logic_.peakAreaText(peak)));
        status_[statusTotals]->setText(q(logic_.totalAreaText()));
    }
}

void FitView::updateEvaluate() {
    const QString text = evaluate_->text();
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
    evaluateResult_->setStyleSheet(ok ? QString() : QStringLiteral("color: red"));
}

void FitView::updateEnabled() {
    const bool run = fitting();
    for (QWidget* w : fitDisabled_)
        w->setEnabled(!run && region_);
    scanPoints_->setButtonsEnabled(!run && region_);
    regionList_->setButtonsEnabled(!run && region_);
    grid_->setEditTriggers(run ? QAbstractItemView::NoEditTriggers
                               : QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                                     QAbstractItemView::SelectedClicked);
    fitButton_->setText(run ? QStringLiteral("STOP") : QStringLiteral("FIT"));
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
    return evaluateResult_->toolTip();
}

// --- fit run ---------------------------------------------------------------------------------------------

void FitView::setMethod(const QString& name) {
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
    if (runner_.running() || fitPending_)
        return false;
    if (region_)
        logic_.ensureBound();
    if (!region_ || !logic_.hasData())
        return false;
    if (host_.isLocked(*region_)) {
        host_.viewPrompter().showMessage("This region is being measured and cannot be fitted.", PromptKind::Error);
        return false;
    }
    const IFitMethod* m = findFitMethod(method().toStdString());
    if (!m)
        return false;
    TMultiPeakCurve& model = *logic_.model();
    const std::string compileError = model.compileExpressions();
    if (!compileError.empty()) {
        status_[statusArea]->setText(q(compileError));
        logLine(QStringLiteral("Fit stopped: ") + q(compileError));
        return false;
    }
    if (!changeBefore_)
        beginChange();
    restoreFixPending_ = fitOnlyBits > 0;
    if (restoreFixPending_)
        restoreFix_ = logic_.prepareFitOnly(fitOnlyBits, logic_.peakOfRow(selectedRow()));
    fitPending_ = true;
    pendingGeneration_ = generation_;
    sinceRedraw_.invalidate();
    updateEnabled();
    emit fitRunningChanged(true);
    runner_.start(model, logic_.fitSettings(*m, quickSearch()));
    return true;
}

void FitView::stopFit() {
    stopAll_ = true;
    runner_.stop();
}

void FitView::stepReady() {
    if (!fitPending_) {
        runner_.takeStep();
        return;
    }
    if (stepTimer_->isActive())
        return;
    const qint64 since = sinceRedraw_.isValid() ? sinceRedraw_.elapsed() : stepRedrawGapMs;
    stepTimer_->start(int(std::max<qint64>(0, stepRedrawGapMs - since)));
}

void FitView::showLatestStep() {
    const std::optional<TFitRunner::Step> step = runner_.takeStep();
    if (!step || !fitPending_ || !logic_.model())
        return;
    showLabels(step->err, step->derr, step->iteration);
    logic_.model()->loadCoefs(step->coefs);
    logic_.modelChanged();
    loadGrid();
    drawCharts();
    // Measured from the end of the redraw: however long drawing takes, the window then has this long
    // for the user's input before the next one.
    sinceRedraw_.start();
}

void FitView::fitDone(const TFitRunner::Done& done, unsigned generation) {
    if (generation != generation_)
        return;
    stepTimer_->stop();
    runner_.takeStep();
    fitPending_ = false;
    TMultiPeakCurve* model = logic_.model();
    if (!model) {
        updateEnabled();
        return;
    }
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
            logic_.setFixedFlags(restoreFix_);
            restoreFixPending_ = false;
        }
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
        static const char* const outcomes[] = {"", "converged", "zero cost", "step limit", "stopped", "failed"};
        logLine(QStringLiteral("Fit (") + name + QStringLiteral("): ") +
                QString::fromLatin1(outcomes[int(done.result.outcome)]) + QStringLiteral(", ") + chi +
                QStringLiteral(", ") + QString::number(done.iteration) + QStringLiteral(" steps"));
    }
    if (!scanPoints_->fitting())
        endChange("Fit (" + name.toStdString() + ")");
    loadGrid();
    drawCharts();
    // The fit's own line stays in the area panel: the row's areas go only to the totals panel.
    const QString areaLine = status_[statusArea]->text();
    updateStatus();
    status_[statusArea]->setText(areaLine);
    updateEvaluate();
    updateEnabled();
    emit fitRunningChanged(false);
}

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
        saveFitSettings(std::filesystem::path(file.toStdString()), *logic_.model());
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
        return false;
    }
    return true;
}

bool FitView::loadSettings(const QString& file, bool merge) {
    if (!logic_.model() || !logic_.source() || fitting())
        return false;
    TXPSRegion& region = *region_;
    TWave& spectrum = *logic_.source();
    if (!host_.runAction(region, [&] {
            host_.workspace().loadFitSettings(region, spectrum, std::filesystem::path(file.toStdString()), merge);
            return true;
        }))
        return false;
    logic_.rebind();
    emit sourceChanged(region_);
    refreshAll();
    return true;
}

void FitView::exportGraph() {
    TMultiPeakCurve* model = logic_.model();
    if (!model || model->peakCount() == 0)
        return;
    charts_->exportCurves(this);
}

// --- keys and closing ------------------------------------------------------------------------------------

void FitView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && fitting()) {
        stopFit();
        return;
    }
    if ((event->modifiers() & Qt::AltModifier) && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        shiftSelected(event->key() == Qt::Key_Up ? -1 : 1);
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
