/*
 * Drives the fit window over a list of regions: a scroll bar picks the region the view binds, Fit
 * all hands the list to the workspace's fitRegions on a std::jthread, and a menu exports, copies
 * or deletes fits through the workspace. The worker reports through a TRegionsFitWatch that
 * carries owner_, the GUI thread's side of the hand-over. Each step goes into a latest-value slot
 * and is drawn by a single-shot timer, so only the newest step of a burst reaches the view. The
 * run's end comes back as a queued call tagged with the run's number, which fitAllFinished
 * compares with run_. assign, release and the destructor each call finishRun before they change
 * the list or its place variables.
 */
#include "ui/FitRegionList.h"

#include "data/RegionFit.h"
#include "data/XPSRegion.h"
#include "fitting/Fit.h"
#include "fitting/FitMethod.h"
#include "fitting/MultiPeakCurve.h"
#include "formats/DataExporter.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/Progress.h"
#include "ui/ExportDialogs.h"
#include "ui/FitView.h"
#include "ui/QtGuiThread.h"
#include "ui/RegionViewHost.h"
#include "workspace/Workspace.h"

#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>

namespace ordexa {

namespace {

// fromStdString reads the bytes as UTF-8.
QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// A resizable OK/Cancel list of check boxes, buttons on top; `checks` presets and receives the ticks.
bool showCheckList(QWidget* parent, const QString& title, const QStringList& items,
                   std::vector<bool>& checks) {
    // The dialog lives on the stack; the layout, buttons and list are its children, so they go
    // with it on return.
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
        // A box starts ticked only where `checks` has an entry that is true; items beyond its end
        // start unticked.
        item->setCheckState(std::size_t(i) < checks.size() && checks[std::size_t(i)] ? Qt::Checked
                                                                                     : Qt::Unchecked);
    }
    layout->addWidget(list, 1);
    // On Cancel `checks` is left exactly as it came in.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Grown, never shrunk: 3 presets and 5 items give 5 entries, while 7 presets and 5 items keep
    // entries 5 and 6 as they were.
    checks.resize(std::max<std::size_t>(checks.size(), std::size_t(items.size())));
    for (int i = 0; i < items.size(); ++i)
        checks[std::size_t(i)] = list->item(i)->checkState() == Qt::Checked;
    return true;
}

// "converged, χ² = ..., 8 steps", as the log of a single fit says it.
QString resultText(const TFitResult& result) {
    // Indexed by the outcome's integer value, so the order must follow that enumeration; the first
    // entry is the empty text.
    static const char* const outcomes[] = {"", "converged", "zero cost", "step limit", "stopped", "failed"};
    QString chi;
    // With an uncertainty estimate both χ² and reduced χ² are shown, otherwise only the fit's own
    // χ².
    if (result.uncertainty)
        chi = QStringLiteral("χ² = ") + q(formatGeneral(result.uncertainty->chi2, 6)) +
              QStringLiteral("  reduced χ² = ") + q(formatGeneral(result.uncertainty->reducedChi2, 6));
    else
        chi = QStringLiteral("χ² = ") + q(formatGeneral(result.chi2, 6));
    return QString::fromLatin1(outcomes[int(result.outcome)]) + QStringLiteral(", ") + chi + QStringLiteral(", ") +
           QString::number(result.steps) + QStringLiteral(" steps");
}

// The regions' place in the list, as their models' expressions read it.
constexpr const char* kPlaceNames[] = {"index", "i"};

} // namespace

FitRegionList::FitRegionList(FitView& view, IRegionViewHost& host)
    : QObject(&view), view_(view), host_(host) {
    bar_ = new QWidget(&view);
    auto* bar = new QHBoxLayout(bar_);
    bar->setContentsMargins(0, 0, 0, 0);
    menuButton_ = new QToolButton(bar_);
    menuButton_->setText(QStringLiteral("Menu"));
    connect(menuButton_, &QToolButton::clicked, this, [this] { showMenu(); });
    bar->addWidget(menuButton_);
    fitAllButton_ = new QToolButton(bar_);
    fitAllButton_->setText(QStringLiteral("Fit all"));
    // The same button starts and stops; setButtonsEnabled relabels it STOP while a run is in
    // progress.
    connect(fitAllButton_, &QToolButton::clicked, this, [this] {
        if (fitAllRunning_)
            view_.stopFit();
        else
            fitAll();
    });
    bar->addWidget(fitAllButton_);
    scroll_ = new QScrollBar(Qt::Horizontal, bar_);
    connect(scroll_, &QScrollBar::valueChanged, this, [this](int v) {
        // selecting_ is set around every setValue made in code, so only the user's scrolling calls
        // select from here.
        if (!selecting_)
            select(v);
    });
    bar->addWidget(scroll_, 1);
    label_ = new QLabel(QStringLiteral("No waves"), bar_);
    label_->setMinimumWidth(220);
    bar->addWidget(label_);
    bar_->hide();
    owner_ = new QtGuiThread(nullptr, this);
    // A step is drawn once the window has had this long since the last one.
    stepTimer_ = new QTimer(this);
    // Single-shot, started only when idle: steps arriving 10, 20 and 40 ms after the first only
    // replace the stored one, and the draw at 50 ms shows the latest, so the view is redrawn at
    // most about every 50 ms.
    stepTimer_->setSingleShot(true);
    stepTimer_->setInterval(50);
    connect(stepTimer_, &QTimer::timeout, this, [this] { showLatestStep(); });
}

FitRegionList::~FitRegionList() {
    // The thread is stopped before the place variables are removed from the regions it may still
    // be fitting.
    finishRun();
    releaseVariables();
}

void FitRegionList::setButtonsEnabled(bool enabled) {
    // Only the menu button follows `enabled`; the Fit all button is not disabled here, only its
    // label changes.
    menuButton_->setEnabled(enabled);
    fitAllButton_->setText(fitAllRunning_ ? QStringLiteral("STOP") : QStringLiteral("Fit all"));
}

void FitRegionList::assign(std::vector<TXPSRegion*> regions) {
    // Any run is ended first, since its thread holds its own copy of the old list.
    finishRun();
    // Null regions and those the host reports locked are dropped before anything else sees the
    // list.
    std::erase_if(regions, [this](TXPSRegion* r) { return !r || host_.isLocked(*r); });
    // Removes the place variables from the old regions and clears regions_, before the new list
    // replaces it.
    releaseVariables();
    regions_ = std::move(regions);
    bar_->show();
    // Expressions may use the region's 1-based place in the list.
    for (std::size_t k = 0; k < regions_.size(); ++k)
        for (const char* name : kPlaceNames)
            regions_[k]->fitcurve.setVariable(name, double(k + 1));
    // With an empty list the range is 0..0; select(0) is called explicitly below, since the
    // guarded setValue does not.
    selecting_ = true;
    scroll_->setRange(0, std::max(0, int(regions_.size()) - 1));
    scroll_->setValue(0);
    selecting_ = false;
    if (regions_.empty()) {
        view_.bind(nullptr);
        label_->setText(QStringLiteral("No waves"));
        return;
    }
    select(0);
}

void FitRegionList::release() {
    finishRun();
    // Set even when no thread ran, because finishRun returns early in that case.
    fitAllRunning_ = false;
    releaseVariables();
    bar_->hide();
}

void FitRegionList::releaseVariables() {
    // The place in this list means nothing once it lets go of the regions.
    for (TXPSRegion* r : regions_)
        for (const char* name : kPlaceNames)
            r->fitcurve.removeVariable(name);
    regions_.clear();
}

void FitRegionList::select(int index) {
    // An index outside the list is ignored, so the view keeps its binding.
    if (index < 0 || index >= int(regions_.size()))
        return;
    // Moving the scroll bar here is guarded so its valueChanged does not call select again.
    if (scroll_->value() != index) {
        selecting_ = true;
        scroll_->setValue(index);
        selecting_ = false;
    }
    view_.bind(regions_[std::size_t(index)]);
    showLabel();
}

void FitRegionList::showLabel() {
    const int p = scroll_->value();
    TXPSRegion* region = view_.region();
    // For example "2/5 : [parent title] / region title"; the bracket part appears only when the
    // region has a parent.
    QString label = QString::asprintf("%d/%d", p + 1, int(regions_.size())) + QStringLiteral(" : ");
    if (region && region->parent())
        label += QStringLiteral("[") + q(region->parent()->Title) + QStringLiteral("] / ");
    if (region)
        label += q(region->Title);
    label_->setText(label);
    label_->setToolTip(QStringLiteral("Selected region: ") + label);
}

void FitRegionList::fitAll() {
    // Does nothing while the list is empty or the view runs a single fit.
    if (regions_.empty() || view_.fitting())
        return;
    // The method is looked up by the view's method name; an unknown name starts nothing.
    const IFitMethod* method = findFitMethod(view_.method().toStdString());
    if (!method)
        return;
    const TFitSettings settings = view_.logic().fitSettings(*method, view_.quickSearch());
    fitAllRunning_ = true;
    stop_ = false;
    workerDone_ = false;
    // Each run gets a new number, captured by the thread and carried back to fitAllFinished.
    const unsigned run = ++run_;
    view_.clearStop();
    view_.updateEnabled();
    emit view_.fitRunningChanged(true);

    TRegionsFitWatch watch;
    watch.owner = owner_;
    watch.stop = &stop_;
    // The step callback gets no region index, so the one starting is kept in the atomic
    // stepRegion_ for it.
    watch.starting = [this](std::size_t k, TXPSRegion&) {
        stepRegion_ = k;
        regionStarting(k);
    };
    watch.step = [this](const TFit& f, const TMultiPeakCurve& fitted) {
        Step step;
        step.region = stepRegion_;
        fitted.saveCoefs(step.coefs);
        step.err = f.err;
        step.derr = f.derr;
        step.iteration = f.iteration;
        publishStep(std::move(step));
    };
    watch.done = [this](std::size_t k, const TRegionsFitReport::Region& outcome) {
        // The result text is built only for a region that was fitted; otherwise `problem` explains
        // it.
        regionDone(k, *outcome.region, outcome.fitted, outcome.problem,
                   outcome.fitted ? resultText(outcome.fit.result).toStdString() : std::string());
    };
    TWorkspace& workspace = host_.workspace();
    // The thread works on a copy of regions_ and of the settings; the workspace is held by
    // reference.
    worker_ = std::jthread([this, &workspace, regions = regions_, settings, watch = std::move(watch), run] {
        auto report = std::make_shared<TRegionsFitReport>();
        std::string failure;
        try {
            *report = workspace.fitRegions(regions, settings, watch);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        // Set before the end is posted, so finishRun's wait loop can end even if the queued call
        // never runs.
        workerDone_ = true;
        // Queued to this object's thread; the report is shared so the lambda stays copyable.
        QMetaObject::invokeMethod(
            this, [this, run, report, failure] { fitAllFinished(run, *report, failure); }, Qt::QueuedConnection);
    });
}

void FitRegionList::regionStarting(std::size_t index) {
    // Recorded even while releasing, so showLatestStep can tell late steps from current ones.
    fitting_ = index;
    // During release() the view is left alone; only the bookkeeping above is kept.
    if (releasing_)
        return;
    select(int(index));
    view_.setStatusText(FitView::statusFitResult,
                        QStringLiteral("Fit all: %1/%2").arg(index + 1).arg(regions_.size()));
}

void FitRegionList::publishStep(Step step) {
    // The timer is started only when idle, so a fast worker does not queue one redraw per step.
    if (latestStep_.put(std::move(step)))
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!stepTimer_->isActive())
                    stepTimer_->start();
            },
            Qt::QueuedConnection);
}

void FitRegionList::showLatestStep() {
    // take empties the slot, so one step is drawn once at most.
    const std::optional<Step> step = latestStep_.take();
    // A step that arrives after its region's values were stored would overwrite them in the view.
    if (!step || releasing_ || fitting_ != step->region)
        return;
    view_.showStep(step->coefs, step->err, step->derr, step->iteration);
}

void FitRegionList::regionDone(std::size_t index, TXPSRegion& region, bool fitted, const std::string& problem,
                               const std::string& result) {
    // From here on, steps still tagged with this region are dropped.
    fitting_.reset();
    if (releasing_)
        return;
    // The region is rebound only if the view still shows it, so a user who scrolled elsewhere is
    // not moved back.
    if (view_.region() == &region)
        select(int(index));
    const QString where = QStringLiteral("%1/%2 %3").arg(index + 1).arg(regions_.size()).arg(q(region.Title));
    if (fitted) {
        view_.logLine(QStringLiteral("Fit (") + view_.method() + QStringLiteral(") ") + where + QStringLiteral(": ") +
                      q(result));
        view_.setStatusText(FitView::statusFitResult, q(result));
    } else {
        view_.logLine(where + QStringLiteral(": ") + q(problem));
    }
    // Sent whether or not the fit succeeded.
    emit sourceChanged(&region);
}

void FitRegionList::fitAllFinished(unsigned run, const TRegionsFitReport& report, const std::string& failure) {
    // Ignores the end of an older run, and of a run that finishRun already ended, which cleared
    // fitAllRunning_.
    if (run != run_ || !fitAllRunning_)
        return;
    // workerDone_ was set before this call was posted, so the join waits only for the thread to
    // return.
    if (worker_.joinable())
        worker_.join();
    fitAllRunning_ = false;
    // The count comes from the report, while the total is the list's size.
    const auto fitted = std::count_if(report.regions.begin(), report.regions.end(),
                                      [](const TRegionsFitReport::Region& r) { return r.fitted; });
    view_.logLine(QStringLiteral("Fit all: %1 of %2 regions fitted%3")
                      .arg(fitted)
                      .arg(regions_.size())
                      .arg(report.stopped ? QStringLiteral(", stopped") : QString()));
    if (!failure.empty())
        host_.viewPrompter().showMessage(failure, PromptKind::Error);
    view_.updateEnabled();
    emit view_.fitRunningChanged(false);
}

void FitRegionList::finishRun() {
    // Without a thread there is nothing to stop, and the flags are left as they are.
    if (!worker_.joinable())
        return;
    stop_ = true;
    // While set, regionStarting, regionDone and showLatestStep leave the view alone.
    releasing_ = true;
    // The thread may be waiting for the GUI thread to store a region's values: that is done here.
    while (!workerDone_) {
        owner_->runPendingJobs();
        owner_->waitForJob(std::chrono::milliseconds(10));
    }
    worker_.join();
    releasing_ = false;
    fitting_.reset();
    fitAllRunning_ = false;
}

// --- the region menu -------------------------------------------------------------------------------------

void FitRegionList::showMenu() {
    QMenu menu(&view_);
    TMultiPeakCurve* model = view_.logic().model();
    const int row = view_.selectedRow();
    // Grid rows count from 1, coefficients from 0; with no selected row the exported text is
    // empty.
    const std::string selected = model && row > 0 ? model->getCoefExp(row - 1) : std::string();
    menu.addAction(QStringLiteral("Export selected parameter ..."), this,
                   [this, selected] { exportExpressions(q(selected)); });
    menu.addAction(QStringLiteral("Export all parameters ..."), this, [this] {
        QStringList all;
        if (TMultiPeakCurve* model = view_.logic().model())
            for (int g = 0; g < model->coefCount; ++g)
                all << q(model->getCoefExp(g));
        exportExpressions(all.join(QLatin1Char('\n')));
    });
    menu.addAction(QStringLiteral("Export custom expression ..."), this,
                   [this] { exportExpressions(customExpressions_); });
    menu.addAction(QStringLiteral("Copy values to other regions ..."), this,
                   [this] { copyValuesToRegions(); });
    menu.addAction(QStringLiteral("Copy fits to other regions ..."), this, [this] { copyFitsToRegions(); });
    menu.addAction(QStringLiteral("Delete fits ..."), this, [this] { deleteFits(); });
    menu.exec(QCursor::pos());
}

// Region i+1 gives the point (i+1, value); with three regions X runs 1, 2, 3.
std::vector<std::pair<double, double>> FitRegionList::parameterValues(const std::string& expression) {
    std::vector<std::pair<double, double>> values;
    for (std::size_t i = 0; i < regions_.size(); ++i) {
        TXPSRegion& r = *regions_[i];
        double v = 0;
        try {
            v = r.fitcurve.evaluateExpression(expression);
        } catch (const EOrdexaError&) {
            v = 0;
        }
        values.emplace_back(double(i + 1), v);
    }
    return values;
}

void FitRegionList::exportExpressions(const QString& preset) {
    QDialog dialog(&view_);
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
    // Kept even if nothing gets exported, and offered again by "Export custom expression".
    customExpressions_ = edit->toPlainText();
    TDataExporter exporter;
    exporter.prefix = "Fit_";
    // Each non-empty line becomes one wave named by its expression, exported with the prefix
    // "Fit_".
    for (const QString& line : customExpressions_.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const std::string expression = line.trimmed().toStdString();
        if (expression.empty())
            continue;
        TWave w;
        for (const auto& [x, y] : parameterValues(expression))
            w.add(x, y);
        // A wave is empty only when the list has no regions.
        if (w.N() == 0)
            continue;
        const int i = exporter.addWave(&w, expression);
        exporter.formats[std::size_t(i)].width = 2;
        exporter.formats[std::size_t(i)].mode = 3;
    }
    if (exporter.count() > 0)
        exportInteractively(exporter, &view_);
}

void FitRegionList::copyValuesToRegions() {
    TMultiPeakCurve* model = view_.logic().model();
    if (!model || regions_.empty())
        return;
    QStringList names;
    std::vector<bool> prms;
    for (int g = 0; g < model->coefCount; ++g) {
        names << q(model->getCoefExp(g));
        // Only the selected row's coefficient starts ticked; with no selection (row 0) none does.
        prms.push_back(g == view_.selectedRow() - 1);
    }
    if (!showCheckList(&view_, QStringLiteral("Select parameter to copy"), names, prms))
        return;
    std::vector<bool> props(5, false);
    const int column = view_.grid()->currentColumn();
    // The grid's current column ticks the matching property first; any other column ticks Value.
    const int prop = column == TFitLogic::colFix          ? 1
                     : column == TFitLogic::colMin        ? 2
                     : column == TFitLogic::colMax        ? 3
                     : column == TFitLogic::colExpression ? 4
                                                          : 0;
    props[std::size_t(prop)] = true;
    if (!showCheckList(
            &view_, QStringLiteral("Select properties to copy"),
            QString::fromLatin1("Value, Fixxing, Min, Max, Expression").split(QStringLiteral(", ")), props))
        return;
    QStringList regionNames;
    std::vector<bool> regs;
    for (TXPSRegion* r : regions_) {
        regionNames << q(r->Title);
        // Regions other than the one shown that already have peaks start ticked.
        regs.push_back(r != view_.region() && r->fitcurve.peakCount() > 0);
    }
    if (!showCheckList(&view_, QStringLiteral("Select destination regions"), regionNames, regs))
        return;
    copyPrms(prms, props, regs);
}

void FitRegionList::copyPrms(const std::vector<bool>& prms, const std::vector<bool>& props,
                             const std::vector<bool>& regs) {
    TMultiPeakCurve* model = view_.logic().model();
    if (!model)
        return;
    // A missing entry counts as not ticked.
    auto on = [](const std::vector<bool>& v, std::size_t i) { return i < v.size() && v[i]; };
    // The check list's order: Value, Fixing, Min, Max, Expression.
    static constexpr FitValuePart listed[] = {fitValue, fitFixed, fitLower, fitUpper, fitExpression};
    unsigned parts = 0;
    // Ticking Value and Max, for example, gives fitValue | fitUpper.
    for (std::size_t i = 0; i < std::size(listed); ++i)
        if (on(props, i))
            parts |= listed[i];
    const std::vector<TXPSRegion*> targets = chosenRegions(regs);
    if (targets.empty())
        return;
    // Runs through the host's runAction with the first target as its region; the lambda reports
    // whether any value was copied.
    host_.runAction(*targets.front(),
                    [&] { return host_.workspace().copyFitValues(*model, prms, parts, targets) > 0; });
    for (TXPSRegion* r : targets)
        emit sourceChanged(r);
}

std::vector<TXPSRegion*> FitRegionList::chosenRegions(const std::vector<bool>& regs) const {
    std::vector<TXPSRegion*> chosen;
    // The region shown is never a target, even if ticked.
    for (std::size_t k = 0; k < regions_.size() && k < regs.size(); ++k)
        if (regs[k] && regions_[k] != view_.region())
            chosen.push_back(regions_[k]);
    return chosen;
}

void FitRegionList::copyFitsToRegions() {
    TMultiPeakCurve* model = view_.logic().model();
    if (!model || regions_.empty())
        return;
    QStringList names;
    std::vector<bool> regs;
    for (TXPSRegion* r : regions_) {
        names << q(r->Title);
        // Here the regions without peaks start ticked, as a whole fit is copied to them.
        regs.push_back(r != view_.region() && r->fitcurve.peakCount() == 0);
    }
    if (!showCheckList(&view_, QStringLiteral("Select destination regions"), names, regs))
        return;
    copyFits(regs);
}

void FitRegionList::copyFits(const std::vector<bool>& regs) {
    TMultiPeakCurve* model = view_.logic().model();
    const std::vector<TXPSRegion*> targets = chosenRegions(regs);
    if (!model || targets.empty())
        return;
    host_.runAction(*targets.front(), [&] { return host_.workspace().copyFit(*model, targets) > 0; });
    for (TXPSRegion* r : targets)
        emit sourceChanged(r);
}

void FitRegionList::deleteFits() {
    QStringList names;
    std::vector<bool> regs;
    for (TXPSRegion* r : regions_) {
        names << q(r->Title);
        // Unlike the copies, the region shown may be chosen here.
        regs.push_back(r->fitcurve.peakCount() > 0);
    }
    if (!showCheckList(&view_, QStringLiteral("Select regions where fits should be deleted"), names, regs))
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
    // The region shown is bound again so the view reads its model after the deletion.
    if (TXPSRegion* shown = view_.region())
        view_.bind(shown);
}

} // namespace ordexa
