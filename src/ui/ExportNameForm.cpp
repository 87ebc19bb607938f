/*
 * Lets the user edit the names an export writes and previews the curves beforehand. The
 * constructor loads prefix, suffix, display choice, wave-name flag and captions from the exporter
 * into widgets, plots each wave, and fills a lazily read table of X/Y values. Edits to prefix,
 * suffix or names refresh the table headers and the chart legend through updatePreviewNames.
 * Nothing reaches the exporter until OK, which calls apply and then accepts; Cancel leaves the
 * exporter untouched. Enum and Copy work only on the widgets and the table model.
 */
#include "ui/ExportNameForm.h"

#include "formats/DataExporter.h"
#include "support/NumberText.h"
#include "ui/ExporterChart.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <algorithm>

namespace ordexa {

namespace {

// The curves as columns X, Y side by side; rows up to the longest curve. Reads the exporter on
// demand, so long curves cost nothing until they are scrolled to.
class CurveTableModel : public QAbstractTableModel {
public:
    // rows_ is the longest wave's point count, fixed at construction; shorter curves leave blank
    // cells below their last point.
    CurveTableModel(const TDataExporter& exporter, QObject* parent)
        : QAbstractTableModel(parent), exporter_(exporter) {
        for (const auto& w : exporter.waves)
            rows_ = std::max(rows_, w->N());
    }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
    // Two columns per wave: column 2k holds wave k's X and column 2k+1 its Y.
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2 * exporter_.count(); }
    QVariant data(const QModelIndex& index, int role) const override {
        if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || !index.isValid())
            return {};
        // Example: column 5 maps to wave 2 (5/2), and to its Y because 5 is odd.
        const TWave& w = *exporter_.waves[std::size_t(index.column() / 2)];
        // Rows past this wave's last point stay empty.
        if (index.row() >= w.N())
            return {};
        const double v = index.column() % 2 == 0 ? w.X[std::size_t(index.row())] : w.Y[std::size_t(index.row())];
        // Rounded for reading; the tool tip has every digit the file gets.
        return QString::fromStdString(role == Qt::DisplayRole ? formatForReading(v) : formatGeneral(v));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        // Row headers show the 0-based point index.
        if (orientation == Qt::Vertical)
            return section;
        // value() gives an empty string for a column that has no name yet.
        return names_.value(section);
    }
    void setNames(const QStringList& names) {
        names_ = names;
        // Refreshes every horizontal header at once; the max keeps the range valid when there are
        // no waves.
        emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount({}) - 1));
    }

private:
    const TDataExporter& exporter_;
    int rows_ = 0;
    QStringList names_;
};

constexpr std::uint32_t kPreviewColor = 0x800000;

} // namespace

TExportNameForm::TExportNameForm(TDataExporter& exporter, QWidget* parent) : QDialog(parent), exporter_(exporter) {
    setWindowTitle(QStringLiteral("Export"));
    auto* layout = new QVBoxLayout(this);

    auto* form = new QFormLayout;
    prefix_ = new QLineEdit(QString::fromStdString(exporter.prefix), this);
    suffix_ = new QLineEdit(QString::fromStdString(exporter.sufix), this);
    form->addRow(QStringLiteral("Prefix:"), prefix_);
    form->addRow(QStringLiteral("Suffix:"), suffix_);
    display_ = new QComboBox(this);
    display_->addItems({QStringLiteral("new"), QStringLiteral("topmost"), QStringLiteral("none")});
    // The entries follow the enum's order, so the enum value is used directly as the index; apply
    // maps the index back with a clamp.
    display_->setCurrentIndex(int(exporter.display));
    form->addRow(QStringLiteral("Igor options: display waves into what window:"), display_);
    waveNames_ = new QCheckBox(QStringLiteral("Export wave names"), this);
    waveNames_->setChecked(exporter.exportWaveNames);
    form->addRow(QString(), waveNames_);
    layout->addLayout(form);

    auto* split = new QSplitter(Qt::Horizontal, this);
    // One row per wave: its editable name and its point count.
    names_ = new QTableWidget(exporter.count(), 2, split);
    names_->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Points")});
    names_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int i = 0; i < exporter.count(); ++i) {
        names_->setItem(i, 0, new QTableWidgetItem(QString::fromStdString(exporter.captions[std::size_t(i)])));
        auto* points = new QTableWidgetItem(QString::number(exporter.waves[std::size_t(i)]->N()));
        // Only the name column is editable; the point count is information only.
        points->setFlags(points->flags() & ~Qt::ItemIsEditable);
        names_->setItem(i, 1, points);
    }
    chart_ = new QCustomPlot(split);
    chart_->setMinimumSize(320, 220);
    // Every wave is drawn in the one preview colour; updatePreviewNames later names graph i after
    // row i.
    for (int i = 0; i < exporter.count(); ++i)
        displayExporterWave(exporter, *chart_, i, kPreviewColor);
    chart_->xAxis->setRangeReversed(exporter.reverseAxis);
    // A legend is only shown when there is more than one curve to tell apart.
    chart_->legend->setVisible(exporter.count() > 1);
    chart_->rescaleAxes();
    data_ = new QTableView(split);
    // The model is parented to the view, so it is deleted with it.
    data_->setModel(new CurveTableModel(exporter, data_));
    // Extra width goes to the chart, the splitter's second widget.
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* enumButton = buttons->addButton(QStringLiteral("Enum"), QDialogButtonBox::ActionRole);
    enumButton->setToolTip(QStringLiteral("Number the names 1, 2, 3, ..."));
    auto* copyButton = buttons->addButton(QStringLiteral("Copy"), QDialogButtonBox::ActionRole);
    copyButton->setToolTip(QStringLiteral("Copy names and values to the clipboard"));
    layout->addWidget(buttons);

    connect(enumButton, &QPushButton::clicked, this, &TExportNameForm::enumerate);
    connect(copyButton, &QPushButton::clicked, this, &TExportNameForm::copyToClipboard);
    // apply must run before accept, so the exporter already holds the edits when exec returns
    // Accepted.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(prefix_, &QLineEdit::textChanged, this, &TExportNameForm::updatePreviewNames);
    connect(suffix_, &QLineEdit::textChanged, this, &TExportNameForm::updatePreviewNames);
    // itemChanged also fires for the setText calls in enumerate, so pressing Enum refreshes the
    // preview too.
    connect(names_, &QTableWidget::itemChanged, this, &TExportNameForm::updatePreviewNames);
    // Names the headers and the legend before the dialog is first shown.
    updatePreviewNames();
    resize(900, 520);
}

void TExportNameForm::apply() {
    exporter_.prefix = prefix_->text().toStdString();
    exporter_.sufix = suffix_->text().toStdString();
    // Bounded by both counts, so captions and rows never index past either one.
    for (int i = 0; i < exporter_.count() && i < names_->rowCount(); ++i)
        exporter_.captions[std::size_t(i)] = names_->item(i, 0)->text().toStdString();
    // The clamp keeps a -1 (no selection) or any stray index inside the enum's range.
    exporter_.display = TIgorGraph(std::clamp(display_->currentIndex(), 0, int(TIgorGraph::none)));
    exporter_.exportWaveNames = waveNames_->isChecked();
}

void TExportNameForm::enumerate() {
    for (int i = 0; i < names_->rowCount(); ++i) {
        QTableWidgetItem* item = names_->item(i, 0);
        // Appends the 1-based row number: "run" in row 3 becomes "run 3" and an empty name becomes
        // "3"; pressing Enum again appends another number.
        item->setText(item->text().isEmpty() ? QString::number(i + 1)
                                              : item->text() + QLatin1Char(' ') + QString::number(i + 1));
    }
}

void TExportNameForm::updatePreviewNames() {
    // The names as the export writes them (before the rules of the chosen format).
    QStringList headers;
    for (int i = 0; i < names_->rowCount(); ++i) {
        // A missing or empty name falls back to "Wave" plus the 0-based row, so row 0 gives
        // "Wave0".
        QString caption = names_->item(i, 0) ? names_->item(i, 0)->text() : QString();
        if (caption.isEmpty())
            caption = QStringLiteral("Wave%1").arg(i);
        const QString name = prefix_->text() + caption + suffix_->text();
        // Each wave gets two headers, matching the model's X/Y column pair; with prefix "p_" and
        // caption "a" they are "X p_a" and "p_a".
        headers << QStringLiteral("X ") + name << name;
        if (QCPGraph* g = chart_->graph(i))
            g->setName(name);
    }
    // The cast holds because the constructor gave data_ a CurveTableModel.
    static_cast<CurveTableModel*>(data_->model())->setNames(headers);
    chart_->replot();
}

void TExportNameForm::copyToClipboard() {
    QString text;
    auto* model = data_->model();
    for (int c = 0; c < model->columnCount(); ++c)
        text += (c ? QStringLiteral("\t") : QString()) + model->headerData(c, Qt::Horizontal).toString();
    text += QLatin1Char('\n');
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c)
            text += (c ? QStringLiteral("\t") : QString()) + model->data(model->index(r, c)).toString();
        text += QLatin1Char('\n');
    }
    QApplication::clipboard()->setText(text);
}

} // namespace ordexa
