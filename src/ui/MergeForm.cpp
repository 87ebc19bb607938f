/*
 * Runs the merge dialog. The constructor builds the tree, nine numeric fields and the buttons,
 * then marks the destination node. A change of current node goes through choose, which asks
 * mergeSourceFor whether that item can be merged, shows its message and marks it as the source.
 * check enables "Process !!!" only when every field parses and a source is possible. process packs
 * the fields into a TScanMerge and hands it to run_, and the destructor restores the destination's
 * title and takes both marks away.
 */
#include "ui/MergeForm.h"

#include "data/XPD.h"
#include "support/NumberText.h"
#include "ui/logic/ExperimentTreeModel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace ordexa {

namespace {

// Node-state values: 1 for the destination and 3 for the chosen source; the calls that take a mark
// away pass true as a second argument.
constexpr int kDstMark = 1;
constexpr int kSrcMark = 3;

} // namespace

TMergeForm::TMergeForm(TXPD& destination, ExperimentTreeModel& model,
                       Run run, QWidget* parent)
    : QDialog(parent), dst_(destination), model_(model), run_(std::move(run)), dstTitle_(destination.Title) {
    setWindowTitle(QStringLiteral("Merging Data: destination is ") + QString::fromStdString(dstTitle_));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Combine destination item with:"), this));
    tree_ = new QTreeView(this);
    tree_->setModel(&model_);
    tree_->setHeaderHidden(true);
    tree_->setToolTip(QStringLiteral("Doubleclick to get range parameters from selected"));
    tree_->expandAll();
    left->addWidget(tree_, 1);
    layout->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    // Each field is appended to fields_ in creation order, which fixes the indices read by
    // takeRangeFrom and process: 0–2 are the formula coefficients, 3–6 the destination's Pol/Az
    // range, and 7–8 the source offsets. Every edit re-runs check.
    auto field = [this](const QString& value) {
        auto* e = new QLineEdit(value, this);
        e->setMaximumWidth(90);
        connect(e, &QLineEdit::textChanged, this, &TMergeForm::check);
        fields_.push_back(e);
        return e;
    };
    auto* how = new QGroupBox(QStringLiteral("How to compute result:"), this);
    auto* howGrid = new QGridLayout(how);
    howGrid->addWidget(new QLabel(QStringLiteral("Dst := Dst *"), how), 0, 0);
    howGrid->addWidget(field(QStringLiteral("0")), 0, 1);
    howGrid->addWidget(new QLabel(QStringLiteral("+ selected * "), how), 0, 2);
    howGrid->addWidget(field(QStringLiteral("1")), 0, 3);
    howGrid->addWidget(new QLabel(QStringLiteral("+"), how), 0, 4);
    howGrid->addWidget(field(QStringLiteral("0")), 0, 5);
    right->addWidget(how);
    auto* range = new QGroupBox(QStringLiteral("Range of destination:"), this);
    auto* rangeGrid = new QGridLayout(range);
    rangeGrid->addWidget(new QLabel(QStringLiteral("Pol"), range), 0, 0);
    rangeGrid->addWidget(field(QStringLiteral("0")), 0, 1);
    rangeGrid->addWidget(field(QStringLiteral("0")), 0, 2);
    rangeGrid->addWidget(new QLabel(QStringLiteral("Az"), range), 1, 0);
    rangeGrid->addWidget(field(QStringLiteral("0")), 1, 1);
    rangeGrid->addWidget(field(QStringLiteral("0")), 1, 2);
    right->addWidget(range);
    auto* offset = new QGroupBox(QStringLiteral("Offset of selected:"), this);
    auto* offsetGrid = new QGridLayout(offset);
    offsetGrid->addWidget(new QLabel(QStringLiteral("Pol"), offset), 0, 0);
    offsetGrid->addWidget(field(QStringLiteral("0")), 0, 1);
    offsetGrid->addWidget(new QLabel(QStringLiteral("Az"), offset), 1, 0);
    offsetGrid->addWidget(field(QStringLiteral("0")), 1, 1);
    right->addWidget(offset);
    message_ = new QLabel(this);
    message_->setWordWrap(true);
    right->addWidget(message_);
    right->addStretch(1);
    auto* buttons = new QHBoxLayout;
    process_ = new QPushButton(QStringLiteral("Process !!!"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(process_);
    buttons->addWidget(cancel);
    right->addLayout(buttons);
    layout->addLayout(right);
    connect(process_, &QPushButton::clicked, this, &TMergeForm::process);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // currentChanged fires for keyboard navigation as well as clicks, so either way of moving
    // through the tree chooses the source.
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { choose(model_.itemFromIndex(index)); });
    connect(tree_, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { takeRangeFrom(model_.itemFromIndex(index)); });

    // The destination is marked while the dialog is open.
    dst_.Title = dstTitle_ + " [DST]";
    // itemChanged after each state or title change makes the tree redraw that node.
    dst_.setNodeState(kDstMark);
    model_.itemChanged(&dst_);
    // choose(nullptr) shows mergeSourceFor's message for "nothing selected" and runs check, which
    // colours the fields and sets the initial state of Process.
    choose(nullptr);
    resize(760, 480);
}

TMergeForm::~TMergeForm() {
    // The source mark goes first; then the destination gets its plain title back and loses its
    // mark.
    markSource(nullptr);
    dst_.Title = dstTitle_;
    dst_.setNodeState(kDstMark, true);
    model_.itemChanged(&dst_);
}

void TMergeForm::markSource(TExperimentItem* item) {
    // The old source is unmarked only while the model still contains it; a node that has left the
    // model is simply forgotten.
    if (marked_ && model_.contains(marked_)) {
        marked_->setNodeState(kSrcMark, true);
        model_.itemChanged(marked_);
    }
    marked_ = item;
    if (marked_) {
        marked_->setNodeState(kSrcMark);
        model_.itemChanged(marked_);
    }
}

void TMergeForm::choose(TExperimentItem* item) {
    source_ = mergeSourceFor(model_, dst_, item);
    message_->setText(QString::fromStdString(source_.message));
    // Only a possible source gets the mark; otherwise the previous mark is just removed.
    markSource(source_.possible() ? item : nullptr);
    check();
}

void TMergeForm::takeRangeFrom(TExperimentItem* item) {
    // Only XPD scans carry angle ranges, so a double click on any other node, or on empty space,
    // changes nothing.
    if (!item || item->kind() != ItemKind::XPD)
        return;
    const auto& scan = static_cast<const TXPD&>(*item);
    const double values[] = {scan.polStart, scan.polEnd, scan.azStart, scan.azEnd};
    // Fields 3–6 receive polStart, polEnd, azStart and azEnd; each setText fires textChanged and
    // therefore check.
    for (int i = 0; i < 4; ++i)
        fields_[std::size_t(3 + i)]->setText(QString::fromStdString(formatGeneral(values[i])));
}

void TMergeForm::check() {
    bool numbers = true;
    for (QLineEdit* e : fields_) {
        double v = 0;
        const bool ok = tryParseDouble(e->text().toStdString(), v);
        // A field that is no number turns yellow.
        e->setStyleSheet(ok ? QString() : QStringLiteral("background: yellow"));
        numbers = numbers && ok;
    }
    // Both conditions are required: numbers in all nine fields and a source that mergeSourceFor
    // accepted.
    process_->setEnabled(numbers && source_.possible());
}

void TMergeForm::process() {
    // process is public, so a direct call also respects the button's state.
    if (!process_->isEnabled())
        return;
    std::vector<double> v;
    for (QLineEdit* e : fields_) {
        double x = 0;
        // The parse result is not checked here, because an enabled button means every field parsed
        // at the last check, and any edit re-runs check.
        tryParseDouble(e->text().toStdString(), x);
        v.push_back(x);
    }
    TScanMerge merge;
    merge.srcReg = source_.region;
    merge.cDst = v[0];
    merge.cSrc = v[1];
    merge.cAdd = v[2];
    merge.dstPolFrom = v[3];
    merge.dstPolTo = v[4];
    merge.dstAzFrom = v[5];
    merge.dstAzTo = v[6];
    merge.srcPolOfs = v[7];
    merge.srcAzOfs = v[8];
    // The title is the document's own again before the command keeps anything of it.
    dst_.Title = dstTitle_;
    // The " [DST]" suffix returns right after run_ whether or not the merge ran, because a failed
    // merge leaves the dialog open.
    const bool done = run_(*source_.scan, merge);
    dst_.Title = dstTitle_ + " [DST]";
    if (done)
        accept();
}

} // namespace ordexa
