/*
 * Builds the import dialog and keeps its widgets in step with a TAREImport. refresh rebuilds the
 * grid, group lists, angle labels and conversion buttons. refreshMarks copies the import's
 * selection into the check boxes, and drawSelection charts the selected spectra. Each user action
 * goes to the import object first, and one of these redraws follows. logic_ is set only while
 * attached, and every handler returns early without it; dontupdate_ mutes the grid's change signal
 * while the code itself writes cells and check states.
 */
#include "ui/AREImportForm.h"

#include "data/ExperimentItem.h"
#include "ui/WaveExport.h"
#include "ui/WavePlot.h"
#include "waves/Wave.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace ordexa {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// The four group actions, as the buttons under each list offer them.
struct GroupButton {
    TAreGroupAction action;
    const char* caption;
    const char* hint;
};
// The array order is the left-to-right order of the buttons under each list; each button carries
// its action into the click lambda below.
constexpr GroupButton kGroupButtons[] = {
    {TAreGroupAction::select, "Select", "Select the spectra of the chosen groups"},
    {TAreGroupAction::deselect, "Deselect", "Deselect the spectra of the chosen groups"},
    {TAreGroupAction::toggle, "Toggle", "Toggle the selection of the spectra of the chosen groups"},
    {TAreGroupAction::only, "Only", "Select the spectra of the chosen groups and no others"},
};

// Extended selection lets several groups be chosen at once; applyToGroups then walks the chosen
// rows in list order.
QListWidget* groupList(QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

} // namespace

TAREImportForm::TAREImportForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("ARE import settings"));
    buildLayout();
    resize(1280, 760);
}

void TAREImportForm::buildLayout() {
    auto* main = new QVBoxLayout(this);
    file_ = new QLabel(this);
    file_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    main->addWidget(file_);

    auto* split = new QSplitter(Qt::Horizontal, this);
    main->addWidget(split, 1);

    // Left: the grid of spectra and the row selection.
    auto* left = new QWidget(split);
    auto* leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 0, 0, 0);
    grid_ = new QTableWidget(left);
    // The header comes from the import's captions; refresh later fills each row with as many cells
    // as rowTexts returns for it.
    grid_->setColumnCount(int(TAREImport::columnCaptions().size()));
    QStringList headers;
    for (const std::string& c : TAREImport::columnCaptions())
        headers << qs(c);
    grid_->setHorizontalHeaderLabels(headers);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own row selection is off: the only selection is the check box in column 0, whose state
    // the import owns.
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    // Rows are kept to one text line plus 4 pixels, so many spectra fit on screen.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 4);
    leftBox->addWidget(grid_, 1);
    auto* rowButtons = new QHBoxLayout;
    counter_ = new QLabel(left);
    rowButtons->addWidget(counter_);
    rowButtons->addStretch(1);
    auto* all = new QPushButton(QStringLiteral("All"), left);
    auto* none = new QPushButton(QStringLiteral("None"), left);
    auto* toggle = new QPushButton(QStringLiteral("Toggle"), left);
    delete_ = new QPushButton(QStringLiteral("Delete"), left);
    delete_->setToolTip(QStringLiteral("Remove the selected spectra from the import"));
    for (QPushButton* b : {all, none, toggle, delete_})
        rowButtons->addWidget(b);
    leftBox->addLayout(rowButtons);

    // Right: the groups, the scan checks and the chart.
    auto* right = new QWidget(split);
    auto* rightBox = new QVBoxLayout(right);
    rightBox->setContentsMargins(0, 0, 0, 0);
    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Experiments:"), right), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Regions:"), right), 0, 1);
    expList_ = groupList(right);
    regList_ = groupList(right);
    lists->addWidget(expList_, 1, 0);
    lists->addWidget(regList_, 1, 1);
    for (int column = 0; column < 2; ++column) {
        auto* buttons = new QHBoxLayout;
        for (const GroupButton& g : kGroupButtons) {
            auto* b = new QPushButton(QLatin1String(g.caption), right);
            b->setToolTip(QLatin1String(g.hint));
            buttons->addWidget(b);
            // column is captured by value, so the first row of buttons acts on the experiment list
            // and the second on the region list.
            connect(b, &QPushButton::clicked, this, [this, column, action = g.action] {
                if (column == 0)
                    applyToExperiments(action);
                else
                    applyToRegions(action);
            });
        }
        lists->addLayout(buttons, 2, column);
    }
    lists->setRowStretch(1, 1);
    rightBox->addLayout(lists, 2);
    auto* angles = new QHBoxLayout;
    polE_ = new QLabel(right);
    azM_ = new QLabel(right);
    angles->addWidget(polE_);
    angles->addSpacing(24);
    angles->addWidget(azM_);
    angles->addStretch(1);
    rightBox->addLayout(angles);
    auto* chartHead = new QHBoxLayout;
    selected_ = new QLabel(right);
    chartHead->addWidget(selected_);
    chartHead->addStretch(1);
    export_ = new QPushButton(QStringLiteral("Export ..."), right);
    export_->setToolTip(QStringLiteral("Export the spectra of the chart"));
    chartHead->addWidget(export_);
    rightBox->addLayout(chartHead);
    chart_ = new QCustomPlot(right);
    chart_->setMinimumSize(420, 260);
    // Two text rows are inserted above the axis rect: row 0 holds the bold title and row 1 the
    // subtitle. drawSelection reaches them as element(0, 0) and element(1, 0), so this order must
    // stay.
    chart_->plotLayout()->insertRow(0);
    chart_->plotLayout()->addElement(0, 0, new QCPTextElement(chart_, QString(), QFont(font().family(), 10, QFont::Bold)));
    chart_->plotLayout()->insertRow(1);
    chart_->plotLayout()->addElement(1, 0, new QCPTextElement(chart_, QString(), QFont(font().family(), 9)));
    chart_->xAxis->setLabel(QStringLiteral("Kinetic energy [eV]"));
    rightBox->addWidget(chart_, 3);
    // Stretch factors 3:2 give the grid side three fifths of the width when the splitter grows.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    asFolder_ = new QPushButton(QStringLiteral("Import as Folder"), this);
    asSequence_ = new QPushButton(QStringLiteral("Import as Sequence"), this);
    asAngles_ = new QPushButton(QStringLiteral("Import as angle resolved experiment"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    for (QPushButton* b : {asFolder_, asSequence_, asAngles_, cancel})
        bottom->addWidget(b);
    main->addLayout(bottom);

    // Each of the three buttons changes the whole selection in the import; refreshMarks then
    // rewrites every check box and redraws the chart.
    connect(all, &QPushButton::clicked, this, [this] {
        if (logic_)
            logic_->selectAll();
        refreshMarks();
    });
    connect(none, &QPushButton::clicked, this, [this] {
        if (logic_)
            logic_->selectNone();
        refreshMarks();
    });
    connect(toggle, &QPushButton::clicked, this, [this] {
        if (logic_)
            logic_->toggleAll();
        refreshMarks();
    });
    // The signal also fires when code sets items or check states; dontupdate_ drops those, so only
    // user clicks in column 0 reach the import. Only the chart is redrawn, because the other marks
    // are unchanged.
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (dontupdate_ || !logic_ || item->column() != 0)
            return;
        logic_->setSelected(item->row(), item->checkState() == Qt::Checked);
        drawSelection();
    });
    connect(delete_, &QPushButton::clicked, this, &TAREImportForm::deleteSelected);
    connect(export_, &QPushButton::clicked, this, &TAREImportForm::exportSelected);
    // The three conversions share choose, which accepts only when the import raises no objection
    // to that conversion.
    connect(asFolder_, &QPushButton::clicked, this, [this] { choose(TAreConversion::folder); });
    connect(asSequence_, &QPushButton::clicked, this, [this] { choose(TAreConversion::sequence); });
    connect(asAngles_, &QPushButton::clicked, this, [this] { choose(TAreConversion::angles); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// chosen_ is cleared first so an earlier run's choice cannot leak through. After exec, logic_ is
// dropped so late signals do nothing. Any result but Accepted, including Cancel or closing the
// window, yields no conversion.
std::optional<TAreConversion> TAREImportForm::execute(TAREImport& import) {
    attach(import);
    chosen_.reset();
    const int result = exec();
    logic_ = nullptr;
    if (result != QDialog::Accepted)
        return std::nullopt;
    return chosen_;
}

void TAREImportForm::attach(TAREImport& import) {
    logic_ = &import;
    file_->setText(qs(import.fileName.string()));
    refresh();
}

void TAREImportForm::refresh() {
    if (!logic_)
        return;
    // The grid is rebuilt below, and every setItem would emit itemChanged; the flag makes the grid
    // handler ignore those.
    dontupdate_ = true;
    const int n = logic_->spectrumCount();
    grid_->clearContents();
    grid_->setRowCount(n);
    for (int row = 0; row < n; ++row) {
        const std::vector<std::string> texts = logic_->rowTexts(row);
        for (int column = 0; column < int(texts.size()); ++column) {
            auto* item = new QTableWidgetItem(qs(texts[std::size_t(column)]));
            // Only column 0 gets a check box; its state is set afterwards in refreshMarks, not
            // here.
            if (column == 0)
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            grid_->setItem(row, column, item);
        }
    }
    counter_->setText(qs(logic_->counterText()));
    expList_->clear();
    for (const TAreGroup& g : logic_->experimentGroups())
        expList_->addItem(qs(g.caption));
    regList_->clear();
    for (const TAreGroup& g : logic_->regionGroups())
        regList_->addItem(qs(g.caption));
    polE_->setText(qs(logic_->polE().label));
    azM_->setText(qs(logic_->azM().label));
    // Folder has no check here. Sequence and angles are enabled only when refusal returns an empty
    // text; otherwise that text becomes the tooltip that explains the disabled button.
    for (const auto& [button, conversion] : {std::pair{asSequence_, TAreConversion::sequence},
                                            std::pair{asAngles_, TAreConversion::angles}}) {
        const std::string why = logic_->refusal(conversion);
        button->setEnabled(why.empty());
        button->setToolTip(qs(why));
    }
    dontupdate_ = false;
    // Widths are fitted only after all texts are in place, and the marks and chart follow.
    grid_->resizeColumnsToContents();
    refreshMarks();
}

void TAREImportForm::refreshMarks() {
    if (!logic_)
        return;
    dontupdate_ = true;
    // Rows without a column-0 item are skipped.
    for (int row = 0; row < grid_->rowCount(); ++row)
        if (QTableWidgetItem* item = grid_->item(row, 0))
            item->setCheckState(logic_->isSelected(row) ? Qt::Checked : Qt::Unchecked);
    dontupdate_ = false;
    drawSelection();
}

void TAREImportForm::drawSelection() {
    if (!logic_)
        return;
    chart_->clearGraphs();
    // selection yields indices into experiment.spectra. The i-th selected spectrum gets color
    // index i % 14, so the 15th selected spectrum uses the same index as the first.
    const std::vector<int> selection = logic_->selection();
    for (std::size_t i = 0; i < selection.size(); ++i) {
        const TSpectrum& s = logic_->experiment.spectra[std::size_t(selection[i])];
        const std::unique_ptr<TWave> w = TAREImport::makeWave(s);
        QCPGraph* g = displayWave(*w, *chart_, nullptr, std::uint32_t(colorizeColor(int(i) % 14)), false);
        g->setName(qs(TAREImport::seriesTitle(s)));
    }
    // The title is the import's text with its bold mark; the chart draws it bold.
    QString title = qs(logic_->chartTitle());
    // Only the literal tags "<B>" and "</B>" are removed; the title element's bold font renders
    // the emphasis instead.
    title.remove(QStringLiteral("<B>")).remove(QStringLiteral("</B>"));
    static_cast<QCPTextElement*>(chart_->plotLayout()->element(0, 0))->setText(title);
    static_cast<QCPTextElement*>(chart_->plotLayout()->element(1, 0))->setText(qs(logic_->chartSubtitle()));
    selected_->setText(qs(logic_->selectionText()));
    // Axes are rescaled after each redraw, so the view always fits the current selection; an empty
    // selection leaves no graphs.
    rescaleToData(*chart_);
    chart_->replot();
}

void TAREImportForm::applyToGroups(const QListWidget* list, const std::vector<TAreGroup>& groups,
                                   TAreGroupAction action) {
    if (!logic_)
        return;
    // Example: with "Only" and rows 1 and 3 chosen, row 1 is sent as only and row 3 as select, so
    // the spectra of both groups end up selected and all others deselected.
    bool first = true;
    // The loop stops at the shorter of the list and the groups vector, so a list row without a
    // matching group is never indexed.
    for (int row = 0; row < list->count() && row < int(groups.size()); ++row) {
        if (!list->item(row)->isSelected())
            continue;
        // "Only" keeps every chosen group: the first clears the rest, the others add to it.
        logic_->applyToGroup(groups[std::size_t(row)],
                             action == TAreGroupAction::only && !first ? TAreGroupAction::select : action);
        first = false;
    }
    // One redraw after all the chosen groups, not one per group.
    refreshMarks();
}

void TAREImportForm::applyToExperiments(TAreGroupAction action) {
    if (logic_)
        applyToGroups(expList_, logic_->experimentGroups(), action);
}

void TAREImportForm::applyToRegions(TAreGroupAction action) {
    if (logic_)
        applyToGroups(regList_, logic_->regionGroups(), action);
}

void TAREImportForm::deleteSelected() {
    // With nothing selected there is nothing to delete and no rebuild happens.
    if (!logic_ || logic_->selection().empty())
        return;
    logic_->deleteSelected();
    // Deleting changes the row count and possibly the groups, so the whole view is rebuilt, not
    // only the marks.
    refresh();
}

void TAREImportForm::exportSelected() {
    if (!logic_)
        return;
    // The waves are kept in this vector until exportCurves returns, because each curve holds only
    // a raw pointer to its wave.
    std::vector<std::unique_ptr<TWave>> waves;
    std::vector<ExportCurve> curves;
    for (const int k : logic_->selection()) {
        const TSpectrum& s = logic_->experiment.spectra[std::size_t(k)];
        waves.push_back(TAREImport::makeWave(s));
        curves.push_back({waves.back().get(), TAREImport::seriesTitle(s)});
    }
    exportCurves(this, curves, false);
}

void TAREImportForm::choose(TAreConversion conversion) {
    // The objection is checked again here, so a conversion is never chosen while the import
    // refuses it, whatever state its button is in.
    if (!logic_ || !logic_->refusal(conversion).empty())
        return;
    // Set before accept so that execute finds it once exec returns.
    chosen_ = conversion;
    accept();
}

} // namespace ordexa
