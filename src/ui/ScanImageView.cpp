/*
 * Runs the scan's image view. The left tab holds bound controls over the scan's image parameters,
 * plus the experimental page, and a canvas on the right shows the result. Edits split two ways.
 * Parameters that change the computed grid call scheduleCompute, and a timer tick later runs
 * computeNow and then draw. Display-only parameters call draw directly, which reuses the grid and
 * colours it. computed_, axisX_, axisY_ and the scan's PizzaPrms and ImgData link compute and
 * draw. Pointer and press events map back to angles, and file, clipboard and export actions read
 * the shown picture or the computed data.
 */
#include "ui/ScanImageView.h"

#include "data/Palettes.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/Progress.h"
#include "support/TextUtils.h"
#include "ui/BoundControls.h"
#include "ui/RegionViewHost.h"
#include "ui/RgbImageQt.h"
#include "ui/ScanImageCanvas.h"
#include "ui/ScanImageRendererPage.h"
#include "ui/SaveFileQuestion.h"
#include "ui/VokSpinEdit.h"
#include "ui/WaveExport.h"
#include "ui/WavePlot.h"
#include "waves/Double2DWave.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSpinBox>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ordexa {

namespace {

// The controls' tags: the image parameters frPlot .. frWF in the binder's slots 0 .. 29.
int imageTag(int field) {
    // For example, frPlot gets tag 1 and frPlot + 3 gets tag 4. Tags are offset from the field
    // numbers by frPlot − 1.
    return field - frPlot + 1;
}

QString general(double v, int digits) {
    return QString::fromStdString(formatGeneral(v, digits));
}

TVokSpinEdit* realSpin(QWidget* parent, double min, double max, double increment) {
    auto* spin = new TVokSpinEdit(parent);
    spin->setMinValue(min);
    spin->setMaxValue(max);
    spin->setIncrement(increment);
    spin->setMaximumWidth(spin->fontMetrics().horizontalAdvance(QStringLiteral("-0000.000")) + 30);
    return spin;
}

} // namespace

ScanImageView::ScanImageView(TXPD& scan, IRegionViewHost& host, QWidget* parent)
    : QWidget(parent), xpd_(scan), host_(host) {
    build();
    bind();
    timer_ = new QTimer(this);
    timer_->setInterval(TImageRedrawCounter::kTickMs);
    connect(timer_, &QTimer::timeout, this, &ScanImageView::tick);
    timer_->start();
    projectionChanged();
}

ScanImageView::~ScanImageView() = default;

void ScanImageView::bindTag(QWidget* control, int field) {
    setBoundTag(control, imageTag(field));
    // The map lets setHandler find a control again by its field.
    fields_[field] = control;
}

QWidget* ScanImageView::control(int field) const {
    auto it = fields_.find(field);
    return it == fields_.end() ? nullptr : it->second;
}

QWidget* ScanImageView::buildControls() {
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    // Empty axis titles fall back to generic names in the plot choices.
    const QString az = QString::fromStdString(xpd_.AzTitle.empty() ? std::string("Azimuth") : xpd_.AzTitle);
    const QString pol = QString::fromStdString(xpd_.PolTitle.empty() ? std::string("Polar") : xpd_.PolTitle);
    plot_ = new TRadioGroupBox(QStringLiteral("Plot"),
                               {QStringLiteral("Cartesian"), QStringLiteral("Polar"), QStringLiteral("Full Pizza"),
                                QStringLiteral("E vs. ") + az, QStringLiteral("E vs. ") + pol,
                                QStringLiteral("E vs. k||"), QStringLiteral("k||x vs. k||y")},
                               panel);
    bindTag(plot_, frPlot);
    layout->addWidget(plot_);

    range_ = new QTabWidget(panel);
    bindTag(range_, frRange);
    auto* relative = new QWidget(range_);
    auto* relLayout = new QFormLayout(relative);
    auto* rMin = realSpin(relative, -1000, 1000, 1);
    auto* rMax = realSpin(relative, -1000, 1000, 1);
    bindTag(rMin, frRMin);
    bindTag(rMax, frRMax);
    relLayout->addRow(QStringLiteral("Min [%]"), rMin);
    relLayout->addRow(QStringLiteral("Max [%]"), rMax);
    range_->addTab(relative, QStringLiteral("Relative range"));
    auto* absolute = new QWidget(range_);
    auto* absLayout = new QGridLayout(absolute);
    auto* aMin = new QLineEdit(absolute);
    auto* aMax = new QLineEdit(absolute);
    bindTag(aMin, frAMin);
    bindTag(aMax, frAMax);
    dataMin_ = new QLabel(absolute);
    dataMax_ = new QLabel(absolute);
    absLayout->addWidget(new QLabel(QStringLiteral("Min"), absolute), 0, 0);
    absLayout->addWidget(aMin, 0, 1);
    absLayout->addWidget(dataMin_, 0, 2);
    absLayout->addWidget(new QLabel(QStringLiteral("Max"), absolute), 1, 0);
    absLayout->addWidget(aMax, 1, 1);
    absLayout->addWidget(dataMax_, 1, 2);
    range_->addTab(absolute, QStringLiteral("Absolute range"));
    layout->addWidget(range_);

    xExtent_ = new QLabel(panel);
    yExtent_ = new QLabel(panel);
    layout->addWidget(xExtent_);
    layout->addWidget(yExtent_);

    auto* momentum = new QFormLayout;
    auto* kmax = realSpin(panel, 0, 20, 0.05);
    auto* wf = realSpin(panel, 0, 20, 0.05);
    bindTag(kmax, frkmax);
    bindTag(wf, frWF);
    momentum->addRow(QStringLiteral("kmax[A^-1]"), kmax);
    momentum->addRow(QStringLiteral("WF"), wf);
    layout->addLayout(momentum);

    auto* image = new QGroupBox(QStringLiteral("Image"), panel);
    auto* imageLayout = new QFormLayout(image);
    auto* expand = new QSpinBox(image);
    expand->setRange(1, 100);
    bindTag(expand, frExpand);
    auto* gamma = realSpin(image, 0, 0, 1);
    bindTag(gamma, frGamma);
    auto* interpolation = new QCheckBox(QStringLiteral("interpolation"), image);
    bindTag(interpolation, frInterpol);
    palette_ = new QComboBox(image);
    const QStringList names{QStringLiteral("Black & White"), QStringLiteral("Red Hot"), QStringLiteral("Blue Hot"),
                            QStringLiteral("Contrast"),      QStringLiteral("Best"),    QStringLiteral("1"),
                            QStringLiteral("2"),             QStringLiteral("ARUPS")};
    for (int i = 0; i < names.size(); ++i) {
        // Each entry shows a ramp of its palette.
        QImage ramp(64, 12, QImage::Format_RGB32);
        for (int c = 0; c < ramp.width(); ++c) {
            const std::uint32_t rgb = getPaletteColor(i, 0, ramp.width() - 1, 0, c);
            for (int r = 0; r < ramp.height(); ++r)
                ramp.setPixel(c, r, colorFromRgbLow(rgb).rgb());
        }
        palette_->addItem(QIcon(QPixmap::fromImage(ramp)), names[i]);
    }
    palette_->setIconSize(QSize(64, 12));
    bindTag(palette_, frPal);
    redraw_ = new QPushButton(QStringLiteral("ReDraw"), image);
    // ReDraw asks the counter for a computation on a coming tick, not at once.
    connect(redraw_, &QPushButton::clicked, this, [this] { counter_.redrawSoon(); });
    imageLayout->addRow(QStringLiteral("expand"), expand);
    imageLayout->addRow(QStringLiteral("gamma"), gamma);
    imageLayout->addRow(interpolation);
    imageLayout->addRow(QStringLiteral("palette"), palette_);
    imageLayout->addRow(redraw_);
    layout->addWidget(image);

    polar_ = new QGroupBox(QStringLiteral("Polar plot settings"), panel);
    auto* polarLayout = new QFormLayout(polar_);
    auto* rotation = realSpin(polar_, 0, 0, 1);
    bindTag(rotation, frRot);
    polarLayout->addRow(QStringLiteral("plot rotation:"), rotation);
    layout->addWidget(polar_);

    auto* post = new QGroupBox(QStringLiteral("Image postprocessing"), panel);
    auto* postLayout = new QGridLayout(post);
    auto* xNorm = new QCheckBox(QStringLiteral("X"), post);
    auto* yNorm = new QCheckBox(QStringLiteral("Y"), post);
    xNorm->setToolTip(QStringLiteral("Normalization"));
    yNorm->setToolTip(QStringLiteral("Normalization"));
    bindTag(xNorm, frXnorm);
    bindTag(yNorm, frYnorm);
    postLayout->addWidget(xNorm, 0, 0);
    postLayout->addWidget(yNorm, 0, 1);
    auto* fe = new QCheckBox(QStringLiteral("FE (pos,wid)"), post);
    fe->setToolTip(QStringLiteral("Fermi edge compensation"));
    bindTag(fe, frFEnorm);
    auto* fePos = new QLineEdit(post);
    fePos->setToolTip(QStringLiteral("Fermi edge position"));
    bindTag(fePos, frFEpos);
    auto* feWid = new QLineEdit(post);
    feWid->setToolTip(QStringLiteral("Fermi edge width"));
    bindTag(feWid, frFEwid);
    postLayout->addWidget(fe, 1, 0);
    postLayout->addWidget(fePos, 1, 1);
    postLayout->addWidget(feWid, 1, 2);
    struct Filter {
        const char* caption;
        const char* hint;
        int flag, width;
    };
    const Filter filters[] = {{"X-Smooth", "Gaussian smooth", frXS, frXSw},
                              {"Y-Smooth", "Gaussian smooth", frYS, frYSw},
                              {"X-HighPass", "Highpass filter", frXHP, frXHPw},
                              {"Y-HighPass", "Highpass filter", frYHP, frYHPw}};
    int row = 2;
    for (const Filter& f : filters) {
        auto* box = new QCheckBox(QString::fromLatin1(f.caption), post);
        box->setToolTip(QString::fromLatin1(f.hint));
        bindTag(box, f.flag);
        auto* width = realSpin(post, 0.001, 1000, 1);
        bindTag(width, f.width);
        postLayout->addWidget(box, row, 0);
        postLayout->addWidget(width, row, 1);
        ++row;
    }
    layout->addWidget(post);

    pizza_ = new QGroupBox(QStringLiteral("Full Pizza settings"), panel);
    auto* pizzaLayout = new QGridLayout(pizza_);
    auto* az1 = realSpin(pizza_, 0, 0, 1);
    auto* az2 = realSpin(pizza_, 0, 0, 1);
    auto* rw = realSpin(pizza_, 0, 0, 1);
    auto* mirror = new QCheckBox(QStringLiteral("Mirror"), pizza_);
    bindTag(az1, frAz1);
    bindTag(az2, frAz2);
    bindTag(rw, frRW);
    bindTag(mirror, frMirror);
    pizzaLayout->addWidget(new QLabel(QStringLiteral("repeated az-range:"), pizza_), 0, 0);
    pizzaLayout->addWidget(az1, 0, 1);
    pizzaLayout->addWidget(az2, 0, 2);
    pizzaLayout->addWidget(new QLabel(QStringLiteral("range width:"), pizza_), 1, 0);
    pizzaLayout->addWidget(rw, 1, 1);
    pizzaLayout->addWidget(mirror, 1, 2);
    layout->addWidget(pizza_);

    auto* buttons = new QHBoxLayout;
    auto* imageButton = new QPushButton(QStringLiteral("Image"), panel);
    auto* imageMenu = new QMenu(imageButton);
    imageMenu->addAction(QStringLiteral("Save bitmap to file (*.png, *.bmp, *.svg, *.pdf) ..."), this,
                         &ScanImageView::savePictureAsked);
    imageMenu->addAction(QStringLiteral("Copy bitmap into clipboard"), this, &ScanImageView::copyPicture);
    imageButton->setMenu(imageMenu);
    auto* exportButton = new QPushButton(QStringLiteral("Export"), panel);
    auto* exportMenu = new QMenu(exportButton);
    exportMenu->addAction(QStringLiteral("Export image data as 1D waves ..."), this,
                          &ScanImageView::exportRowWavesAsked);
    exportMenu->addAction(QStringLiteral("Save image data as Igor 2D wave (*.itx) ..."), this,
                          &ScanImageView::saveItxAsked);
    exportButton->setMenu(exportMenu);
    auto* miscButton = new QPushButton(QStringLiteral("Misc"), panel);
    auto* miscMenu = new QMenu(miscButton);
    miscMenu->addAction(QStringLiteral("Compute integral of intensity in acceptance angle ..."), this,
                        &ScanImageView::angleIntegralAsked);
    miscButton->setMenu(miscMenu);
    buttons->addWidget(imageButton);
    buttons->addWidget(exportButton);
    buttons->addWidget(miscButton);
    layout->addLayout(buttons);
    layout->addStretch(1);
    return panel;
}

void ScanImageView::build() {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // "Std" holds the view's own controls, "New" the experimental renderer.
    auto* pages = new QTabWidget(this);
    pages->addTab(buildControls(), QStringLiteral("Std"));
    rendererPage_ = new ScanImageRendererPage(xpd_, host_, pages);
    pages->addTab(rendererPage_, QStringLiteral("New"));
    layout->addWidget(pages);
    canvas_ = new ScanImageCanvas(this);
    canvas_->setMinimumSize(400, 400);
    layout->addWidget(canvas_, 1);
    connect(canvas_, &ScanImageCanvas::pointerMoved, this, &ScanImageView::pointerMoved);
    connect(canvas_, &ScanImageCanvas::pointerLeft, this, &ScanImageView::pointerLeft);
    connect(canvas_, &ScanImageCanvas::pressed, this, &ScanImageView::imagePressed);
    connect(canvas_, &ScanImageCanvas::doubleClicked, this, &ScanImageView::showViewer);
}

void ScanImageView::setHandler(int field, std::function<void()> handler) {
    if (QWidget* w = control(field))
        if (IBoundControl* c = boundControlOf(controls_, w))
            binder_.setHandler(c, std::move(handler));
}

void ScanImageView::bind() {
    dontupdate_ = true;
    // dontupdate_ stays set while loading and assigning, so values arriving in the controls
    // schedule nothing. The binder's own flag does the same on its side.
    controls_ = loadControls(this, binder_, true);
    binder_.dontupdate = true;
    binder_.assignPartVA(0, xpd_.frmData, frWF, frPlot);
    binder_.dontupdate = false;
    dontupdate_ = false;

    const auto compute = [this] { scheduleCompute(); };
    // These fields change the computed grid, so they go through the delayed computation.
    for (int field : {frkmax, frWF, frExpand, frInterpol, frRot, frXnorm, frYnorm, frFEnorm, frXS, frXSw, frYS,
                      frYSw, frXHP, frXHPw, frYHP, frYHPw, frAz1, frAz2, frRW, frMirror})
        setHandler(field, compute);
    const auto redraw = [this] { draw(); };
    // Range, gamma and palette only recolour the grid already computed, so they redraw at once.
    for (int field : {frRange, frRMin, frRMax, frAMin, frAMax, frGamma, frPal})
        setHandler(field, redraw);
    // The projection also shows or hides the pizza and polar groups.
    setHandler(frPlot, [this] { projectionChanged(); });
}

void ScanImageView::reload() {
    bind();
    projectionChanged();
}

void ScanImageView::setComputeSize(int width, int height) {
    computeWidth_ = width;
    computeHeight_ = height;
    scheduleCompute();
}

void ScanImageView::scheduleCompute() {
    if (dontupdate_)
        return;
    counter_.schedule();
    // The underlined ReDraw marks a computation as pending. compute clears it.
    QFont f = redraw_->font();
    f.setUnderline(true);
    redraw_->setFont(f);
}

void ScanImageView::projectionChanged() {
    const int plot = xpd_.getFrmInt(frPlot, 0);
    pizza_->setVisible(imageShowsPizzaSettings(plot));
    polar_->setVisible(imageShowsPolarSettings(plot));
    counter_.redrawSoon();
}

void ScanImageView::tick() {
    if (counter_.tick())
        computeNow();
}

void ScanImageView::computeNow() {
    // The acquisition's worker writes the spectra of a scan it measures, and Fit All changes them
    // from its threads while the window shows its progress: the scan is locked meanwhile, and the
    // image waits until that is done rather than read what is being written.
    if (host_.isLocked(xpd_)) {
        // Rescheduled rather than dropped, so a later tick tries again once the lock is released.
        counter_.schedule();
        return;
    }
    // A long computation shows on the main window's bar, and Escape breaks it off.
    compute(&currentProgress());
}

void ScanImageView::computeMeasured() {
    // No progress: its bar runs the window's events, and with them the worker's hand-overs, which
    // would change the grid while the image reads it.
    compute(nullptr);
}

void ScanImageView::compute(IProgress* progress) {
    // Settling first means changes that arrive during this computation schedule a new one rather
    // than being lost.
    counter_.settle();
    QFont f = redraw_->font();
    f.setUnderline(false);
    redraw_->setFont(f);
    // No current region leaves computed_ and the picture unchanged.
    if (!xpd_.getRegion(xpd_.reg))
        return;
    // The map shows the quantity the scan view chose, the energy maps are cut at the cursor.
    xpd_.applyPointValueSettings();
    applyFormCursor(xpd_);
    try {
        computeImage(xpd_, progress, computeWidth_, computeHeight_, &axisX_, &axisY_, &cache_);
        computed_ = true;
    } catch (const EUserBreak&) {
        return;
    } catch (const EOrdexaError& e) {
        // With computed_ false, the next draw schedules a computation instead of reading stale
        // data.
        computed_ = false;
        host_.showStatus(e.message());
        return;
    }
    draw();
}

void ScanImageView::draw() {
    if (dontupdate_)
        return;
    // The scan keeps eight parameters per region. A negative reg turns huge as size_t below, fails
    // the ImgData check, and schedules a computation.
    const std::size_t at = std::size_t(std::max(0, xpd_.reg)) * 8;
    if (!computed_ || at + 8 > xpd_.PizzaPrms.size() || std::size_t(xpd_.reg) >= xpd_.ImgData.size()) {
        scheduleCompute();
        return;
    }
    const double* P = xpd_.PizzaPrms.data() + at;
    const TImageParams params = TImageParams::fromItem(xpd_);
    const int e = params.expand;
    dataMin_->setText(general(P[0], 8));
    dataMax_->setText(general(P[1], 8));
    // The x extent runs from P[4] to P[2]·P[5]/expand + P[4]. For example, P[4] = −10, P[2] = 200,
    // P[5] = 0.1 and expand 2 give "−10 - 0". The y extent follows the same form with P[3], P[7]
    // and P[6].
    xExtent_->setText(general(P[4], 6) + QStringLiteral(" - ") + general(P[2] * P[5] / e + P[4], 6));
    yExtent_->setText(general(P[6], 6) + QStringLiteral(" - ") + general(P[3] * P[7] / e + P[6], 6));

    double minimum = 0, maximum = 0;
    imageColorRange(xpd_, params, minimum, maximum);
    // No progress here: drawing is quick, and it may come while another operation holds the bar,
    // whose run the closing report would end.
    const TRgbImage picture = drawImage(xpd_, params.palette, params.gamma, minimum, maximum);
    canvas_->setImage(asQImage(picture).copy());
    drawColorBar(minimum, maximum);

    auto axisText = [](const TDimInfo& dim, double count) {
        TImageAxisText t;
        t.visible = !dim.caption.empty();
        t.caption = QString::fromStdString(dim.caption);
        t.start = general(dim.start, 5);
        // For example, start 0, count 200 and step 0.5 give an end text of 100. An empty caption
        // hides the strip.
        t.end = general(dim.start + count * dim.step, 5);
        return t;
    };
    canvas_->setAxes(axisText(axisX_, P[2]), axisText(axisY_, P[3]));

    TPolarCursor& cursor = canvas_->cursor();
    // leave resets any hover state first, since the geometry may have changed under the cursor.
    cursor.leave();
    if (imageHasPolarCursor(params.plot)) {
        cursor.setEnabled(true);
        // The centre is half the counts, using integer division. For example, P[2] = 201 gives
        // column 100.
        cursor.setCenter(int(std::lround(P[2])) / 2, int(std::lround(P[3])) / 2);
        cursor.setPerPixel(P[5]);
    } else {
        cursor.setEnabled(false);
        cursor.setCenter(0, 0);
    }
    showScanCursor();
}

void ScanImageView::cursorChanged() {
    const int plot = xpd_.getFrmInt(frPlot, 0);
    // Energy maps are cut at the cursor, so moving the cursor changes their data. Other plots only
    // move the marker.
    if (plot >= ipEnergyAzimuth && plot <= ipEnergyMomentum)
        scheduleCompute();
    showScanCursor();
}

void ScanImageView::showScanCursor() {
    if (!computed_) {
        canvas_->setMarker(false);
        return;
    }
    try {
        applyFormCursor(xpd_);
        const TImageGeometry geometry(xpd_, TImageParams::fromItem(xpd_), computeWidth_, computeHeight_);
        double column, row;
        // A cursor angle outside the projection hides the marker.
        if (!geometry.pixelOf(xpd_.polA, xpd_.azA, column, row)) {
            canvas_->setMarker(false);
            return;
        }
        // Image rows run upwards, the picture's downwards.
        canvas_->setMarker(true, column, geometry.lastRow() - row);
    } catch (const EOrdexaError&) {
        canvas_->setMarker(false);
    }
}

void ScanImageView::drawColorBar(double minimum, double maximum) {
    const double* P = xpd_.PizzaPrms.data() + std::size_t(xpd_.reg) * 8;
    // A degenerate colour range falls back to P[0] and P[1], the data minimum and maximum.
    if (minimum == maximum) {
        minimum = P[0];
        maximum = P[1];
    }
    const TImageParams params = TImageParams::fromItem(xpd_);
    // At least two pixels, so h − 1 below is never zero.
    const int h = std::max(2, canvas_->imageArea().height());
    QImage bar(1, h, QImage::Format_RGB32);
    for (int i = 0; i < h; ++i) {
        // Row i takes the value at fraction i/(h − 1) from P[0] to P[1], and is written from the
        // bottom. For example, with h = 101, i = 50 gets the midpoint and lands on pixel row 50.
        const double v = P[0] + double(i) / (h - 1) * (P[1] - P[0]);
        bar.setPixel(0, h - 1 - i, colorFromRgbLow(getPaletteColor(params.palette, params.gamma, maximum, minimum, v)).rgb());
    }
    canvas_->setColorBar(bar);
}

QString ScanImageView::rangeText() const {
    return xExtent_->text() + QLatin1Char('\n') + yExtent_->text();
}

void ScanImageView::pointerMoved(TImagePixel pixel) {
    const QImage& image = canvas_->image();
    if (image.width() <= 1 && image.height() <= 1)
        return;
    TPolarCursor& cursor = canvas_->cursor();
    if (cursor.enabled()) {
        if (pixel.x >= 0 && pixel.y >= 0 && pixel.x < image.width() && pixel.y < image.height())
            cursor.moveTo(pixel.x, pixel.y);
        else
            cursor.leave();
        canvas_->update();
        host_.showStatus(cursor.status());
    } else {
        // Without the polar cursor, the status counts rows upward. In a 200-row image, the top row
        // reads 200 and the bottom row reads 1.
        host_.showStatus("point = (" + formatInt(pixel.x) + "," + formatInt(image.height() - pixel.y) + ")");
    }
}

void ScanImageView::pointerLeft() {
    canvas_->cursor().leave();
    canvas_->update();
}

void ScanImageView::imagePressed(TImagePixel pixel) {
    const QImage& image = canvas_->image();
    if (pixel.x < 0 || pixel.y < 0 || pixel.x >= image.width() || pixel.y >= image.height())
        return;
    try {
        const TImageParams params = TImageParams::fromItem(xpd_);
        const TImageGeometry geometry(xpd_, params, computeWidth_, computeHeight_);
        // The press is flipped to image rows, running upward, before sampling. Only a sample that
        // maps to valid angles is sent to the owner as a cursor request.
        const TPixelSample s = geometry.sample(pixel.x, geometry.lastRow() - pixel.y);
        if (s.valid)
            emit cursorRequested(s.polar, s.azimuth);
    } catch (const EOrdexaError&) {
        // No image to point into.
    }
}

void ScanImageView::showViewer() {
    if (canvas_->image().isNull())
        return;
    QDialog viewer(this);
    viewer.setWindowTitle(QStringLiteral("Viewer"));
    auto* layout = new QVBoxLayout(&viewer);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* picture = new ScanImageCanvas(&viewer);
    picture->setImage(canvas_->image());
    layout->addWidget(picture);
    // A double-click closes the maximized modal copy. It shows the image only, without axes or
    // bar.
    connect(picture, &ScanImageCanvas::doubleClicked, &viewer, &QDialog::accept);
    viewer.setWindowState(Qt::WindowMaximized);
    viewer.exec();
}

void ScanImageView::savePicture(const std::filesystem::path& file) const {
    if (canvas_->image().isNull())
        throw EOrdexaError("There is no image to save");
    const QString name = QString::fromStdString(file.string());
    const std::string suffix = asciiLower(file.extension().string());
    // The drawings take the panel as it is shown, with its axes and colour bar; a bitmap is the image.
    if (suffix == ".svg") {
        QSvgGenerator svg;
        svg.setFileName(name);
        svg.setSize(canvas_->size());
        svg.setViewBox(QRect(QPoint(0, 0), canvas_->size()));
        svg.setTitle(QString::fromStdString(xpd_.Title));
        QPainter painter;
        if (!painter.begin(&svg))
            throw EOrdexaError("Cannot write the drawing " + file.string());
        canvas_->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
        return;
    }
    if (suffix == ".pdf") {
        QPdfWriter pdf(name);
        // At 72 dpi one point is one widget pixel, so the page matches the widget's size.
        pdf.setResolution(72);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setPageSize(QPageSize(QSizeF(canvas_->size()), QPageSize::Point));
        pdf.setTitle(QString::fromStdString(xpd_.Title));
        QPainter painter;
        if (!painter.begin(&pdf))
            throw EOrdexaError("Cannot write the drawing " + file.string());
        canvas_->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
        return;
    }
    if (!canvas_->image().save(name))
        throw EOrdexaError("Cannot write the picture " + file.string());
}

std::vector<TWave> ScanImageView::rowWaves() const {
    return computed_ ? imageRowWaves(xpd_) : std::vector<TWave>();
}

void ScanImageView::saveItx(const std::filesystem::path& file) const {
    if (!computed_)
        throw EOrdexaError("There is no image to save");
    const auto wave = imageDataWave(xpd_, axisX_, axisY_, xpd_.getFrmInt(frPal, 0));
    if (!wave)
        throw EOrdexaError("There is no image to save");
    // Throws EOrdexaError when there is nothing computed or no wave. The Asked wrappers turn that
    // into a message box.
    wave->saveToITX(file, "");
}

double ScanImageView::angleIntegral(double halfWidth) const {
    return xpd_.getAngleAreaIntegral(xpd_.reg, halfWidth);
}

void ScanImageView::showError(const QString& text) {
    QMessageBox::warning(this, QStringLiteral("Image"), text);
}

void ScanImageView::savePictureAsked() {
    const QString file = askSaveFileName(
        this, QStringLiteral("Save bitmap"),
        QStringLiteral("PNG image (*.png);;Windows bitmap (*.bmp);;SVG drawing (*.svg);;PDF document (*.pdf)"));
    if (file.isEmpty())
        return;
    try {
        savePicture(file.toStdString());
    } catch (const EOrdexaError& e) {
        showError(QString::fromStdString(e.message()));
    }
}

void ScanImageView::copyPicture() {
    if (!canvas_->image().isNull())
        QApplication::clipboard()->setImage(canvas_->image());
}

void ScanImageView::saveItxAsked() {
    if (!computed_)
        return;
    QString file = askSaveFileName(this, QStringLiteral("Save image data"), QStringLiteral("Igor ITX files (*.itx)"));
    if (file.isEmpty())
        return;
    // A name of another type still gets the data's own extension.
    if (!file.endsWith(QStringLiteral(".itx"), Qt::CaseInsensitive))
        file += QStringLiteral(".itx");
    try {
        saveItx(file.toStdString());
    } catch (const EOrdexaError& e) {
        showError(QString::fromStdString(e.message()));
    }
}

void ScanImageView::exportRowWavesAsked() {
    const TXPSRegion* region = xpd_.getRegion(xpd_.reg);
    const std::vector<TWave> waves = rowWaves();
    if (!region || waves.empty())
        return;
    std::vector<ExportCurve> curves;
    for (std::size_t r = 0; r < waves.size(); ++r)
        curves.push_back({&waves[r], formatInt((long long)r)});
    exportCurves(this, curves, region->AxisBind, region->Title);
}

void ScanImageView::angleIntegralAsked() {
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("Compute integral of intensity in acceptance angle"),
                                               QStringLiteral("accpetance angle:"), QLineEdit::Normal,
                                               QStringLiteral("4"), &ok);
    if (!ok)
        return;
    bool number = false;
    double halfWidth = text.trimmed().toDouble(&number);
    // Text that is not a number falls back to the default of 4, not to an error.
    if (!number)
        halfWidth = 4;
    const double result = angleIntegral(halfWidth);
    // The result goes in an editable field with 15 significant digits, so it can be selected and
    // copied.
    QInputDialog::getText(this, QStringLiteral("Compute integral of intensity in acceptance angle"),
                          QStringLiteral("result:"), QLineEdit::Normal, general(result, 15));
}

} // namespace ordexa
