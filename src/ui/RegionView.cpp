/*
 * Builds the region view's widgets, fills them from the region and turns what the chart asks for
 * into workspace steps. The constructor lays out the left column: the item header, then five
 * collapsible panels in a scroll area. The right side holds the chart. Chart picks, range drags,
 * Set range and typed points each call commitEdits first, so typed settings become their own step,
 * and then go through host_.runAction. The view keeps shared state between calls: region_, the
 * field waiting for a pick (bndEdit_), the state before a drag (rangeBefore_), the open
 * typed-settings session (editBefore_, levelFromTitle_) and the fill guard dontRepaint_.
 * operations_ must exist before buildPanels, and chart_ before assignRegion.
 */
#include "ui/RegionView.h"

#include "acquisition/Analyzer.h"
#include "data/AcqData.h"
#include "data/ScanRegion.h"
#include "data/XPSRegion.h"
#include "support/Config.h"
#include "support/Errors.h"
#include "support/Progress.h"
#include "ui/CollapsiblePanel.h"
#include "ui/ControlValues.h"
#include "ui/ItemView.h"
#include "ui/RegionChart.h"
#include "ui/RegionFieldEdit.h"
#include "ui/RegionOperations.h"
#include "ui/RegionViewHost.h"
#include "ui/logic/McdSweeps.h"
#include "ui/logic/PointTable.h"
#include "workspace/Workspace.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ordexa {

namespace {

// The settings group under which this view stores the header height and each panel's expanded
// state.
const char* const section = "XPSRegion";

// Panel names for their stored state ([XPSRegion] <name>.Expanded).
const char* const panelNames[] = {"PanelXData", "PanelAnalyzer", "PanelQuant", "PanelProcessing",
                                  "PanelDevelopment"};

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// A read-only value box for the data range: sunken like an edit but only selectable, so its text
// can be copied and never typed over.
QLabel* infoLabel(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumWidth(70);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

// Order matters here: operations_ before buildPanels, chart_ before assignRegion, which fills
// every field and button and paints the chart.
RegionView::RegionView(TXPSRegion& region, IRegionViewHost& host, QWidget* parent)
    : QWidget(parent), region_(&region), host_(host) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(splitter);

    leftSplitter_ = new QSplitter(Qt::Vertical, splitter);
    // The header reports a finished edit of its texts through this callback, together with the
    // texts before it; recordHeaderEdit turns it into a step of undo.
    header_ = new ItemView(region, [this](const TItemTexts& before) { recordHeaderEdit(before); }, leftSplitter_);
    connect(header_, &ItemView::itemChanged, this, [this](TExperimentItem* item) {
        titleChanged();
        emit itemChanged(item);
    });
    auto* scroll = new QScrollArea(leftSplitter_);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* panelsHost = new QWidget(scroll);
    // It is made before buildPanels because panel 3 is filled by it and the gain, MCD, Show/Exp.
    // and Shirley buttons connect to its slots.
    operations_ = new RegionOperations(*this, host_);
    buildPanels(panelsHost);
    scroll->setWidget(panelsHost);
    // The panels are never cut at the side: the column is at least as wide as the widest panel
    // would be expanded (a collapsed panel's contents still count, so expanding one later fits).
    int panelsWidth = panelsHost->minimumSizeHint().width();
    for (CollapsiblePanel* p : panels_)
        panelsWidth = std::max(panelsWidth, p->body()->minimumSizeHint().width());
    // The scroll bar's width and both frame sides are added so the widest panel still fits when
    // the vertical bar shows; e.g. panels 300, bar 17, frame 1 give 320.
    scroll->setMinimumWidth(panelsWidth + scroll->verticalScrollBar()->sizeHint().width() +
                            2 * scroll->frameWidth());
    leftSplitter_->addWidget(header_);
    leftSplitter_->addWidget(scroll);
    // The header's height comes from [XPSRegion] FrameExpItem.Height, 160 when none is stored; 600
    // is only the panels' starting share of the column.
    const int headerHeight = getDefault(section, "FrameExpItem.Height", 160);
    leftSplitter_->setSizes({headerHeight, 600});
    connect(leftSplitter_, &QSplitter::splitterMoved, this, [this] {
        try {
            // The first size is the header's, the one restored at the next start.
            setDefault(section, "FrameExpItem.Height", leftSplitter_->sizes().front());
        } catch (const EOrdexaError&) {
            // The header keeps its height for this session; the next move tries again.
        }
    });

    auto* right = new QWidget(splitter);
    chart_ = new RegionChart(region, host_, right);
    connectChart();
    splitter->addWidget(leftSplitter_);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    // With stretch factor 1 on the chart side, extra window width goes to the chart; 390 and 700
    // are only the starting widths.
    splitter->setSizes({390, 700});

    // The development panel follows the host's debug mode from the start; it is panel 4 and is
    // hidden otherwise.
    setDebugMode(host_.debugMode());
    assignRegion(region);
}

// The window records what was typed (commitEdits) before it lets the view go; by the time the view
// is deleted its region may be gone.
RegionView::~RegionView() = default;

QCustomPlot* RegionView::chart() const {
    return chart_->plot();
}

QTableView* RegionView::table() const {
    return chart_->table();
}

// Panels are indexed as built: 0 X-data, 1 analyzer, 2 quantitative, 3 processing, 4 development;
// any other index gives null.
CollapsiblePanel* RegionView::panel(int index) const {
    return index >= 0 && index < int(panels_.size()) ? panels_[std::size_t(index)] : nullptr;
}

// Only buttons made through addButton are found; the caption must match the text exactly
// (including "&&"), and the first match wins.
QAbstractButton* RegionView::button(const QString& caption) const {
    for (QAbstractButton* b : buttons_)
        if (b->text() == caption)
            return b;
    return nullptr;
}

// --- layout --------------------------------------------------------------------------------------------

void RegionView::buildPanels(QWidget* parent) {
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    const QString captions[] = {QStringLiteral("X-data range"), QStringLiteral("Analyzer settings"),
                                QStringLiteral("X/Y adjustments && Quantitative analysis"),
                                QStringLiteral("Processing"), QStringLiteral("Development and testing")};
    // Each of the five captions is paired with the panel name of the same index, which is also the
    // key of its stored expanded state.
    for (int i = 0; i < 5; ++i) {
        auto* p = new CollapsiblePanel(captions[i], parent);
        p->setObjectName(QString::fromLatin1(panelNames[i]));
        const std::string key = std::string(panelNames[i]) + ".Expanded";
        // The stored state is loaded before the signal is connected, so restoring it does not
        // write the same value back.
        LoadCtrl(section, key, p);
        connect(p, &CollapsiblePanel::expandedChanged, this, [p, key] {
            try {
                SaveCtrl(section, key, p);
            } catch (const EOrdexaError&) {
                // Remembering the panel is a convenience; the view works on without it.
            }
        });
        panels_.push_back(p);
        layout->addWidget(p);
    }
    // The index order here must match the captions array above.
    buildXDataPanel(panels_[0]);
    buildAnalyzerPanel(panels_[1]);
    buildQuantPanel(panels_[2]);
    operations_->buildPanel(*panels_[3]);
    buildDevelopmentPanel(panels_[4]);
    // The stretch keeps the panels packed at the top when they are shorter than the scroll area.
    layout->addStretch(1);
}

// Puts a caption in `column` and the edit in `column + 1`, and registers the edit in fields_ by
// its field; typing applies at once (fieldEdited), leaving or Return records the session
// (commitEdits).
RegionFieldEdit* RegionView::addField(RegionField field, const QString& caption, QWidget* parent,
                                      QGridLayout* grid, int row, int column) {
    auto* edit = new RegionFieldEdit(field, parent);
    edit->setMinimumWidth(60);
    grid->addWidget(new QLabel(caption, parent), row, column);
    grid->addWidget(edit, row, column + 1);
    fields_[field] = edit;
    connect(edit, &QLineEdit::textEdited, this, [this, edit] { fieldEdited(edit); });
    connect(edit, &RegionFieldEdit::stepRequested, this,
            [this, edit](bool up, bool shift, bool ctrl) { fieldStep(edit, up, shift, ctrl); });
    connect(edit, &RegionFieldEdit::pickRequested, this, [this, edit] {
        // Only one field waits for a value picked on the chart: asking with another field ends the
        // earlier field's wait.
        if (bndEdit_ && bndEdit_ != edit)
            bndEdit_->setState(RegionFieldEdit::State::Good);
        bndEdit_ = edit;
    });
    connect(edit, &RegionFieldEdit::left, this, [this, edit] {
        // Leaving the waiting field cancels its pick, so a later click on the chart no longer
        // fills it.
        if (bndEdit_ == edit) {
            bndEdit_ = nullptr;
            edit->setState(RegionFieldEdit::State::Good);
        }
        commitEdits();
        // A good text shows the value as the region keeps it (the window may have been reordered).
        if (edit->state() == RegionFieldEdit::State::Good)
            edit->setText(QString::fromStdString(regionFieldText(*region_, edit->field())));
    });
    connect(edit, &QLineEdit::returnPressed, this, [this] { commitEdits(); });
    return edit;
}

// The hint serves as both tooltip and status-bar text; the caller places the button, and
// button(caption) finds it later.
QPushButton* RegionView::addButton(const QString& caption, const QString& hint, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setToolTip(hint);
    b->setStatusTip(hint);
    buttons_.push_back(b);
    return b;
}

// Panel 0: three value boxes filled by viewRange, the binding/kinetic choice in one exclusive
// group, the editable excitation list and the Convert on switch box.
void RegionView::buildXDataPanel(CollapsiblePanel* panel) {
    QWidget* body = panel->body();
    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    dataStart_ = infoLabel(body);
    dataEnd_ = infoLabel(body);
    dataStep_ = infoLabel(body);
    grid->addWidget(new QLabel(QStringLiteral("Start [eV]"), body), 0, 0);
    grid->addWidget(dataStart_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("End [eV]"), body), 1, 0);
    grid->addWidget(dataEnd_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Step [eV]"), body), 2, 0);
    grid->addWidget(dataStep_, 2, 1);
    panel->bodyLayout()->addLayout(grid);

    auto* box = new QGroupBox(QStringLiteral("Energy axis && excitation energy"), body);
    auto* boxLayout = new QGridLayout(box);
    binding_ = new QRadioButton(QStringLiteral("Binding"), box);
    kinetic_ = new QRadioButton(QStringLiteral("Kinetic"), box);
    auto* axisGroup = new QButtonGroup(box);
    axisGroup->addButton(binding_);
    axisGroup->addButton(kinetic_);
    boxLayout->addWidget(binding_, 0, 0);
    boxLayout->addWidget(kinetic_, 0, 1);
    connect(binding_, &QRadioButton::clicked, this, [this] { axisChosen(true); });
    connect(kinetic_, &QRadioButton::clicked, this, [this] { axisChosen(false); });
    excitation_ = new QComboBox(box);
    excitation_->setEditable(true);
    // NoInsert keeps typed excitations out of the list; both a chosen entry and typed text reach
    // excitationEdited.
    excitation_->setInsertPolicy(QComboBox::NoInsert);
    excitation_->addItems({QString::fromLatin1(excitationMgText), QString::fromLatin1(excitationAlText),
                           QString::fromLatin1(excitationMonoText)});
    boxLayout->addWidget(excitation_, 1, 0, 1, 2);
    connect(excitation_, &QComboBox::textActivated, this, &RegionView::excitationEdited);
    connect(excitation_->lineEdit(), &QLineEdit::textEdited, this, &RegionView::excitationEdited);
    // Needed for eventFilter: focus leaving the excitation list records and refreshes the fields.
    excitation_->installEventFilter(this);
    convert_ = new QCheckBox(QStringLiteral("Convert on switch"), box);
    convert_->setToolTip(QStringLiteral("Convert data"));
    boxLayout->addWidget(convert_, 2, 0, 1, 2);
    panel->bodyLayout()->addWidget(box);
}

// Panel 1: Start, End and E pass above two pages. The Standard page holds step, sweeps and dwell;
// the Smart page holds snapshots and its own dwell. The shown page is set from r.Smart in
// loadValues, and switching pages goes to modePageChanged.
void RegionView::buildAnalyzerPanel(CollapsiblePanel* panel) {
    QWidget* body = panel->body();
    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    addField(RegionField::Start, QStringLiteral("Start [eV]"), body, grid, 0, 0);
    addField(RegionField::End, QStringLiteral("End [eV]"), body, grid, 1, 0);
    addField(RegionField::Pass, QStringLiteral("E pass [eV]"), body, grid, 2, 0);
    panel->bodyLayout()->addLayout(grid);

    pages_ = new QTabWidget(body);
    auto* standard = new QWidget(pages_);
    auto* standardGrid = new QGridLayout(standard);
    addField(RegionField::Step, QStringLiteral("Step [eV]"), standard, standardGrid, 0, 0);
    addField(RegionField::Sweeps, QStringLiteral("Sweeps"), standard, standardGrid, 1, 0);
    addField(RegionField::Dwell, QStringLiteral("Dwell [ms]"), standard, standardGrid, 2, 0);
    auto* smart = new QWidget(pages_);
    auto* smartGrid = new QGridLayout(smart);
    addField(RegionField::Snapshots, QStringLiteral("Snapshots"), smart, smartGrid, 0, 0);
    addField(RegionField::SmartDwell, QStringLiteral("Dwell [ms]"), smart, smartGrid, 1, 0);
    // The stretch row keeps the Smart page's two rows at the top, level with the Standard page's
    // three.
    smartGrid->setRowStretch(2, 1);
    pages_->addTab(standard, QStringLiteral("Standard"));
    pages_->addTab(smart, QStringLiteral("Smart"));
    connect(pages_, &QTabWidget::currentChanged, this, &RegionView::modePageChanged);
    panel->bodyLayout()->addWidget(pages_);

    auto* lens = new QGroupBox(QStringLiteral("Lens and detector"), body);
    auto* lensGrid = new QGridLayout(lens);
    lensGrid->addWidget(new QLabel(QStringLiteral("Lens Mode"), lens), 0, 0);
    lensMode_ = new QComboBox(lens);
    lensMode_->setEditable(true);
    lensMode_->setInsertPolicy(QComboBox::NoInsert);
    lensGrid->addWidget(lensMode_, 0, 1);
    connect(lensMode_, &QComboBox::textActivated, this, &RegionView::lensModeChosen);
    connect(lensMode_->lineEdit(), &QLineEdit::textEdited, this, &RegionView::lensModeChosen);
    addField(RegionField::WorkFunction, QStringLiteral("Work function [eV]"), lens, lensGrid, 1, 0);
    addField(RegionField::DetectorVoltage, QStringLiteral("Detector voltage [V]"), lens, lensGrid, 2, 0);
    convUsesWF_ = new QCheckBox(QStringLiteral("Use Work function for bin/kin axis conversion"), lens);
    convUsesWF_->setToolTip(QStringLiteral("Uses formula: Eexcit = Ebin + WF + Ekin"));
    lensGrid->addWidget(convUsesWF_, 3, 0, 1, 2);
    connect(convUsesWF_, &QCheckBox::clicked, this, &RegionView::convUsesWFToggled);
    panel->bodyLayout()->addWidget(lens);

    // Enabled only when the region has a channel calibration (updateButtons).
    gainButton_ = addButton(QStringLiteral("View Channel Gain Calibration"), {}, body);
    connect(gainButton_, &QPushButton::clicked, operations_, &RegionOperations::exportGainCalibration);
    mcdButton_ = addButton(QStringLiteral("MCD/Sweeps Data ..."),
                           QStringLiteral("MultiChannel data management"), body);
    connect(mcdButton_, &QPushButton::clicked, operations_, &RegionOperations::showSweepData);
    panel->bodyLayout()->addWidget(gainButton_);
    panel->bodyLayout()->addWidget(mcdButton_);
}

// Panel 2: core level, cross section, asymmetry, charge shift and area coefficient, with Load and
// Show/Exp. beside the first two rows.
void RegionView::buildQuantPanel(CollapsiblePanel* panel) {
    QWidget* body = panel->body();
    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    addField(RegionField::CoreLevel, QStringLiteral("Core level"), body, grid, 0, 0);
    addField(RegionField::Cross, QStringLiteral("Cross sec."), body, grid, 1, 0);
    addField(RegionField::Asym, QStringLiteral("Asymmetry"), body, grid, 2, 0);
    addField(RegionField::Shift, QStringLiteral("Charge shift"), body, grid, 3, 0);
    addField(RegionField::AreaCoef, QStringLiteral("Area coef."), body, grid, 4, 0);
    auto* load = addButton(QStringLiteral("Load"), QStringLiteral("Load from database"), body);
    auto* show = addButton(QStringLiteral("Show/Exp."),
                           QStringLiteral("Exports cross-section and asymmetry vs. Eprim"), body);
    grid->addWidget(load, 0, 2);
    grid->addWidget(show, 1, 2);
    connect(load, &QPushButton::clicked, this, &RegionView::loadCrossSection);
    connect(show, &QPushButton::clicked, operations_, &RegionOperations::showCrossTables);
    panel->bodyLayout()->addLayout(grid);
}

// Panel 4 holds only the Shirley test button; the panel itself is shown only in debug mode.
void RegionView::buildDevelopmentPanel(CollapsiblePanel* panel) {
    shirleyButton_ = addButton(QStringLiteral("Shirley tests ..."), {}, panel->body());
    connect(shirleyButton_, &QPushButton::clicked, operations_, &RegionOperations::showShirleyTests);
    panel->bodyLayout()->addWidget(shirleyButton_);
}

void RegionView::setDebugMode(bool on) {
    panels_[4]->setVisible(on);
}

// --- filling ---------------------------------------------------------------------------------------------

void RegionView::assignRegion(TXPSRegion& region) {
    // Typed settings are recorded against the region they were typed for before region_ moves on.
    commitEdits();
    region_ = &region;
    chart_->setRegion(region);
    dontUpdate_ = true;
    fillLensModes();
    // A region of a scan shows the scan's spectrum at the scan's current position (not while the
    // worker owns the scan: it writes those spectra).
    if (!host_.isLocked(region))
        showScanSpectrum(region);
    loadValues();
    loadGrid();
    dontUpdate_ = false;
    // A region with an acquisition record gets its acquisition data rebuilt from it before the
    // buttons and chart read them.
    if (region.AcqRec) {
        try {
            rebuildAcqData(region);
        } catch (const EOrdexaError&) {
            // A record that does not add up keeps the counts the region has; its spectrum stays.
        }
    }
    chart_->loadToggles();
    updateButtons();
    repaintChart();
}

// Gain needs a channel calibration, MCD/Sweeps acquired data with at least one sweep, and Shirley
// at least two displayed points.
void RegionView::updateButtons() {
    const TXPSRegion& r = *region_;
    gainButton_->setEnabled(!r.ChannelCalib.empty());
    mcdButton_->setEnabled(r.Acq && r.Acq->FSweepCount > 0);
    shirleyButton_->setEnabled(r.DispData.N() >= 2);
}

// Repainting is held back while the fields fill, then done once at the end. The earlier flag is
// restored rather than cleared, so a caller that already holds repaints back keeps them held.
void RegionView::loadValues(std::optional<RegionField> dontLoad) {
    const bool wasRepaint = dontRepaint_;
    dontRepaint_ = true;
    const TXPSRegion& r = *region_;
    for (auto& [field, edit] : fields_) {
        // The skipped field keeps the user's text.
        if (dontLoad && *dontLoad == field)
            continue;
        edit->setText(qs(regionFieldText(r, field)));
        // The field waiting for a chart pick keeps its state, so the wait stays visible.
        if (edit != bndEdit_)
            edit->setState(RegionFieldEdit::State::Good);
    }
    // Page 1 is Smart and page 0 is Standard.
    pages_->setCurrentIndex(r.Smart ? 1 : 0);
    binding_->setChecked(r.AxisBind);
    kinetic_->setChecked(!r.AxisBind);
    convUsesWF_->setChecked(r.AxisConvUsesWF);
    fillExcitation();
    lensMode_->setEditText(qs(r.Mode));
    dontRepaint_ = wasRepaint;
    viewRange();
    repaintChart();
}

void RegionView::viewRange() {
    const DataRangeTexts t = dataRangeTexts(*region_);
    dataStart_->setText(qs(t.start));
    dataEnd_->setText(qs(t.end));
    dataStep_->setText(qs(t.step));
}

void RegionView::afterDataChange() {
    header_->reload();
    // The fields too: an X-shift moves the window along with the data.
    loadValues();
    loadGrid();
}

// updateButtons runs too: after undo or redo the region's calibration, sweeps or point count may
// differ.
void RegionView::reload() {
    header_->reload();
    loadValues();
    loadGrid();
    updateButtons();
}

// Only an empty core level is filled, and only when StrToLevel finds a level in the title;
// otherwise nothing changes.
void RegionView::titleChanged() {
    // A level named by the title fills an empty core level.
    if (!region_->Level.empty())
        return;
    const std::string level = StrToLevel(region_->Title);
    if (level.empty())
        return;
    // The title is still being typed: the level waits to be recorded with it (recordHeaderEdit).
    commitSession();
    editBefore_ = TRegionState::capture(*region_, rpSettings);
    editLabel_ = QStringLiteral("Core level");
    levelFromTitle_ = true;
    // The region is changed directly here; the change becomes a step only when the header edit is
    // recorded.
    region_->Level = level;
    fields_[RegionField::CoreLevel]->setText(qs(level));
}

void RegionView::recordHeaderEdit(const TItemTexts& textsBefore) {
    TXPSRegion& region = *region_;
    // Without a level filled from the title, the header's texts alone become the step.
    if (!levelFromTitle_ || !editBefore_) {
        host_.runAction(region, [&] { return host_.workspace().commitItemEdit(region, textsBefore); });
        return;
    }
    // The core level the new title filled in goes with the title: one step.
    levelFromTitle_ = false;
    // The session is closed before the step runs, so it is not recorded a second time even when
    // the step fails.
    const TRegionState before = std::move(*editBefore_);
    editBefore_.reset();
    host_.runAction(region, [&] { return host_.workspace().commitItemEditWith(region, textsBefore, before); });
}

// --- the chart -------------------------------------------------------------------------------------------

void RegionView::connectChart() {
    // The chart calls these back directly: pick returns whether a field took the value,
    // beginRangeDrag whether a drag may start.
    chart_->pick = [this](double x) { return pickValue(x); };
    chart_->beginRangeDrag = [this] { return beginRangeDrag(); };
    chart_->rangeDropped = [this] { rangeDragFinished(); };
    connect(chart_, &RegionChart::rangeChosen, this, &RegionView::setRange);
    connect(chart_, &RegionChart::pointEdited, this, &RegionView::editPoint);
    connect(chart_, &RegionChart::pointsToggled, this, &RegionView::repaintChart);
}

void RegionView::drawPeak(const TWave& wave) {
    chart_->drawPeak(wave);
}

// Does nothing while loadValues fills the fields; it repaints once when they are done.
void RegionView::repaintChart() {
    if (dontRepaint_)
        return;
    TXPSRegion& r = *region_;
    chart_->drawData();
    if (!host_.isLocked(r)) {
        // The channel count comes from the acquired data, else from the analyzer; with neither it
        // stays 0.
        int channels = r.Acq ? r.Acq->FChannelCount : 0;
        if (channels == 0)
            if (TAnalyzer* a = analyzer())
                channels = a->getChannelCount();
        const double start = r.EStart, end = r.EEnd, step = r.EStep;
        // The window is kept in acquisition order (falling binding, rising kinetic energy); when
        // that reorders it, the fields show it so.
        r.computeAcqParams(channels);
        // Only the Start, End and Step fields whose value changed are refilled, and the one being
        // typed in (typing_) keeps the user's text.
        if (start != r.EStart || end != r.EEnd || step != r.EStep)
            for (RegionField f : {RegionField::Start, RegionField::End, RegionField::Step})
                if (f != typing_)
                    fields_[f]->setText(qs(regionFieldText(r, f)));
    }
    chart_->drawFrame();
}

void RegionView::showArea() {
    chart_->showArea();
}

void RegionView::loadGrid() {
    chart_->loadGrid();
}

// Returns false when no field waits, so the chart can treat the click otherwise. The wait ends
// before fieldEdited, and the picked text then goes the same way as typed text.
bool RegionView::pickValue(double x) {
    if (!bndEdit_)
        return false;
    RegionFieldEdit* edit = bndEdit_;
    bndEdit_ = nullptr;
    edit->setText(qs(pickedValueText(x)));
    edit->setState(RegionFieldEdit::State::Good);
    fieldEdited(edit);
    return true;
}

// The state is captured after the typed session is recorded, so the whole drag becomes one step of
// its own; false stops the drag while the region is measured.
bool RegionView::beginRangeDrag() {
    if (refuseWhileMeasured())
        return false;
    commitEdits();
    rangeBefore_ = TRegionState::capture(*region_, rpData);
    return true;
}

// A drag that never began has no saved state and records nothing; the chart is repainted either
// way.
void RegionView::rangeDragFinished() {
    if (rangeBefore_) {
        TRegionState before = std::move(*rangeBefore_);
        rangeBefore_.reset();
        TXPSRegion& region = *region_;
        host_.runAction(region, [&] { return host_.workspace().commitRegionEdit(region, "Working range", before); });
    }
    repaintChart();
}

void RegionView::setRange(double x1, double x2, const QString& text) {
    if (refuseWhileMeasured())
        return;
    commitEdits();
    TXPSRegion& region = *region_;
    // The fields and table are refreshed only when the step succeeded.
    if (host_.runAction(region, [&] { return host_.workspace().setDataRange(region, x1, x2, text.toStdString()); }))
        afterDataChange();
}

void RegionView::editPoint(int row, int column, const QString& text) {
    const std::optional<TWave> edited =
        PointTable::editedWave(region_->DispData, row, column, text.toStdString());
    // Text that is not a valid point gives no wave, so no measured-region message is shown and
    // nothing is recorded.
    if (edited && !refuseWhileMeasured()) {
        commitEdits();
        // Column 1 is X and any other column Y; e.g. row 4, column 2 gives "Point 4 Y".
        const std::string what = "Point " + std::to_string(row) + (column == 1 ? " X" : " Y");
        TXPSRegion& region = *region_;
        host_.runAction(region, [&] { return host_.workspace().setData(region, *edited, what); });
    }
    // The table is rebuilt once the edit has ended: a number shows its new value, anything else
    // the old one.
    QTimer::singleShot(0, this, [this] { afterDataChange(); });
}

// The event is passed on after the fields are refreshed, so the combo still handles its focus
// change.
bool RegionView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == excitation_ && event->type() == QEvent::FocusOut) {
        commitEdits();
        loadValues();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ordexa
