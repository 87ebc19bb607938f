#include "ui/FitRegionList.h"

#include "data/XPSRegion.h"
#include "fitting/ExpressionManager.h"
#include "fitting/MultiPeakCurve.h"
#include "formats/DataExporter.h"
#include "support/Errors.h"
#include "ui/ExportDialogs.h"
#include "ui/FitView.h"
#include "ui/RegionViewHost.h"
#include "workspace/Workspace.h"

#include <QCoreApplication>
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
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ordexa {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// A resizable OK/Cancel list of check boxes, buttons on top; `checks` presets and receives the ticks.
bool showCheckList(QWidget* parent, const QString& title, const QStringList& items,
                   std::vector<bool>& checks) {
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
        item->setCheckState(std::size_t(i) < checks.size() && checks[std::size_t(i)] ? Qt::Checked
                                                                                     : Qt::Unchecked);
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
    connect(fitAllButton_, &QToolButton::clicked, this, [this] {
        if (fitAllRunning_)
            view_.stopFit();
        else
            fitAll();
    });
    bar->addWidget(fitAllButton_);
    scroll_ = new QScrollBar(Qt::Horizontal, bar_);
    connect(scroll_, &QScrollBar::valueChanged, this, [this](int v) {
        if (!selecting_)
            select(v);
    });
    bar->addWidget(scroll_, 1);
    label_ = new QLabel(QStringLiteral("No waves"), bar_);
    label_->setMinimumWidth(220);
    bar->addWidget(label_);
    bar_->hide();
}

FitRegionList::~FitRegionList() {
    releaseVariables();
}

void FitRegionList::setButtonsEnabled(bool enabled) {
    menuButton_->setEnabled(enabled);
    fitAllButton_->setText(fitAllRunning_ ? QStringLiteral("STOP") : QStringLiteral("Fit all"));
}

void FitRegionList::assign(std::vector<TXPSRegion*> regions) {
    std::erase_if(regions, [this](TXPSRegion* r) { return !r || host_.isLocked(*r); });
    releaseVariables();
    regions_ = std::move(regions);
    bar_->show();
    // Expressions may use the region's 1-based place in the list.
    for (TXPSRegion* r : regions_) {
        r->fitcurve.evaluator->addVarSafeDouble("index", &index_);
        r->fitcurve.evaluator->addVarSafeDouble("i", &index_);
    }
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
    fitAllRunning_ = false;
    releaseVariables();
    bar_->hide();
}

void FitRegionList::releaseVariables() {
    // The regions' expressions must not keep reading this list's index once it lets go of them.
    for (TXPSRegion* r : regions_) {
        r->fitcurve.evaluator->removeVar("index");
        r->fitcurve.evaluator->removeVar("i");
    }
    regions_.clear();
}

void FitRegionList::select(int index) {
    if (index < 0 || index >= int(regions_.size()))
        return;
    if (scroll_->value() != index) {
        selecting_ = true;
        scroll_->setValue(index);
        selecting_ = false;
    }
    index_ = index + 1;
    view_.bind(regions_[std::size_t(index)]);
    showLabel();
}

void FitRegionList::showLabel() {
    const int p = scroll_->value();
    TXPSRegion* region = view_.region();
    QString label = QString::asprintf("%d/%d", p + 1, int(regions_.size())) + QStringLiteral(" : ");
    if (region && region->parent())
        label += QStringLiteral("[") + q(region->parent()->Title) + QStringLiteral("] / ");
    if (region)
        label += q(region->Title);
    label_->setText(label);
    label_->setToolTip(QStringLiteral("Selected region: ") + label);
}

void FitRegionList::fitAll() {
    if (regions_.empty() || view_.fitting())
        return;
    fitAllRunning_ = true;
    view_.clearStop();
    view_.updateEnabled();
    // Letting go of the regions (detach) starts a new generation: the loop ends there.
    const unsigned generation = view_.generation();
    for (int i = 0; i < int(regions_.size()) && !view_.stopRequested() && generation == view_.generation();
         ++i) {
        select(i);
        if (!view_.logic().hasData())
            continue;
        if (!view_.startFit())
            continue;
        view_.updateEnabled();
        while (view_.runPending() && generation == view_.generation())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 200);
    }
    if (generation == view_.generation()) {
        fitAllRunning_ = false;
        view_.updateEnabled();
    }
}

// --- the region menu -------------------------------------------------------------------------------------

void FitRegionList::showMenu() {
    QMenu menu(&view_);
    TMultiPeakCurve* model = view_.logic().model();
    const int row = view_.selectedRow();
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

std::vector<std::pair<double, double>> FitRegionList::parameterValues(const std::string& expression) {
    std::vector<std::pair<double, double>> values;
    const double saved = index_;
    for (std::size_t i = 0; i < regions_.size(); ++i) {
        TXPSRegion& r = *regions_[i];
        index_ = double(i + 1);
        double v = 0;
        try {
            v = r.fitcurve.evaluateExpression(expression);
        } catch (const EOrdexaError&) {
            v = 0;
        }
        values.emplace_back(double(i + 1), v);
    }
    index_ = saved;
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
    customExpressions_ = edit->toPlainText();
    TDataExporter exporter;
    exporter.prefix = "Fit_";
    for (const QString& line : customExpressions_.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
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
        prms.push_back(g == view_.selectedRow() - 1);
    }
    if (!showCheckList(&view_, QStringLiteral("Select parameter to copy"), names, prms))
        return;
    std::vector<bool> props(5, false);
    const int column = view_.grid()->currentColumn();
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
    for (TXPSRegion* r : targets)
        emit sourceChanged(r);
}

std::vector<TXPSRegion*> FitRegionList::chosenRegions(const std::vector<bool>& regs) const {
    std::vector<TXPSRegion*> chosen;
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
    if (TXPSRegion* shown = view_.region())
        view_.bind(shown);
}

} // namespace ordexa
