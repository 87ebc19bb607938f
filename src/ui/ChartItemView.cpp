/*
 * Edits an experiment chart through a header ItemView, a list of curve paths beside a legend
 * editor, and a GraphFrame plotting the curves that resolve to regions. Curve edits go through
 * change, which commits pending header and legend edits, runs the workspace action through
 * host_.runAction and then redraws. Legend typing updates chart_.legend at once, and legendBefore_
 * keeps the state from before the first keystroke. commitLegend turns that into one step when the
 * editor loses focus or another edit begins. Hidden curves are kept only in hidden_, keyed by
 * path.
 */
#include "ui/ChartItemView.h"

#include "data/ChartCommand.h"
#include "data/ExperimentChart.h"
#include "data/XPSRegion.h"
#include "ui/ItemView.h"
#include "ui/TreeIcons.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace ordexa {

ChartItemView::ChartItemView(TExperimentChart& chart, Host host, QWidget* parent)
    : QWidget(parent), chart_(chart), host_(std::move(host)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Vertical, this);
    header_ = new ItemView(
        chart_,
        [this](const TItemTexts& before) {
            // With no workspace or no runAction, a header commit produces no workspace step.
            if (host_.workspace && host_.runAction)
                host_.runAction(chart_, [&] { return host_.workspace->commitItemEdit(chart_, before); });
        },
        split);
    header_->setMaximumHeight(160);
    // The legend typed before a new title is a step of its own, and the earlier one.
    connect(header_, &ItemView::itemChanged, this, [this] {
        commitLegend();
        if (host_.graph.repaintTree)
            host_.graph.repaintTree(); // the node shows the new title
    });
    auto* lists = new QSplitter(Qt::Horizontal, split);
    lists_ = lists;
    list_ = new QListWidget(lists);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    legend_ = new QPlainTextEdit(lists);
    legend_->setToolTip(QStringLiteral("Legend: one line per curve"));
    graph_ = new GraphFrame(host_.graph, split, &chart_);
    split->addWidget(header_);
    split->addWidget(lists);
    split->addWidget(graph_);
    // Only the graph, at index 2, takes the extra height when the splitter grows.
    split->setStretchFactor(2, 1);
    layout->addWidget(split);

    auto key = [this](const QKeySequence& k, const QString& text, void (ChartItemView::*run)()) {
        auto* a = new QAction(text, list_);
        a->setShortcut(k);
        // WidgetShortcut keeps these keys to the curve list, so Delete or Space typed in the
        // legend neither removes nor hides curves.
        a->setShortcutContext(Qt::WidgetShortcut);
        connect(a, &QAction::triggered, this, run);
        list_->addAction(a);
    };
    key(QKeySequence(Qt::Key_Delete), QStringLiteral("Delete"), &ChartItemView::deleteSelectedCurves);
    key(QKeySequence(Qt::Key_Space), QStringLiteral("Show/Hide curve"), &ChartItemView::toggleSelectedCurves);
    auto* edit = new QAction(QStringLiteral("Edit curves"), list_);
    edit->setShortcut(QKeySequence(Qt::Key_F2));
    edit->setShortcutContext(Qt::WidgetShortcut);
    connect(edit, &QAction::triggered, this, [this] {
        bool ok = false;
        QString text;
        for (const std::string& p : chart_.curves)
            text += QString::fromStdString(p) + QLatin1Char('\n');
        // The dialog starts with one path per line and a trailing newline. Returned unchanged,
        // that text ends with an empty line, which the split in setCurvePaths passes on as an
        // empty path.
        text = QInputDialog::getMultiLineText(this, QStringLiteral("Edit curve paths"), QString(), text, &ok);
        if (ok)
            setCurvePaths(text);
    });
    list_->addAction(edit);
    key(QKeySequence(), QStringLiteral("Select showed regions"), &ChartItemView::selectShownRegions);
    key(QKeySequence(), QStringLiteral("Select selected region"), &ChartItemView::selectSelectedRegion);
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { toggleSelectedCurves(); });
    // A click on an entry shows its legend line.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0)
            return;
        // Row n of the list selects line n of the legend.
        QTextCursor c(legend_->document()->findBlockByNumber(row));
        c.select(QTextCursor::LineUnderCursor);
        legend_->setTextCursor(c);
    });
    connect(legend_, &QPlainTextEdit::textChanged, this, &ChartItemView::legendTyped);
    legend_->installEventFilter(this);
    display();
}

bool ChartItemView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == legend_ && event->type() == QEvent::FocusOut)
        commitEdits();
    return QWidget::eventFilter(watched, event);
}

// The legend follows the typing at once; what was typed is one step of undo when the editor is left.
void ChartItemView::legendTyped() {
    // display sets loading_ while it rewrites the legend text, so that rewrite is not taken as
    // typing.
    if (loading_)
        return;
    StringList legend;
    for (const QString& line : legend_->toPlainText().split(QLatin1Char('\n')))
        legend.push_back(line.toStdString());
    // Trailing empty lines are dropped only while the legend is longer than the curve list. With 2
    // curves, "a\nb\n\n" becomes ["a","b"], but "a\n" stays ["a",""] because 2 lines do not exceed
    // 2 curves.
    while (!legend.empty() && legend.back().empty() && legend.size() > chart_.curves.size())
        legend.pop_back();
    if (legend == chart_.legend)
        return;
    // Only the first change since the last commit captures the before-state, so a whole run of
    // typing becomes a single step.
    if (!legendBefore_) {
        // A title typed before is a step of its own, and the earlier one.
        header_->commitEdits();
        legendBefore_ = TChartLists::capture(chart_);
    }
    chart_.legend = std::move(legend);
    // The text stays as typed (a new last line is still empty); only the graph follows.
    showGraph();
}

void ChartItemView::setCellMode(const QString& title) {
    header_->hide();
    lists_->hide();
    if (!cellTitle_) {
        cellTitle_ = new QLabel(this);
        cellTitle_->setAlignment(Qt::AlignCenter);
        cellTitle_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, cellTitle_);
    }
    cellTitle_->setText(title);
    cellTitle_->setToolTip(title);
}

void ChartItemView::fitCell(QSize size) {
    graph_->setToolBarsVisible(size.width() >= 450 && size.height() >= 300);
    const bool labels = size.width() >= 300;
    // The graph is replotted only when the tick-label setting actually flips, so repeated resizes
    // at the same width cost nothing.
    if (graph_->chart()->yAxis->tickLabels() != labels) {
        graph_->chart()->yAxis->setTickLabels(labels);
        graph_->chart()->replot();
    }
}

void ChartItemView::commitEdits() {
    header_->commitEdits();
    commitLegend();
}

void ChartItemView::commitLegend() {
    if (!legendBefore_)
        return;
    // The before-state is moved out and cleared before the action runs, so a commit reached again
    // during it finds nothing pending.
    const TChartLists before = std::move(*legendBefore_);
    legendBefore_.reset();
    if (host_.workspace && host_.runAction)
        host_.runAction(chart_, [&] { return host_.workspace->commitLegendEdit(chart_, before); });
}

void ChartItemView::change(const std::function<bool(TWorkspace&)>& action) {
    // Pending typed edits are committed first so that they become earlier steps than this action.
    commitEdits();
    if (host_.workspace && host_.runAction)
        host_.runAction(chart_, [&] { return action(*host_.workspace); });
    display();
}

void ChartItemView::display() {
    loading_ = true;
    // The current row is kept across the rebuild and restored if the list still has that many
    // entries.
    const int row = list_->currentRow();
    list_->clear();
    for (const std::string& path : chart_.curves) {
        TExperimentItem* item = host_.resolve ? host_.resolve(path) : nullptr;
        const bool hidden = hidden_.count(path) > 0;
        auto* entry = new QListWidgetItem(QString::fromStdString(path) + (hidden ? QStringLiteral("  (hidden)") : QString()),
                                          list_);
        if (item)
            entry->setIcon(QIcon(treeIcon(item->icon)));
        else
            entry->setForeground(Qt::gray);
    }
    if (row >= 0 && row < list_->count())
        list_->setCurrentRow(row);
    QString text;
    for (std::size_t i = 0; i < chart_.legend.size(); ++i)
        text += (i ? QStringLiteral("\n") : QString()) + QString::fromStdString(chart_.legend[i]);
    // Equal text is not set again, so the editor's cursor is not reset.
    if (legend_->toPlainText() != text)
        legend_->setPlainText(text);
    loading_ = false;
    showGraph();
}

void ChartItemView::showGraph() {
    std::vector<TXPSRegion*> regions;
    std::vector<std::string> legend;
    for (std::size_t i = 0; i < chart_.curves.size(); ++i) {
        const std::string& path = chart_.curves[i];
        TExperimentItem* item = host_.resolve ? host_.resolve(path) : nullptr;
        // Only curves that resolve to regions and are not hidden are plotted. Legend lines stay
        // paired by curve index, and a curve with no legend line gets an empty one.
        if (item && item->kind() == ItemKind::Region && !hidden_.count(path)) {
            regions.push_back(static_cast<TXPSRegion*>(item));
            legend.push_back(i < chart_.legend.size() ? chart_.legend[i] : std::string());
        }
    }
    graph_->assignRegions(regions, legend);
}

void ChartItemView::deleteSelectedCurves() {
    std::set<std::size_t> rows;
    for (QListWidgetItem* i : list_->selectedItems())
        rows.insert(std::size_t(list_->row(i)));
    if (rows.empty())
        return;
    // Row numbers index chart_.curves, because display adds exactly one list entry per curve, in
    // order.
    change([&](TWorkspace& workspace) { return workspace.deleteChartCurves(chart_, rows); });
}

void ChartItemView::toggleSelectedCurves() {
    for (QListWidgetItem* i : list_->selectedItems()) {
        const std::string& path = chart_.curves[std::size_t(list_->row(i))];
        // erase returns 0 for a path that was not hidden, which then hides it. Two selected
        // entries with the same path toggle twice and end as they started.
        if (!hidden_.erase(path))
            hidden_.insert(path);
    }
    display();
}

void ChartItemView::setCurvePaths(const QString& text) {
    StringList paths;
    for (const QString& line : text.split(QLatin1Char('\n')))
        paths.push_back(line.toStdString());
    change([&](TWorkspace& workspace) { return workspace.setChartCurves(chart_, paths); });
}

void ChartItemView::selectShownRegions() {
    if (host_.select)
        host_.select(std::vector<TExperimentItem*>(graph_->regions().begin(), graph_->regions().end()));
}

void ChartItemView::selectSelectedRegion() {
    const int row = list_->currentRow();
    // The current row, not the whole selection, decides which curve's item is selected.
    if (row < 0 || !host_.resolve || !host_.select)
        return;
    if (TExperimentItem* item = host_.resolve(chart_.curves[std::size_t(row)]))
        host_.select({item});
}

} // namespace ordexa
