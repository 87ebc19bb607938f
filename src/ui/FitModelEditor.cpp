/*
 * Edits the fit model of the FitView's TFitLogic through a table and a row of tool buttons. The
 * logic numbers rows from 1, with row 0 holding the headers, while the table numbers them from 0,
 * so each handler adds or subtracts one. Each change follows the same order: view_.beginChange,
 * then the logic call, then endChange with a caption, or cancelChange when nothing was applied;
 * after that come load, selectRow and refreshAll. loading_ is set whenever the grid is filled or
 * moved in code, so that those changes do not come back in as user edits. The add button remembers
 * the last peak and the last background menu index in the settings.
 */
#include "ui/FitModelEditor.h"

#include "fitting/CurveCustom.h"
#include "fitting/FitEnvironment.h"
#include "fitting/MultiPeakCurve.h"
#include "support/AppFolders.h"
#include "support/Config.h"
#include "support/Errors.h"
#include "support/Progress.h"
#include "support/TextLines.h"
#include "ui/FitView.h"
#include "ui/RegionViewHost.h"
#include "ui/logic/FitComponents.h"
#include "ui/logic/FitLogic.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ordexa {

namespace {

const char* const settingsSection = "Fitting";

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The same unpacking as in the charts: red is in the low byte of the component colour.
QColor componentQColor(int peak) {
    const std::uint32_t c = TMultiPeakCurve::componentColor(peak);
    return QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff));
}

// Paints the grid: the component number in the component's colour, fixed coefficients as a yellow
// cell with a dot, and a line where a new component starts.
class FitGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Set by paintRow to true on the first row of each component, and read in paint to draw the
    // separator line.
    static constexpr int firstOfPeakRole = Qt::UserRole + 1;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The fix column is painted by hand: an edit text of "True" means the coefficient is
        // fixed.
        if (index.column() == TFitLogic::colFix) {
            QStyleOptionViewItem o = option;
            initStyleOption(&o, index);
            const bool fixed = index.data(Qt::EditRole).toString() == QStringLiteral("True");
            p->save();
            // The selection colour takes the place of the yellow, but a fixed cell still gets its
            // dot.
            if (option.state & QStyle::State_Selected)
                p->fillRect(option.rect, option.palette.highlight());
            else if (fixed)
                p->fillRect(option.rect, QColor(255, 255, 0));
            if (fixed) {
                p->setRenderHint(QPainter::Antialiasing);
                p->setBrush(Qt::black);
                p->drawEllipse(option.rect.center(), 3, 3);
            }
            p->restore();
        } else {
            QStyledItemDelegate::paint(p, option, index);
        }
        // A grey line along the top of each component's first row, except on the grid's top row.
        if (index.data(firstOfPeakRole).toBool() && index.row() > 0) {
            p->save();
            p->setPen(QPen(Qt::darkGray, 1));
            p->drawLine(option.rect.topLeft(), option.rect.topRight());
            p->restore();
        }
    }
};

// A cell that shows a value rounded for reading while an edit starts from all its digits (the
// edit role). What is typed replaces both.
class FitGridItem : public QTableWidgetItem {
public:
    void setShown(const QString& shown) { shown_ = shown; }
    QVariant data(int role) const override {
        // The rounded text shows only until a display or edit set clears it, after which the
        // stored full text shows.
        if (role == Qt::DisplayRole && !shown_.isNull())
            return shown_;
        return QTableWidgetItem::data(role);
    }
    void setData(int role, const QVariant& value) override {
        // QTableWidgetItem::setText passes through here with the display role, so every setText
        // drops the rounded text.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            shown_ = QString();
        QTableWidgetItem::setData(role, value);
    }

private:
    QString shown_;
};

} // namespace

FitModelEditor::FitModelEditor(FitView& view, IRegionViewHost& host)
    : QObject(&view), view_(view), host_(host) {
    // Menu indexes read from the settings, with these defaults when none are stored.
    lastCurveIndex_ = getDefault(settingsSection, "LastCurve", 6);
    lastBckIndex_ = getDefault(settingsSection, "LastBck", 1);
    // The button starts on the remembered background; regionBound picks again once a region is
    // known.
    chosenIndex_ = lastBckIndex_;
    addButton_ = new QToolButton(&view);
    addButton_->setPopupMode(QToolButton::MenuButtonPopup);
    addButton_->setToolTip(QStringLiteral("Add component"));
    addButton_->setMinimumWidth(80);
    addMenu_ = new QMenu(&view);
    rebuildAddMenu();
    addButton_->setMenu(addMenu_);
    // Clicking the button's body adds the chosen entry, while its arrow opens the full menu.
    connect(addButton_, &QToolButton::clicked, this, [this] { addComponent(chosenIndex_); });
    buildGrid();
}

TFitLogic& FitModelEditor::logic() const {
    return view_.logic();
}

// Each button made here goes into `fitDisabled`, so that the caller can switch them all off while
// a fit runs.
void FitModelEditor::addButtons(QHBoxLayout& bar, std::vector<QWidget*>& fitDisabled) {
    auto tool = [&](const QString& text, const QString& hint, auto slot) {
        auto* b = new QToolButton(&view_);
        b->setText(text);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, slot);
        bar.addWidget(b);
        fitDisabled.push_back(b);
    };
    bar.addWidget(addButton_);
    fitDisabled.push_back(addButton_);
    tool(QStringLiteral("Del"), QStringLiteral("Delete selected peak"),
         [this] { deleteSelectedComponent(); });
    tool(QStringLiteral("Del all"), QStringLiteral("Delete all peaks"), [this] { deleteAllComponents(); });
    tool(QStringLiteral("▲"), QStringLiteral("Shift selected peak up"), [this] { shiftSelected(-1); });
    tool(QStringLiteral("▼"), QStringLiteral("Shift selected peak down"), [this] { shiftSelected(1); });
    // The three menus share the same fix choices: mode 0 fixes, mode 1 releases and mode 2 starts
    // a fit with those bits.
    for (int mode = 0; mode < 3; ++mode) {
        static const char* const captions[] = {"Fix ...", "Release ...", "Start fit only ..."};
        auto* b = new QToolButton(&view_);
        b->setText(QString::fromLatin1(captions[mode]));
        b->setPopupMode(QToolButton::InstantPopup);
        b->setMenu(fixMenu(mode));
        b->setAutoRaise(true);
        bar.addWidget(b);
        fitDisabled.push_back(b);
    }
}

void FitModelEditor::regionBound(bool hasComponents) {
    // A region that already has components offers the last peak, while an empty one offers the
    // last background.
    chosenIndex_ = hasComponents ? lastCurveIndex_ : lastBckIndex_;
    rebuildAddMenu();
}

void FitModelEditor::setEditable(bool editable) {
    grid_->setEditTriggers(editable ? QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                                          QAbstractItemView::SelectedClicked
                                    : QAbstractItemView::NoEditTriggers);
}

void FitModelEditor::buildGrid() {
    grid_ = new QTableWidget(&view_);
    // One column more than columnCount, because the columns run from 0 to columnCount inclusive;
    // their headers come from logic row 0.
    grid_->setColumnCount(TFitLogic::columnCount + 1);
    QStringList headers;
    for (int c = 0; c <= TFitLogic::columnCount; ++c)
        headers << q(logic().cell(0, c));
    grid_->setHorizontalHeaderLabels(headers);
    grid_->verticalHeader()->hide();
    grid_->setItemDelegate(new FitGridDelegate(grid_));
    // Wide enough for what the columns hold in the grid's own font: a value and a limit rounded for
    // reading, the longer component names, the reasons in place of a standard error.
    const QFontMetrics fm(grid_->font());
    auto fits = [&](const char* sample) { return fm.horizontalAdvance(QString::fromLatin1(sample)) + 12; };
    // One entry per column in column order, all columnCount + 1 of them; each column is then
    // widened to at least its header's width plus 12 pixels.
    const int widths[] = {fits("000"),
                          fits("00"),
                          fits("Shirley_B"),
                          fits("gwid"),
                          fits("-0.000123457"),
                          22,
                          fits("-1.23457e-05"),
                          fits("-1.23457e-05"),
                          100,
                          fits("does not change the model")};
    for (int c = 0; c <= TFitLogic::columnCount; ++c)
        grid_->setColumnWidth(c, std::max(widths[c], fm.horizontalAdvance(headers[c]) + 12));
    grid_->verticalHeader()->setDefaultSectionSize(20);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                           QAbstractItemView::SelectedClicked);
    // Grid rows are 0-based and logic rows 1-based, so both signals pass r + 1.
    connect(grid_, &QTableWidget::cellChanged, this, [this](int r, int c) { cellEdited(r + 1, c); });
    connect(grid_, &QTableWidget::cellDoubleClicked, this,
            [this](int r, int c) { cellDoubleClicked(r + 1, c); });
    // setCurrentCell below fires this signal again; loading_ stops that nested call.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int r, int c, int, int) {
        if (loading_)
            return;
        // The name columns only pick the row.
        if (c >= 0 && c < TFitLogic::colValue) {
            loading_ = true;
            grid_->setCurrentCell(r, TFitLogic::colValue);
            loading_ = false;
        }
        view_.rowChosen();
    });
}

void FitModelEditor::load(int skipRow) {
    // Keeps the cellChanged signals fired by paintRow from being treated as edits.
    loading_ = true;
    const int rows = logic().rowCount();
    grid_->setRowCount(rows);
    // The row `skipRow` keeps its current cells, so a row just edited keeps the text cellEdited
    // put in it.
    for (int r = 1; r <= rows; ++r)
        if (r != skipRow)
            paintRow(r);
    // The error column is shown only once the logic has errors to show.
    grid_->setColumnHidden(TFitLogic::colError, !logic().hasErrors());
    loading_ = false;
}

void FitModelEditor::paintRow(int row) {
    const int peak = logic().peakOfRow(row);
    const bool first = peak >= 0 && logic().firstRowOf(peak) == row;
    for (int c = 0; c <= TFitLogic::columnCount; ++c) {
        // The cast holds because every item in this grid is made here as a FitGridItem.
        auto* item = static_cast<FitGridItem*>(grid_->item(row - 1, c));
        if (!item) {
            item = new FitGridItem;
            grid_->setItem(row - 1, c, item);
        }
        const QString text = q(logic().cell(row, c));
        // setText must come before setShown, because setText clears the rounded text through
        // setData.
        item->setText(text);
        item->setShown(q(logic().shownCell(row, c)));
        // The whole text (a value with all its digits) when a column shows less.
        item->setToolTip(text);
        Qt::ItemFlags flags = Qt::ItemIsEnabled;
        // From the value column up to, but not including, column columnCount, cells are editable
        // only on component rows; the name columns and the error column can be selected but not
        // edited.
        if (c >= TFitLogic::colValue && c < TFitLogic::columnCount && peak >= 0)
            flags |= Qt::ItemIsSelectable | Qt::ItemIsEditable;
        if (c < TFitLogic::colValue || c == TFitLogic::colError)
            flags |= Qt::ItemIsSelectable;
        item->setFlags(flags);
        item->setData(FitGridDelegate::firstOfPeakRole, first);
        if (c == TFitLogic::colPeakNo && peak >= 0) {
            const QColor color = componentQColor(peak);
            item->setBackground(color);
            // A weighted brightness: pure red (255, 0, 0) scores 510 and gets black text, while
            // dark blue (0, 0, 128) scores 128 and gets white.
            const bool dark = 2 * color.red() + 1.5 * color.green() + color.blue() < 300;
            item->setForeground(dark ? Qt::white : Qt::black);
        }
    }
}

void FitModelEditor::selectRow(int row) {
    if (row < 1 || row > grid_->rowCount())
        return;
    grid_->setCurrentCell(row - 1, TFitLogic::colValue);
    view_.rowChosen();
}

int FitModelEditor::selectedRow() const {
    // With no current cell, currentRow is -1, so the result is row 0.
    return grid_->currentRow() + 1;
}

void FitModelEditor::cellEdited(int row, int column) {
    // The logic is bound before any check, but only when no fit runs.
    if (!view_.fitting())
        logic().ensureBound();
    // Changes made in code, and any change during a fit, are dropped here.
    if (loading_ || view_.fitting())
        return;
    QTableWidgetItem* item = grid_->item(row - 1, column);
    if (!item)
        return;
    view_.beginChange();
    const TFitLogic::Edit e = logic().setCell(row, column, item->text().toStdString());
    loading_ = true;
    // Shows the text the edit returned, or else the logic's own cell text; loading_ keeps this
    // setText from calling cellEdited again.
    item->setText(q(e.shown.empty() ? logic().cell(row, column) : e.shown));
    loading_ = false;
    if (e.hasStatus)
        view_.setStatusText(FitView::statusArea, q(e.status));
    // A rejected edit drops the pending change; the cell has already been reset above.
    if (!e.applied) {
        view_.cancelChange();
        return;
    }
    view_.endChange("Fit: edit " + logic().cell(row, TFitLogic::colCoefName));
    // A changed value goes through refreshAll with the row, while any other edit only reloads the
    // grid around that row.
    if (e.valueChanged)
        view_.refreshAll(row);
    else
        load(row);
}

void FitModelEditor::cellDoubleClicked(int row, int column) {
    if (!view_.fitting())
        logic().ensureBound();
    // A double-click acts only on the fix and expression columns, and only when no fit runs.
    if (view_.fitting() || (column != TFitLogic::colFix && column != TFitLogic::colExpression))
        return;
    view_.beginChange();
    const TFitLogic::Edit e = logic().toggleCell(row, column);
    if (e.hasStatus)
        view_.setStatusText(FitView::statusArea, q(e.status));
    if (!e.applied) {
        view_.cancelChange();
        return;
    }
    view_.endChange("Fit: edit " + logic().cell(row, TFitLogic::colCoefName));
    view_.refreshAll();
}

void FitModelEditor::rebuildAddMenu() {
    addMenu_->clear();
    const auto& entries = fitMenuEntries();
    for (int i = 0; i < int(entries.size()); ++i) {
        QAction* a = addMenu_->addAction(QString::fromUtf8(entries[std::size_t(i)].caption), this,
                                         [this, i] { addComponent(i); });
        a->setToolTip(QString::fromUtf8(entries[std::size_t(i)].hint));
    }
    // Custom curves follow the built-in entries behind a separator, and are added by name rather
    // than by index.
    const StringList& custom = fitEnvironment().customCurveNames;
    if (!custom.empty()) {
        addMenu_->addSeparator();
        for (const std::string& name : custom) {
            const QString n = q(name);
            addMenu_->addAction(n, this, [this, n] { addCustomComponent(n); });
        }
    }
    addMenu_->addSeparator();
    addMenu_->addAction(QStringLiteral("Add independent fit parameter"), this,
                        [this] { addIndependentParameter(); });
    addMenu_->addSeparator();
    addMenu_->addAction(QStringLiteral("Edit custom curves ..."), this, [this] { editCustomCurves(); });
    // The button caption changes only when the chosen index is a valid entry.
    if (chosenIndex_ >= 0 && chosenIndex_ < int(entries.size()))
        addButton_->setText(QString::fromUtf8(entries[std::size_t(chosenIndex_)].shortCaption));
}

QMenu* FitModelEditor::fixMenu(int mode) {
    auto* menu = new QMenu(&view_);
    for (const TFitLogic::FixChoice& c : TFitLogic::fixChoices()) {
        const int bits = c.bits;
        // Each action keeps its own choice's bits, so all three menus act on the same set.
        menu->addAction(QString::fromLatin1(c.caption), this, [this, mode, bits] {
            if (mode == 2)
                view_.startStopFit(bits);
            else
                applyFix(bits, mode == 0);
        });
    }
    return menu;
}

void FitModelEditor::addComponent(int menuIndex) {
    if (!view_.fitting())
        logic().ensureBound();
    TMultiPeakCurve* model = logic().model();
    // Nothing is added to a model without data points, or during a fit.
    if (!model || !model->wave || model->wave->N() == 0 || view_.fitting())
        return;
    const auto& entries = fitMenuEntries();
    if (menuIndex < 0 || menuIndex >= int(entries.size()))
        return;
    view_.beginChange();
    std::unique_ptr<TCurve> c = createFitComponent(menuIndex, *model, logic().inverted());
    // The new row is read back here so that it can be selected after the reload below.
    const int row = logic().addComponent(std::move(c));
    // Peaks are remembered apart from backgrounds; after a background the next click adds a peak.
    if (!fitMenuRemembersAsBackground(menuIndex)) {
        lastCurveIndex_ = menuIndex;
        setDefault(settingsSection, "LastCurve", menuIndex);
        chosenIndex_ = menuIndex;
    } else {
        lastBckIndex_ = menuIndex;
        setDefault(settingsSection, "LastBck", menuIndex);
        // After a background, the button goes back to the last peak, except for the ranged Shirley
        // entry, which stays chosen.
        chosenIndex_ = menuIndex == fitMenuRangedShirley ? menuIndex : lastCurveIndex_;
    }
    addButton_->setText(QString::fromUtf8(entries[std::size_t(chosenIndex_)].shortCaption));
    view_.endChange("Fit: add " + std::string(entries[std::size_t(menuIndex)].caption));
    // The grid is reloaded before selectRow, because the new row does not exist in the table until
    // then.
    load();
    selectRow(row);
    view_.refreshAll();
}

void FitModelEditor::addCustomComponent(const QString& name) {
    if (!view_.fitting())
        logic().ensureBound();
    TMultiPeakCurve* model = logic().model();
    if (!model || !model->wave || view_.fitting())
        return;
    std::unique_ptr<TCurve> c;
    // Any error is shown in a message and nothing is added; a null component is also dropped
    // silently.
    try {
        c = createCustomFitComponent(name.toStdString(), *model);
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
        return;
    }
    if (!c)
        return;
    view_.beginChange();
    const int row = logic().addComponent(std::move(c));
    view_.endChange("Fit: add " + name.toStdString());
    load();
    selectRow(row);
    view_.refreshAll();
}

void FitModelEditor::addIndependentParameter() {
    // Needs only a model: unlike the other adds, there is no data check and no ensureBound here.
    if (!logic().model() || view_.fitting())
        return;
    view_.beginChange();
    const int row = logic().addComponent(createIndependentParameter());
    view_.endChange("Fit: add independent fit parameter");
    load();
    selectRow(row);
    view_.refreshAll();
}

void FitModelEditor::deleteSelectedComponent() {
    if (!view_.fitting())
        logic().ensureBound();
    const int peak = logic().peakOfRow(selectedRow());
    if (peak < 0 || view_.fitting())
        return;
    view_.beginChange();
    logic().deleteComponent(peak);
    // Once the last peak is gone, the add button goes back to the last background and the status
    // text is cleared.
    if (logic().model()->peakCount() == 0) {
        chosenIndex_ = lastBckIndex_;
        rebuildAddMenu();
        view_.setStatusText(FitView::statusArea, {});
    }
    view_.endChange("Fit: delete peak");
    load();
    // Keeps the same row number, capped at the new last row; with no rows left, selectRow turns
    // down 0.
    selectRow(std::min(selectedRow(), logic().rowCount()));
    view_.refreshAll();
}

void FitModelEditor::deleteAllComponents() {
    if (!logic().model() || logic().model()->peakCount() == 0 || view_.fitting())
        return;
    view_.beginChange();
    logic().deleteAllComponents();
    chosenIndex_ = lastBckIndex_;
    rebuildAddMenu();
    view_.setStatusText(FitView::statusArea, {});
    view_.endChange("Fit: delete all peaks");
    load();
    view_.refreshAll();
}

void FitModelEditor::shiftSelected(int direction) {
    if (!view_.fitting())
        logic().ensureBound();
    const int row = selectedRow();
    const int peak = logic().peakOfRow(row);
    if (peak < 0 || view_.fitting())
        return;
    // The row's coefficient position within its component is kept, so the same coefficient stays
    // selected after the move.
    const int coef = logic().coefOfRow(row);
    view_.beginChange();
    const int moved = logic().shiftComponent(peak, direction);
    // When shiftComponent returns the same index, the component did not move (for example, it is
    // already at the end), so the change is dropped.
    if (moved == peak) {
        view_.cancelChange();
        return;
    }
    view_.endChange("Fit: move peak");
    load();
    selectRow(logic().firstRowOf(moved) + coef);
    view_.refreshAll();
}

void FitModelEditor::applyFix(int bits, bool value) {
    if (!view_.fitting())
        logic().ensureBound();
    if (!logic().model() || view_.fitting())
        return;
    view_.beginChange();
    logic().applyFix(bits, value, logic().peakOfRow(selectedRow()));
    logic().storeCoefs();
    view_.endChange(value ? "Fit: fix" : "Fit: release");
    load();
}

void FitModelEditor::drawSelected(double x0, double y0, double x1, double y1) {
    if (!view_.fitting())
        logic().ensureBound();
    const int peak = logic().peakOfRow(selectedRow());
    if (peak < 0 || view_.fitting())
        return;
    // drawn arrives many times during one drag; only the first opens a change, and finishDrawing
    // closes it, so a whole drag becomes a single change.
    if (!view_.changePending())
        view_.beginChange();
    logic().manualDraw(peak, x0, y0, x1, y1);
    view_.refreshAll(0);
}

void FitModelEditor::finishDrawing() {
    // A drag that never reached drawSelected leaves no change open, so there is nothing to close.
    if (!view_.changePending())
        return;
    view_.endChange("Fit: draw peak");
    view_.refreshAll();
}

void FitModelEditor::editCustomCurves() {
    const std::filesystem::path file = configFile("CustomCurves.ini");
    // makeDemoCustomCurvesIfEmpty runs first; if the file then cannot be opened, the editor starts
    // empty.
    makeDemoCustomCurvesIfEmpty(file);
    QFile in(QString::fromStdString(file.string()));
    QString text;
    if (in.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(in.readAll());
    QDialog dialog(&view_);
    dialog.setWindowTitle(QStringLiteral("Edit custom curves definition file"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral(
        "This is beta version. Custom curves are stored locally (in user's AppData folder) and must be "
        "transferred manually to other computer.")));
    auto* edit = new QPlainTextEdit(text);
    edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(edit, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(640, 480);
    // Cancel leaves the file as it was and the menu unchanged.
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        // Written beside the old file and renamed over it only when complete.
        writeTextFileLines(file, splitLines(edit->toPlainText().toStdString()));
    } catch (const EOrdexaError& e) {
        host_.viewPrompter().showMessage(e.message(), PromptKind::Error);
        return;
    }
    std::string error;
    // The curves are reloaded and the menu rebuilt even when compiling reports errors; those
    // errors are shown afterwards.
    reloadCustomCurves(file, error);
    rebuildAddMenu();
    if (!error.empty())
        host_.viewPrompter().showMessage("Error during compile:\r\n" + error, PromptKind::Error);
}

} // namespace ordexa
