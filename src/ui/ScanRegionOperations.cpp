/*
 * Builds the operations menu of the scan region view and turns each chosen entry either into a
 * TScanSpectraOperation run by the view or into a file task. Entries are told apart by their index
 * in the name list, which asked() maps back in a switch. askNumber collects numeric parameters and
 * can remember the last answer in the "XPSRegion" settings section. Resampling and smoothing are
 * first previewed on the shown spectrum. Picture sequences either shift the region's ranges step
 * by step or walk the cursor along a line, saving a picture at each step, and then put the view
 * back.
 */
#include "ui/ScanRegionOperations.h"

#include "data/ScanSpectraCommand.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/Config.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/Progress.h"
#include "support/TextUtils.h"
#include "ui/ChartTools.h"
#include "ui/EditForm.h"
#include "ui/RegionViewHost.h"
#include "ui/SaveFileQuestion.h"
#include "ui/ScanImageView.h"
#include "ui/ScanRegionChart.h"
#include "ui/ScanRegionView.h"
#include "ui/WavePlot.h"
#include "ui/logic/ScanSequences.h"

#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QToolButton>

#include <cmath>
#include <cstdlib>

namespace ordexa {

namespace {

// The settings section under which remembered answers are stored.
const char* const section = "XPSRegion";

// Picture sequences start in the user's home folder.
std::string defaultSequencePath() {
    // The offered path is the home folder plus "image"; the form's label says the suffix is left
    // off.
    return QDir(QDir::homePath()).filePath(QStringLiteral("image")).toStdString();
}

} // namespace

ScanRegionOperations::ScanRegionOperations(ScanRegionView& view, ScanRegionChart& chart, IRegionViewHost& host,
                                           QToolButton& button)
    : QObject(&button), view_(view), chart_(chart), host_(host) {
    menu_ = new QMenu(&button);
    const char* const names[] = {"Reinterpolate",
                                 "Equidistant X-resample",
                                 "Gaussian smooth",
                                 "Correct E-Shift and Intensity",
                                 "Save fit coefs",
                                 "Load fit coefs",
                                 "Save Constant Energy Map/Graph Images",
                                 "Save Spectra Evolution Graph Images",
                                 "Offset mesh current",
                                 "Offset spectra to zero",
                                 "Offset selected spectrum",
                                 "Divide by mesh current"};
    // The count matches the twelve names, and i is captured by value, so each action reports its
    // own index to asked().
    for (int i = 0; i < 12; ++i)
        menu_->addAction(QString::fromLatin1(names[i]), this, [this, i] { asked(i); });
    button.setMenu(menu_);
}

std::optional<double> ScanRegionOperations::askNumber(const std::string& caption, const std::string& prompt,
                                                const std::string& offer, double fallback, const char* key) {
    // With a key, the stored answer replaces the offer; without one, the offer is shown as it is
    // and nothing is stored.
    std::string text = key ? getDefault(section, key, offer) : offer;
    // Cancelling returns nullopt, so the caller stops without running anything.
    if (!host_.viewPrompter().askText(caption, prompt, text))
        return std::nullopt;
    if (key) {
        try {
            // The raw text is stored even when it does not parse.
            setDefault(section, key, text);
        } catch (const EOrdexaError&) {
            // The value is used all the same; only the next offer is lost.
        }
    }
    double v = fallback;
    // Text that does not parse, or parses to infinity or NaN, yields the fallback: for the
    // equidistant step, "abc" gives 0.1.
    if (!tryParseDouble(trim(text), v) || !std::isfinite(v))
        v = fallback;
    return v;
}

bool ScanRegionOperations::preview(const TWave& result) {
    std::vector<const TWave*> behind;
    // The spectrum currently shown is drawn behind the preview for comparison.
    if (const TWave* shown = view_.shownSpectrum())
        behind.push_back(shown);
    // The answer to the preview decides whether the operation goes on.
    return previewWave(result, chart_.reversed(), true, behind, view_.window());
}

void ScanRegionOperations::asked(int which) {
    const TXPD& scan = view_.scan();
    const TXPSRegion* region = scan.getRegion(scan.reg);
    // Without a current region no entry does anything, not even the file tasks.
    if (!region)
        return;
    TScanSpectraOperation op;
    // The operation is aimed at the current region and the cursor's point.
    op.region = scan.reg;
    op.az = scan.az;
    op.pol = scan.pol;
    const TWave* shown = view_.shownSpectrum();
    switch (which) {
    case 0:
        op.op = TScanSpectraOp::reinterpolate;
        break;
    case 1: {
        op.op = TScanSpectraOp::equidistant;
        // The region's energy step is offered as a positive number.
        const auto step = askNumber("Make X-step equidistant", "Step", formatGeneral(std::fabs(region->EStep)), 0.1);
        if (!step)
            return;
        const auto someX = askNumber("Make X-step equidistant", "Some X value", formatGeneral(region->EStart), 0);
        if (!someX)
            return;
        op.value = *step;
        op.value2 = *someX;
        // The preview happens only when a non-empty spectrum is shown; otherwise the operation
        // runs without one.
        if (shown && shown->N() > 0) {
            const auto result = shown->createEquidistant(op.value2, op.value);
            // When no grid exists for that step, a status line appears and the operation is
            // dropped.
            if (!result) {
                host_.showStatus("Equidistant X-resample: no grid of step " + formatGeneral(op.value));
                return;
            }
            if (!preview(*result))
                return;
        }
        break;
    }
    case 2: {
        op.op = TScanSpectraOp::gaussSmooth;
        const auto width = askNumber("Gaussian smooth", "Gauss width", "", 1, "LastGaussWidth");
        if (!width)
            return;
        op.value = *width;
        if (shown && shown->N() > 0) {
            // Smoothing a copy leaves the shown spectrum untouched for the preview.
            TWave result = *shown;
            result.convolveWithGauss2(op.value);
            if (!preview(result))
                return;
        }
        break;
    }
    case 3: {
        op.op = TScanSpectraOp::correctFrom;
        std::string steps = "0";
        // The step count is asked as plain text with no remembered default.
        if (!host_.viewPrompter().askText("Shift X-axis from selected point to end", "Number of steps", steps))
            return;
        const auto factor = askNumber("Multiply from selected point to end", "by factor", "1", 1);
        if (!factor)
            return;
        // Text that is not an integer gives 0 steps; the count travels in the double value field.
        op.value = strToIntDef(trim(steps), 0);
        op.value2 = *factor;
        break;
    }
    case 4:
        // Cases 4 to 7 are file tasks and return without running an operation.
        saveFitsAsked();
        return;
    case 5:
        loadFitsAsked();
        return;
    case 6:
        imageSequenceAsked();
        return;
    case 7:
        chartSequenceAsked();
        return;
    case 8: {
        op.op = TScanSpectraOp::offsetMeshCurrent;
        const auto v = askNumber("Mesh current offset", "Subtract this value from mesh record:", "", 0, "MeshOffset");
        if (!v)
            return;
        op.value = *v;
        break;
    }
    case 9:
        op.op = TScanSpectraOp::offsetToZero;
        break;
    case 10: {
        op.op = TScanSpectraOp::offsetSpectrum;
        const auto v = askNumber("Offset this spectrum", "Add to Y data of this spectrum a value of:", "0", 0,
                                 "OffsetSpectrum");
        if (!v)
            return;
        op.value = *v;
        break;
    }
    // Index 11, the last name, divides by the mesh current.
    default:
        op.op = TScanSpectraOp::divideByMesh;
        break;
    }
    // Only the operation cases reach this point; the view carries it out.
    view_.runOperation(op);
}

// --- the fit-coefficient file ----------------------------------------------------------------------

void ScanRegionOperations::saveFitsAsked() {
    const QString file = askSaveFileName(&view_, QStringLiteral("Save fit coefs"), QStringLiteral("Fit settings (*.fits)"));
    if (file.isEmpty())
        return;
    try {
        // Errors from writing the file are shown as error messages.
        view_.scan().saveFitsToFile(file.toStdString());
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
    }
}

void ScanRegionOperations::loadFitsAsked() {
    const QString file = QFileDialog::getOpenFileName(&view_, QStringLiteral("Load fit coefs"), {},
                                                      QStringLiteral("Fit settings (*.fits)"));
    // An empty name means the dialog was cancelled.
    if (!file.isEmpty())
        view_.loadFits(file.toStdString());
}

// --- picture sequences -----------------------------------------------------------------------------

std::vector<std::filesystem::path> ScanRegionOperations::saveImageSequence(const std::string& path, int step,
                                                                           int count, bool chartInstead) {
    std::vector<std::filesystem::path> files;
    TXPD& scan = view_.scan();
    const TWave* w = scan.getWaveByIndex(scan.az, scan.pol, scan.reg);
    // Nothing is written for a spectrum with fewer than two points, a count below 1, or an image
    // sequence without an image view.
    if (!w || w->N() < 2 || count < 1 || (!chartInstead && !image_))
        return files;
    double x1 = w->x1, x2 = w->x2;
    // A spectrum without a range starts from its full extent.
    if (std::isnan(x1) || std::isnan(x2)) {
        x1 = w->getMinX();
        x2 = w->getMaxX();
    }
    // Positive steps go to the left on the screen, as the left arrow does.
    const double reversed = chart_.reversed() ? -1 : 1;
    // d is the range shift per picture: step 2, a rangeShiftStep of 0.05 and a normal axis give d
    // = -0.1, moving the range toward lower x, which is leftward on screen; a reversed axis flips
    // the sign, and step 0 gives d = 0.
    const double d = -reversed * (step >= 1 ? 1 : -1) * std::abs(step) * rangeShiftStep(*w);
    {
        // Ranges set through keep apply to the region only inside this block.
        TScanRangeKeeper keep(scan, scan.reg);
        for (int i = 1; i <= count; ++i) {
            // The first picture uses the starting range, since i - 1 is 0.
            keep.setAll(x1 + (i - 1) * d, x2 + (i - 1) * d);
            const std::filesystem::path file = sequenceFileName(path, i, count);
            if (chartInstead) {
                // The chart has to be drawn again to show the new range before it is saved; the
                // image is recomputed at once instead.
                view_.redraw();
                chart_.save(file);
            } else {
                image_->computeNow();
                image_->savePicture(file);
            }
            files.push_back(file);
        }
    }
    // The ranges are back: the values and pictures follow them again.
    view_.redraw();
    emit rangesRestored();
    return files;
}

std::vector<std::filesystem::path> ScanRegionOperations::saveChartSequence(const std::string& path, bool overPolar) {
    std::vector<std::filesystem::path> files;
    const TXPD& scan = view_.scan();
    const int pol = scan.pol, az = scan.az;
    // Over the polar axis the count is the number of rows; otherwise it is the number of points in
    // the cursor's row.
    const int count = overPolar ? scan.getWaveCount() : scan.getWaveCount(pol);
    for (int i = 0; i < count; ++i) {
        // Walking along the polar axis keeps the azimuth index; walking along the azimuth keeps
        // the row.
        if (overPolar)
            view_.setCursor(i, az);
        else
            view_.setCursor(pol, i);
        view_.redraw();
        // File numbers start at 0 here but at 1 in the image sequence.
        const std::filesystem::path file = sequenceFileName(path, i, count);
        chart_.save(file);
        files.push_back(file);
    }
    // The cursor goes back to where it was.
    view_.setCursor(pol, az);
    return files;
}

void ScanRegionOperations::imageSequenceAsked() {
    std::string path = defaultSequencePath();
    int step = 1, count = 10, chart = 0;
    std::vector<EditField> fields = {EditField::of(path, QStringLiteral("Output path+filename (without .bmp)")),
                                     EditField::of(step, QStringLiteral("Step (positive=go to left)")),
                                     EditField::of(count, QStringLiteral("Step count")),
                                     EditField::of(chart, QStringLiteral("Save chart bitmap instead of image (when =1)"))};
    // Cancelling writes nothing; on acceptance the form has written into the four variables.
    if (EditForm(fields, QStringLiteral("Sequence options"), 1, 400, false, view_.window()) != QDialog::Accepted)
        return;
    try {
        // Only 1 selects chart pictures; any other value saves the image.
        const auto files = saveImageSequence(path, step, count, chart == 1);
        host_.showStatus(std::to_string(files.size()) + " pictures written");
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
    }
}

void ScanRegionOperations::chartSequenceAsked() {
    const TXPD& scan = view_.scan();
    std::string path = defaultSequencePath();
    int along = 0;
    const QString which = QStringLiteral("0=\"%1\", 1=\"%2\"")
                              .arg(QString::fromStdString(scan.PolTitle), QString::fromStdString(scan.AzTitle));
    std::vector<EditField> fields = {EditField::of(path, QStringLiteral("Output path+filename (without .bmp)")),
                                     EditField::of(along, which)};
    if (EditForm(fields, QStringLiteral("Sequence options"), 1, 400, false, view_.window()) != QDialog::Accepted)
        return;
    try {
        // 0 walks along the polar axis; any other value walks along the azimuth.
        const auto files = saveChartSequence(path, along == 0);
        host_.showStatus(std::to_string(files.size()) + " pictures written");
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
    }
}

} // namespace ordexa
