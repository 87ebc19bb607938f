/*
 * Builds the region view's "Duplicate & Split" and "Operations" drop-downs and a grid of buttons,
 * and runs the work each entry starts. Most data operations follow one path: commit the view's
 * pending edits, stop while the region is measured, compute a TRegionOpResult, preview it against
 * its reference waves, then hand it to the workspace's process through applyResult, which
 * refreshes the view. The new-region entries build copies or split halves and pass them to the
 * host's appendRegions. askValue prompts with a prefill remembered in the config and repeats until
 * it gets a number or a cancel.
 */
#include "ui/RegionOperations.h"

#include "data/AcqData.h"
#include "data/CrossSections.h"
#include "data/DetectorNLCorrection.h"
#include "data/ItemLock.h"
#include "data/RegionOperations.h"
#include "data/XPSRegion.h"
#include "formats/DataExporter.h"
#include "formats/RegionExport.h"
#include "support/Config.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/Progress.h"
#include "ui/CollapsiblePanel.h"
#include "ui/DetectorNLCorrectionForm.h"
#include "ui/EditForm.h"
#include "ui/ExportDialogs.h"
#include "ui/McdSweepsForm.h"
#include "ui/RegionView.h"
#include "ui/RegionViewHost.h"
#include "ui/ShirleyTestForm.h"
#include "ui/VokButton.h"
#include "ui/WaveExport.h"
#include "ui/WavePlot.h"
#include "workspace/Workspace.h"

#include <QGridLayout>
#include <QInputDialog>
#include <QPushButton>

namespace ordexa {

namespace {

// Config section for the remembered prompt values (LastGaussWidth, LastSplit and the like).
const char* const section = "XPSRegion";

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

// The view is the QObject parent, so this object is deleted together with the view.
RegionOperations::RegionOperations(RegionView& view, IRegionViewHost& host) : QObject(&view), view_(view), host_(host) {}

void RegionOperations::buildPanel(CollapsiblePanel& panel) {
    QWidget* body = panel.body();
    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);

    duplicateButton_ = new TVokButton(body);
    duplicateButton_->setText(QStringLiteral(" Duplicate && Split"));
    duplicateButton_->setToolTip(QStringLiteral("Creates new item"));
    duplicateButton_->setOptions(TVokButton::kboPopupOnClick);
    duplicateButton_->setStyle(TVokButton::kbsDropDown);
    duplicateButton_->setAutoRaise(false);
    duplicateButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    duplicateButton_->setItems({QStringLiteral("Duplicate: Full range;"),
                                QStringLiteral("Duplicate: Selected range;"),
                                QStringLiteral("Split: Make 2 regions, split in custom point ...;")});
    duplicateButton_->setItemIndex(-1);
    // The entry is found by its position in menuList, so this dispatch depends on the order given
    // to setItems; reordering one means reordering the other. An action not in the list gives -1
    // and does nothing.
    connect(duplicateButton_, &TVokButton::dropDownClicked, this, [this](QAction* entry) {
        const int i = int(duplicateButton_->menuList().indexOf(entry));
        if (i == 0)
            duplicateFull();
        else if (i == 1)
            duplicateRange();
        else if (i == 2)
            split();
    });
    operationsButton_ = new TVokButton(body);
    operationsButton_->setText(QStringLiteral(" Operations"));
    operationsButton_->setOptions(TVokButton::kboPopupOnClick);
    operationsButton_->setStyle(TVokButton::kbsDropDown);
    operationsButton_->setAutoRaise(false);
    operationsButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    operationsButton_->setItems(
        {QStringLiteral("Subtract background ...;"),
         QStringLiteral("Correction for detector non-linearity - formula f(y) = A*y^B;"),
         QStringLiteral("Correction for detector non-linearity - calibration wave;")});
    operationsButton_->setItemIndex(-1);
    connect(operationsButton_, &TVokButton::dropDownClicked, this, [this](QAction* entry) {
        const int i = int(operationsButton_->menuList().indexOf(entry));
        if (i == 0)
            subtractBackground();
        else if (i == 1)
            formulaCorrection();
        else if (i == 2)
            calibrationCorrection();
    });
    grid->addWidget(duplicateButton_, 0, 0);
    grid->addWidget(operationsButton_, 0, 1);

    // A table of caption, tooltip and member slot. An entry with no slot gets the MultiView lambda
    // below.
    struct Entry {
        const char* caption;
        const char* hint;
        void (RegionOperations::*slot)();
    };
    const Entry entries[] = {
        {"Gaussian smooth ...", "Smooth Y data", &RegionOperations::gaussSmooth},
        {"Add marked region ...", "Mark another region by pressing SPACE on it in tree",
         &RegionOperations::addMarkedRegion},
        {"Multiply ...", "Multiply by (or divide) Y data", &RegionOperations::multiply},
        {"Offset ...", "Offset Y data", &RegionOperations::offset},
        {"X-Shift ...", "Shift X axis", &RegionOperations::xShift},
        {"X-Equid.", "Make equidistant X data from non-equidistant", &RegionOperations::xEquidistant},
        {"Export ...", "Export data", &RegionOperations::exportData},
        {"MultiView", "Opens this in MultiView graph", nullptr},
    };
    // Buttons fill two columns from row 1, under the drop-downs. The eight entries take rows 1 to
    // 4, so FITTING lands at row 5, column 0.
    int row = 1, column = 0;
    for (const Entry& e : entries) {
        QPushButton* b = view_.addButton(QString::fromLatin1(e.caption), QString::fromLatin1(e.hint), body);
        if (e.slot)
            connect(b, &QPushButton::clicked, this, e.slot);
        else
            connect(b, &QPushButton::clicked, this, [this] {
                // Committing first lets values still typed in the fields count before the host
                // switches away.
                view_.commitEdits();
                host_.showMultiView();
            });
        grid->addWidget(b, row, column);
        if (++column == 2) {
            column = 0;
            ++row;
        }
    }
    QPushButton* fitting =
        view_.addButton(QStringLiteral("FITTING"), QStringLiteral("Fit this spectrum with a peak model"), body);
    QFont bold = fitting->font();
    bold.setBold(true);
    fitting->setFont(bold);
    connect(fitting, &QPushButton::clicked, this, [this] {
        view_.commitEdits();
        host_.openFitView(region());
    });
    grid->addWidget(fitting, row, column);
    panel.bodyLayout()->addLayout(grid);
}

TXPSRegion& RegionOperations::region() const {
    return view_.region();
}

std::string RegionOperations::regionPath() const {
    return host_.itemPath(region());
}

// With a key, the prefill comes from the config and each answer is stored before parsing, so even
// a refused text is the next prefill. Without a key, fallback is used and nothing is remembered.
// coefficient selects parseCoefficient, which the Multiply prompt says takes "1/number". After an
// error the dialog reopens with the text just typed, because text is reassigned.
std::optional<double> RegionOperations::askValue(const QString& caption, const QString& prompt, const char* key,
                                           const QString& fallback, bool coefficient) {
    QString text = key ? qs(getDefault(section, key, fallback.toStdString())) : fallback;
    for (;;) {
        bool ok = false;
        text = QInputDialog::getText(&view_, caption, prompt, QLineEdit::Normal, text, &ok);
        if (!ok)
            return std::nullopt;
        if (key) {
            try {
                setDefault(section, key, text.toStdString());
            } catch (const EOrdexaError&) {
                // The value is used all the same; only the next prefill is lost.
            }
        }
        const std::optional<double> v =
            coefficient ? parseCoefficient(text.toStdString()) : parseNumber(text.toStdString());
        if (v)
            return v;
        // Never a guessed value: the user types again, or cancels.
        host_.viewPrompter().showMessage(
            "\"" + text.toStdString() + "\" is not a number. Please type it again.", PromptKind::Error);
    }
}

// references points into result.references, so result must not be moved until previewWave has
// returned. A cancelled preview applies nothing and returns false.
bool RegionOperations::previewAndApply(TRegionOpResult result) {
    std::vector<const TWave*> references;
    for (const TWave& w : result.references)
        references.push_back(&w);
    if (!previewWave(result.data, region().AxisBind, true, references, view_.window()))
        return false;
    return applyResult(std::move(result));
}

// afterDataChange runs only after process succeeded; a thrown error is shown and leaves the view
// untouched.
bool RegionOperations::applyResult(TRegionOpResult result) {
    // The data operation as ordexa-cli process applies it.
    try {
        host_.workspace().process(region(), std::move(result));
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
        return false;
    }
    view_.afterDataChange();
    return true;
}

// --- data operations
// ---------------------------------------------------------------------------------------------

void RegionOperations::subtractBackground() {
    // Every data operation commits pending edits first, then stops without a message of its own
    // when refuseWhileMeasured returns true.
    view_.commitEdits();
    if (view_.refuseWhileMeasured())
        return;
    TRegionOpResult result;
    try {
        // Unlike the other operations, a failure here goes to the status line, not to a message
        // box.
        result = subtractFitBackground(region());
    } catch (const EOrdexaError& e) {
        host_.showStatus(e.message());
        return;
    }
    previewAndApply(std::move(result));
}

void RegionOperations::formulaCorrection() {
    view_.commitEdits();
    if (view_.refuseWhileMeasured())
        return;
    // A and B are remembered in the "Spring8" section, with 13957 and 2.1145 when nothing is
    // stored. They are read again after the form is accepted and used as edited there.
    double A = getDefault("Spring8", "IntCorrA", 13957.0);
    double B = getDefault("Spring8", "IntCorrB", 2.1145);
    std::vector<EditField> fields = {EditField::of(A, QStringLiteral("A      (default is 13957)")),
                                     EditField::of(B, QStringLiteral("B      (default is 2.1145)"))};
    if (EditForm(fields, QStringLiteral("Correction function f(y) = A*y^B"), 1, 300, false, view_.window()) !=
        QDialog::Accepted)
        return;
    // The values are stored only after the form is accepted; a failed save does not stop the
    // correction.
    try {
        setDefault("Spring8", "IntCorrA", A);
        setDefault("Spring8", "IntCorrB", B);
    } catch (const EOrdexaError&) {
        // The correction runs with the values typed; they are not remembered.
    }
    previewAndApply(opFormulaCorrection(region().DispData, A, B));
}

void RegionOperations::calibrationCorrection() {
    view_.commitEdits();
    if (view_.refuseWhileMeasured())
        return;
    // The correction object is built over this region alone. After the form is accepted,
    // correctionOf is computed again from DispData.
    TDetectorNLCorrection correction;
    correction.addRegion(&region());
    DetectorNLCorrectionForm form(correction, view_.window());
    if (form.exec() != QDialog::Accepted)
        return;
    // The form shows the result already: applied as ordexa-cli process applies it, without a preview.
    TRegionOpResult result;
    try {
        result = correction.correctionOf(region().DispData);
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
        return;
    }
    applyResult(std::move(result));
}

void RegionOperations::gaussSmooth() {
    view_.commitEdits();
    if (view_.refuseWhileMeasured())
        return;
    const auto width = askValue(QStringLiteral("Gaussian smooth"), QStringLiteral("Gauss width"),
                                "LastGaussWidth", QStringLiteral("0.5"), false);
    if (width)
        previewAndApply(opGaussSmooth(region().DispData, *width));
}

void RegionOperations::addMarkedRegion() {
    view_.commitEdits();
    if (view_.refuseWhileMeasured())
        return;
    // The marked item must be a region; the kind check is what lets the static_cast below treat it
    // as TXPSRegion.
    TExperimentItem* marked = host_.markedItem();
    if (!marked || marked->kind() != ItemKind::Region) {
        host_.viewPrompter().showMessage("Mark a region first (SPACE on it in the tree).",
                                         PromptKind::Information);
        return;
    }
    auto* other = static_cast<TXPSRegion*>(marked);
    // A locked marked region is refused with the lock's own wording, and an empty one is refused
    // before any prompt opens.
    if (const ItemLock lock = host_.workspace().lockOf(*other); lock != ItemLock::none) {
        host_.viewPrompter().showMessage(lockRefusal(lock, "The marked region \"" + other->Title + "\""),
                                         PromptKind::Error);
        return;
    }
    if (other->DispData.N() == 0) {
        host_.viewPrompter().showMessage("The marked region \"" + other->Title + "\" holds no data.",
                                         PromptKind::Error);
        return;
    }
    // The coefficient scales the marked region's data before it is added to this region's.
    const auto coef =
        askValue(QStringLiteral("Add marked region to this"), QStringLiteral("multiply marked by"),
                 "LastAddCoef", QStringLiteral("1"), false);
    if (coef)
        previewAndApply(opAddWave(region().DispData, other->DispData, *coef, host_.itemPath(*other)));
}

void RegionOperations::multiply() {
    view_.commitEdits();
    if (view_.refuseWhileMeasured())
        return;
    // coefficient is true, so the "1/number" form is accepted here.
    const auto c = askValue(QStringLiteral("Multiply region data"),
                            QStringLiteral("coefficient (type \"1/number\" to divide)"), "LastMultiply",
                            QStringLiteral("1"), true);
    if (c)
        previewAndApply(opMultiply(region().DispData, *c));
}

void RegionOperations::offset() {
    view_.commitEdits();
    if (view_.refuseWhileMeasured())
        return;
    const auto c = askValue(QStringLiteral("Add constant to region data"), QStringLiteral("coefficient"),
                            "LastOffset", QStringLiteral("0"), false);
    if (c)
        previewAndApply(opOffset(region().DispData, *c));
}

void RegionOperations::xShift() {
    view_.commitEdits();
    if (view_.refuseWhileMeasured())
        return;
    const auto c = askValue(QStringLiteral("Shift X-axis by"), QStringLiteral("coefficient"), "XShift",
                            QStringLiteral("0"), false);
    if (c)
        previewAndApply(opXShift(region().DispData, *c));
}

void RegionOperations::xEquidistant() {
    view_.commitEdits();
    if (view_.refuseWhileMeasured())
        return;
    // The step prefill is |EStep|, or 0.1 when EStep is zero. Both prompts pass no key, so neither
    // answer is remembered. Cancelling either prompt ends the operation.
    const double step0 = region().EStep != 0 ? std::abs(region().EStep) : 0.1;
    const auto step = askValue(QStringLiteral("Maxe X-step equidistant"), QStringLiteral("Step"), nullptr,
                               qs(formatGeneral(step0)), false);
    if (!step)
        return;
    const auto someX = askValue(QStringLiteral("Maxe X-step equidistant"), QStringLiteral("Some X value"),
                                nullptr, qs(formatGeneral(region().EStart)), false);
    if (!someX)
        return;
    try {
        // nullopt means fewer than two grid points fit the data. Errors thrown by the operation
        // are caught below and shown.
        std::optional<TRegionOpResult> result = opEquidistant(region().DispData, *step, *someX);
        if (!result) {
            host_.viewPrompter().showMessage("No equidistant grid of at least 2 points fits these data.",
                                             PromptKind::Error);
            return;
        }
        previewAndApply(std::move(*result));
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
    }
}

// --- new regions
// -------------------------------------------------------------------------------------------------

void RegionOperations::duplicateFull() {
    view_.commitEdits();
    std::vector<std::unique_ptr<TXPSRegion>> regions;
    // The host gets the length of " (copy)", which is 7, as the title suffix length.
    regions.push_back(ordexa::duplicateFull(region(), regionPath()));
    host_.appendRegions(region(), std::move(regions), "Duplicate: Full range",
                        int(std::string(" (copy)").size()));
}

void RegionOperations::duplicateRange() {
    view_.commitEdits();
    auto copy = ordexa::duplicateRange(region(), regionPath());
    // The suffix length is the copy's title length minus the original's; titles of 4 and 12
    // characters give 8.
    const int suffix = int(copy->Title.size() - region().Title.size());
    std::vector<std::unique_ptr<TXPSRegion>> regions;
    regions.push_back(std::move(copy));
    host_.appendRegions(region(), std::move(regions), "Duplicate: Selected range", suffix);
}

void RegionOperations::split() {
    view_.commitEdits();
    // Fewer than two points leave nothing to put into two parts.
    if (region().DispData.N() < 2) {
        host_.viewPrompter().showMessage("The region has no data to split.", PromptKind::Error);
        return;
    }
    // splitLimits gives the open interval a split point must lie in. The prefill comes from the
    // last typed value through splitPrefill.
    const auto [lo, hi] = splitLimits(region());
    QString text = qs(splitPrefill(region(), getDefault(section, "LastSplit", "")));
    const QString prompt = QStringLiteral("Type X-value in range of (%1, %2)")
                               .arg(qs(formatGeneral(lo, 6)), qs(formatGeneral(hi, 6)));
    for (;;) {
        bool ok = false;
        text =
            QInputDialog::getText(&view_, QStringLiteral("Split region"), prompt, QLineEdit::Normal, text, &ok);
        if (!ok)
            return;
        try {
            setDefault(section, "LastSplit", text.toStdString());
        } catch (const EOrdexaError&) {
            // Only the next prefill is lost.
        }
        // Unlike askValue, a text that is not a number ends the split silently instead of asking
        // again.
        const std::optional<double> v = parseNumber(text.toStdString());
        if (!v)
            return; // not a number: no split, as before
        if (*v > lo && *v < hi) {
            auto [low, high] = splitRegion(region(), *v, regionPath());
            std::vector<std::unique_ptr<TXPSRegion>> regions;
            regions.push_back(std::move(low));
            regions.push_back(std::move(high));
            // Both halves are appended together, with no title suffix length.
            host_.appendRegions(region(), std::move(regions), "Split", 0);
            return;
        }
        // At or beyond an end one part would be empty: ask again.
        host_.viewPrompter().showMessage("The value must lie between " + formatGeneral(lo, 6) + " and " +
                                             formatGeneral(hi, 6) + ".",
                                         PromptKind::Error);
    }
}

// --- export and cross sections
// -----------------------------------------------------------------------------------

void RegionOperations::exportData() {
    view_.commitEdits();
    try {
        // The region as ordexa-cli export writes it: its display data named by its title.
        const std::unique_ptr<TDataExporter> exporter = exporterForRegions({&region()});
        exportInteractively(*exporter, view_.window());
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
    }
}

// The exported gain of each channel is the inverse of its calibration factor, so 0.5 becomes 2. A
// factor of 0 is exported as 0 rather than divided by.
void RegionOperations::exportGainCalibration() {
    TWave gains;
    for (std::size_t i = 0; i < region().ChannelCalib.size(); ++i) {
        const double g = region().ChannelCalib[i];
        gains.add(double(i), g == 0 ? 0 : 1 / g);
    }
    try {
        exportCurves(view_.window(), {ExportCurve{&gains, region().Title + " detector gain calibration"}}, false);
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
    }
}

void RegionOperations::showCrossTables() {
    std::unique_ptr<TWave> cross, asym;
    try {
        // The tables are looked up by the region's Level. A false return means no table exists,
        // which is an information, not an error. Both curves go out in one export.
        if (!loadCrossWaves(region().Level, cross, asym)) {
            host_.viewPrompter().showMessage("No cross-section table for \"" + region().Level + "\".",
                                             PromptKind::Information);
            return;
        }
        exportCurves(view_.window(),
                     {ExportCurve{cross.get(), region().Level + " cross section"},
                      ExportCurve{asym.get(), region().Level + " asymmetry"}},
                     false);
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
    }
}

void RegionOperations::showSweepData() {
    // Short-circuiting means refuseWhileMeasured is called only for a region with acquisition data
    // and at least one sweep. Edits are committed only after these checks.
    if (!region().Acq || region().Acq->FSweepCount <= 0 || view_.refuseWhileMeasured())
        return;
    view_.commitEdits();
    McdSweepsForm form(region(), &view_);
    if (form.exec() != QDialog::Accepted)
        return;
    const std::vector<bool> channels = form.channelSelection();
    const std::vector<bool> sweeps = form.sweepSelection();
    TXPSRegion& target = region();
    // The sweep selection runs through the host's runAction; the view is refreshed only when that
    // reports success.
    if (host_.runAction(target, [&] { return host_.workspace().selectSweeps(target, channels, sweeps); }))
        view_.afterDataChange();
}

void RegionOperations::showShirleyTests() {
    view_.commitEdits();
    // The part inside the working range, in kinetic energy; the dialog only looks at it.
    std::unique_ptr<TWave> range = region().DispData.getRangeWave();
    // A working range of fewer than two points opens no dialog.
    if (!range || range->N() < 2)
        return;
    // The dialog works on kinetic energy, so a binding-energy copy is converted. It is sorted and
    // then moved into the form; the region itself is not changed.
    if (region().AxisBind)
        region().switchAxis(range.get(), true);
    sortWave(*range);
    ShirleyTestForm form(std::move(*range), &view_);
    form.exec();
}

} // namespace ordexa
