// The region view's commands that change or copy its data: the data operations with their input
// boxes and preview, new regions by duplicate and split, export, the channel gains and the
// cross-section tables. Each data change is one command of the document's history.
#include "ui/RegionView.h"

#include "formats/DataExporter.h"

#include "ui/ExportDialogs.h"

#include "formats/RegionExport.h"

#include "data/AcqData.h"
#include "data/CrossSections.h"
#include "data/DetectorNLCorrection.h"
#include "data/RegionOperations.h"
#include "data/XPSRegion.h"
#include "support/Config.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/Progress.h"
#include "ui/DetectorNLCorrectionForm.h"
#include "ui/EditForm.h"
#include "ui/McdSweepsForm.h"
#include "ui/ItemView.h"
#include "ui/RegionFieldEdit.h"
#include "ui/RegionViewHost.h"
#include "workspace/Workspace.h"
#include "ui/WaveExport.h"
#include "ui/WavePlot.h"

#include <QInputDialog>

namespace ordexa {

namespace {

// The settings section that holds the last text typed into each input box, read back as that box's
// next prefill.
const char* const section = "XPSRegion";

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

// The region's path in the tree as the host gives it; the duplicate and split commands hand it to
// the regions they build.
std::string RegionView::regionPath() const {
    return host_.itemPath(*region_);
}

// Loops until the text parses or the user cancels, which gives nullopt. With a `key`, the prefill
// is the text last saved under it, and each accepted text is saved before it is parsed, so even
// text that fails becomes the next prefill. With a null key, `fallback` is the prefill and nothing
// is saved. `coefficient` selects parseCoefficient, which the multiply box uses for its "1/number"
// form.
std::optional<double> RegionView::askValue(const QString& caption, const QString& prompt, const char* key,
                                           const QString& fallback, bool coefficient) {
    QString text = key ? qs(getDefault(section, key, fallback.toStdString())) : fallback;
    for (;;) {
        bool ok = false;
        // Each round shows the previous attempt, so a mistyped value can be corrected rather than
        // typed again.
        text = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, text, &ok);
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

// `references` points into `result.references`, so `result` is moved into applyResult only after
// previewWave has returned. Returns false when the preview is declined or the apply fails.
bool RegionView::previewAndApply(TRegionOpResult result) {
    std::vector<const TWave*> references;
    for (const TWave& w : result.references)
        references.push_back(&w);
    if (!previewWave(result.data, region_->AxisBind, true, references, window()))
        return false;
    return applyResult(std::move(result));
}

// On an error the message is shown and the view is not reloaded; otherwise the header, the fields
// and the grid are read again from the changed region.
bool RegionView::applyResult(TRegionOpResult result) {
    // The data operation as ordexa-cli process applies it.
    try {
        host_.workspace().process(*region_, std::move(result));
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
        return false;
    }
    afterDataChange();
    return true;
}

void RegionView::afterDataChange() {
    header_->reload();
    // The fields too: an X-shift moves the window along with the data.
    loadValues();
    loadGrid();
}

// --- data operations
// ---------------------------------------------------------------------------------------------

void RegionView::subtractBackground() {
    // Any field edit still open is committed before the region is checked and changed.
    commitEdits();
    // True when the region is locked by the acquisition; the command then ends here.
    if (refuseWhileMeasured())
        return;
    TRegionOpResult result;
    try {
        // A failure here goes only to the status bar, not to a message box.
        result = subtractFitBackground(*region_);
    } catch (const EOrdexaError& e) {
        host_.showStatus(e.message());
        return;
    }
    previewAndApply(std::move(result));
}

void RegionView::formulaCorrection() {
    commitEdits();
    if (refuseWhileMeasured())
        return;
    // The prefills come from the "Spring8" settings, with the defaults that the labels name.
    // EditForm edits A and B in place, so after Accept they hold what was typed.
    double A = getDefault("Spring8", "IntCorrA", 13957.0);
    double B = getDefault("Spring8", "IntCorrB", 2.1145);
    std::vector<EditField> fields = {EditField::of(A, QStringLiteral("A      (default is 13957)")),
                                     EditField::of(B, QStringLiteral("B      (default is 2.1145)"))};
    if (EditForm(fields, QStringLiteral("Correction function f(y) = A*y^B"), 1, 300, false, window()) !=
        QDialog::Accepted)
        return;
    try {
        setDefault("Spring8", "IntCorrA", A);
        setDefault("Spring8", "IntCorrB", B);
    } catch (const EOrdexaError&) {
        // The correction runs with the values typed; they are not remembered.
    }
    previewAndApply(opFormulaCorrection(region_->DispData, A, B));
}

void RegionView::calibrationCorrection() {
    commitEdits();
    if (refuseWhileMeasured())
        return;
    // One correction object over this region: the form edits it and shows its effect, and after
    // Accept the same object computes the corrected data.
    TDetectorNLCorrection correction;
    correction.addRegion(region_);
    DetectorNLCorrectionForm form(correction, window());
    if (form.exec() != QDialog::Accepted)
        return;
    // The form shows the result already: applied as ordexa-cli process applies it, without a preview.
    TRegionOpResult result;
    try {
        result = correction.correctionOf(region_->DispData);
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
        return;
    }
    applyResult(std::move(result));
}

void RegionView::gaussSmooth() {
    commitEdits();
    if (refuseWhileMeasured())
        return;
    // The width prefill is the last one typed, or 0.5 the first time; Cancel leaves the data as
    // they are.
    const auto width = askValue(QStringLiteral("Gaussian smooth"), QStringLiteral("Gauss width"),
                                "LastGaussWidth", QStringLiteral("0.5"), false);
    if (width)
        previewAndApply(opGaussSmooth(region_->DispData, *width));
}

void RegionView::addMarkedRegion() {
    commitEdits();
    if (refuseWhileMeasured())
        return;
    // Null once the marked item has left the tree; only a region can be added.
    TExperimentItem* marked = host_.markedItem();
    if (!marked || marked->kind() != ItemKind::Region) {
        host_.viewPrompter().showMessage("Mark a region first (SPACE on it in the tree).",
                                         PromptKind::Information);
        return;
    }
    // The cast relies on the kind check above.
    auto* other = static_cast<TXPSRegion*>(marked);
    // The marked region's data are read too, so it must not be locked any more than this one.
    if (host_.isLocked(*other)) {
        host_.viewPrompter().showMessage("The marked region \"" + other->Title +
                                             "\" is being measured. Stop the acquisition first.",
                                         PromptKind::Error);
        return;
    }
    if (other->DispData.N() == 0) {
        host_.viewPrompter().showMessage("The marked region \"" + other->Title + "\" holds no data.",
                                         PromptKind::Error);
        return;
    }
    const auto coef =
        askValue(QStringLiteral("Add marked region to this"), QStringLiteral("multiply marked by"),
                 "LastAddCoef", QStringLiteral("1"), false);
    if (coef)
        previewAndApply(opAddWave(region_->DispData, other->DispData, *coef, host_.itemPath(*other)));
}

void RegionView::multiply() {
    commitEdits();
    if (refuseWhileMeasured())
        return;
    const auto c = askValue(QStringLiteral("Multiply region data"),
                            QStringLiteral("coefficient (type \"1/number\" to divide)"), "LastMultiply",
                            QStringLiteral("1"), true);
    if (c)
        previewAndApply(opMultiply(region_->DispData, *c));
}

void RegionView::offset() {
    commitEdits();
    if (refuseWhileMeasured())
        return;
    const auto c = askValue(QStringLiteral("Add constant to region data"), QStringLiteral("coefficient"),
                            "LastOffset", QStringLiteral("0"), false);
    if (c)
        previewAndApply(opOffset(region_->DispData, *c));
}

void RegionView::xShift() {
    commitEdits();
    if (refuseWhileMeasured())
        return;
    const auto c = askValue(QStringLiteral("Shift X-axis by"), QStringLiteral("coefficient"), "XShift",
                            QStringLiteral("0"), false);
    if (c)
        previewAndApply(opXShift(region_->DispData, *c));
}

void RegionView::xEquidistant() {
    commitEdits();
    if (refuseWhileMeasured())
        return;
    // The step prefill is |EStep|, so -0.05 shows as 0.05; a region with a zero step offers 0.1.
    // Both boxes take a null key, so neither value is remembered.
    const double step0 = region_->EStep != 0 ? std::abs(region_->EStep) : 0.1;
    const auto step = askValue(QStringLiteral("Maxe X-step equidistant"), QStringLiteral("Step"), nullptr,
                               qs(formatGeneral(step0)), false);
    if (!step)
        return;
    const auto someX = askValue(QStringLiteral("Maxe X-step equidistant"), QStringLiteral("Some X value"),
                                nullptr, qs(formatGeneral(region_->EStart)), false);
    if (!someX)
        return;
    try {
        // Gives no result when no grid of 2 or more points fits the data.
        std::optional<TRegionOpResult> result = opEquidistant(region_->DispData, *step, *someX);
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

void RegionView::duplicateFull() {
    commitEdits();
    std::vector<std::unique_ptr<TXPSRegion>> regions;
    // With 7, the length of " (copy)", the tree opens the copy's title for editing with its last 7
    // characters selected.
    regions.push_back(ordexa::duplicateFull(*region_, regionPath()));
    host_.appendRegions(*region_, std::move(regions), "Duplicate: Full range",
                        int(std::string(" (copy)").size()));
}

void RegionView::duplicateRange() {
    commitEdits();
    auto copy = ordexa::duplicateRange(*region_, regionPath());
    // The number of selected characters is what the copy's title gained over the original's: a
    // title of 3 characters copied as one of 11 selects the last 8.
    const int suffix = int(copy->Title.size() - region_->Title.size());
    std::vector<std::unique_ptr<TXPSRegion>> regions;
    regions.push_back(std::move(copy));
    host_.appendRegions(*region_, std::move(regions), "Duplicate: Selected range", suffix);
}

void RegionView::split() {
    commitEdits();
    // Fewer than 2 points cannot give two non-empty parts.
    if (region_->DispData.N() < 2) {
        host_.viewPrompter().showMessage("The region has no data to split.", PromptKind::Error);
        return;
    }
    // The open interval that a split value must lie in; the prefill is derived from the region and
    // the last text typed.
    const auto [lo, hi] = splitLimits(*region_);
    QString text = qs(splitPrefill(*region_, getDefault(section, "LastSplit", "")));
    const QString prompt = QStringLiteral("Type X-value in range of (%1, %2)")
                               .arg(qs(formatGeneral(lo, 6)), qs(formatGeneral(hi, 6)));
    for (;;) {
        bool ok = false;
        text =
            QInputDialog::getText(this, QStringLiteral("Split region"), prompt, QLineEdit::Normal, text, &ok);
        if (!ok)
            return;
        try {
            setDefault(section, "LastSplit", text.toStdString());
        } catch (const EOrdexaError&) {
            // Only the next prefill is lost.
        }
        const std::optional<double> v = parseNumber(text.toStdString());
        // Text that is not a number ends the command at once, while a value out of range asks
        // again.
        if (!v)
            return; // not a number: no split, as before
        // The comparisons are strict: with limits (280, 290), both 280 and 290 are refused and 285
        // splits.
        if (*v > lo && *v < hi) {
            auto [low, high] = splitRegion(*region_, *v, regionPath());
            std::vector<std::unique_ptr<TXPSRegion>> regions;
            regions.push_back(std::move(low));
            regions.push_back(std::move(high));
            // Both parts go in as one undo step, the lower part first and selected; with 0, no
            // title editor is opened.
            host_.appendRegions(*region_, std::move(regions), "Split", 0);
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

void RegionView::exportData() {
    commitEdits();
    try {
        // The region as ordexa-cli export writes it: its display data named by its title.
        const std::unique_ptr<TDataExporter> exporter = exporterForRegions({region_});
        exportInteractively(*exporter, window());
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
    }
}

void RegionView::exportGainCalibration() {
    TWave gains;
    // The X of each point is the channel index, and the gain is the reciprocal of the channel's
    // calibration factor: a factor of 0.5 gives a gain of 2. A zero factor is written as 0 instead
    // of being divided.
    for (std::size_t i = 0; i < region_->ChannelCalib.size(); ++i) {
        const double g = region_->ChannelCalib[i];
        gains.add(double(i), g == 0 ? 0 : 1 / g);
    }
    try {
        exportCurves(window(), {ExportCurve{&gains, region_->Title + " detector gain calibration"}}, false);
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
    }
}

void RegionView::loadCrossSection() {
    if (refuseWhileMeasured())
        return;
    double cross = 0, asym = 0;
    bool found = false;
    try {
        // findCross fills `cross` and `asym` and returns false when the level has no entry; in
        // that case nothing changes and nothing is shown.
        found = findCross(region_->Level, region_->EExcit, cross, asym);
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
        return;
    }
    if (!found)
        return;
    // Written with 4 significant digits, as the fields show them.
    beginEdit(QStringLiteral("Cross sec."));
    // 0.0123456, for example, is stored as 0.01235, the value the field will show. If the
    // formatted text does not parse back, the unrounded value is kept.
    region_->Cross = strToFloatDefEx(formatGeneral(cross, 4), cross);
    region_->Asym = strToFloatDefEx(formatGeneral(asym, 4), asym);
    commitEdits();
    loadValues();
}

void RegionView::showCrossTables() {
    std::unique_ptr<TWave> cross, asym;
    try {
        // False means the level has no tables; otherwise both tables are exported together, as two
        // curves.
        if (!loadCrossWaves(region_->Level, cross, asym)) {
            host_.viewPrompter().showMessage("No cross-section table for \"" + region_->Level + "\".",
                                             PromptKind::Information);
            return;
        }
        exportCurves(window(),
                     {ExportCurve{cross.get(), region_->Level + " cross section"},
                      ExportCurve{asym.get(), region_->Level + " asymmetry"}},
                     false);
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
    }
}

void RegionView::showSweepData() {
    // Only a region with acquisition data of at least one sweep has sweeps to choose from; any
    // other region ends here silently. The lock is checked before the edits are committed.
    if (!region_->Acq || region_->Acq->FSweepCount <= 0 || refuseWhileMeasured())
        return;
    commitEdits();
    McdSweepsForm form(*region_, this);
    if (form.exec() != QDialog::Accepted)
        return;
    // Copied out before the form is destroyed; the lambda captures them by reference and needs
    // them only until runAction returns.
    const std::vector<bool> channels = form.channelSelection();
    const std::vector<bool> sweeps = form.sweepSelection();
    TXPSRegion& region = *region_;
    // runAction shows an error itself; the view reloads only when selectSweeps returned true.
    if (host_.runAction(region, [&] { return host_.workspace().selectSweeps(region, channels, sweeps); }))
        afterDataChange();
}

} // namespace ordexa
