/*
 * Builds the acquisition panel and updates what it shows. The panel is one row of three parts: a
 * grid of four framed labels (energy, item, status, error), a grid of four check boxes that start
 * checked, and a Sequence group holding a checkable Pause button, a disabled spinner and a
 * position label. showState fills the labels from the strings and energy its caller passes.
 * setErrorText colours the error label green for "OK" and red for anything else, and errorColor
 * reads that colour back. The constructor ends by setting "OK", so the panel opens green.
 */
#include "ui/AcquisitionPanel.h"

#include "support/NumberText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace ordexa {

namespace {

// Gives the label an object name and a sunken styled frame, so even an empty label keeps a visible
// box at least minWidth pixels wide.
QLabel* framedLabel(QWidget* parent, const char* name, int minWidth) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(minWidth);
    return label;
}

// The refresh options start switched on.
QCheckBox* checkedBox(QWidget* parent, const QString& text) {
    auto* box = new QCheckBox(text, parent);
    box->setChecked(true);
    return box;
}

} // namespace

AcquisitionPanel::AcquisitionPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("acqPanel"));

    energy_ = framedLabel(this, "acqEnergy", 90);
    item_ = framedLabel(this, "acqItem", 140);
    status_ = framedLabel(this, "acqStatus", 220);
    error_ = framedLabel(this, "acqError", 60);
    // Without auto-fill the label paints no background, so the Window colour set in setErrorText
    // would not show.
    error_->setAutoFillBackground(true);
    // The error text can be long; the label shows its start and the hint the whole text.
    error_->setMaximumWidth(320);

    auto* texts = new QGridLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(energy_, 0, 0);
    texts->addWidget(item_, 0, 1);
    // Status spans both columns of row 1, and the error label spans both rows in column 2. Only
    // column 1 (item) takes extra width.
    texts->addWidget(status_, 1, 0, 1, 2);
    texts->addWidget(error_, 0, 2, 2, 1);
    texts->setColumnStretch(1, 1);

    showNewData_ = checkedBox(this, QStringLiteral("Show New Data"));
    refreshScans_ = checkedBox(this, QStringLiteral("Refresh Scans"));
    refreshImage_ = checkedBox(this, QStringLiteral("Refresh Image"));
    refreshRegions_ = checkedBox(this, QStringLiteral("Refresh Regions"));
    auto* checks = new QGridLayout;
    checks->setContentsMargins(0, 0, 0, 0);
    checks->addWidget(showNewData_, 0, 0);
    checks->addWidget(refreshScans_, 0, 1);
    checks->addWidget(refreshImage_, 1, 0);
    checks->addWidget(refreshRegions_, 1, 1);

    sequence_ = new QGroupBox(QStringLiteral("Sequence"), this);
    sequence_->setObjectName(QStringLiteral("acqSequence"));
    sequencePause_ = new QToolButton(sequence_);
    sequencePause_->setObjectName(QStringLiteral("acqSequencePause"));
    sequencePause_->setText(QStringLiteral("Pause"));
    sequencePause_->setCheckable(true);
    spinner_ = new QSpinBox(sequence_);
    spinner_->setObjectName(QStringLiteral("acqSequenceSpinner"));
    spinner_->setRange(0, 10000);
    // Nothing in this file enables the spinner.
    spinner_->setEnabled(false);
    position_ = new QLabel(sequence_);
    position_->setObjectName(QStringLiteral("acqSequencePosition"));
    position_->setMinimumWidth(50);
    auto* seq = new QHBoxLayout(sequence_);
    seq->setContentsMargins(6, 2, 6, 2);
    seq->addWidget(sequencePause_);
    seq->addWidget(spinner_);
    seq->addWidget(position_);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->addLayout(texts, 1);
    row->addLayout(checks);
    row->addWidget(sequence_);

    setErrorText("OK");
}

void AcquisitionPanel::showState(const std::string& error, const std::string& status, const std::string& item,
                                 double energy) {
    setErrorText(error);
    // The leading space matches the padding setErrorText puts around the error text.
    status_->setText(QStringLiteral(" ") + QString::fromStdString(status));
    item_->setText(QString::fromStdString(item));
    energy_->setText(QStringLiteral("E=") + QString::fromStdString(formatFixed(energy, 2)) +
                     QStringLiteral("eV"));
}

// Sets the text as given, without the leading space that showState adds.
void AcquisitionPanel::setStatusText(const QString& text) {
    status_->setText(text);
}

void AcquisitionPanel::setErrorText(const std::string& error) {
    const QString text = QString::fromStdString(error);
    error_->setText(QStringLiteral(" ") + text + QStringLiteral(" "));
    error_->setToolTip(text);
    QPalette palette = error_->palette();
    // Only the exact string "OK" gives green; any other text, including an empty one, turns the
    // label red.
    palette.setColor(QPalette::Window, error == "OK" ? QColor(0x00, 0xFF, 0x00) : QColor(0xFF, 0x00, 0x00));
    palette.setColor(QPalette::WindowText, Qt::black);
    error_->setPalette(palette);
}

// Returns the colour setErrorText chose, so a caller can tell OK from an error without reading the
// text.
QColor AcquisitionPanel::errorColor() const {
    return error_->palette().color(QPalette::Window);
}

// Leaves the status and error labels as they are.
void AcquisitionPanel::clearItemAndEnergy() {
    item_->clear();
    energy_->clear();
}

} // namespace ordexa
