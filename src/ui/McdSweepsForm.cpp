/*
 * Shows a region's acquisition as two checkable lists, channels and sweeps, each row drawn over a
 * bar of its relative total, next to a chart whose content is chosen by four mode buttons. Check
 * marks choose what counts in the result; list selection (highlighting) chooses what is plotted.
 * redraw builds an McdChoice from both lists, recomputes curves_ with mcdCurves, colours the rows
 * of the list that matches the mode, redraws the chart, and enables OK only while
 * sweepSelectionResult accepts the marks. building_ holds redraw back while the dialog is built
 * and while a mark action changes many rows. Space in either list and the three buttons under it
 * all go through applyMarks.
 */
#include "ui/McdSweepsForm.h"

#include "data/AcqData.h"
#include "data/RegionOperations.h"
#include "data/XPSRegion.h"
#include "ui/WaveExport.h"
#include "ui/WavePlot.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <qcustomplot.h>

namespace ordexa {

namespace {

constexpr int barRole = Qt::UserRole;       // the item's relative total, 0 … 1
constexpr int curveRole = Qt::UserRole + 1; // the item's curve colour while its view is shown

QColor fromColorRef(std::uint32_t c) {
    // The low byte is red, the next green, the third blue: 0x00FF8040 gives red 64, green 128 and
    // blue 255.
    return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF));
}

// Draws each line over a bar of its relative total and, while the list's view is shown, a short line
// in its curve's colour at the right end, so that a curve is found in the list at a glance.
class BarDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const QColor background = option.palette.color(selected ? QPalette::Highlight : QPalette::Base);
        painter->fillRect(option.rect, background);
        // The bar fills its share of the row's width from the left: 0.5 on a row 200 pixels wide
        // gives 100 pixels.
        const double bar = std::clamp(index.data(barRole).toDouble(), 0.0, 1.0);
        // The item's background mixed two thirds of the way towards green.
        const QColor barColor(int(background.red() * 0.34), int(background.green() * 0.34 + 255 * 0.66),
                              int(background.blue() * 0.34));
        painter->fillRect(QRect(option.rect.left(), option.rect.top(), int(option.rect.width() * bar),
                                option.rect.height()),
                          barColor);
        const QVariant curve = index.data(curveRole);
        if (curve.isValid())
            painter->fillRect(QRect(option.rect.right() - 9, option.rect.top(), 10, option.rect.height()),
                              curve.value<QColor>());
        // The base class draws the check box and the text over what is painted here.
        QStyleOptionViewItem over = option;
        // A transparent highlight and no background brush keep the base class from painting over
        // the bar and the colour strip.
        over.palette.setColor(QPalette::Highlight, Qt::transparent);
        over.backgroundBrush = Qt::NoBrush;
        QStyledItemDelegate::paint(painter, over, index);
    }
};

std::vector<bool> marksOf(const QListWidget* list) {
    // Gives one entry per row, in list order, so the index matches the channel or sweep number
    // minus one.
    std::vector<bool> out;
    for (int i = 0; i < list->count(); ++i)
        out.push_back(list->item(i)->checkState() == Qt::Checked);
    return out;
}

std::vector<bool> highlightsOf(const QListWidget* list) {
    std::vector<bool> out;
    for (int i = 0; i < list->count(); ++i)
        out.push_back(list->item(i)->isSelected());
    return out;
}

// markButton takes a list's button by int(action), so this order must match Mark, Unmark and
// CopyMark in the enum.
const char* const markCaptions[] = {"Mark", "Unmark", "Copy mark"};

} // namespace

McdSweepsForm::McdSweepsForm(TXPSRegion& region, QWidget* parent) : QDialog(parent), region_(region) {
    setWindowTitle(QStringLiteral("MCD & Sweeps information"));
    resize(1000, 680);
    const TAcqData& acq = *region.Acq;
    const McdTotals totals = mcdRelativeTotals(region);
    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Horizontal, this);

    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    QStringList channelLines;
    std::vector<bool> enabled;
    for (int c = 0; c < acq.FChannelCount; ++c) {
        const TAcqChannel& ch = acq.channel[std::size_t(c)];
        // Each channel shows its energy offset, shift times pass energy: the first channel with a
        // shift of 0.5 at a pass energy of 20 reads "1 : 10.0000 eV".
        channelLines << QString::asprintf("%d : %.4f eV", c + 1, ch.shift * acq.EPass);
        enabled.push_back(ch.enabled);
    }
    QStringList sweepLines;
    for (int s = 0; s < acq.FSweepCount; ++s)
        sweepLines << QString::number(s + 1);
    lists_[0].mode = McdMode::Channels;
    lists_[1].mode = McdMode::Sweeps;
    leftLayout->addWidget(makeList(lists_[0], QStringLiteral("Channels (Count = %1)").arg(acq.FChannelCount),
                                   channelLines, enabled, totals.channels),
                          1);
    leftLayout->addWidget(makeList(lists_[1], QStringLiteral("Sweeps (Count = %1)").arg(acq.FSweepCount),
                                   sweepLines, acq.useSweep, totals.sweeps),
                          1);
    leftLayout->addWidget(new QLabel(QStringLiteral("Step count = %1").arg(acq.FStepCount), left));

    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* modes = new QHBoxLayout;
    auto* modeGroup = new QButtonGroup(this);
    const QString modeCaptions[] = {QStringLiteral("Channels"), QStringLiteral("Sweeps"),
                                    QStringLiteral("TimeScan"), QStringLiteral("Result")};
    for (int m = 0; m < 4; ++m) {
        modeButtons_[m] = new QPushButton(modeCaptions[m], right);
        modeButtons_[m]->setCheckable(true);
        modeGroup->addButton(modeButtons_[m], m);
        modes->addWidget(modeButtons_[m]);
    }
    // A time scan needs more than one sweep; setMode falls back to Result while this button is
    // disabled.
    modeButton(McdMode::TimeScan)->setEnabled(acq.FSweepCount > 1);
    modes->addStretch(1);
    export_ = new QPushButton(QStringLiteral("Export ..."), right);
    modes->addWidget(export_);
    rightLayout->addLayout(modes);

    timeScanStrip_ = new QWidget(right);
    auto* strip = new QHBoxLayout(timeScanStrip_);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->addWidget(new QLabel(QStringLiteral("Group by"), timeScanStrip_));
    group_ = new QSpinBox(timeScanStrip_);
    // The group size ranges from 1 to the step count, capped at 10000 and at least 1, and starts
    // at the maximum, so all steps form one group.
    group_->setRange(1, std::clamp(acq.FStepCount, 1, 10000));
    group_->setValue(group_->maximum());
    strip->addWidget(group_);
    strip->addWidget(new QLabel(QStringLiteral("E-steps"), timeScanStrip_));
    normalize_ = new QCheckBox(QStringLiteral("Normalize to first sweep"), timeScanStrip_);
    strip->addSpacing(12);
    strip->addWidget(normalize_);
    strip->addStretch(1);
    rightLayout->addWidget(timeScanStrip_);

    chart_ = new QCustomPlot(right);
    chart_->plotLayout()->insertRow(0);
    title_ = new QCPTextElement(chart_, QString(), QFont(font().family(), 10, QFont::Bold));
    chart_->plotLayout()->addElement(0, 0, title_);
    chart_->legend->setVisible(true);
    rightLayout->addWidget(chart_, 1);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({300, 700});
    layout->addWidget(splitter, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(modeGroup, &QButtonGroup::idClicked, this, [this](int id) { setMode(McdMode(id)); });
    connect(group_, &QSpinBox::valueChanged, this, &McdSweepsForm::redraw);
    connect(normalize_, &QCheckBox::toggled, this, &McdSweepsForm::redraw);
    connect(export_, &QPushButton::clicked, this, &McdSweepsForm::exportChart);
    // From here redraw runs; setMode then draws the first chart in Result mode.
    building_ = false;
    setMode(McdMode::Result);
}

QWidget* McdSweepsForm::makeList(ItemList& l, const QString& caption, const QStringList& lines,
                                 const std::vector<bool>& marks, const std::vector<double>& bars) {
    auto* box = new QGroupBox(caption);
    auto* boxLayout = new QVBoxLayout(box);
    l.list = new QListWidget(box);
    l.list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    l.list->setItemDelegate(new BarDelegate(l.list));
    for (int i = 0; i < lines.size(); ++i) {
        auto* item = new QListWidgetItem(lines[i], l.list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // Rows beyond the marks given start marked; each row starts selected exactly when it is
        // marked, so the first chart plots what is in use.
        const bool marked = std::size_t(i) >= marks.size() || marks[std::size_t(i)];
        item->setCheckState(marked ? Qt::Checked : Qt::Unchecked);
        item->setSelected(marked);
        // A row without a total gets an empty bar.
        item->setData(barRole, std::size_t(i) < bars.size() ? bars[std::size_t(i)] : 0.0);
    }
    // The form filters the list's keys so that Space can be turned into a mark action.
    l.list->installEventFilter(this);
    boxLayout->addWidget(l.list, 1);
    auto* row = new QHBoxLayout;
    const McdMarkAction actions[] = {McdMarkAction::Mark, McdMarkAction::Unmark, McdMarkAction::CopyMark};
    for (int b = 0; b < 3; ++b) {
        l.buttons[b] = new QPushButton(QString::fromLatin1(markCaptions[b]), box);
        connect(l.buttons[b], &QPushButton::clicked, this,
                [this, &l, action = actions[b]] { applyMarks(l, action); });
        row->addWidget(l.buttons[b]);
    }
    boxLayout->addLayout(row);
    l.use = new QLabel(box);
    l.use->setWordWrap(true);
    boxLayout->addWidget(l.use);
    connect(l.list, &QListWidget::itemChanged, this, &McdSweepsForm::redraw);
    connect(l.list, &QListWidget::itemSelectionChanged, this, &McdSweepsForm::redraw);
    return box;
}

QPushButton* McdSweepsForm::markButton(QListWidget* list, McdMarkAction action) const {
    // Space has no button, and a list not in lists_ gives null as well.
    if (action == McdMarkAction::Space)
        return nullptr;
    for (const ItemList& l : lists_)
        if (l.list == list)
            return l.buttons[int(action)];
    return nullptr;
}

QString McdSweepsForm::chartTitle() const {
    return title_->text();
}

void McdSweepsForm::setMode(McdMode mode) {
    // A time scan asked for while it is unavailable becomes Result.
    if (mode == McdMode::TimeScan && !modeButton(mode)->isEnabled())
        mode = McdMode::Result;
    mode_ = mode;
    modeButton(mode)->setChecked(true);
    timeScanStrip_->setVisible(mode == McdMode::TimeScan);
    redraw();
}

std::vector<bool> McdSweepsForm::channelSelection() const {
    return marksOf(channelList());
}

std::vector<bool> McdSweepsForm::sweepSelection() const {
    return marksOf(sweepList());
}

bool McdSweepsForm::eventFilter(QObject* watched, QEvent* event) {
    // Only Space without modifiers is taken; returning true consumes it, so the list itself does
    // not also handle the key.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier)
        for (ItemList& l : lists_)
            if (watched == l.list) {
                applyMarks(l, McdMarkAction::Space);
                return true;
            }
    return QDialog::eventFilter(watched, event);
}

void McdSweepsForm::applyMarks(ItemList& l, McdMarkAction action) {
    // The new marks are computed from the current marks and highlights; the result has one entry
    // per row, as both inputs do.
    const std::vector<bool> marks = mcdApplyMarks(action, marksOf(l.list), highlightsOf(l.list));
    // One redraw for the whole change, not one per item.
    building_ = true;
    for (int i = 0; i < l.list->count(); ++i)
        l.list->item(i)->setCheckState(marks[std::size_t(i)] ? Qt::Checked : Qt::Unchecked);
    building_ = false;
    redraw();
}

void McdSweepsForm::redraw() {
    if (building_)
        return;
    const McdChoice choice{channelSelection(), highlightsOf(channelList()),
                           sweepSelection(),   highlightsOf(sweepList()),
                           group_->value(),    normalize_->isChecked()};
    // The curves are kept in curves_ because the export reads them later.
    curves_ = mcdCurves(*region_.Acq, mode_, choice);
    for (ItemList& l : lists_) {
        l.use->setText(QString::fromStdString(mcdUseLabel(marksOf(l.list))));
        const bool shown = l.mode == mode_;
        // The blocker keeps setData from raising itemChanged, which would call redraw again from
        // inside redraw.
        QSignalBlocker quiet(l.list);
        for (int i = 0; i < l.list->count(); ++i)
            l.list->item(i)->setData(
                curveRole, shown ? QVariant(fromColorRef(mcdRampColor(i, l.list->count()))) : QVariant());
    }

    title_->setText(QString::fromStdString(mcdChartTitle(mode_)));
    chart_->clearGraphs();
    for (const McdCurve& c : curves_)
        displayWave(c.wave, *chart_, nullptr, c.color, mode_ == McdMode::TimeScan)
            ->setName(QString::fromStdString(c.title));
    chart_->xAxis->setLabel(mode_ == McdMode::TimeScan ? QStringLiteral("Sweep")
                                                       : QStringLiteral("Kinetic energy [eV]"));
    chart_->yAxis->setLabel(mode_ == McdMode::TimeScan && normalize_->isChecked()
                                ? QStringLiteral("Counts / first sweep")
                                : QStringLiteral("Counts"));
    rescaleToData(*chart_);
    chart_->replot();
    // Export is offered only while there is at least one curve.
    export_->setEnabled(!curves_.empty());
    // OK depends on the marks only: highlighting rows changes the chart but never the result.
    ok_->setEnabled(sweepSelectionResult(region_, channelSelection(), sweepSelection()).has_value());
}

void McdSweepsForm::exportChart() {
    std::vector<ExportCurve> out;
    for (const McdCurve& c : curves_)
        out.push_back({&c.wave, c.title});
    exportCurves(this, out, false);
}

} // namespace ordexa
