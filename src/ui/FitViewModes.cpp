// The fit view over several regions (scroll bar, Fit all, copying and deleting fits, parameter
// waves), and its files: fit settings and the exported graph.
#include "ui/FitView.h"

#include "data/XPSRegion.h"
#include "fitting/ExpressionManager.h"
#include "fitting/MultiPeakCurve.h"
#include "formats/DataExporter.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/Progress.h"
#include "ui/ExportDialogs.h"
#include "ui/FitCharts.h"
#include "ui/RegionViewHost.h"
#include "workspace/Workspace.h"

#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ordexa {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// A resizable OK/Cancel list of check boxes, buttons on top; `checks` presets and receives the ticks.
bool showCheckList(QWidget* parent, const QString& title, const QStringList& items, std::vector<bool>& checks) {
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setMinimumWidth(500);
    auto* layout = new QVBoxLayout(&dialog);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    auto* list = new QListWidget;
    for (int i = 0; i < items.size(); ++i) {
        auto* item = new QListWidgetItem(items[i], list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(std::size_t(i) < checks.size() && checks[std::size_t(i)] ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(list, 1);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    checks.resize(std::max<std::size_t>(checks.size(), std::size_t(items.size())));
    for (int i = 0; i < items.size(); ++i)
        checks[std::size_t(i)] = list->item(i)->checkState() == Qt::Checked;
    return true;
}

} // namespace

// Builds the strip for several regions: the menu button, the Fit all button, the region scroll bar
// and its label. It stays hidden until assignRegions shows it. The menu button goes into
// fitDisabled_ with the view's other fit-sensitive widgets.
void FitView::buildRegionBar(QVBoxLayout* layout) {
    regionBar_ = new QWidget(this);
    auto* bar = new QHBoxLayout(regionBar_);
    bar->setContentsMargins(0, 0, 0, 0);
    auto* menu = new QToolButton(regionBar_);
    menu->setText(QStringLiteral("Menu"));
    connect(menu, &QToolButton::clicked, this, [this] { regionMenu(); });
    bar->addWidget(menu);
    fitDisabled_.push_back(menu);
    fitAllButton_ = new QToolButton(regionBar_);
    fitAllButton_->setText(QStringLiteral("Fit all"));
    // While the Fit all loop runs, the same button calls stopFit instead of starting a second
    // loop.
    connect(fitAllButton_, &QToolButton::clicked, this, [this] {
        if (fitAllRunning_)
            stopFit();
        else
            fitAll();
    });
    bar->addWidget(fitAllButton_);
    regionScroll_ = new QScrollBar(Qt::Horizontal, regionBar_);
    // The scroll bar's value is the 0-based index into regions_. Value changes made by the code
    // itself happen under loading_, so they do not call selectRegion again.
    connect(regionScroll_, &QScrollBar::valueChanged, this, [this](int v) {
        if (!loading_)
            selectRegion(v);
    });
    bar->addWidget(regionScroll_, 1);
    regionLabel_ = new QLabel(QStringLiteral("No waves"), regionBar_);
    regionLabel_->setMinimumWidth(220);
    bar->addWidget(regionLabel_);
    layout->addWidget(regionBar_);
    regionBar_->hide();
}

void FitView::assignRegions(std::vector<TXPSRegion*> regions) {
    // While a fit runs, a new list is refused and the current one stays bound.
    if (fitting())
        return;
    // Null regions and regions the host reports as locked are dropped first, so every later index
    // refers to a usable region.
    std::erase_if(regions, [this](TXPSRegion* r) { return !r || host_.isLocked(*r); });
    // The old regions lose their "index" and "i" variables before the list is replaced.
    releaseRegions();
    regions_ = std::move(regions);
    regionBar_->show();
    // Expressions may use the region's 1-based place in the list.
    for (TXPSRegion* r : regions_) {
        // Both names are bound to the address of regIndex_, so an expression reads whatever value
        // regIndex_ holds when it is evaluated. For example, region 3 of a list sees 3 once
        // selectRegion(2) has run.
        r->fitcurve.evaluator->addVarSafeDouble("index", &regIndex_);
        r->fitcurve.evaluator->addVarSafeDouble("i", &regIndex_);
    }
    loading_ = true;
    // With an empty list the range is 0..0. loading_ keeps these two calls from selecting a region
    // before the empty case is handled.
    regionScroll_->setRange(0, std::max(0, int(regions_.size()) - 1));
    regionScroll_->setValue(0);
    loading_ = false;
    if (regions_.empty()) {
        bind(nullptr);
        regionLabel_->setText(QStringLiteral("No waves"));
        return;
    }
    // The scroll bar is already at 0, so selectRegion only binds the region and writes its label.
    selectRegion(0);
}

void FitView::releaseRegions() {
    // The regions' expressions must not keep reading this view's index once it lets go of them.
    for (TXPSRegion* r : regions_) {
        r->fitcurve.evaluator->removeVar("index");
        r->fitcurve.evaluator->removeVar("i");
    }
    regions_.clear();
}

void FitView::selectRegion(int index) {
    // Out-of-range indices, including any index on an empty list, are ignored.
    if (index < 0 || index >= int(regions_.size()))
        return;
    if (regionScroll_->value() != index) {
        loading_ = true;
        regionScroll_->setValue(index);
        loading_ = false;
    }
    // regIndex_ is 1-based: index 0 gives 1.
    regIndex_ = index + 1;
    bind(regions_[std::size_t(index)]);
    showRegionLabel();
}

void FitView::showRegionLabel() {
    const int p = regionScroll_->value();
    // Produces labels such as "2/5 : [parent title] / region title". The bracketed part appears
    // only when the region has a parent.
    QString label = QString::asprintf("%d/%d", p + 1, int(regions_.size())) + QStringLiteral(" : ");
    if (region_ && region_->parent())
        label += QStringLiteral("[") + q(region_->parent()->Title) + QStringLiteral("] / ");
    if (region_)
        label += q(region_->Title);
    regionLabel_->setText(label);
    regionLabel_->setToolTip(QStringLiteral("Selected region: ") + label);
}

// Fits each region in list order, each on the worker thread. The loop waits in a nested event
// loop, so the window stays responsive and STOP can set stopAll_. Regions without data, or whose
// run does not start, are skipped. If the generation changes (the view lets go of its regions),
// the loop ends.
void FitView::fitAll() {
    if (regions_.empty() || fitting())
        return;
    fitAllRunning_ = true;
    stopAll_ = false;
    updateEnabled();
    const unsigned generation = generation_;
    for (int i = 0; i < int(regions_.size()) && !stopAll_ && generation == generation_; ++i) {
        selectRegion(i);
        if (!logic_.hasData())
            continue;
        if (!startFit())
            continue;
        updateEnabled();
        // fitPending_ stays true until the run's result arrives. Each pass waits at most 200 ms
        // for events before checking again.
        while (fitPending_ && generation == generation_)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 200);
    }
    // After a generation change the flags are left as they are, because the view has already let
    // go.
    if (generation == generation_) {
        fitAllRunning_ = false;
        updateEnabled();
    }
}

// --- the region menu -------------------------------------------------------------------------------------

void FitView::regionMenu() {
    // Grid rows are 1-based for coefficients here: row r is coefficient r-1. With no model or no
    // row above 0, the preset expression is empty.
    QMenu menu(this);
    const std::string selected = logic_.model() && selectedRow() > 0
                                     ? logic_.model()->getCoefExp(selectedRow() - 1)
                                     : std::string();
    menu.addAction(QStringLiteral("Export selected parameter ..."), this,
                   [this, selected] { exportExpressions(q(selected)); });
    menu.addAction(QStringLiteral("Export all parameters ..."), this, [this] {
        QStringList all;
        if (logic_.model())
            for (int g = 0; g < logic_.model()->coefCount; ++g)
                all << q(logic_.model()->getCoefExp(g));
        exportExpressions(all.join(QLatin1Char('\n')));
    });
    // expexp_ holds the text last accepted in the export dialog, so this entry presets it again.
    menu.addAction(QStringLiteral("Export custom expression ..."), this, [this] { exportExpressions(expexp_); });
    menu.addAction(QStringLiteral("Copy values to other regions ..."), this, [this] { copyValuesToRegions(); });
    menu.addAction(QStringLiteral("Copy fits to other regions ..."), this, [this] { copyFitsToRegions(); });
    menu.addAction(QStringLiteral("Delete fits ..."), this, [this] { deleteFits(); });
    menu.exec(QCursor::pos());
}

// Evaluates one expression in every region, with regIndex_ set to that region's 1-based place,
// giving (place, value) pairs. For 3 regions the x values are 1, 2, 3. A region whose evaluation
// throws contributes 0. regIndex_ is restored afterwards, so the bound region's expressions see
// their own index again.
std::vector<std::pair<double, double>> FitView::parameterValues(const std::string& expression) {
    std::vector<std::pair<double, double>> values;
    const double saved = regIndex_;
    for (std::size_t i = 0; i < regions_.size(); ++i) {
        TXPSRegion& r = *regions_[i];
        regIndex_ = double(i + 1);
        double v = 0;
        try {
            v = r.fitcurve.evaluateExpression(expression);
        } catch (const EOrdexaError&) {
            v = 0;
        }
        values.emplace_back(double(i + 1), v);
    }
    regIndex_ = saved;
    return values;
}

void FitView::exportExpressions(const QString& preset) {
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Export fit expressions"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new QPlainTextEdit(preset);
    layout->addWidget(edit, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The accepted text is kept even when nothing is exported.
    expexp_ = edit->toPlainText();
    TDataExporter exporter;
    exporter.prefix = "Fit_";
    // Each non-empty line becomes one wave named by its expression, with region places as x and
    // values as y. A wave with no points, as with an empty region list, is not added.
    for (const QString& line : expexp_.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const std::string expression = line.trimmed().toStdString();
        if (expression.empty())
            continue;
        TWave w;
        for (const auto& [x, y] : parameterValues(expression))
            w.add(x, y);
        if (w.N() == 0)
            continue;
        const int i = exporter.addWave(&w, expression);
        exporter.formats[std::size_t(i)].width = 2;
        exporter.formats[std::size_t(i)].mode = 3;
    }
    if (exporter.count() > 0)
        exportInteractively(exporter, this);
}

// Three dialogs in turn: the parameters, the properties and the destination regions. Cancelling
// any of them copies nothing. The presets are the selected coefficient, the property of the grid's
// current column, and every other region that already has peaks.
void FitView::copyValuesToRegions() {
    TMultiPeakCurve* model = logic_.model();
    if (!model || regions_.empty())
        return;
    QStringList names;
    std::vector<bool> prms;
    for (int g = 0; g < model->coefCount; ++g) {
        names << q(model->getCoefExp(g));
        prms.push_back(g == selectedRow() - 1);
    }
    if (!showCheckList(this, QStringLiteral("Select parameter to copy"), names, prms))
        return;
    std::vector<bool> props(5, false);
    const int column = grid_->currentColumn();
    // Maps the grid column to its place in the property list: Fix gives 1, Min 2, Max 3,
    // Expression 4, and any other column gives Value (0).
    const int prop = column == TFitLogic::colFix ? 1 : column == TFitLogic::colMin ? 2 : column == TFitLogic::colMax ? 3
                     : column == TFitLogic::colExpression                           ? 4
                                                                                    : 0;
    props[std::size_t(prop)] = true;
    if (!showCheckList(this, QStringLiteral("Select properties to copy"),
                       QString::fromLatin1("Value, Fixxing, Min, Max, Expression").split(QStringLiteral(", ")), props))
        return;
    QStringList regionNames;
    std::vector<bool> regs;
    for (TXPSRegion* r : regions_) {
        regionNames << q(r->Title);
        regs.push_back(r != region_ && r->fitcurve.peakCount() > 0);
    }
    if (!showCheckList(this, QStringLiteral("Select destination regions"), regionNames, regs))
        return;
    copyPrms(prms, props, regs);
}

// Turns the ticked properties into FitValuePart bits in list order. For example, Value and
// Expression ticked gives fitValue | fitExpression. The workspace then copies the ticked
// coefficients into the chosen regions inside host_.runAction, keyed to the first target. The
// lambda reports success only when at least one value was copied.
void FitView::copyPrms(const std::vector<bool>& prms, const std::vector<bool>& props, const std::vector<bool>& regs) {
    TMultiPeakCurve* model = logic_.model();
    if (!model)
        return;
    // Treats ticks beyond the end of a vector as unticked, so lists shorter than expected do no
    // harm.
    auto on = [](const std::vector<bool>& v, std::size_t i) { return i < v.size() && v[i]; };
    // The check list's order: Value, Fixing, Min, Max, Expression.
    static constexpr FitValuePart listed[] = {fitValue, fitFixed, fitLower, fitUpper, fitExpression};
    unsigned parts = 0;
    for (std::size_t i = 0; i < std::size(listed); ++i)
        if (on(props, i))
            parts |= listed[i];
    const std::vector<TXPSRegion*> targets = chosenRegions(regs);
    if (targets.empty())
        return;
    host_.runAction(*targets.front(),
                    [&] { return host_.workspace().copyFitValues(*model, prms, parts, targets) > 0; });
    // Every target is redrawn, whatever count the copy returned.
    for (TXPSRegion* r : targets)
        emit sourceChanged(r);
}

// Returns the ticked regions in list order. The bound region is left out even if ticked, and ticks
// past the end of regions_ are ignored.
std::vector<TXPSRegion*> FitView::chosenRegions(const std::vector<bool>& regs) const {
    std::vector<TXPSRegion*> chosen;
    for (std::size_t k = 0; k < regions_.size() && k < regs.size(); ++k)
        if (regs[k] && regions_[k] != region_)
            chosen.push_back(regions_[k]);
    return chosen;
}

void FitView::copyFitsToRegions() {
    TMultiPeakCurve* model = logic_.model();
    if (!model || regions_.empty())
        return;
    QStringList names;
    std::vector<bool> regs;
    for (TXPSRegion* r : regions_) {
        names << q(r->Title);
        // Unlike copying values, the preset ticks only regions without peaks, so existing fits are
        // not overwritten by default.
        regs.push_back(r != region_ && r->fitcurve.peakCount() == 0);
    }
    if (!showCheckList(this, QStringLiteral("Select destination regions"), names, regs))
        return;
    copyFits(regs);
}

// The whole model of the bound region goes to each target through the workspace, inside one
// host_.runAction keyed to the first target.
void FitView::copyFits(const std::vector<bool>& regs) {
    TMultiPeakCurve* model = logic_.model();
    const std::vector<TXPSRegion*> targets = chosenRegions(regs);
    if (!model || targets.empty())
        return;
    host_.runAction(*targets.front(), [&] { return host_.workspace().copyFit(*model, targets) > 0; });
    for (TXPSRegion* r : targets)
        emit sourceChanged(r);
}

void FitView::deleteFits() {
    QStringList names;
    std::vector<bool> regs;
    for (TXPSRegion* r : regions_) {
        names << q(r->Title);
        // Every region with peaks is preset, the bound region included, since deleting its own fit
        // is allowed.
        regs.push_back(r->fitcurve.peakCount() > 0);
    }
    if (!showCheckList(this, QStringLiteral("Select regions where fits should be deleted"), names, regs))
        return;
    std::vector<TXPSRegion*> targets;
    for (std::size_t k = 0; k < regions_.size() && k < regs.size(); ++k)
        if (regs[k])
            targets.push_back(regions_[k]);
    if (targets.empty())
        return;
    host_.runAction(*targets.front(), [&] { return host_.workspace().deleteFits(targets) > 0; });
    for (TXPSRegion* r : targets)
        emit sourceChanged(r);
    // The bound region is bound again, so the logic and grid show its model after a possible
    // deletion.
    if (region_)
        bind(region_);
}

// --- files -----------------------------------------------------------------------------------------------

bool FitView::saveSettings(const QString& file) {
    // Without a model there is nothing to write. A write error is shown to the user, and the call
    // returns false.
    if (!logic_.model())
        return false;
    try {
        saveFitSettings(std::filesystem::path(file.toStdString()), *logic_.model());
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
        return false;
    }
    return true;
}

bool FitView::loadSettings(const QString& file, bool merge) {
    // Refused without a model or source spectrum, or while a fit runs. The worker would otherwise
    // keep fitting a model the file replaces.
    if (!logic_.model() || !logic_.source() || fitting())
        return false;
    TXPSRegion& region = *region_;
    TWave& spectrum = *logic_.source();
    // The workspace loads the file into the region against the spectrum now fitted. merge is
    // passed through unchanged. If runAction reports failure, nothing is refreshed.
    if (!host_.runAction(region, [&] {
            host_.workspace().loadFitSettings(region, spectrum, std::filesystem::path(file.toStdString()), merge);
            return true;
        }))
        return false;
    // The region's model was changed under the logic, so it binds to it again before the grid and
    // charts redraw.
    logic_.rebind();
    emit sourceChanged(region_);
    refreshAll();
    return true;
}

void FitView::exportGraph() {
    TMultiPeakCurve* model = logic_.model();
    // With no model or no peaks there is nothing to export, and no dialog opens.
    if (!model || model->peakCount() == 0)
        return;
    charts_->exportCurves(this);
}

} // namespace ordexa
