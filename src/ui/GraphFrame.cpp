#include "ui/GraphFrame.h"

#include "data/ExperimentChart.h"
#include "data/XPSRegion.h"
#include "formats/DataExporter.h"
#include "support/Config.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "ui/ChartTools.h"
#include "ui/ExportDialogs.h"
#include "ui/ExporterChart.h"
#include "ui/TextWindow.h"
#include "ui/WavePlot.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSvgGenerator>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <cmath>

namespace ordexa {

namespace {

constexpr const char* kSection = "GraphFrame";

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// The spectrum's colour mixed 30 % with white: fills and label backgrounds.
QColor light(std::uint32_t color) {
    const QColor c = colorFromRgbLow(color);
    return QColor(int(c.red() * 0.3 + 255 * 0.7), int(c.green() * 0.3 + 255 * 0.7), int(c.blue() * 0.3 + 255 * 0.7));
}

Qt::PenStyle penStyle(int index) {
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine};
    return styles[index % 5];
}

QCPGraph* addCurve(QCustomPlot& chart, const TWave& w, const QPen& pen, const QString& name, bool inLegend) {
    QCPGraph* g = chart.addGraph();
    QVector<double> x(w.N()), y(w.N());
    for (int i = 0; i < w.N(); ++i) {
        x[i] = w.X[std::size_t(i)];
        y[i] = w.Y[std::size_t(i)];
    }
    // Sorted keys would reorder a curve whose X falls; the data keep the wave's order.
    g->setData(x, y, true);
    g->setPen(pen);
    g->setName(name);
    if (!inLegend)
        g->removeFromLegend();
    return g;
}

// The texts of the tool-bar buttons whose captions are too long for a button.
QString shortCaption(const QString& key) {
    static const QHash<QString, QString> texts{
        {QStringLiteral("ShowRange"), QStringLiteral("Range")},
        {QStringLiteral("Transmission"), QStringLiteral("Transmission")},
        {QStringLiteral("BckShow"), QStringLiteral("Background")},
        {QStringLiteral("BckSubtract"), QStringLiteral("Subtract bck")},
        {QStringLiteral("ShowWave"), QStringLiteral("Main peaks")},
        {QStringLiteral("ShowFit"), QStringLiteral("Fitted peaks")},
        {QStringLiteral("Crop"), QStringLiteral("Only range")},
        {QStringLiteral("ShowFolder"), QStringLiteral("Folder")},
        {QStringLiteral("ShowName"), QStringLiteral("Title")},
        {QStringLiteral("ZeroOffset"), QStringLiteral("Zero offset")},
        {QStringLiteral("ChargeShift"), QStringLiteral("Charge shift")},
        {QStringLiteral("Fill"), QStringLiteral("Fill")},
    };
    return texts.value(key);
}

} // namespace

GraphFrame::GraphFrame(GraphFrameHost host, QWidget* parent, TExperimentChart* chartItem)
    : QWidget(parent), host_(std::move(host)), chartItem_(chartItem), markX_(std::nan("")), markY_(std::nan("")) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Two rows: the switches do not fit beside the chart in one.
    toolBar_ = new QToolBar(this);
    toolBar2_ = new QToolBar(this);
    // What does not fit beside the others goes under the bar's "»" button (which needs an icon of
    // normal size to be seen).
    for (QToolBar* bar : {toolBar_, toolBar2_}) {
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        layout->addWidget(bar);
    }
    chart_ = new QCustomPlot(this);
    chart_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    layout->addWidget(chart_, 1);
    tools_ = new ChartTools(*chart_, [this] { showAll(); }, QStringLiteral("Graph"));
    chart_->installEventFilter(this);
    connect(chart_, &QCustomPlot::axisClick, this, [this](QCPAxis* axis, QCPAxis::SelectablePart, QMouseEvent*) {
        if (axis == chart_->xAxis) {
            chart_->xAxis->setRangeReversed(!chart_->xAxis->rangeReversed());
            chart_->replot();
        }
    });
    const double quantAngle = getDefault("Quant", "Angle", 45.0);
    model_.quantAngle = quantAngle;
    loadOptions();
    buildToolBar();
    syncControls();
}

GraphFrame::~GraphFrame() = default;

// --- options ---------------------------------------------------------------------------------------

void GraphFrame::loadOptions() {
    model_.options.load([this](std::string_view key) -> std::optional<std::string> {
        if (chartItem_) {
            const std::string prefix = std::string(key) + "=";
            for (const std::string& line : chartItem_->graphOptions)
                if (line.size() >= prefix.size() && line.compare(0, prefix.size(), prefix) == 0)
                    return line.substr(prefix.size());
        }
        return settingsStore().find(kSection, key);
    });
}

void GraphFrame::saveOptions() {
    if (dontUpdate_)
        return;
    const auto values = model_.options.save();
    if (chartItem_) {
        StringList lines;
        for (const auto& [key, value] : values)
            lines.push_back(key + "=" + value);
        chartItem_->graphOptions = lines;
        return;
    }
    try {
        for (const auto& [key, value] : values)
            setDefault(kSection, key, value);
    } catch (const EOrdexaError&) {
        // A settings file that cannot be written loses the options, not the view.
    }
}

void GraphFrame::optionsChanged(bool backgrounds) {
    if (dontUpdate_)
        return;
    GraphOptions& o = model_.options;
    // At least one curve kind stays visible.
    if (!o.showFit && !o.bckShow)
        o.showWave = true;
    if (backgrounds)
        model_.computeAreas();
    model_.displayWaves();
    saveOptions();
    syncControls();
    draw(true);
}

// --- tool bar --------------------------------------------------------------------------------------

QAction* GraphFrame::toggle(const QString& key, const QString& caption, bool* option, bool backgrounds) {
    auto* a = new QAction(caption, this);
    a->setObjectName(key);
    a->setCheckable(true);
    a->setToolTip(caption);
    if (const QString brief = shortCaption(key); !brief.isEmpty())
        a->setIconText(brief);
    connect(a, &QAction::triggered, this, [this, option, backgrounds](bool on) {
        *option = on;
        optionsChanged(backgrounds);
    });
    actions_.push_back(a);
    return a;
}

QAction* GraphFrame::action(const QString& name) const {
    for (QAction* a : actions_)
        if (a->objectName() == name || a->text() == name)
            return a;
    for (QMenu* m : menus_)
        for (QAction* a : m->actions())
            if (a->text() == name)
                return a;
    return nullptr;
}

void GraphFrame::buildToolBar() {
    GraphOptions& o = model_.options;
    readoutX_ = new QLabel(QStringLiteral(" X = ?"), toolBar_);
    readoutY_ = new QLabel(QStringLiteral(" Y = ?"), toolBar_);
    for (QLabel* l : {readoutX_, readoutY_}) {
        l->setMinimumWidth(110);
        l->setAutoFillBackground(true);
        l->setToolTip(QStringLiteral(
            "Press middle or left+right mouse button inside the graph to change abs./rel. measuring"));
        toolBar_->addWidget(l);
    }
    updateReadout(std::nan(""), std::nan(""));
    QToolBar* bar = toolBar_;
    auto addWithMenu = [&bar](QAction* a, QMenu* menu) {
        auto* b = new QToolButton(bar);
        b->setDefaultAction(a);
        if (menu) {
            b->setMenu(menu);
            b->setPopupMode(a->isCheckable() ? QToolButton::MenuButtonPopup : QToolButton::InstantPopup);
        }
        bar->addWidget(b);
    };
    auto* menuAction = new QAction(QStringLiteral("Menu"), this);
    addWithMenu(menuAction, buildMenuMenu());
    auto* exportAction = new QAction(QStringLiteral("Export ..."), this);
    connect(exportAction, &QAction::triggered, this, [this] { exportData(); });
    actions_.push_back(exportAction);
    toolBar_->addAction(exportAction);

    auto* copyMenu = new QMenu(this);
    menus_.push_back(copyMenu);
    connect(copyMenu->addAction(QStringLiteral("Copy to clipboard as Bitmap")), &QAction::triggered, this,
            [this] { copyChartImage(*chart_); });
    auto copySvg = [this] { copyChartSvg(*chart_, QStringLiteral("Graph")); };
    connect(copyMenu->addAction(QStringLiteral("Copy to clipboard as Metafile")), &QAction::triggered, this, copySvg);
    connect(copyMenu->addAction(QStringLiteral("Copy to clipboard as Enhanced Metafile")), &QAction::triggered, this,
            copySvg);
    connect(copyMenu->addAction(QStringLiteral("Save to file ...")), &QAction::triggered, this, [this] {
        const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Save to file"), {},
                                                          QStringLiteral("PNG (*.png);;SVG (*.svg);;PDF (*.pdf)"));
        if (!file.isEmpty())
            saveChartImage(*chart_, file, QStringLiteral("Graph"));
    });
    addWithMenu(new QAction(QStringLiteral("Copy"), this), copyMenu);

    addWithMenu(toggle("ShowRange", QStringLiteral("Show common range"), &o.showRange, true), buildRangeMenu());
    addWithMenu(toggle("Smooth", QStringLiteral("Smooth"), &o.smooth, true), buildSmoothMenu());
    bar->addAction(toggle("Transmission", QStringLiteral("Correct to analyzer transmission function"),
                               &o.transmission, false));
    addWithMenu(toggle("BckShow", QStringLiteral("Show background"), &o.bckShow, false), buildBackgroundMenu());
    bar->addAction(toggle("ZeroOffset", QStringLiteral("Zero offset"), &o.zeroOffset, false));
    bar->addAction(toggle("BckSubtract", QStringLiteral("Subtract background"), &o.bckSubtract, false));
    bar = toolBar2_;
    addWithMenu(toggle("Normalize", QStringLiteral("Normalize"), &o.normalize, false), buildNormalizeMenu());
    addWithMenu(toggle("Waterfall", QStringLiteral("Waterfall"), &o.waterfall, false), buildWaterfallMenu());
    bar->addAction(toggle("ChargeShift", QStringLiteral("Charge shift"), &o.chargeShift, false));
    bar->addAction(toggle("ShowWave", QStringLiteral("Show main peaks"), &o.showWave, false));
    bar->addAction(toggle("Fill", QStringLiteral("Fill peaks"), &o.fill, false));
    bar->addAction(toggle("ShowFit", QStringLiteral("Show fitted peaks"), &o.showFit, false));
    bar->addAction(toggle("Crop", QStringLiteral("Show only range"), &o.crop, false));
    addWithMenu(toggle("ShowFolder", QStringLiteral("Show Folder"), &o.showFolder, false), buildFolderMenu());
    bar->addAction(toggle("ShowName", QStringLiteral("Show title"), &o.showName, false));

    captionType_ = new QComboBox(bar);
    for (const std::string& c : captionTypeCaptions())
        captionType_->addItem(qs(c));
    bar->addWidget(captionType_);
    connect(captionType_, &QComboBox::activated, this, [this](int index) {
        model_.options.captionType = index;
        model_.options.captionShow = index > 0;
        optionsChanged(false);
    });
    relType_ = new QComboBox(bar);
    for (const std::string& c : relTypeCaptions())
        relType_->addItem(qs(c));
    bar->addWidget(relType_);
    connect(relType_, &QComboBox::activated, this, [this](int index) {
        model_.options.relType = index;
        optionsChanged(false);
    });
}

void GraphFrame::syncControls() {
    const GraphOptions& o = model_.options;
    const std::pair<const char*, bool> states[] = {
        {"ShowRange", o.showRange},   {"Smooth", o.smooth},     {"Transmission", o.transmission},
        {"BckShow", o.bckShow},       {"ZeroOffset", o.zeroOffset}, {"BckSubtract", o.bckSubtract},
        {"Normalize", o.normalize},   {"Waterfall", o.waterfall}, {"ChargeShift", o.chargeShift},
        {"ShowWave", o.showWave},     {"Fill", o.fill},         {"ShowFit", o.showFit},
        {"Crop", o.crop},             {"ShowFolder", o.showFolder}, {"ShowName", o.showName},
        {"CustomColors", o.customColors}, {"LabelAlign", o.labelAlign}, {"LabelBckFill", o.labelBckFill},
        {"Grid", o.grid}};
    for (const auto& [key, on] : states)
        if (QAction* a = action(QLatin1String(key)))
            a->setChecked(on);
    if (captionType_) {
        captionType_->setCurrentIndex(o.captionShow ? std::clamp(o.captionType, 0, 4) : 0);
        relType_->setCurrentIndex(std::clamp(o.relType, 0, 5));
    }
}

QMenu* GraphFrame::buildMenuMenu() {
    GraphOptions& o = model_.options;
    auto* menu = new QMenu(this);
    menus_.push_back(menu);
    menu->addAction(QStringLiteral("Copy multiview item into clipboard"), this, &GraphFrame::copyMultiviewItem);
    QAction* fitAll = menu->addAction(QStringLiteral("Fit all items ..."), this, [this] {
        if (host_.fitAllItems && !model_.regions().empty())
            host_.fitAllItems(model_.regions());
    });
    fitAll->setEnabled(bool(host_.fitAllItems));
    QAction* setAll = menu->addAction(QStringLiteral("Set all items ..."), this, [this] {
        std::vector<TExperimentItem*> items;
        for (TXPSRegion* r : model_.regions())
            items.push_back(r);
        if (host_.setAllItems && !items.empty() && host_.setAllItems(items))
            redraw(false);
    });
    setAll->setEnabled(bool(host_.setAllItems));
    menu->addSeparator();
    for (auto [key, caption, option] :
         {std::tuple{"CustomColors", "Use defined colors", &o.customColors},
          std::tuple{"LabelAlign", "Align labels to left", &o.labelAlign},
          std::tuple{"LabelBckFill", "Fill background of labels", &o.labelBckFill},
          std::tuple{"Grid", "Show graph grid", &o.grid}})
        menu->addAction(toggle(QLatin1String(key), QLatin1String(caption), option, false));
    menu->addSeparator();
    menu->addAction(QStringLiteral("Export captions ..."), this, &GraphFrame::exportCaptions);
    return menu;
}

QMenu* GraphFrame::buildRangeMenu() {
    auto* menu = new QMenu(this);
    menus_.push_back(menu);
    menu->addAction(QStringLiteral("Set range by zoomed area"), this, [this] {
        model_.x1 = chart_->xAxis->range().lower;
        model_.x2 = chart_->xAxis->range().upper;
        optionsChanged(true);
    });
    for (int border = 1; border <= 2; ++border) {
        menu->addAction(border == 1 ? QStringLiteral("Type 1st range border ...")
                                    : QStringLiteral("Type 2nd range border ..."),
                        this, [this, border] {
                            double& x = border == 1 ? model_.x1 : model_.x2;
                            double v = x;
                            const QString prompt = QStringLiteral("Type %1 range border (%2)")
                                                       .arg(border == 1 ? QStringLiteral("1st") : QStringLiteral("2nd"),
                                                            qs(formatGeneral(x, 6)));
                            if (askNumber(QStringLiteral("Set range border"), prompt, v)) {
                                x = v;
                                optionsChanged(true);
                            }
                        });
    }
    menu->addAction(QStringLiteral("Copy range settings to all regions"), this, &GraphFrame::copyRangeToRegions);
    return menu;
}

QMenu* GraphFrame::buildSmoothMenu() {
    auto* menu = new QMenu(this);
    menus_.push_back(menu);
    menu->addAction(QStringLiteral("By Gaussian of width"))->setEnabled(false);
    for (double w : smoothWidths()) {
        QAction* a = menu->addAction(qs(formatGeneral(w)) + QStringLiteral(" eV"), this, [this, w] {
            model_.options.smoothW = w;
            model_.options.smooth = true;
            optionsChanged(true);
        });
        a->setCheckable(true);
    }
    menu->addAction(QStringLiteral("Custom ..."), this, [this] {
        double w = model_.options.smoothW;
        if (askNumber(QStringLiteral("Gaussian smooth"), QStringLiteral("Type width in eV"), w) && w > 0) {
            model_.options.smoothW = w;
            model_.options.smooth = true;
            optionsChanged(true);
        }
    });
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        const int match = matchingEntry(smoothWidths(), model_.options.smoothW);
        const QList<QAction*> all = menu->actions();
        for (int i = 0; i < int(smoothWidths().size()); ++i)
            all[i + 1]->setChecked(i == match);
    });
    return menu;
}

QMenu* GraphFrame::buildBackgroundMenu() {
    auto* menu = new QMenu(this);
    menus_.push_back(menu);
    for (int k = 0; k < int(backgroundCaptions().size()); ++k) {
        QAction* a = menu->addAction(qs(backgroundCaptions()[std::size_t(k)]), this, [this, k] {
            model_.options.bckType = k;
            model_.options.bckShow = true;
            optionsChanged(true);
        });
        a->setCheckable(true);
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("Linear background - number of border points to average ..."), this, [this] {
        bool ok = false;
        const int n = QInputDialog::getInt(this, QStringLiteral("Linear background"),
                                           QStringLiteral("Type number of border points to average"),
                                           model_.options.linBckAvgLen, 1, 100000, 1, &ok);
        if (ok) {
            model_.options.linBckAvgLen = n;
            optionsChanged(true);
        }
    });
    menu->addAction(QStringLiteral("Use const. bck. for regions wider than ..."), this, [this] {
        double w = model_.options.useConstBckFor;
        if (askNumber(QStringLiteral("Constant background"), QStringLiteral("Type width in eV"), w)) {
            model_.options.useConstBckFor = w;
            optionsChanged(true);
        }
    });
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        const QList<QAction*> all = menu->actions();
        for (int k = 0; k < 4; ++k)
            all[k]->setChecked(k == model_.options.bckType);
    });
    return menu;
}

QMenu* GraphFrame::buildNormalizeMenu() {
    auto* menu = new QMenu(this);
    menus_.push_back(menu);
    for (int k = 0; k < int(normalizeModeCaptions().size()); ++k) {
        QAction* a = menu->addAction(qs(normalizeModeCaptions()[std::size_t(k)]), this, [this, k] {
            GraphOptions& o = model_.options;
            if (k == 2) {
                double a1 = o.normX1, a2 = o.normX2;
                if (!askNumber(QStringLiteral("Edit range"), QStringLiteral("X1"), a1) ||
                    !askNumber(QStringLiteral("Edit range"), QStringLiteral("X2"), a2))
                    return;
                o.normX1 = a1;
                o.normX2 = a2;
            } else if (k == 3) {
                if (!askNumber(QStringLiteral("Edit X-value"), QStringLiteral("X-value"), o.normX))
                    return;
            } else if (k == 5) {
                if (!askNumber(QStringLiteral("Around maximum"), QStringLiteral("How many points around?"),
                               o.normAround))
                    return;
            }
            o.normalizeHow = k;
            o.normalize = true;
            optionsChanged(false);
        });
        a->setCheckable(true);
    }
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        const QList<QAction*> all = menu->actions();
        for (int k = 0; k < all.size(); ++k)
            all[k]->setChecked(k == model_.options.normalizeHow);
    });
    return menu;
}

QMenu* GraphFrame::buildWaterfallMenu() {
    auto* menu = new QMenu(this);
    menus_.push_back(menu);
    static const char* names[] = {"Waterfall gap - tiny", "Waterfall gap - small", "Waterfall gap - normal",
                                  "Waterfall gap - large", "Waterfall gap - huge"};
    for (int k = 0; k < 5; ++k) {
        QAction* a = menu->addAction(QLatin1String(names[k]), this, [this, k] {
            GraphOptions& o = model_.options;
            const double g = waterfallGaps()[std::size_t(k)];
            o.gap = o.gap < 0 ? -g : g;
            o.gapAbs = false;
            o.waterfall = true;
            optionsChanged(false);
        });
        a->setCheckable(true);
    }
    menu->addAction(QStringLiteral("Custom relative gap ..."), this, [this] {
        double g = model_.wfLastRel != 0 ? model_.wfLastRel : model_.options.gap;
        if (askNumber(QStringLiteral("Waterfall gap"), QStringLiteral("relative value (1=large)"), g)) {
            model_.options.gap = g;
            model_.options.gapAbs = false;
            model_.options.waterfall = true;
            optionsChanged(false);
        }
    });
    menu->addAction(QStringLiteral("Custom absolute gap ..."), this, [this] {
        double g = model_.wfLastAbs;
        if (askNumber(QStringLiteral("Waterfall gap"), QStringLiteral("absolute value"), g)) {
            model_.options.gap = g;
            model_.options.gapAbs = true;
            model_.options.waterfall = true;
            optionsChanged(false);
        }
    });
    QAction* inverted = menu->addAction(QStringLiteral("Inverted waterfall"), this, [this] {
        model_.options.gap = -model_.options.gap;
        model_.options.waterfall = true;
        optionsChanged(false);
    });
    inverted->setCheckable(true);
    connect(menu, &QMenu::aboutToShow, this, [this, menu, inverted] {
        const int match = matchingEntry(waterfallGaps(), std::fabs(model_.options.gap));
        const QList<QAction*> all = menu->actions();
        for (int k = 0; k < 5; ++k)
            all[k]->setChecked(!model_.options.gapAbs && k == match);
        inverted->setChecked(model_.options.gap < 0);
    });
    return menu;
}

QMenu* GraphFrame::buildFolderMenu() {
    auto* menu = new QMenu(this);
    menus_.push_back(menu);
    const char* names[] = {"Full title", "Identifier", "Caption", "Full path"};
    for (int k = 0; k < 4; ++k) {
        QAction* a = menu->addAction(QLatin1String(names[k]), this, [this, k] {
            model_.options.showFolderHow = k;
            model_.options.showFolder = true;
            optionsChanged(false);
        });
        a->setCheckable(true);
    }
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        const QList<QAction*> all = menu->actions();
        for (int k = 0; k < 4; ++k)
            all[k]->setChecked(k == model_.options.showFolderHow);
    });
    return menu;
}

bool GraphFrame::askNumber(const QString& title, const QString& prompt, double& value) {
    bool ok = false;
    const QString text = QInputDialog::getText(this, title, prompt, QLineEdit::Normal,
                                               qs(formatGeneral(value, 6)), &ok);
    double v = 0;
    // A text that is no number keeps the value.
    if (!ok || !tryParseDouble(text.toStdString(), v))
        return false;
    value = v;
    return true;
}

// --- spectra ---------------------------------------------------------------------------------------

void GraphFrame::assignRegions(std::vector<TXPSRegion*> regions, std::vector<std::string> legend) {
    regions_ = std::move(regions);
    legend_ = std::move(legend);
    plainWaves_ = false;
    redraw(true);
}

void GraphFrame::assignWaves(const std::vector<TWave>& waves, const std::vector<std::string>& captions) {
    waves_ = waves;
    captions_ = captions;
    plainWaves_ = true;
    redraw(true);
}

void GraphFrame::redraw(bool rescale) {
    const double x1 = model_.x1, x2 = model_.x2;
    const bool keepRange = model_.count() > 0;
    if (plainWaves_)
        model_.assignWaves(waves_, captions_);
    else
        model_.assignRegions(regions_, legend_);
    if (keepRange && model_.options.showRange) {
        // The common range outlives a reload.
        model_.x1 = x1;
        model_.x2 = x2;
        model_.update();
    }
    markNodes();
    draw(rescale);
}

void GraphFrame::markNodes() {
    clearNodeColors();
    for (int i = 0; i < model_.count(); ++i) {
        const GraphWaveInfo& wi = model_.info(i);
        if (!wi.item)
            continue;
        wi.item->nodeColor = TColor(wi.color);
        marked_.push_back(wi.item);
        if (model_.groupCount() > 1 && wi.item->parent()) {
            wi.item->parent()->nodeColor = TColor(wi.color);
            marked_.push_back(wi.item->parent());
        }
    }
    if (host_.repaintTree)
        host_.repaintTree();
}

void GraphFrame::clearNodeColors() {
    for (TExperimentItem* item : marked_)
        item->nodeColor = clNone;
    marked_.clear();
}

// --- drawing ---------------------------------------------------------------------------------------

void GraphFrame::draw(bool rescale) {
    const GraphOptions& o = model_.options;
    chart_->clearGraphs();
    chart_->clearItems();
    crossV_ = crossH_ = nullptr;
    mainGraphOf_.assign(std::size_t(model_.count()), -1);
    std::vector<QCPGraph*> mains(std::size_t(model_.count()), nullptr);
    for (int i = 0; i < model_.count(); ++i) {
        const GraphWaveInfo& wi = model_.info(i);
        const bool fitShown = o.showFit && !wi.peaks2.empty();
        if (!o.showWave && wi.leftOut.empty())
            continue;
        QPen pen(colorFromRgbLow(wi.color), 1, fitShown ? Qt::DotLine : penStyle(GraphModel::lineStyle(wi)));
        QCPGraph* g = addCurve(*chart_, wi.wave2, pen, qs(wi.title), true);
        g->setVisible(wi.leftOut.empty());
        mains[std::size_t(i)] = g;
        mainGraphOf_[std::size_t(i)] = chart_->graphCount() - 1;
    }
    for (int i = 0; i < model_.count(); ++i) {
        const GraphWaveInfo& wi = model_.info(i);
        if (!wi.leftOut.empty())
            continue;
        const QColor color = colorFromRgbLow(wi.color);
        const bool fill = o.fill && wi.bckFill && wi.bck2.N() > 0;
        if (o.bckShow || fill) {
            QPen pen = o.bckShow ? QPen(color) : QPen(Qt::NoPen);
            QCPGraph* b = addCurve(*chart_, wi.bck2, pen, qs(wi.title + " bck"), false);
            QCPGraph* upper = mains[std::size_t(i)];
            if (fill && (!upper || (o.showFit && !wi.peaks2.empty()))) {
                // The fit result bounds the area when it is shown.
                upper = addCurve(*chart_, o.showFit && !wi.peaks2.empty() ? wi.peaks2[0] : wi.wave2,
                                 QPen(Qt::NoPen), {}, false);
            }
            if (fill && upper) {
                upper->setBrush(light(wi.color));
                upper->setChannelFillGraph(b);
            }
        }
        if (o.showFit && !wi.peaks2.empty()) {
            if (o.showWave)
                addCurve(*chart_, wi.peaks2[0], QPen(color, 2), qs(wi.title + " fitresult"), false);
            for (std::size_t k = 1; k < wi.peaks2.size(); ++k) {
                const QPen pen = o.showWave ? QPen(colorFromRgbLow(k - 1 < wi.peakColors.size() ? wi.peakColors[k - 1]
                                                                                              : wi.color))
                                            : QPen(color, 1, penStyle(GraphModel::lineStyle(wi)));
                addCurve(*chart_, wi.peaks2[k], pen, qs(wi.title) + QStringLiteral(" peak %1").arg(k), false);
            }
        }
    }
    chart_->xAxis->setLabel(regions_.empty() ? QString()
                            : model_.inverted() ? QStringLiteral("Binding energy (eV)")
                                                : QStringLiteral("Kinetic energy (eV)"));
    chart_->xAxis->setRangeReversed(model_.inverted());
    chart_->yAxis->setLabel(qs(yAxisCaption(o)));
    chart_->xAxis->grid()->setVisible(o.grid);
    chart_->yAxis->grid()->setVisible(o.grid);
    chart_->legend->setVisible(model_.count() > 1);
    if (rescale)
        showAll();
    drawRangeMarks();
    drawLabels();
    chart_->replot();
}

void GraphFrame::drawRangeMarks() {
    QPen hatchPen(QColor(0x80, 0x80, 0x80));
    const QBrush hatch(QColor(0x80, 0x80, 0x80), Qt::BDiagPattern);
    if (model_.options.showRange) {
        // The plot outside the common range is hatched.
        const double lo = std::min(model_.x1, model_.x2), hi = std::max(model_.x1, model_.x2);
        for (auto [from, to] : {std::pair{-1e300, lo}, std::pair{hi, 1e300}}) {
            auto* rect = new QCPItemRect(chart_);
            rect->setClipToAxisRect(true);
            rect->topLeft->setTypeY(QCPItemPosition::ptAxisRectRatio);
            rect->bottomRight->setTypeY(QCPItemPosition::ptAxisRectRatio);
            rect->topLeft->setCoords(from, 0);
            rect->bottomRight->setCoords(to, 1);
            rect->setPen(Qt::NoPen);
            rect->setBrush(hatch);
        }
        return;
    }
    // Each spectrum's own range ends: a short line on its curve and a hatched box outside.
    for (int i = 0; i < model_.count(); ++i) {
        const GraphWaveInfo& wi = model_.info(i);
        if (wi.wave2.N() == 0 || std::isnan(wi.wave.x1) || std::isnan(wi.wave.x2))
            continue;
        const double lo = std::min(wi.wave.x1, wi.wave.x2), hi = std::max(wi.wave.x1, wi.wave.x2);
        if (lo <= wi.wave2.getMinX() && hi >= wi.wave2.getMaxX())
            continue;
        for (double x : {lo, hi}) {
            const double y = wi.wave2.interpolateByX(x);
            auto* line = new QCPItemLine(chart_);
            line->setPen(QPen(colorFromRgbLow(wi.color)));
            line->start->setCoords(x, y);
            line->end->setParentAnchor(line->start);
            line->end->setCoords(0, -40);
            auto* box = new QCPItemRect(chart_);
            box->topLeft->setParentAnchor(line->start);
            box->bottomRight->setParentAnchor(line->start);
            const bool outsideLeft = (x == lo) != chart_->xAxis->rangeReversed();
            box->topLeft->setCoords(outsideLeft ? -15 : 0, -40);
            box->bottomRight->setCoords(outsideLeft ? 0 : 15, 0);
            box->setPen(QPen(colorFromRgbLow(wi.color)));
            box->setBrush(QBrush(colorFromRgbLow(wi.color), Qt::BDiagPattern));
        }
    }
}

void GraphFrame::drawLabels() {
    const GraphOptions& o = model_.options;
    labels_.clear();
    const bool any = (o.captionShow && o.captionType > 0) || o.showName || o.showFolder;
    if (!any)
        return;
    for (int i = 0; i < model_.count(); ++i)
        labels_.push_back(qs(model_.labelText(model_.info(i))));
    chart_->replot(QCustomPlot::rpImmediateRefresh);
    if (chart_->axisRect()->width() <= 250)
        return;
    QFont bold = font();
    bold.setBold(true);
    std::vector<QCPItemText*> texts;
    for (int i = 0; i < model_.count(); ++i) {
        const GraphWaveInfo& wi = model_.info(i);
        const std::optional<std::pair<double, double>> at = model_.labelAnchor(wi);
        if (!at || !wi.leftOut.empty())
            continue;
        auto* anchor = new QCPItemTracer(chart_);
        anchor->setStyle(QCPItemTracer::tsNone);
        anchor->position->setCoords(at->first, at->second);
        auto* text = new QCPItemText(chart_);
        text->position->setParentAnchor(anchor->position);
        text->setText(labels_[i]);
        text->setFont(bold);
        if (o.labelAlign) {
            text->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
            text->position->setCoords(5, 5);
        } else {
            text->setPositionAlignment(Qt::AlignRight | Qt::AlignTop);
            text->position->setCoords(-5, 5);
        }
        if (o.labelBckFill) {
            text->setBrush(light(wi.color));
            text->setColor(Qt::black);
            text->setPadding(QMargins(2, 1, 2, 1));
        } else {
            text->setColor(colorFromRgbLow(wi.color));
        }
        texts.push_back(text);
    }
    keepInsidePlot(texts);
}

void GraphFrame::keepInsidePlot(const std::vector<QCPItemText*>& texts) {
    if (texts.empty())
        return;
    // A label at a peak near the plot's edge is moved in by as much as it sticks out.
    chart_->replot(QCustomPlot::rpImmediateRefresh);
    const QRectF plot = chart_->axisRect()->rect();
    for (QCPItemText* text : texts) {
        const QRectF box = QRectF(text->topLeft->pixelPosition(), text->bottomRight->pixelPosition()).normalized();
        double dx = 0, dy = 0;
        if (box.width() < plot.width()) {
            if (box.left() < plot.left())
                dx = plot.left() - box.left();
            else if (box.right() > plot.right())
                dx = plot.right() - box.right();
        }
        if (box.height() < plot.height()) {
            if (box.top() < plot.top())
                dy = plot.top() - box.top();
            else if (box.bottom() > plot.bottom())
                dy = plot.bottom() - box.bottom();
        }
        if (dx != 0 || dy != 0)
            text->position->setPixelPosition(text->position->pixelPosition() + QPointF(dx, dy));
    }
}

void GraphFrame::showAll() {
    rescaleToData(*chart_);
}

QStringList GraphFrame::labelTexts() const {
    return labels_;
}


// --- mouse -----------------------------------------------------------------------------------------

void GraphFrame::updateReadout(double x, double y) {
    const bool relative = !std::isnan(markX_);
    auto text = [](double v) { return std::isnan(v) ? QStringLiteral("?") : qs(formatGeneral(v, 6)); };
    readoutX_->setText((relative ? QStringLiteral(" dX = ") : QStringLiteral(" X = ")) +
                       text(relative ? x - markX_ : x));
    readoutY_->setText((relative ? QStringLiteral(" dY = ") : QStringLiteral(" Y = ")) +
                       text(relative ? y - markY_ : y));
    readoutX_->setStyleSheet(relative ? QStringLiteral("background: yellow") : QStringLiteral("background: #87CEEB"));
    readoutY_->setStyleSheet(relative ? QStringLiteral("background: red") : QStringLiteral("background: #98FB98"));
}

int GraphFrame::spectrumAt(const QPointF& pos) const {
    for (int i = 0; i < int(mainGraphOf_.size()); ++i) {
        const int g = mainGraphOf_[std::size_t(i)];
        if (g < 0 || g >= chart_->graphCount() || !chart_->graph(g)->visible())
            continue;
        const double d = chart_->graph(g)->selectTest(pos, false);
        if (d >= 0 && d < 5)
            return i;
    }
    return -1;
}

bool GraphFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched != chart_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ContextMenu: {
        auto* e = static_cast<QContextMenuEvent*>(event);
        const int spectrum = spectrumAt(QPointF(e->pos()));
        if (spectrum >= 0 && model_.info(spectrum).item) {
            curveMenu(e->globalPos(), spectrum);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPointF p = e->position();
        if (e->button() == Qt::MiddleButton ||
            (e->buttons() & Qt::LeftButton && e->buttons() & Qt::RightButton)) {
            // Relative measuring from the pointed position, or back to absolute.
            if (std::isnan(markX_)) {
                markX_ = chart_->xAxis->pixelToCoord(p.x());
                markY_ = chart_->yAxis->pixelToCoord(p.y());
            } else {
                markX_ = markY_ = std::nan("");
            }
            updateReadout(chart_->xAxis->pixelToCoord(p.x()), chart_->yAxis->pixelToCoord(p.y()));
            return true;
        }
        if (e->button() == Qt::LeftButton && (e->modifiers() & Qt::ControlModifier) && model_.options.showRange) {
            const double p1 = chart_->xAxis->coordToPixel(model_.x1), p2 = chart_->xAxis->coordToPixel(model_.x2);
            drag_ = std::fabs(p.x() - p2) <= 10 ? 2 : std::fabs(p.x() - p1) <= 10 ? 1 : 0;
            if (drag_)
                return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        const double x = chart_->xAxis->pixelToCoord(e->position().x());
        const double y = chart_->yAxis->pixelToCoord(e->position().y());
        updateReadout(x, y);
        if (drag_) {
            // The first border only while below the second, the second only while above the first.
            if (drag_ == 1 && x < model_.x2)
                model_.x1 = x;
            else if (drag_ == 2 && x > model_.x1)
                model_.x2 = x;
            draw(false);
            return true;
        }
        if (!crossV_) {
            crossV_ = new QCPItemStraightLine(chart_);
            crossH_ = new QCPItemStraightLine(chart_);
            for (QCPItemStraightLine* l : {crossV_, crossH_})
                l->setPen(QPen(Qt::gray, 1, Qt::DotLine));
        }
        crossV_->point1->setCoords(x, 0);
        crossV_->point2->setCoords(x, 1);
        crossH_->point1->setCoords(0, y);
        crossH_->point2->setCoords(1, y);
        chart_->replot(QCustomPlot::rpQueuedReplot);
        break;
    }
    case QEvent::MouseButtonRelease:
        if (drag_) {
            drag_ = 0;
            optionsChanged(true);
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void GraphFrame::curveMenu(const QPoint& pos, int spectrum) {
    TExperimentItem* item = model_.info(spectrum).item;
    QMenu menu(this);
    menu.addAction(host_.itemPath ? qs(host_.itemPath(*item)) : qs(item->Title))->setEnabled(false);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Select Region"), this, [this, item] {
        if (host_.selectItem)
            host_.selectItem(item, true);
    });
    menu.addAction(QStringLiteral("Deselect Region"), this, [this, item] {
        if (host_.selectItem)
            host_.selectItem(item, false);
    });
    menu.exec(pos);
}

// --- menu commands ---------------------------------------------------------------------------------

bool GraphFrame::exportData() {
    TDataExporter exporter;
    addWavesFromChart(exporter, *chart_);
    exporter.reverseAxis = chart_->xAxis->rangeReversed();
    for (int i = 0; i < model_.count() && i < labels_.size(); ++i) {
        const std::optional<std::pair<double, double>> at = model_.labelAnchor(model_.info(i));
        if (!at)
            continue;
        exporter.labels.push_back(
            TLabelInfo{labels_[i].toStdString(), std::int32_t(model_.info(i).color), at->first, at->second});
    }
    if (exporter.count() == 0)
        return false;
    return exportInteractively(exporter, this);
}

void GraphFrame::copyMultiviewItem() {
    TExperimentChart chart;
    chart.Title = "Untitled Chart";
    for (TXPSRegion* r : model_.regions())
        chart.curves.push_back(host_.itemPath ? host_.itemPath(*r) : r->path());
    chart.graphOptions.clear();
    for (const auto& [key, value] : model_.options.save())
        chart.graphOptions.push_back(key + "=" + value);
    StringList section;
    chart.saveToStringList(section);
    QString text;
    for (const std::string& line : section)
        text += qs(line) + QStringLiteral("\r\n");
    QApplication::clipboard()->setText(text);
}

void GraphFrame::exportCaptions() {
    showStringList(this, QStringLiteral("Tree"), labels_, {});
}

void GraphFrame::copyRangeToRegions() {
    const double lo = model_.x1, hi = model_.x2;
    // A graph without a document's history to run the change in changes nothing.
    if (host_.setDataRange)
        for (TXPSRegion* r : model_.regions())
            host_.setDataRange(*r, lo, hi, "Range copied from the graph");
    redraw(false);
}

void GraphFrame::setToolBarsVisible(bool on) {
    toolBar_->setVisible(on);
    toolBar2_->setVisible(on);
}

bool GraphFrame::toolBarsVisible() const {
    return !toolBar_->isHidden();
}

} // namespace ordexa
