/*
 * Runs the experimental renderer over the scan's 2-D wave and shows its result and stage timings.
 * renderer_ holds the last settings used. fromControls builds new settings from that copy plus the
 * page's fields, and setControls writes settings back into the fields. assign and draw both
 * rebuild the wave from the scan on each call and return silently when the scan is locked or
 * yields no wave. Only assign changes the ranges to fit the wave. A render error goes to the
 * status bar and leaves the previous picture.
 */
#include "ui/ScanImageRendererPage.h"

#include "data/XPD.h"
#include "data/XPDImage.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "ui/RegionViewHost.h"
#include "ui/RgbImageQt.h"
#include "ui/ScanImageCanvas.h"
#include "ui/VokSpinEdit.h"
#include "waves/Double2DWave.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace ordexa {

namespace {

TVokSpinEdit* realEdit(QWidget* parent) {
    auto* spin = new TVokSpinEdit(parent);
    spin->setIncrement(1);
    // Width for a value like "-0000.000", plus room for the spin buttons.
    spin->setMaximumWidth(spin->fontMetrics().horizontalAdvance(QStringLiteral("-0000.000")) + 30);
    return spin;
}

QSpinBox* intEdit(QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    // A wide symmetric range so that bitmap rectangle edges, including negative ones, are not
    // clipped by the spin box.
    spin->setRange(-100000, 100000);
    return spin;
}

} // namespace

ScanImageRendererPage::ScanImageRendererPage(TXPD& scan, IRegionViewHost& host, QWidget* parent)
    : QWidget(parent), xpd_(scan), host_(host) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    size_ = new QLabel(this);
    layout->addWidget(size_);

    auto* filters = new QGridLayout;
    smoothBefore_ = new QCheckBox(QStringLiteral("Smooth Before"), this);
    highPass_ = new QCheckBox(QStringLiteral("HighPass"), this);
    localEq_ = new QCheckBox(QStringLiteral("LocalEq"), this);
    smoothAfter_ = new QCheckBox(QStringLiteral("Smooth After"), this);
    filters->addWidget(smoothBefore_, 0, 0);
    filters->addWidget(highPass_, 0, 1);
    filters->addWidget(localEq_, 1, 0);
    filters->addWidget(smoothAfter_, 1, 1);
    layout->addLayout(filters);

    auto* form = new QFormLayout;
    filterX_ = realEdit(this);
    filterY_ = realEdit(this);
    filterHow_ = new QSpinBox(this);
    // Filter modes 0 to 3 only.
    filterHow_->setRange(0, 3);
    form->addRow(QStringLiteral("x width"), filterX_);
    form->addRow(QStringLiteral("y width"), filterY_);
    form->addRow(QStringLiteral("filter mode"), filterHow_);
    palette_ = new QComboBox(this);
    palette_->addItems({QStringLiteral("Black-White"), QStringLiteral("Black-Red-Yellow-White"),
                        QStringLiteral("Black-Green-Red")});
    gamma_ = realEdit(this);
    form->addRow(QStringLiteral("palette"), palette_);
    form->addRow(QStringLiteral("gamma"), gamma_);
    polar_ = new QCheckBox(QStringLiteral("polar"), this);
    form->addRow(polar_);
    interpolation_ = new QComboBox(this);
    interpolation_->addItems({QStringLiteral("floor"), QStringLiteral("nearest"), QStringLiteral("bilinear")});
    form->addRow(QStringLiteral("interpolation"), interpolation_);
    layout->addLayout(form);

    auto* rects = new QGridLayout;
    const QString sides[4] = {QStringLiteral("left"), QStringLiteral("top"), QStringLiteral("right"),
                              QStringLiteral("bottom")};
    rects->addWidget(new QLabel(QStringLiteral("data range"), this), 0, 1);
    rects->addWidget(new QLabel(QStringLiteral("bitmap"), this), 0, 2);
    rects->addWidget(new QLabel(QStringLiteral("view"), this), 0, 3);
    for (int i = 0; i < 4; ++i) {
        range_[i] = realEdit(this);
        bitmap_[i] = intEdit(this);
        view_[i] = realEdit(this);
        rects->addWidget(new QLabel(sides[i], this), i + 1, 0);
        rects->addWidget(range_[i], i + 1, 1);
        rects->addWidget(bitmap_[i], i + 1, 2);
        rects->addWidget(view_[i], i + 1, 3);
    }
    layout->addLayout(rects);

    auto* buttons = new QHBoxLayout;
    auto* assignButton = new QPushButton(QStringLiteral("Assign"), this);
    auto* drawButton = new QPushButton(QStringLiteral("Draw"), this);
    buttons->addWidget(assignButton);
    buttons->addWidget(drawButton);
    layout->addLayout(buttons);
    connect(assignButton, &QPushButton::clicked, this, &ScanImageRendererPage::assign);
    connect(drawButton, &QPushButton::clicked, this, &ScanImageRendererPage::draw);

    times_ = new QLabel(this);
    times_->setWordWrap(true);
    layout->addWidget(times_);
    canvas_ = new ScanImageCanvas(this);
    canvas_->setMinimumSize(200, 200);
    layout->addWidget(canvas_, 1);
    // Fills the fields from the default renderer so the first Draw uses consistent values.
    setControls(renderer_);
}

TExperimentalRenderer ScanImageRendererPage::fromControls() const {
    // Starting from the stored renderer keeps the fields the page has no control for, such as
    // sizeX and sizeY.
    TExperimentalRenderer r = renderer_;
    r.smoothBefore = smoothBefore_->isChecked();
    r.highPass = highPass_->isChecked();
    r.localEq = localEq_->isChecked();
    r.smoothAfter = smoothAfter_->isChecked();
    r.filterX = filterX_->value();
    r.filterY = filterY_->value();
    r.filterHow = filterHow_->value();
    r.palette = palette_->currentIndex();
    r.gamma = gamma_->value();
    r.polar = polar_->isChecked();
    // The page's choice is the mode of the 2-D wave's interpolation (bits 1-2); the data range is in
    // indexes, as Assign sets it.
    r.interpolation = interpolation_->currentIndex() << 1;
    r.dataRange = {range_[0]->value(), range_[1]->value(), range_[2]->value(), range_[3]->value()};
    r.bitmapRect = {bitmap_[0]->value(), bitmap_[1]->value(), bitmap_[2]->value(), bitmap_[3]->value()};
    r.viewRect = {view_[0]->value(), view_[1]->value(), view_[2]->value(), view_[3]->value()};
    return r;
}

void ScanImageRendererPage::setControls(const TExperimentalRenderer& r) {
    size_->setText(QStringLiteral("size x: %1   size y: %2").arg(r.sizeX).arg(r.sizeY));
    smoothBefore_->setChecked(r.smoothBefore);
    highPass_->setChecked(r.highPass);
    localEq_->setChecked(r.localEq);
    smoothAfter_->setChecked(r.smoothAfter);
    filterX_->setValue(r.filterX);
    filterY_->setValue(r.filterY);
    filterHow_->setValue(r.filterHow);
    // Clamping keeps an out-of-range stored palette from leaving the combo box with no selection.
    palette_->setCurrentIndex(std::clamp(r.palette, 0, 2));
    gamma_->setValue(r.gamma);
    polar_->setChecked(r.polar);
    // The two mode bits can also hold 3, which has no entry, so the index is clamped to 2.
    interpolation_->setCurrentIndex(std::clamp((r.interpolation >> 1) & 3, 0, 2));
    const double range[4] = {r.dataRange.Left, r.dataRange.Top, r.dataRange.Right, r.dataRange.Bottom};
    const int bitmap[4] = {r.bitmapRect.Left, r.bitmapRect.Top, r.bitmapRect.Right, r.bitmapRect.Bottom};
    const double view[4] = {r.viewRect.Left, r.viewRect.Top, r.viewRect.Right, r.viewRect.Bottom};
    for (int i = 0; i < 4; ++i) {
        range_[i]->setValue(range[i]);
        bitmap_[i]->setValue(bitmap[i]);
        view_[i]->setValue(view[i]);
    }
}

QString ScanImageRendererPage::timesText() const {
    return times_->text();
}

void ScanImageRendererPage::assign() {
    if (host_.isLocked(xpd_))
        return;
    const auto wave = make2DWave(xpd_);
    if (!wave)
        return;
    // Read the fields before assigning, so filter and palette choices survive. Assign then
    // replaces the ranges from the wave's x and y lengths, and the fields show the result before
    // drawing.
    renderer_ = fromControls();
    renderer_.assign(wave->xLen(), wave->yLen());
    setControls(renderer_);
    draw();
}

void ScanImageRendererPage::draw() {
    if (host_.isLocked(xpd_))
        return;
    const auto wave = make2DWave(xpd_);
    if (!wave)
        return;
    // Draw uses the fields exactly as typed. They are stored even if rendering then fails.
    renderer_ = fromControls();
    try {
        const TExperimentalRenderer::Result result = renderer_.render(*wave);
        // copy() gives the canvas its own pixels, independent of result, which ends with this
        // block.
        canvas_->setImage(asQImage(result.picture).copy());
        QStringList parts;
        for (const TExperimentalRenderer::Stage& s : result.stages)
            parts.append(QString::fromStdString(s.name + " " + formatFixed(s.ms, 1) + " ms"));
        times_->setText(parts.join(QStringLiteral(", ")));
    } catch (const EOrdexaError& e) {
        host_.showStatus(e.message());
    }
}

} // namespace ordexa
