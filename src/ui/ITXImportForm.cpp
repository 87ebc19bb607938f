/*
 * Runs the "Import" dialog over a TITXImport object: buildLayout creates the three columns of
 * controls, connectControls wires each user action to a call on logic_ followed by a redraw, and
 * the refresh* methods copy logic_'s state back into the widgets. execute attaches an import, runs
 * the dialog modally and detaches it again, so every handler first checks logic_ and does nothing
 * between runs. dontupdate_ is raised while the code itself fills lists, checks buttons or picks
 * combo entries, so the signals those changes fire are not sent back into logic_ as user actions.
 * The chart shows either the current Y/X pairing (drawPreview) or the selected import entries
 * (drawEntries), whichever was last asked for.
 */
#include "ui/ITXImportForm.h"

#include "support/NumberText.h"
#include "ui/ExportDialogs.h"
#include "ui/WavePlot.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace ordexa {

namespace {

// Entries by class: general black, monotonic blue, equidistant red, constant magenta.
QColor classColor(int columnClass) {
    switch (columnClass) {
    case ccMonotonic:
        return Qt::blue;
    case ccEquidistant:
        return Qt::red;
    case ccConstant:
        return Qt::magenta;
    default:
        return Qt::black;
    }
}

// The filter buttons in their order on the form, with their hints.
struct FilterButton {
    int columnClass;
    const char* letter;
    const char* hint;
};
// Buttons are stored by their class value, not by their position here, so the form order (G, C, E,
// M) can differ from the class numbering.
constexpr FilterButton kFilterButtons[] = {
    {ccGeneral, "G", "Show general waves (mostly Y data)"},
    {ccConstant, "C", "Show constant waves (mostly Y data)"},
    {ccEquidistant, "E", "Show equidistant waves (mostly X data)"},
    {ccMonotonic, "M", "Show monotonic waves (mostly X data)"},
};

// Long columns are listed up to here in "Data:".
constexpr int kShownValues = 5000;

// Returns the selected row numbers in ascending order, or an empty vector when nothing is
// selected.
std::vector<int> selectedRows(const QListWidget* list) {
    std::vector<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            rows.push_back(i);
    return rows;
}

// Builds one row of checkable filter buttons, each with its text drawn in its class colour, and
// records each button in `buttons` at its class index for the toggle handlers and refresh to use.
QHBoxLayout* filterRow(QWidget* parent, std::array<QToolButton*, columnClassCount>& buttons) {
    auto* row = new QHBoxLayout;
    for (const FilterButton& f : kFilterButtons) {
        auto* b = new QToolButton(parent);
        b->setText(QLatin1String(f.letter));
        b->setToolTip(QLatin1String(f.hint));
        b->setCheckable(true);
        QPalette p = b->palette();
        p.setColor(QPalette::ButtonText, classColor(f.columnClass));
        b->setPalette(p);
        buttons[std::size_t(f.columnClass)] = b;
        row->addWidget(b);
    }
    row->addStretch(1);
    return row;
}

} // namespace

TITXImportForm::TITXImportForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Import"));
    buildLayout();
    connectControls();
    resize(1000, 620);
}

void TITXImportForm::buildLayout() {
    // Three columns (Y candidates, X choice and actions, import list with chart) sit in row 0 and
    // the OK/Cancel row spans all three in row 1.
    auto* grid = new QGridLayout(this);

    // Y candidates.
    auto* yBox = new QVBoxLayout;
    yBox->addWidget(new QLabel(QStringLiteral("Y data:"), this));
    yBox->addLayout(filterRow(this, yFilters_));
    yList_ = new QListWidget(this);
    yList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    yBox->addWidget(yList_, 2);
    auto* info = new QHBoxLayout;
    length_ = new QLabel(QStringLiteral("Length:"), this);
    dataIndex_ = new QLabel(QStringLiteral("Data:"), this);
    info->addWidget(length_);
    info->addWidget(dataIndex_);
    info->addStretch(1);
    yBox->addLayout(info);
    data_ = new QPlainTextEdit(this);
    data_->setReadOnly(true);
    yBox->addWidget(data_, 1);
    grid->addLayout(yBox, 0, 0);

    // X candidates and the pairing controls.
    auto* xBox = new QVBoxLayout;
    xFromWave_ = new QRadioButton(QStringLiteral("X data from wave:"), this);
    xBox->addWidget(xFromWave_);
    xBox->addLayout(filterRow(this, xFilters_));
    xList_ = new QListWidget(this);
    xList_->setSelectionMode(QAbstractItemView::SingleSelection);
    xBox->addWidget(xList_, 1);
    xDefault_ = new QRadioButton(QStringLiteral("X data default"), this);
    xConstrained_ = new QRadioButton(QStringLiteral("X data constrained:"), this);
    // The group makes the three X radios exclusive; their checked state is later set from logic_
    // in refresh.
    auto* group = new QButtonGroup(this);
    for (QRadioButton* r : {xFromWave_, xDefault_, xConstrained_})
        group->addButton(r);
    xBox->addWidget(xDefault_);
    xBox->addWidget(xConstrained_);
    auto* fromStep = new QHBoxLayout;
    from_ = new QLineEdit(QStringLiteral("0"), this);
    step_ = new QLineEdit(QStringLiteral("1"), this);
    fromStep->addWidget(new QLabel(QStringLiteral("From:"), this));
    fromStep->addWidget(from_);
    fromStep->addWidget(new QLabel(QStringLiteral("Step:"), this));
    fromStep->addWidget(step_);
    xBox->addLayout(fromStep);
    add_ = new QPushButton(QStringLiteral("Add ->"), this);
    add_->setToolTip(QStringLiteral("Add new wave - Y data versus X data"));
    xBox->addWidget(add_);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new QLabel(QStringLiteral("Title"), this));
    titleRule_ = new QComboBox(this);
    titleRule_->addItems({QStringLiteral("Y"), QStringLiteral("Y vs X")});
    titleRow->addWidget(titleRule_, 1);
    xBox->addLayout(titleRow);
    reverseX_ = new QCheckBox(QStringLiteral("Reverse X"), this);
    reverseX_->setToolTip(QStringLiteral("Reverse = Binding energy axis"));
    xBox->addWidget(reverseX_);
    delete_ = new QPushButton(QStringLiteral("<- Delete"), this);
    delete_->setToolTip(QStringLiteral("Delete selected from import list"));
    xBox->addWidget(delete_);
    export_ = new QPushButton(QStringLiteral("Export ..."), this);
    xBox->addWidget(export_);
    grid->addLayout(xBox, 0, 1);

    // Import list and preview.
    auto* importBox = new QVBoxLayout;
    importBox->addWidget(new QLabel(QStringLiteral("Import list:"), this));
    importList_ = new QListWidget(this);
    importList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    importBox->addWidget(importList_, 1);
    auto* renameRow = new QHBoxLayout;
    renameRow->addWidget(new QLabel(QStringLiteral("Rename wave:"), this));
    rename_ = new QLineEdit(this);
    renameRow->addWidget(rename_, 1);
    importBox->addLayout(renameRow);
    chart_ = new QCustomPlot(this);
    chart_->setMinimumSize(360, 240);
    // Needed so a right click emits customContextMenuRequested, which connectControls turns into
    // the chart's own menu.
    chart_->setContextMenuPolicy(Qt::CustomContextMenu);
    importBox->addWidget(chart_, 2);
    grid->addLayout(importBox, 0, 2);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 2);
    // The import column gets twice the width of each of the other two (stretch 2:2:4).
    grid->setColumnStretch(2, 4);

    auto* bottom = new QHBoxLayout;
    addFileName_ = new QCheckBox(QStringLiteral("Add filename into titles"), this);
    noFolder_ = new QCheckBox(QStringLiteral("Don't create folder container for single item"), this);
    // This default only applies until attach, which sets the box from the import's
    // noFolderForSingle.
    noFolder_->setChecked(true);
    bottom->addWidget(addFileName_);
    bottom->addWidget(noFolder_);
    bottom->addStretch(1);
    okToAll_ = new QPushButton(QStringLiteral("OK to all"), this);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    ok_->setDefault(true);
    bottom->addWidget(okToAll_);
    bottom->addWidget(ok_);
    bottom->addWidget(cancel_);
    grid->addLayout(bottom, 1, 0, 1, 3);
}

void TITXImportForm::connectControls() {
    for (int c = 0; c < columnClassCount; ++c) {
        // A Y filter can change the Y list and what depends on it, so the whole form is refreshed;
        // an X filter only changes the X list and preview.
        connect(yFilters_[std::size_t(c)], &QToolButton::toggled, this, [this, c](bool on) {
            if (dontupdate_ || !logic_)
                return;
            logic_->setYFilter(c, on);
            refresh();
        });
        connect(xFilters_[std::size_t(c)], &QToolButton::toggled, this, [this, c](bool on) {
            if (dontupdate_ || !logic_)
                return;
            logic_->setXFilter(c, on);
            refreshXList();
            drawPreview();
        });
    }
    connect(yList_, &QListWidget::itemSelectionChanged, this, [this] {
        if (dontupdate_ || !logic_)
            return;
        // Passes both the selected rows and the current row, so logic_ knows which column is
        // focused as well as which are chosen.
        logic_->selectY(selectedRows(yList_), yList_->currentRow());
        refreshXList();
        refreshFocusedColumn();
        drawPreview();
    });
    // Moving the current row without changing the selection still updates the Length/Data pane.
    connect(yList_, &QListWidget::currentRowChanged, this, [this] {
        if (!dontupdate_)
            refreshFocusedColumn();
    });
    connect(yList_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (!logic_)
            return;
        const int row = yList_->row(item);
        // Double-clicking a Y column hands that column's wave to takeFromAndStep; the full refresh
        // then shows the From and Step texts it may have set.
        logic_->takeFromAndStep(logic_->columnWave(logic_->yList()[std::size_t(row)]));
        refresh();
    });
    connect(xList_, &QListWidget::itemSelectionChanged, this, [this] {
        if (dontupdate_ || !logic_)
            return;
        const std::vector<int> rows = selectedRows(xList_);
        // The list is single-selection, so the first selected row is the only one; no selection is
        // passed on as -1.
        logic_->selectX(rows.empty() ? -1 : rows.front());
        refresh();
    });
    // Each radio emits toggled for being unchecked as well as checked, so the handlers below only
    // act on `on` and setXChoice runs once per switch.
    auto choice = [this](XChoice c) {
        if (dontupdate_ || !logic_)
            return;
        logic_->setXChoice(c);
        drawPreview();
    };
    connect(xFromWave_, &QRadioButton::toggled, this, [choice](bool on) {
        if (on)
            choice(XChoice::FromWave);
    });
    connect(xDefault_, &QRadioButton::toggled, this, [choice](bool on) {
        if (on)
            choice(XChoice::Default);
    });
    connect(xConstrained_, &QRadioButton::toggled, this, [choice](bool on) {
        if (on)
            choice(XChoice::Constrained);
    });
    // textEdited fires only for typing, not for setText in refresh, so these handlers need no
    // dontupdate_ guard.
    connect(from_, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!logic_)
            return;
        logic_->setFrom(t.toStdString());
        drawPreview();
    });
    connect(step_, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!logic_)
            return;
        logic_->setStep(t.toStdString());
        drawPreview();
    });
    connect(titleRule_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (dontupdate_ || !logic_)
            return;
        logic_->setNamesYvsX(index == 1);
        drawPreview();
    });
    // The axis is flipped even with no import attached, and this handler has no guard, so attach
    // setting the box also sets the chart.
    connect(reverseX_, &QCheckBox::toggled, this, [this](bool on) {
        if (logic_)
            logic_->reverseX = on;
        chart_->xAxis->setRangeReversed(on);
        chart_->replot();
    });
    connect(add_, &QPushButton::clicked, this, [this] {
        if (!logic_)
            return;
        // After adding or deleting, the chart switches from the Y/X preview to the selected import
        // entries.
        logic_->add();
        refreshImportList();
        drawEntries();
    });
    connect(delete_, &QPushButton::clicked, this, [this] {
        if (!logic_)
            return;
        logic_->deleteSelected();
        refreshImportList();
        drawEntries();
    });
    connect(importList_, &QListWidget::itemSelectionChanged, this, [this] {
        if (dontupdate_ || !logic_)
            return;
        logic_->selectEntries(selectedRows(importList_));
        const int current = importList_->currentRow();
        // Setting the rename text is done under the guard; the text comes from the entry at the
        // current row, or is empty when there is none.
        dontupdate_ = true;
        rename_->setText(current >= 0 && current < int(logic_->entries().size())
                             ? QString::fromStdString(logic_->entries()[std::size_t(current)].name)
                             : QString());
        dontupdate_ = false;
        drawEntries();
    });
    connect(importList_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (!logic_)
            return;
        // Works like the Y double-click, but takes the From/Step source from the wave of the
        // clicked import entry.
        logic_->takeFromAndStep(*logic_->entries()[std::size_t(importList_->row(item))].wave);
        refresh();
    });
    connect(rename_, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int current = importList_->currentRow();
        if (!logic_ || current < 0)
            return;
        logic_->renameEntry(current, t.toStdString());
        // Only the one item's text is changed here, so the list keeps its selection instead of
        // being rebuilt.
        importList_->item(current)->setText(t);
    });
    connect(export_, &QPushButton::clicked, this, &TITXImportForm::exportEntries);
    connect(chart_, &QCustomPlot::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        QAction* invert = menu.addAction(QStringLiteral("Invert X axis"));
        QAction* points = menu.addAction(QStringLiteral("Show points on curves"));
        points->setCheckable(true);
        points->setChecked(showPoints_);
        QAction* chosen = menu.exec(chart_->mapToGlobal(pos));
        if (chosen == invert) {
            // Toggling the check box reuses its toggled handler, which updates logic_ and the
            // chart axis together.
            reverseX_->toggle();
        } else if (chosen == points) {
            // The flag is kept on the form, not in logic_, and only affects the squares drawn on
            // the next redraw.
            showPoints_ = !showPoints_;
            drawPreview();
        }
    });
    // Clicking the X axis is a shortcut for the same reversal as the menu item and the check box.
    connect(chart_, &QCustomPlot::axisClick, this, [this](QCPAxis* axis, QCPAxis::SelectablePart, QMouseEvent*) {
        if (axis == chart_->xAxis)
            reverseX_->toggle();
    });
    connect(ok_, &QPushButton::clicked, this, [this] { acceptWith(false); });
    connect(okToAll_, &QPushButton::clicked, this, [this] { acceptWith(true); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

bool TITXImportForm::execute(TITXImport& import) {
    // The import is attached before exec so the dialog opens already showing its state.
    attach(import);
    // Files are opened under the wait cursor; the user works in the dialog with the normal one.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const bool ok = exec() == QDialog::Accepted;
    QApplication::restoreOverrideCursor();
    // Clearing the controls and dropping logic_ after the run makes any later signal from the
    // widgets a no-op until the next execute.
    clearControls();
    logic_ = nullptr;
    return ok;
}

std::optional<std::string> TITXImportForm::clipboardText() {
    const QString text = QApplication::clipboard()->text();
    // An empty clipboard is reported as no text rather than as an empty string.
    if (text.isEmpty())
        return std::nullopt;
    return text.toStdString();
}

void TITXImportForm::attach(TITXImport& import) {
    logic_ = &import;
    setWindowTitle(QStringLiteral("Import - ") + QString::fromStdString(import.filename));
    // Setting these controls fires their signals; the guard keeps the title-rule handler from
    // calling setNamesYvsX back with the value just read.
    dontupdate_ = true;
    reverseX_->setChecked(import.reverseX);
    addFileName_->setChecked(import.addFileName);
    noFolder_->setChecked(import.noFolderForSingle);
    titleRule_->setCurrentIndex(import.namesYvsX() ? 1 : 0);
    dontupdate_ = false;
    // "OK to all" is only offered when more than one file is being imported.
    okToAll_->setVisible(import.fileCount > 1);
    chart_->xAxis->setRangeReversed(import.reverseX);
    refresh();
    // refresh ends by drawing the Y/X preview; with entries already in the import list the chart
    // is redrawn to show them instead.
    if (!import.entries().empty())
        drawEntries();
}

void TITXImportForm::refresh() {
    if (!logic_)
        return;
    // Filter buttons and X radios are set under the guard so their toggled handlers do not pass
    // the same state back to logic_.
    dontupdate_ = true;
    for (int c = 0; c < columnClassCount; ++c) {
        yFilters_[std::size_t(c)]->setChecked(logic_->yFilters()[std::size_t(c)]);
        xFilters_[std::size_t(c)]->setChecked(logic_->xFilters()[std::size_t(c)]);
    }
    const XChoice choice = logic_->xChoice();
    xFromWave_->setChecked(choice == XChoice::FromWave);
    xDefault_->setChecked(choice == XChoice::Default);
    xConstrained_->setChecked(choice == XChoice::Constrained);
    from_->setText(QString::fromStdString(logic_->fromText()));
    step_->setText(QString::fromStdString(logic_->stepText()));
    dontupdate_ = false;
    // The Y list is rebuilt before refreshFocusedColumn, which reads the list's current row.
    refreshYList();
    refreshXList();
    refreshImportList();
    refreshFocusedColumn();
    drawPreview();
}

void TITXImportForm::refreshYList() {
    dontupdate_ = true;
    yList_->clear();
    for (int column : logic_->yList()) {
        auto* item = new QListWidgetItem(QString::fromStdString(logic_->columnCaption(column)), yList_);
        item->setForeground(classColor(logic_->columnClass(column)));
    }
    // Selection and focus positions from logic_ are row numbers into the list just rebuilt, so
    // they must be below its count.
    for (int p : logic_->ySelection())
        yList_->item(p)->setSelected(true);
    if (logic_->yFocus() >= 0)
        yList_->setCurrentRow(logic_->yFocus(), QItemSelectionModel::NoUpdate);
    dontupdate_ = false;
}

void TITXImportForm::refreshXList() {
    dontupdate_ = true;
    xList_->clear();
    for (int column : logic_->xList()) {
        auto* item = new QListWidgetItem(QString::fromStdString(logic_->columnCaption(column)), xList_);
        item->setForeground(classColor(logic_->columnClass(column)));
    }
    if (logic_->xSelection() >= 0)
        xList_->item(logic_->xSelection())->setSelected(true);
    dontupdate_ = false;
}

void TITXImportForm::refreshImportList() {
    dontupdate_ = true;
    importList_->clear();
    for (const TITXImport::Entry& e : logic_->entries())
        importList_->addItem(QString::fromStdString(e.name));
    for (int p : logic_->entrySelection())
        importList_->item(p)->setSelected(true);
    if (!logic_->entrySelection().empty()) {
        // The last selected entry becomes the current row and its name fills the rename box.
        const int current = logic_->entrySelection().back();
        importList_->setCurrentRow(current, QItemSelectionModel::NoUpdate);
        rename_->setText(QString::fromStdString(logic_->entries()[std::size_t(current)].name));
    } else {
        rename_->clear();
    }
    // Both OK buttons follow canAccept, and acceptWith checks it again before accepting.
    ok_->setEnabled(logic_->canAccept());
    okToAll_->setEnabled(logic_->canAccept());
    dontupdate_ = false;
}

void TITXImportForm::refreshFocusedColumn() {
    const int row = yList_->currentRow();
    // With no valid current row the pane goes back to its bare captions and an empty text.
    if (!logic_ || row < 0 || row >= int(logic_->yList().size())) {
        length_->setText(QStringLiteral("Length:"));
        dataIndex_->setText(QStringLiteral("Data:"));
        data_->clear();
        return;
    }
    const int column = logic_->yList()[std::size_t(row)];
    const TWave& w = logic_->columnWave(column);
    length_->setText(QStringLiteral("Length: %1").arg(w.N()));
    // The number shown is the column index in the file, not the row in the list; e.g. row 0 of a
    // filtered list may show "Data: [3]".
    dataIndex_->setText(QStringLiteral("Data: [%1]").arg(column));
    std::string text;
    for (int i = 0; i < w.N() && i < kShownValues; ++i) {
        appendGeneral(text, w.Y[std::size_t(i)]);
        text += '\n';
    }
    if (w.N() > kShownValues)
        text += "...\n";
    data_->setPlainText(QString::fromStdString(text));
}

void TITXImportForm::drawPreview() {
    chart_->clearGraphs();
    if (logic_) {
        for (std::size_t i = 0; i < logic_->selWaves().size(); ++i) {
            // selWaves and selNames are indexed together, and the colour follows the position in
            // that list.
            QCPGraph* g = displayWave(*logic_->selWaves()[i], *chart_, nullptr, colorizeColor(int(i)), false);
            g->setName(QString::fromStdString(logic_->selNames()[i]));
            if (showPoints_)
                g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssSquare, Qt::NoPen, QBrush(Qt::red), 2));
        }
    }
    chart_->rescaleAxes();
    chart_->replot();
}

void TITXImportForm::drawEntries() {
    chart_->clearGraphs();
    if (logic_) {
        for (int p : logic_->entrySelection()) {
            const TITXImport::Entry& e = logic_->entries()[std::size_t(p)];
            // Colour is taken from the entry's position in the whole list, so selecting entries 0
            // and 3 draws them with colorizeColor(0) and colorizeColor(3), the same colours they
            // get whatever else is selected.
            QCPGraph* g = displayWave(*e.wave, *chart_, nullptr, colorizeColor(p), false);
            g->setName(QString::fromStdString(e.name));
            if (showPoints_)
                g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssSquare, Qt::NoPen, QBrush(Qt::red), 2));
        }
    }
    chart_->rescaleAxes();
    chart_->replot();
}

void TITXImportForm::clearControls() {
    dontupdate_ = true;
    yList_->clear();
    xList_->clear();
    importList_->clear();
    rename_->clear();
    data_->clear();
    length_->setText(QStringLiteral("Length:"));
    dataIndex_->setText(QStringLiteral("Data:"));
    chart_->clearGraphs();
    chart_->replot();
    dontupdate_ = false;
}

void TITXImportForm::acceptWith(bool all) {
    if (!logic_ || !logic_->canAccept())
        return;
    // The options that only the form holds are copied into logic_ before it accepts, so it sees
    // the user's last choices.
    logic_->addFileName = addFileName_->isChecked();
    logic_->noFolderForSingle = noFolder_->isChecked();
    logic_->reverseX = reverseX_->isChecked();
    // okToAll is only ever set here, never cleared.
    if (all)
        logic_->okToAll = true;
    logic_->accept();
    // The dialog closes only when logic_->accept() produced a result; otherwise it stays open for
    // more changes.
    if (logic_->resultExpItem)
        accept();
}

void TITXImportForm::exportEntries() {
    // With nothing in the import list there is nothing to export and no exporter is asked for.
    if (!logic_ || logic_->entries().empty())
        return;
    std::unique_ptr<TDataExporter> exporter = logic_->exporterOfEntries();
    exportInteractively(*exporter, this);
}

} // namespace ordexa
