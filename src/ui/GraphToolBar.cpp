/*
 * Builds the graph view's two tool bars and their drop-down menus, and turns each click into a
 * change of the model's GraphOptions (or range) followed by frame_.optionsChanged or
 * frame_.redraw. build must run once after construction: it stores the chart that Copy and the
 * range menu use and creates the readout labels that showReadout writes to. Every switch made by
 * toggle is kept in actions_ and every menu made by newMenu in menus_, and that is how action()
 * and syncControls find controls by option key or caption. Menus with one-of-many entries
 * recompute their check marks in aboutToShow each time they open.
 */
#include "ui/GraphToolBar.h"

#include "data/ExperimentChart.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "ui/ChartTools.h"
#include "ui/GraphFrame.h"
#include "ui/SaveFileQuestion.h"
#include "ui/TextWindow.h"
#include "ui/logic/GraphModel.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHash>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <cmath>

namespace ordexa {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// The texts of the tool-bar buttons whose captions are too long for a button.
QString shortCaption(const QString& key) {
    // Built once, on the first call; the keys are the option keys that build passes to toggle.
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
    // A key not in the table gives an empty string, which toggle takes as "keep the full caption
    // on the button".
    return texts.value(key);
}

} // namespace

// The bars, the actions and this object itself are all children of the frame, so Qt deletes them
// with it.
GraphToolBar::GraphToolBar(GraphFrame& frame, GraphModel& model, const GraphFrameHost& host, QVBoxLayout& layout)
    : QObject(&frame), frame_(frame), model_(model), host_(host) {
    // Two rows: the switches do not fit beside the chart in one.
    toolBar_ = new QToolBar(&frame);
    toolBar2_ = new QToolBar(&frame);
    // What does not fit beside the others goes under the bar's "»" button (which needs an icon of
    // normal size to be seen).
    for (QToolBar* bar : {toolBar_, toolBar2_}) {
        // In text-only style a button shows the action's iconText, which is where the short
        // captions from shortCaption appear.
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // The layout stacks the bars in this order, so toolBar_ is the upper row.
        layout.addWidget(bar);
    }
}

// Only menus made here are searched by action(); a menu created some other way would be invisible
// to action() and syncControls.
QMenu* GraphToolBar::newMenu() {
    auto* menu = new QMenu(&frame_);
    menus_.push_back(menu);
    return menu;
}

void GraphToolBar::setVisible(bool on) {
    toolBar_->setVisible(on);
    toolBar2_->setVisible(on);
}

bool GraphToolBar::isVisible() const {
    // Reads only the first bar, which works because setVisible always changes both together;
    // isHidden reports an explicit hide, not whether a parent is shown.
    return !toolBar_->isHidden();
}

// --- tool bar --------------------------------------------------------------------------------------

QAction* GraphToolBar::toggle(const QString& key, const QString& caption, bool* option, bool backgrounds) {
    auto* a = new QAction(caption, &frame_);
    // The object name is the option key that action() and syncControls look for.
    a->setObjectName(key);
    a->setCheckable(true);
    a->setToolTip(caption);
    // For keys in the short-caption table the button shows the short text, while the tooltip keeps
    // the full caption.
    if (const QString brief = shortCaption(key); !brief.isEmpty())
        a->setIconText(brief);
    // triggered fires on user clicks but not on setChecked, so syncControls never writes back into
    // the options through here. `option` points into model_.options and is written directly.
    connect(a, &QAction::triggered, this, [this, option, backgrounds](bool on) {
        *option = on;
        frame_.optionsChanged(backgrounds);
    });
    actions_.push_back(a);
    return a;
}

// Switches and tool-bar commands match by object name or caption; menu entries match by caption
// only. The first match wins, so a toggle placed in a menu is found through actions_ before its
// menu is searched.
QAction* GraphToolBar::action(const QString& name) const {
    for (QAction* a : actions_)
        if (a->objectName() == name || a->text() == name)
            return a;
    for (QMenu* m : menus_)
        for (QAction* a : m->actions())
            if (a->text() == name)
                return a;
    return nullptr;
}

// Order matters: the readouts come first, then Menu, Export and Copy, then the switches of the
// first row; from the `bar = toolBar2_` line on, everything goes into the second row.
void GraphToolBar::build(QCustomPlot& chart) {
    chart_ = &chart;
    GraphOptions& o = model_.options;
    readoutX_ = new QLabel(QStringLiteral(" X = ?"), toolBar_);
    readoutY_ = new QLabel(QStringLiteral(" Y = ?"), toolBar_);
    for (QLabel* l : {readoutX_, readoutY_}) {
        // The minimum width keeps a short text such as " X = ?" from shrinking the label.
        l->setMinimumWidth(110);
        l->setAutoFillBackground(true);
        l->setToolTip(QStringLiteral(
            "Press middle or left+right mouse button inside the graph to change abs./rel. measuring"));
        toolBar_->addWidget(l);
    }
    // Four NaNs put the readouts in absolute mode with "?" as the value and the absolute colours.
    showReadout(std::nan(""), std::nan(""), std::nan(""), std::nan(""));
    // addWithMenu captures `bar` by reference, so reassigning it later moves every following
    // button to the second bar.
    QToolBar* bar = toolBar_;
    auto addWithMenu = [&bar](QAction* a, QMenu* menu) {
        auto* b = new QToolButton(bar);
        b->setDefaultAction(a);
        if (menu) {
            b->setMenu(menu);
            // A checkable switch gets a split button, where a click toggles the option and the
            // arrow opens the menu; a plain command such as Menu or Copy opens its menu on any
            // click.
            b->setPopupMode(a->isCheckable() ? QToolButton::MenuButtonPopup : QToolButton::InstantPopup);
        }
        bar->addWidget(b);
    };
    // This action has no handler and is not put in actions_; the button opens the menu on click.
    auto* menuAction = new QAction(QStringLiteral("Menu"), &frame_);
    addWithMenu(menuAction, buildMenuMenu());
    auto* exportAction = new QAction(QStringLiteral("Export ..."), &frame_);
    connect(exportAction, &QAction::triggered, this, [this] { frame_.exportData(); });
    // Kept in actions_ so action("Export ...") finds it by caption.
    actions_.push_back(exportAction);
    toolBar_->addAction(exportAction);

    QMenu* copyMenu = newMenu();
    connect(copyMenu->addAction(QStringLiteral("Copy to clipboard as Bitmap")), &QAction::triggered, this,
            [this] { copyChartImage(*chart_); });
    // Both metafile entries run the same SVG copy.
    auto copySvg = [this] { copyChartSvg(*chart_, QStringLiteral("Graph")); };
    connect(copyMenu->addAction(QStringLiteral("Copy to clipboard as Metafile")), &QAction::triggered, this, copySvg);
    connect(copyMenu->addAction(QStringLiteral("Copy to clipboard as Enhanced Metafile")), &QAction::triggered, this,
            copySvg);
    connect(copyMenu->addAction(QStringLiteral("Save to file ...")), &QAction::triggered, this, [this] {
        const QString file =
            askSaveFileName(&frame_, QStringLiteral("Save to file"), QStringLiteral("PNG (*.png);;SVG (*.svg);;PDF (*.pdf)"));
        // An empty name means the dialog was cancelled, and nothing is saved.
        if (!file.isEmpty())
            saveChartImage(*chart_, file, QStringLiteral("Graph"));
    });
    addWithMenu(new QAction(QStringLiteral("Copy"), &frame_), copyMenu);

    // Show range and Smooth pass true as optionsChanged's argument; every other switch passes
    // false.
    addWithMenu(toggle("ShowRange", QStringLiteral("Show common range"), &o.showRange, true), buildRangeMenu());
    addWithMenu(toggle("Smooth", QStringLiteral("Smooth"), &o.smooth, true), buildSmoothMenu());
    bar->addAction(toggle("Transmission", QStringLiteral("Correct to analyzer transmission function"),
                               &o.transmission, false));
    addWithMenu(toggle("BckShow", QStringLiteral("Show background"), &o.bckShow, false), buildBackgroundMenu());
    bar->addAction(toggle("ZeroOffset", QStringLiteral("Zero offset"), &o.zeroOffset, false));
    bar->addAction(toggle("BckSubtract", QStringLiteral("Subtract background"), &o.bckSubtract, false));
    // All switches and selectors below go into the second row.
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

    // Entry 0 of the caption selector means captions off: the handler sets captionShow only for
    // index > 0.
    captionType_ = new QComboBox(bar);
    for (const std::string& c : captionTypeCaptions())
        captionType_->addItem(qs(c));
    bar->addWidget(captionType_);
    // activated fires only on a user choice, not on the setCurrentIndex calls in syncControls.
    connect(captionType_, &QComboBox::activated, this, [this](int index) {
        model_.options.captionType = index;
        model_.options.captionShow = index > 0;
        frame_.optionsChanged(false);
    });
    relType_ = new QComboBox(bar);
    for (const std::string& c : relTypeCaptions())
        relType_->addItem(qs(c));
    bar->addWidget(relType_);
    connect(relType_, &QComboBox::activated, this, [this](int index) {
        model_.options.relType = index;
        frame_.optionsChanged(false);
    });
}

// The keys here must equal those given to toggle; a key with no action is skipped because action()
// returns null. setChecked does not emit triggered, so no option is written back.
void GraphToolBar::syncControls() {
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
    // Before build the selectors do not exist yet.
    if (captionType_) {
        // With captions hidden, entry 0 is shown whatever captionType holds; stored values out of
        // range are clamped, so a captionType of 7 shows entry 4 and -1 shows entry 0.
        captionType_->setCurrentIndex(o.captionShow ? std::clamp(o.captionType, 0, 4) : 0);
        relType_->setCurrentIndex(std::clamp(o.relType, 0, 5));
    }
}

QMenu* GraphToolBar::buildMenuMenu() {
    GraphOptions& o = model_.options;
    QMenu* menu = newMenu();
    menu->addAction(QStringLiteral("Copy multiview item into clipboard"), this, &GraphToolBar::copyMultiviewItem);
    QAction* fitAll = menu->addAction(QStringLiteral("Fit all items ..."), this, [this] {
        // Does nothing when the host gives no fitting callback or the model has no regions.
        if (host_.fitAllItems && !model_.regions().empty())
            host_.fitAllItems(model_.regions());
    });
    // The entry is greyed out when the host has no fitAllItems callback.
    fitAll->setEnabled(bool(host_.fitAllItems));
    QAction* setAll = menu->addAction(QStringLiteral("Set all items ..."), this, [this] {
        // The regions are passed to the host as TExperimentItem pointers.
        std::vector<TExperimentItem*> items;
        for (TXPSRegion* r : model_.regions())
            items.push_back(r);
        // Redraws only when the host reports that it changed something.
        if (host_.setAllItems && !items.empty() && host_.setAllItems(items))
            frame_.redraw(false);
    });
    setAll->setEnabled(bool(host_.setAllItems));
    menu->addSeparator();
    // These four switches live in the menu rather than on a bar; they are still registered through
    // toggle, which is why syncControls can set their checks.
    for (auto [key, caption, option] :
         {std::tuple{"CustomColors", "Use defined colors", &o.customColors},
          std::tuple{"LabelAlign", "Align labels to left", &o.labelAlign},
          std::tuple{"LabelBckFill", "Fill background of labels", &o.labelBckFill},
          std::tuple{"Grid", "Show graph grid", &o.grid}})
        menu->addAction(toggle(QLatin1String(key), QLatin1String(caption), option, false));
    menu->addSeparator();
    menu->addAction(QStringLiteral("Export captions ..."), this,
                    [this] { showStringList(&frame_, QStringLiteral("Tree"), frame_.labelTexts(), {}); });
    return menu;
}

QMenu* GraphToolBar::buildRangeMenu() {
    QMenu* menu = newMenu();
    menu->addAction(QStringLiteral("Set range by zoomed area"), this, [this] {
        // Takes the currently visible x range of the chart as the common range.
        model_.x1 = chart_->xAxis->range().lower;
        model_.x2 = chart_->xAxis->range().upper;
        frame_.optionsChanged(true);
    });
    // Builds two entries; `border` is captured by value, so each entry edits its own border.
    for (int border = 1; border <= 2; ++border) {
        menu->addAction(border == 1 ? QStringLiteral("Type 1st range border ...")
                                    : QStringLiteral("Type 2nd range border ..."),
                        this, [this, border] {
                            // The reference is taken when the entry is clicked, so the prompt
                            // shows the current value.
                            double& x = border == 1 ? model_.x1 : model_.x2;
                            // A copy, so that Cancel or unreadable text leaves the border
                            // unchanged.
                            double v = x;
                            const QString prompt = QStringLiteral("Type %1 range border (%2)")
                                                       .arg(border == 1 ? QStringLiteral("1st") : QStringLiteral("2nd"),
                                                            qs(formatGeneral(x, 6)));
                            if (askNumber(QStringLiteral("Set range border"), prompt, v)) {
                                x = v;
                                frame_.optionsChanged(true);
                            }
                        });
    }
    menu->addAction(QStringLiteral("Copy range settings to all regions"), this, &GraphToolBar::copyRangeToRegions);
    return menu;
}

QMenu* GraphToolBar::buildSmoothMenu() {
    QMenu* menu = newMenu();
    // A disabled heading at index 0; this is why aboutToShow uses all[i + 1] for the presets.
    menu->addAction(QStringLiteral("By Gaussian of width"))->setEnabled(false);
    for (double w : smoothWidths()) {
        // Choosing a preset also switches smoothing on.
        QAction* a = menu->addAction(qs(formatGeneral(w)) + QStringLiteral(" eV"), this, [this, w] {
            model_.options.smoothW = w;
            model_.options.smooth = true;
            frame_.optionsChanged(true);
        });
        a->setCheckable(true);
    }
    menu->addAction(QStringLiteral("Custom ..."), this, [this] {
        double w = model_.options.smoothW;
        // Widths of zero or below, such as 0 or -1, are refused and the old width stays.
        if (askNumber(QStringLiteral("Gaussian smooth"), QStringLiteral("Type width in eV"), w) && w > 0) {
            model_.options.smoothW = w;
            model_.options.smooth = true;
            frame_.optionsChanged(true);
        }
    });
    // Each time the menu opens, only the preset that matchingEntry picks for the current width is
    // checked; the Custom entry is never checked.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        const int match = matchingEntry(smoothWidths(), model_.options.smoothW);
        const QList<QAction*> all = menu->actions();
        for (int i = 0; i < int(smoothWidths().size()); ++i)
            all[i + 1]->setChecked(i == match);
    });
    return menu;
}

QMenu* GraphToolBar::buildBackgroundMenu() {
    QMenu* menu = newMenu();
    for (int k = 0; k < int(backgroundCaptions().size()); ++k) {
        // The entry's index is the value stored in bckType, and choosing one also turns the
        // background display on.
        QAction* a = menu->addAction(qs(backgroundCaptions()[std::size_t(k)]), this, [this, k] {
            model_.options.bckType = k;
            model_.options.bckShow = true;
            frame_.optionsChanged(true);
        });
        a->setCheckable(true);
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("Linear background - number of border points to average ..."), this, [this] {
        bool ok = false;
        // getInt limits the count to 1 through 100000; on Cancel `ok` stays false and nothing
        // changes.
        const int n = QInputDialog::getInt(&frame_, QStringLiteral("Linear background"),
                                           QStringLiteral("Type number of border points to average"),
                                           model_.options.linBckAvgLen, 1, 100000, 1, &ok);
        if (ok) {
            model_.options.linBckAvgLen = n;
            frame_.optionsChanged(true);
        }
    });
    menu->addAction(QStringLiteral("Use const. bck. for regions wider than ..."), this, [this] {
        // Any parsed number is accepted here, with no range check.
        double w = model_.options.useConstBckFor;
        if (askNumber(QStringLiteral("Constant background"), QStringLiteral("Type width in eV"), w)) {
            model_.options.useConstBckFor = w;
            frame_.optionsChanged(true);
        }
    });
    // The first four entries are the background types; they are rechecked against bckType on every
    // opening.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        const QList<QAction*> all = menu->actions();
        for (int k = 0; k < 4; ++k)
            all[k]->setChecked(k == model_.options.bckType);
    });
    return menu;
}

QMenu* GraphToolBar::buildNormalizeMenu() {
    QMenu* menu = newMenu();
    for (int k = 0; k < int(normalizeModeCaptions().size()); ++k) {
        QAction* a = menu->addAction(qs(normalizeModeCaptions()[std::size_t(k)]), this, [this, k] {
            GraphOptions& o = model_.options;
            // Mode 2 asks for both ends into copies, so cancelling either question keeps both old
            // ends.
            if (k == 2) {
                double a1 = o.normX1, a2 = o.normX2;
                if (!askNumber(QStringLiteral("Edit range"), QStringLiteral("X1"), a1) ||
                    !askNumber(QStringLiteral("Edit range"), QStringLiteral("X2"), a2))
                    return;
                o.normX1 = a1;
                o.normX2 = a2;
            } else if (k == 3) {
                // askNumber writes normX only when the text is a number, so it can be passed
                // directly.
                if (!askNumber(QStringLiteral("Edit X-value"), QStringLiteral("X-value"), o.normX))
                    return;
            } else if (k == 5) {
                if (!askNumber(QStringLiteral("Around maximum"), QStringLiteral("How many points around?"),
                               o.normAround))
                    return;
            }
            // Modes without a question are set at once; after a cancelled question the mode is not
            // changed.
            o.normalizeHow = k;
            o.normalize = true;
            frame_.optionsChanged(false);
        });
        a->setCheckable(true);
    }
    // Every entry of this menu is a mode, so an entry's index equals normalizeHow.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        const QList<QAction*> all = menu->actions();
        for (int k = 0; k < all.size(); ++k)
            all[k]->setChecked(k == model_.options.normalizeHow);
    });
    return menu;
}

QMenu* GraphToolBar::buildWaterfallMenu() {
    QMenu* menu = newMenu();
    static const char* names[] = {"Waterfall gap - tiny", "Waterfall gap - small", "Waterfall gap - normal",
                                  "Waterfall gap - large", "Waterfall gap - huge"};
    for (int k = 0; k < 5; ++k) {
        QAction* a = menu->addAction(QLatin1String(names[k]), this, [this, k] {
            GraphOptions& o = model_.options;
            const double g = waterfallGaps()[std::size_t(k)];
            // Keeps the sign, so an inverted waterfall stays inverted: with a gap of -0.5 and a
            // preset of g, the new gap is -g.
            o.gap = o.gap < 0 ? -g : g;
            o.gapAbs = false;
            o.waterfall = true;
            frame_.optionsChanged(false);
        });
        a->setCheckable(true);
    }
    menu->addAction(QStringLiteral("Custom relative gap ..."), this, [this] {
        // The prompt starts from wfLastRel when it is non-zero, else from the current gap.
        double g = model_.wfLastRel != 0 ? model_.wfLastRel : model_.options.gap;
        if (askNumber(QStringLiteral("Waterfall gap"), QStringLiteral("relative value (1=large)"), g)) {
            model_.options.gap = g;
            model_.options.gapAbs = false;
            model_.options.waterfall = true;
            frame_.optionsChanged(false);
        }
    });
    menu->addAction(QStringLiteral("Custom absolute gap ..."), this, [this] {
        double g = model_.wfLastAbs;
        if (askNumber(QStringLiteral("Waterfall gap"), QStringLiteral("absolute value"), g)) {
            model_.options.gap = g;
            model_.options.gapAbs = true;
            model_.options.waterfall = true;
            frame_.optionsChanged(false);
        }
    });
    QAction* inverted = menu->addAction(QStringLiteral("Inverted waterfall"), this, [this] {
        // Flipping the sign toggles inversion; a gap of 0 stays 0 and the entry then stays
        // unchecked.
        model_.options.gap = -model_.options.gap;
        model_.options.waterfall = true;
        frame_.optionsChanged(false);
    });
    inverted->setCheckable(true);
    // Presets are compared by absolute value and only checked for a relative gap; the Inverted
    // check follows the sign alone.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, inverted] {
        const int match = matchingEntry(waterfallGaps(), std::fabs(model_.options.gap));
        const QList<QAction*> all = menu->actions();
        for (int k = 0; k < 5; ++k)
            all[k]->setChecked(!model_.options.gapAbs && k == match);
        inverted->setChecked(model_.options.gap < 0);
    });
    return menu;
}

QMenu* GraphToolBar::buildFolderMenu() {
    QMenu* menu = newMenu();
    // The entry's index is the value stored in showFolderHow.
    const char* names[] = {"Full title", "Identifier", "Caption", "Full path"};
    for (int k = 0; k < 4; ++k) {
        QAction* a = menu->addAction(QLatin1String(names[k]), this, [this, k] {
            model_.options.showFolderHow = k;
            model_.options.showFolder = true;
            frame_.optionsChanged(false);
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

// The dialog is pre-filled with the current value as formatGeneral writes it.
bool GraphToolBar::askNumber(const QString& title, const QString& prompt, double& value) {
    bool ok = false;
    const QString text = QInputDialog::getText(&frame_, title, prompt, QLineEdit::Normal,
                                               qs(formatGeneral(value, 6)), &ok);
    double v = 0;
    // A text that is no number keeps the value.
    if (!ok || !tryParseDouble(text.toStdString(), v))
        return false;
    // The value is written only on OK and a successful parse, so callers may pass an option field
    // directly.
    value = v;
    return true;
}

// --- readouts and menu commands ------------------------------------------------------------------

void GraphToolBar::showReadout(double x, double y, double markX, double markY) {
    // Relative mode depends on markX alone; if markY is NaN, the Y readout shows "?" because y -
    // NaN is NaN. For example, x = 5 and markX = 3 shows " dX = 2".
    const bool relative = !std::isnan(markX);
    auto text = [](double v) { return std::isnan(v) ? QStringLiteral("?") : qs(formatGeneral(v, 6)); };
    readoutX_->setText((relative ? QStringLiteral(" dX = ") : QStringLiteral(" X = ")) +
                       text(relative ? x - markX : x));
    readoutY_->setText((relative ? QStringLiteral(" dY = ") : QStringLiteral(" Y = ")) +
                       text(relative ? y - markY : y));
    // Yellow and red mark relative measuring; sky blue and pale green mark absolute readings.
    readoutX_->setStyleSheet(relative ? QStringLiteral("background: yellow") : QStringLiteral("background: #87CEEB"));
    readoutY_->setStyleSheet(relative ? QStringLiteral("background: red") : QStringLiteral("background: #98FB98"));
}

// Puts on the clipboard a chart item made of the regions' paths and the current options as
// "key=value" lines, in the chart's saved text form.
void GraphToolBar::copyMultiviewItem() {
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

void GraphToolBar::copyRangeToRegions() {
    const double lo = model_.x1, hi = model_.x2;
    // A graph without a document's history to run the change in changes nothing.
    if (host_.setDataRange)
        for (TXPSRegion* r : model_.regions())
            host_.setDataRange(*r, lo, hi, "Range copied from the graph");
    // Redraws even when the host has no setDataRange and no region was changed.
    frame_.redraw(false);
}

} // namespace ordexa
