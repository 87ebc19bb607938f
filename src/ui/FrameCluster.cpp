/*
 * Shows an atom cluster as a chart cut along one of three planes, with the item's header above and
 * the view settings beside it. The spin boxes and the radio group write the cluster's frmData, and
 * each change, like "Draw", runs clusterPicture on the atoms and those settings. The result goes
 * to ClusterAtomsLayer, which paints it on the chart's next replot. A drawing error empties the
 * picture and shows its message under the buttons. loading_ keeps the constructor's own filling of
 * the controls from counting as a change.
 */
#include "ui/FrameCluster.h"

#include "data/ClusterItem.h"
#include "support/Errors.h"
#include "ui/ChartTools.h"
#include "ui/ItemView.h"
#include "ui/RegionViewHost.h"
#include "ui/logic/ClusterDrawing.h"
#include "workspace/Workspace.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <cmath>

namespace ordexa {

// The atoms, painted on every redraw of the chart in the order the drawing rules give: a small point
// and a filled circle around it, clipped to the plot area.
class ClusterAtomsLayer : public QCPLayerable {
public:
    // Sits on the chart's "main" layer, so the chart's replot draws it.
    ClusterAtomsLayer(QCustomPlot* plot, QCPAxisRect* rect) : QCPLayerable(plot, QStringLiteral("main")), rect_(rect) {}
    // Written by TFrameCluster::draw, read on each paint; its dots are painted in vector order.
    ClusterPicture picture;

protected:
    // Antialiased as the chart's plottables are, so the atoms follow the chart's antialiasing
    // setting.
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override {
        applyAntialiasingHint(painter, true, QCP::aePlottables);
    }
    // Clipping to the axis rect keeps atoms near the range edge off the axes and labels.
    QRect clipRect() const override { return rect_->rect(); }
    void draw(QCPPainter* painter) override {
        QCPAxis* x = rect_->axis(QCPAxis::atBottom);
        QCPAxis* y = rect_->axis(QCPAxis::atLeft);
        painter->setPen(Qt::NoPen);
        const int r = picture.radius;
        for (const ClusterDot& dot : picture.dots) {
            // The alpha byte is forced full, so a 24-bit colour from the drawing rules paints
            // opaque.
            const QColor color(QRgb(0xFF000000u | dot.rgb));
            painter->setBrush(color);
            // Converts plot coordinates to pixels through the current axis ranges, rounded to the
            // nearest pixel.
            const QPoint at(int(std::lround(x->coordToPixel(dot.h))), int(std::lround(y->coordToPixel(dot.v))));
            // The 2x2 square centred on the atom is the point, drawn even when the radius is zero.
            painter->drawRect(QRect(at.x() - 1, at.y() - 1, 2, 2));
            // A radius of zero or less draws points only.
            if (r > 0)
                painter->drawEllipse(at, r, r);
        }
    }

private:
    QCPAxisRect* rect_;
};

namespace {

// The arrow buttons step by 10^t: tenths for the depth window, ones for the rest.
constexpr std::array<double, 6> kSteps = {0.1, 0.1, 0, 1, 1, 1};
// Indexed by the same setting index as kSteps; an index that gets no edit keeps an empty caption.
const std::array<const char*, 6> kCaptions = {"Depth from", "Depth to", "", "Atom radius (px)", "Colour offset",
                                              "Perspective (%)"};

} // namespace

TFrameCluster::TFrameCluster(TClusterItem& cluster, IRegionViewHost& host, QWidget* parent)
    : QWidget(parent), cluster_(cluster), host_(host) {
    // Every setValue and setChecked below would otherwise reach settingChanged and rewrite frmData
    // while the controls are only being filled.
    loading_ = true;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    header_ = new ItemView(
        cluster_,
        [this](const TItemTexts& before) {
            // An edit of the header's texts is committed as one workspace action, with the texts
            // before the edit.
            host_.runAction(cluster_, [&] { return host_.workspace().commitItemEdit(cluster_, before); });
        },
        this);
    connect(header_, &ItemView::itemChanged, this, &TFrameCluster::itemChanged);

    auto* body = new QWidget(this);
    auto* bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto* settings = new QWidget(body);
    auto* grid = new QGridLayout(settings);
    int row = 0;
    // The display setting is not in this list: it gets the radio group built after the second
    // depth field.
    for (int i : {csDepthA, csDepthB, csRadius, csColorOffset, csPerspective}) {
        auto* edit = new QDoubleSpinBox(settings);
        edit->setRange(-1e6, 1e6);
        // The depth window keeps three decimals; radius, colour offset and perspective are whole
        // numbers.
        edit->setDecimals(i == csDepthA || i == csDepthB ? 3 : 0);
        edit->setSingleStep(kSteps[std::size_t(i)]);
        edit->setValue(cluster_.frmData[std::size_t(i)]);
        // Without keyboard tracking a typed number redraws once, when it is confirmed, not at each
        // keystroke.
        edit->setKeyboardTracking(false);
        edit->setObjectName(QStringLiteral("clusterSetting%1").arg(i + 1));
        connect(edit, &QDoubleSpinBox::valueChanged, this, &TFrameCluster::settingChanged);
        edits_[std::size_t(i)] = edit;
        grid->addWidget(new QLabel(QString::fromLatin1(kCaptions[std::size_t(i)]), settings), row, 0);
        grid->addWidget(edit, row++, 1);
        if (i == csDepthB) {
            auto* box = new QGroupBox(QStringLiteral("Display"), settings);
            auto* boxLayout = new QVBoxLayout(box);
            display_ = new QButtonGroup(box);
            const QStringList cuts = {QStringLiteral("XY cut"), QStringLiteral("XZ cut"), QStringLiteral("YZ cut")};
            for (int c = 0; c < 3; ++c) {
                auto* radio = new QRadioButton(cuts[c], box);
                display_->addButton(radio, c);
                boxLayout->addWidget(radio);
            }
            // A stored display outside 0 to 2 checks "XY cut".
            const int shown = int(cluster_.frmData[csDisplay]);
            if (QAbstractButton* b = display_->button(shown >= 0 && shown < 3 ? shown : 0))
                b->setChecked(true);
            // idClicked fires only on a user's click, so the setChecked above does not redraw.
            connect(display_, &QButtonGroup::idClicked, this, &TFrameCluster::settingChanged);
            grid->addWidget(box, row++, 0, 1, 2);
        }
    }
    auto* drawButton = new QPushButton(QStringLiteral("Draw"), settings);
    connect(drawButton, &QPushButton::clicked, this, &TFrameCluster::draw);
    grid->addWidget(drawButton, row++, 0, 1, 2);
    const std::array<std::pair<QString, void (TFrameCluster::*)()>, 3> copies = {{
        {QStringLiteral("Copy as bitmap"), &TFrameCluster::copyBitmap},
        {QStringLiteral("Copy as SVG"), &TFrameCluster::copySvg},
        {QStringLiteral("Copy as PDF"), &TFrameCluster::copyPdf},
    }};
    for (const auto& [caption, slot] : copies) {
        auto* b = new QPushButton(caption, settings);
        connect(b, &QPushButton::clicked, this, slot);
        grid->addWidget(b, row++, 0, 1, 2);
    }
    error_ = new QLabel(settings);
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("QLabel { color: #B00000; }"));
    grid->addWidget(error_, row++, 0, 1, 2);
    // The stretch goes to the empty row under the error label, keeping the controls packed at the
    // top.
    grid->setRowStretch(row, 1);
    bodyLayout->addWidget(settings);

    chart_ = new QCustomPlot(body);
    chart_->setMinimumSize(200, 200);
    chart_->xAxis->grid()->setVisible(false);
    chart_->yAxis->grid()->setVisible(false);
    atoms_ = new ClusterAtomsLayer(chart_, chart_->axisRect());
    connect(chart_, &QCustomPlot::axisClick, this, [this](QCPAxis*, QCPAxis::SelectablePart, QMouseEvent*) {
        // Both grids follow the x-axis grid's state, so they always show or hide together.
        const bool on = !chart_->xAxis->grid()->visible();
        chart_->xAxis->grid()->setVisible(on);
        chart_->yAxis->grid()->setVisible(on);
        chart_->replot();
    });
    bodyLayout->addWidget(chart_, 1);
    header_->setMaximumHeight(180);
    layout->addWidget(header_);
    layout->addWidget(body, 1);
    loading_ = false;
    // The first picture is drawn once the controls exist and loading_ is off.
    draw();
}

TFrameCluster::~TFrameCluster() = default;

QDoubleSpinBox* TFrameCluster::settingEdit(int index) const {
    // Index 6 or more, or a negative one, gives null; an index with no edit also gives null.
    return index >= 0 && index < 6 ? edits_[std::size_t(index)] : nullptr;
}

QRadioButton* TFrameCluster::displayButton(int display) const {
    return qobject_cast<QRadioButton*>(display_->button(display));
}

const ClusterPicture& TFrameCluster::picture() const {
    return atoms_->picture;
}

QString TFrameCluster::drawError() const {
    return error_->text();
}

void TFrameCluster::settingChanged() {
    if (loading_)
        return;
    for (int i = 0; i < 6; ++i)
        if (edits_[std::size_t(i)])
            cluster_.frmData[std::size_t(i)] = edits_[std::size_t(i)]->value();
    // No checked button gives -1, stored as 0 ("XY cut").
    cluster_.frmData[csDisplay] = std::max(display_->checkedId(), 0);
    draw();
}

void TFrameCluster::draw() {
    try {
        // clusterPicture throws EOrdexaError for settings it cannot draw; the catch leaves an
        // empty picture and the message, so picture() and drawError() never show a stale result.
        atoms_->picture = clusterPicture(cluster_.atoms, cluster_.frmData);
        error_->clear();
    } catch (const EOrdexaError& e) {
        atoms_->picture = {};
        error_->setText(QString::fromStdString(e.message()));
    }
    const ClusterPicture& p = atoms_->picture;
    const int display = int(cluster_.frmData[csDisplay]);
    // Display 0 is XY (X across, Y up), 1 is XZ (X, Z), 2 is YZ (Y, Z), matching the radio
    // captions.
    chart_->xAxis->setLabel(display == 2 ? QStringLiteral("Y") : QStringLiteral("X"));
    chart_->yAxis->setLabel(display == 0 ? QStringLiteral("Y") : QStringLiteral("Z"));
    // With no dots the axis ranges stay as they were.
    if (!p.dots.empty()) {
        double h0 = p.dots.front().h, h1 = h0, v0 = p.dots.front().v, v1 = v0;
        for (const ClusterDot& d : p.dots) {
            h0 = std::min(h0, d.h);
            h1 = std::max(h1, d.h);
            v0 = std::min(v0, d.v);
            v1 = std::max(v1, d.v);
        }
        // The margin is 5% of the wider extent, at least 0.5: dots from 0 to 10 across and 0 to 4
        // up give max(0.5, 0.2, 0.5) = 0.5, ranges -0.5 to 10.5 and -0.5 to 4.5; a single dot
        // still gets a range 1 wide.
        const double margin = std::max({(h1 - h0) * 0.05, (v1 - v0) * 0.05, 0.5});
        chart_->xAxis->setRange(h0 - margin, h1 + margin);
        chart_->yAxis->setRange(v0 - margin, v1 + margin);
        // One length on both axes: a cut is a picture of the cluster, not a plot of two quantities.
        if (chart_->width() > 0 && chart_->height() > 0)
            chart_->yAxis->setScaleRatio(chart_->xAxis, 1.0);
    }
    chart_->replot();
}

void TFrameCluster::copyBitmap() {
    copyChartImage(*chart_);
}

void TFrameCluster::copySvg() {
    copyChartSvg(*chart_, QString::fromStdString(cluster_.Title));
}

void TFrameCluster::copyPdf() {
    copyChartPdf(*chart_);
}

} // namespace ordexa
