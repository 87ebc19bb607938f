// The scan region view's "Operations": the commands over every spectrum of the region (each one step
// of the document, data/ScanSpectraCommand.h), with their questions and previews, the fit-coefficient
// file, and the two picture sequences.
#include "ui/ScanRegionView.h"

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
#include "ui/ScanImageView.h"
#include "ui/WavePlot.h"
#include "ui/logic/ScanSequences.h"
#include "workspace/Workspace.h"

#include <qcustomplot.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>

#include <cmath>
#include <cstdlib>

namespace ordexa {

namespace {

// Settings section under which askNumber remembers the answers it is given a key for.
const char* const section = "XPSRegion";

// Picture sequences start in the user's home folder.
std::string defaultSequencePath() {
    // Yields the home folder joined with the name prefix image, so a home of /h gives /h/image;
    // the sequence writers pass this prefix, together with each picture's index, to
    // sequenceFileName.
    return QDir(QDir::homePath()).filePath(QStringLiteral("image")).toStdString();
}

} // namespace

// Fills the Operations and Export drop-down menus. Each Operations entry passes its position in
// names to operationAsked, so the order of names must match the cases there, and a new entry also
// needs the loop bound of 12 raised. The two metafile entries both copy the chart as SVG.
void ScanRegionView::buildMenus(QToolButton* operations, QToolButton* exportButton) {
    operationsMenu_ = new QMenu(operations);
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
    for (int i = 0; i < 12; ++i)
        operationsMenu_->addAction(QString::fromLatin1(names[i]), this, [this, i] { operationAsked(i); });
    operations->setMenu(operationsMenu_);

    exportMenu_ = new QMenu(exportButton);
    exportMenu_->addAction(QStringLiteral("Copy graph into clipboard as bitmap"), this, [this] { copyChartImage(*chart_); });
    exportMenu_->addAction(QStringLiteral("Copy graph into clipboard as metafile"), this,
                           [this] { copyChartSvg(*chart_, QStringLiteral("Region")); });
    exportMenu_->addAction(QStringLiteral("Copy graph into clipboard as enhanced metafile"), this,
                           [this] { copyChartSvg(*chart_, QStringLiteral("Region")); });
    exportMenu_->addAction(QStringLiteral("Save graph into a file ..."), this, &ScanRegionView::saveChartAsked);
    exportMenu_->addSeparator();
    exportMenu_->addAction(QStringLiteral("Export this spectrum ..."), this,
                           [this] { exportSpectra(TSpectraExport::cursor); });
    exportMenu_->addAction(QStringLiteral("Export spectra of selected region ..."), this,
                           [this] { exportSpectra(TSpectraExport::region); });
    exportMenu_->addAction(QStringLiteral("Export all spectra ..."), this, [this] { exportSpectra(TSpectraExport::all); });
    // The two Igor 2D entries start without text. The aboutToShow handler below names them from
    // the current axis titles each time the menu opens, so renamed axes show up.
    export2DAz_ = exportMenu_->addAction(QString(), this, [this] { exportSpectra2DAsked(true); });
    export2DPol_ = exportMenu_->addAction(QString(), this, [this] { exportSpectra2DAsked(false); });
    exportMenu_->addAction(QStringLiteral("Export spectra of selected region as Igor 3D Wave..."), this,
                           &ScanRegionView::exportRegion3DAsked);
    exportMenu_->addSeparator();
    QAction* crop = exportMenu_->addAction(QStringLiteral("Export spectra cropped by defined range"));
    crop->setCheckable(true);
    // The two checkable entries only record their state in cropExports_ and meshExports_; toggling
    // them runs nothing else.
    connect(crop, &QAction::toggled, this, [this](bool on) { cropExports_ = on; });
    QAction* mesh = exportMenu_->addAction(QStringLiteral("Normalize spectra to mesh current (divide by mc)"));
    mesh->setCheckable(true);
    connect(mesh, &QAction::toggled, this, [this](bool on) { meshExports_ = on; });
    connect(exportMenu_, &QMenu::aboutToShow, this, [this] {
        const QString head = QStringLiteral("Export spectra of selected region and ");
        export2DAz_->setText(head + QString::fromStdString(xpd_.AzTitle) + QStringLiteral(" as Igor 2D Wave..."));
        export2DPol_->setText(head + QString::fromStdString(xpd_.PolTitle) + QStringLiteral(" as Igor 2D Wave..."));
    });
    exportButton->setMenu(exportMenu_);
}

// Asks for a number and returns nullopt only when the question is cancelled. With a key, the offer
// is replaced by the answer remembered under that key, and the raw typed text is stored back
// before it is parsed. Text that is not a finite number yields fallback: typing abc with fallback
// 1 returns 1, yet abc is what the next question offers.
std::optional<double> ScanRegionView::askNumber(const std::string& caption, const std::string& prompt,
                                                const std::string& offer, double fallback, const char* key) {
    std::string text = key ? getDefault(section, key, offer) : offer;
    if (!host_.viewPrompter().askText(caption, prompt, text))
        return std::nullopt;
    if (key) {
        try {
            setDefault(section, key, text);
        } catch (const EOrdexaError&) {
            // The value is used all the same; only the next offer is lost.
        }
    }
    double v = fallback;
    if (!tryParseDouble(trim(text), v) || !std::isfinite(v))
        v = fallback;
    return v;
}

// Shows result over the spectrum now displayed, following the chart's X direction, and returns the
// user's verdict; callers drop the operation when it is false. Without a shown spectrum, nothing
// is drawn behind the preview.
bool ScanRegionView::preview(const TWave& result) {
    std::vector<const TWave*> behind;
    if (const TWave* shown = shownSpectrum())
        behind.push_back(shown);
    return previewWave(result, chart_->xAxis->rangeReversed(), true, behind, window());
}

// Runs the Operations entry at index which. Entries 4 to 7 open their own dialogs and return
// before the document is touched. The others fill one operation for the current region, azimuth
// and polar position, ask for their values, may preview on the shown spectrum, and hand the
// operation to runOperation. A cancelled question or a rejected preview leaves the document
// unchanged.
void ScanRegionView::operationAsked(int which) {
    const TXPSRegion* region = xpd_.getRegion(xpd_.reg);
    if (!region)
        return;
    TScanSpectraOperation op;
    op.region = xpd_.reg;
    op.az = xpd_.az;
    op.pol = xpd_.pol;
    const TWave* shown = shownSpectrum();
    switch (which) {
    case 0:
        op.op = TScanSpectraOp::reinterpolate;
        break;
    case 1: {
        op.op = TScanSpectraOp::equidistant;
        // The step is offered as the magnitude of the region's energy step and falls back to 0.1.
        // The second value is a point the new grid passes through, offered as the region start.
        const auto step = askNumber("Make X-step equidistant", "Step", formatGeneral(std::fabs(region->EStep)), 0.1);
        if (!step)
            return;
        const auto someX = askNumber("Make X-step equidistant", "Some X value", formatGeneral(region->EStart), 0);
        if (!someX)
            return;
        op.value = *step;
        op.value2 = *someX;
        if (shown && shown->N() > 0) {
            // createEquidistant takes the anchor first and the step second. An empty result means
            // no grid can be built, and the operation stops with a status message.
            const auto result = shown->createEquidistant(op.value2, op.value);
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
        // Offered with no text, but the key makes the last accepted width the offer; unparsable
        // input gives a width of 1.
        const auto width = askNumber("Gaussian smooth", "Gauss width", "", 1, "LastGaussWidth");
        if (!width)
            return;
        op.value = *width;
        if (shown && shown->N() > 0) {
            // Smooths a copy, so the displayed spectrum stays as it was until the operation runs.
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
        if (!host_.viewPrompter().askText("Shift X-axis from selected point to end", "Number of steps", steps))
            return;
        const auto factor = askNumber("Multiply from selected point to end", "by factor", "1", 1);
        if (!factor)
            return;
        // The step count is stored in the double value, and text that is not an integer counts as
        // 0 steps. Example: steps 3 and factor 2 give value 3 and value2 2.
        op.value = strToIntDef(trim(steps), 0);
        op.value2 = *factor;
        break;
    }
    case 4:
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
    // Index 11, and any index not listed above, divides by the mesh current.
    default:
        op.op = TScanSpectraOp::divideByMesh;
        break;
    }
    runOperation(op);
}

// --- the fit-coefficient file ----------------------------------------------------------------------

void ScanRegionView::saveFits(const std::filesystem::path& file) const {
    // An EOrdexaError from the write is left to the caller; saveFitsAsked catches it and shows it.
    xpd_.saveFitsToFile(file);
}

// Loads fit coefficients into the current region through the host's action and reports whether
// anything changed. region is read before the action runs, so the load targets the region that is
// current at the call. read separates an action that ran but changed nothing, which earns a status
// note, from one that never finished the load, which stays silent here. Only on a change are the
// point values reapplied and afterChange called.
bool ScanRegionView::loadFits(const std::filesystem::path& file) {
    emit aboutToChange();
    bool read = false;
    const int region = xpd_.reg;
    const bool changed = host_.runAction(xpd_, [&] {
        const bool c = host_.workspace().loadScanFits(xpd_, region, file);
        read = true;
        return c;
    });
    if (!changed) {
        if (read)
            host_.showStatus("Load fit coefs: \"" + file.string() + "\" changes nothing of this region");
        return false;
    }
    xpd_.applyPointValueSettings();
    afterChange();
    return true;
}

void ScanRegionView::saveFitsAsked() {
    QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Save fit coefs"), {},
                                                QStringLiteral("Fit settings (*.fits)"));
    if (file.isEmpty())
        return;
    // A name without a suffix gets .fits, so coefs becomes coefs.fits; a name with any other
    // suffix is kept as typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".fits");
    try {
        saveFits(file.toStdString());
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
    }
}

void ScanRegionView::loadFitsAsked() {
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Load fit coefs"), {},
                                                      QStringLiteral("Fit settings (*.fits)"));
    // loadFits reports its own outcome, so its result is not needed here.
    if (!file.isEmpty())
        loadFits(file.toStdString());
}

// --- picture sequences -----------------------------------------------------------------------------

std::vector<std::filesystem::path> ScanRegionView::saveImageSequence(const std::string& path, int step, int count,
                                                                     bool chartInstead) {
    // Writes count pictures while sliding the current spectrum's range by a fixed amount between
    // them, and returns the files written. Nothing is written without a spectrum of at least two
    // points, with count below 1, or for image pictures without image_. An unset range, shown by
    // NaN borders, starts from the whole X extent.
    std::vector<std::filesystem::path> files;
    const TWave* w = xpd_.getWaveByIndex(xpd_.az, xpd_.pol, xpd_.reg);
    if (!w || w->N() < 2 || count < 1 || (!chartInstead && !image_))
        return files;
    double x1 = w->x1, x2 = w->x2;
    if (std::isnan(x1) || std::isnan(x2)) {
        x1 = w->getMinX();
        x2 = w->getMaxX();
    }
    // Positive steps go to the left on the screen, as the left arrow does.
    const double reversed = chart_->xAxis->rangeReversed() ? -1 : 1;
    // Example: on a normal axis with step 2 and a shift step of 0.05, d is -0.1, so picture i
    // shows x1-0.1(i-1) to x2-0.1(i-1); the first picture keeps the current range. A step of 0
    // gives d 0 and identical pictures.
    const double d = -reversed * (step >= 1 ? 1 : -1) * std::abs(step) * rangeShiftStep(*w);
    {
        // The keeper's scope bounds the temporary ranges it sets for the region, and the block
        // must end before the redraw below.
        TScanRangeKeeper keep(xpd_, xpd_.reg);
        for (int i = 1; i <= count; ++i) {
            keep.setAll(x1 + (i - 1) * d, x2 + (i - 1) * d);
            // Pictures are numbered from 1 here, while saveChartSequence numbers them from 0.
            const std::filesystem::path file = sequenceFileName(path, i, count);
            if (chartInstead) {
                redraw();
                saveChart(file);
            } else {
                // The image is computed at once for each range, since the picture is saved
                // straight after.
                image_->computeNow();
                image_->savePicture(file);
            }
            files.push_back(file);
        }
    }
    // The ranges are back: the values and pictures follow them again.
    redraw();
    emit spectraChanged();
    return files;
}

// Saves one chart picture per spectrum by moving the cursor, either along the polar axis at the
// current azimuth or along the azimuth at the current polar position, and puts the cursor back at
// the end. The count comes from getWaveCount, taken over all spectra or for the current polar
// index.
std::vector<std::filesystem::path> ScanRegionView::saveChartSequence(const std::string& path, bool overPolar) {
    std::vector<std::filesystem::path> files;
    const int pol = xpd_.pol, az = xpd_.az;
    const int count = overPolar ? xpd_.getWaveCount() : xpd_.getWaveCount(pol);
    for (int i = 0; i < count; ++i) {
        if (overPolar)
            setCursor(i, az);
        else
            setCursor(pol, i);
        redraw();
        const std::filesystem::path file = sequenceFileName(path, i, count);
        saveChart(file);
        files.push_back(file);
    }
    setCursor(pol, az);
    return files;
}

void ScanRegionView::imageSequenceAsked() {
    std::string path = defaultSequencePath();
    int step = 1, count = 10, chart = 0;
    std::vector<EditField> fields = {EditField::of(path, QStringLiteral("Output path+filename (without .bmp)")),
                                     EditField::of(step, QStringLiteral("Step (positive=go to left)")),
                                     EditField::of(count, QStringLiteral("Step count")),
                                     EditField::of(chart, QStringLiteral("Save chart bitmap instead of image (when =1)"))};
    // The form writes into the locals above; a cancelled form changes nothing.
    if (EditForm(fields, QStringLiteral("Sequence options"), 1, 400, false, window()) != QDialog::Accepted)
        return;
    try {
        // Only exactly 1 selects chart pictures; any other number saves images.
        const auto files = saveImageSequence(path, step, count, chart == 1);
        host_.showStatus(std::to_string(files.size()) + " pictures written");
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
    }
}

void ScanRegionView::chartSequenceAsked() {
    std::string path = defaultSequencePath();
    int along = 0;
    // Entry 0 names the polar axis and entry 1 the azimuth, matching along == 0 below; any number
    // other than 0 walks the azimuth.
    const QString which = QStringLiteral("0=\"%1\", 1=\"%2\"")
                              .arg(QString::fromStdString(xpd_.PolTitle), QString::fromStdString(xpd_.AzTitle));
    std::vector<EditField> fields = {EditField::of(path, QStringLiteral("Output path+filename (without .bmp)")),
                                     EditField::of(along, which)};
    if (EditForm(fields, QStringLiteral("Sequence options"), 1, 400, false, window()) != QDialog::Accepted)
        return;
    try {
        const auto files = saveChartSequence(path, along == 0);
        host_.showStatus(std::to_string(files.size()) + " pictures written");
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
    }
}

} // namespace ordexa
