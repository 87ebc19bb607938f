/*
 * Builds a dialog where each setting is a grid row whose check box decides whether it is applied,
 * and turns the ticked rows into MultiSetValues. addRow and addText register each box and line
 * edit under its caption, and values() and box() find them again by that same caption, so the
 * caption strings act as keys. Typing in a field, choosing a colour, changing the notes and
 * picking a combo entry each tick the matching box. The detector correction is read apart from
 * values().
 */
#include "ui/MultiSetForm.h"

#include "support/Config.h"
#include "support/Errors.h"
#include "ui/WavePlot.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ordexa {

namespace {

// Each caption is both the label shown and the key into boxes_ and fields_; box() and field()
// return null for a caption that was never added.
const char* kTitle = "Title";
const char* kColor = "Color";
const char* kGroupColor = "Copy group color to all regions (direct children)";
const char* kNotes = "Notes";
const char* kLevel = "Level";
const char* kCross = "Cross-section";
const char* kAsym = "Assymetry";
const char* kShift = "Charge shift";
const char* kApplyShift = "Apply shift and set it to 0";
const char* kArea = "Area coef. (or mc)";
const char* kMultiply = "Multiply spectra by area coef. and set it to 1";
const char* kWF = "Work function";
const char* kUseWF = "Use WF for conversion";
const char* kExcit = "Excitation energy";
const char* kAxis = "Axis";
const char* kTransmission = "Permanently correct to analyzer transmission";
const char* kReloadCross = "Reload cross-sections from database";
const char* kDetector = "Detector non-linearity correction";

// Gives nothing for an unticked row, and the field text (possibly empty) for a ticked one.
std::optional<std::string> textIf(const QCheckBox* box, const QLineEdit* field) {
    if (!box->isChecked())
        return std::nullopt;
    return field->text().toStdString();
}

} // namespace

TMultiSetForm::TMultiSetForm(TColor color, QWidget* parent) : QDialog(parent), color_(color) {
    setWindowTitle(QStringLiteral("Set prms for selected items"));
    auto* layout = new QVBoxLayout(this);
    grid_ = new QGridLayout;
    layout->addLayout(grid_);

    addText(QLatin1String(kTitle));
    swatch_ = new QPushButton(this);
    swatch_->setFixedWidth(60);
    swatch_->setStyleSheet(QStringLiteral("background: %1").arg(colorFromRgbLow(std::uint32_t(color_)).name()));
    addRow(QLatin1String(kColor), swatch_);
    connect(swatch_, &QPushButton::clicked, this, &TMultiSetForm::chooseColor);
    addRow(QLatin1String(kGroupColor), nullptr);
    notes_ = new QPlainTextEdit(this);
    notes_->setFixedHeight(60);
    addRow(QLatin1String(kNotes), notes_);
    connect(notes_, &QPlainTextEdit::textChanged, this, [this] { box(QLatin1String(kNotes))->setChecked(true); });

    addText(QLatin1String(kLevel));
    addText(QLatin1String(kCross));
    addText(QLatin1String(kAsym));
    addText(QLatin1String(kShift));
    addRow(QLatin1String(kApplyShift), nullptr);
    QLineEdit* area = addText(QLatin1String(kArea));
    deleteMc_ = new QCheckBox(QStringLiteral("Delete mc record from region title"), this);
    // The mc choice starts from the stored default and stays disabled until the area field holds
    // an mc value.
    deleteMc_->setChecked(getDefault("Ordexa", "DeleteMCRecord", false));
    deleteMc_->setEnabled(false);
    // Goes in column 1 of a new row under the area field; it has no box of its own and is not
    // registered by caption.
    grid_->addWidget(deleteMc_, grid_->rowCount(), 1);
    connect(area, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Enabled only when the trimmed text begins with "mc" in any case: " MC 1.2" enables it,
        // "1.2" does not.
        deleteMc_->setEnabled(text.trimmed().startsWith(QLatin1String("mc"), Qt::CaseInsensitive));
    });
    connect(deleteMc_, &QCheckBox::toggled, this, [](bool on) {
        try {
            // Stores the choice as the default for later dialogs; a failure to store is ignored.
            setDefault("Ordexa", "DeleteMCRecord", on);
        } catch (const EOrdexaError&) {
            // The choice still holds for this dialog.
        }
    });
    addRow(QLatin1String(kMultiply), nullptr);
    addText(QLatin1String(kWF));
    useWF_ = new QComboBox(this);
    useWF_->addItems({QStringLiteral("Do not use"), QStringLiteral("Use for conversion")});
    addRow(QLatin1String(kUseWF), useWF_);
    // activated fires only for the user's choice, so picking an entry ticks the row while setting
    // the index from code does not.
    connect(useWF_, &QComboBox::activated, this, [this] { box(QLatin1String(kUseWF))->setChecked(true); });
    addText(QLatin1String(kExcit));
    axis_ = new QComboBox(this);
    axis_->addItems({QStringLiteral("Binding energy"), QStringLiteral("Kinetic energy")});
    addRow(QLatin1String(kAxis), axis_);
    connect(axis_, &QComboBox::activated, this, [this] { box(QLatin1String(kAxis))->setChecked(true); });
    addRow(QLatin1String(kTransmission), nullptr);
    addRow(QLatin1String(kReloadCross), nullptr);
    addRow(QLatin1String(kDetector), nullptr);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QCheckBox* TMultiSetForm::addRow(const QString& caption, QWidget* editor) {
    // Each call appends a row below the last, so rows appear in call order. A null editor leaves
    // column 1 empty, making the row a plain on/off option.
    const int row = grid_->rowCount();
    auto* box = new QCheckBox(caption, this);
    grid_->addWidget(box, row, 0);
    if (editor)
        grid_->addWidget(editor, row, 1);
    boxes_[caption] = box;
    return box;
}

QLineEdit* TMultiSetForm::addText(const QString& caption) {
    auto* edit = new QLineEdit(this);
    QCheckBox* box = addRow(caption, edit);
    // Editing a field ticks its box.
    connect(edit, &QLineEdit::textEdited, box, [box] { box->setChecked(true); });
    fields_[caption] = edit;
    return edit;
}

QCheckBox* TMultiSetForm::box(const QString& caption) const {
    const auto it = boxes_.find(caption);
    return it == boxes_.end() ? nullptr : it->second;
}

QLineEdit* TMultiSetForm::field(const QString& caption) const {
    const auto it = fields_.find(caption);
    return it == fields_.end() ? nullptr : it->second;
}

void TMultiSetForm::chooseColor() {
    const QColor chosen = QColorDialog::getColor(colorFromRgbLow(std::uint32_t(color_)), this);
    // Cancelling the colour dialog gives an invalid colour, which leaves the colour and its box
    // unchanged.
    if (!chosen.isValid())
        return;
    // Packs red into the low byte: RGB (0, 128, 255) becomes 0xFF8000.
    color_ = TColor(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16));
    swatch_->setStyleSheet(QStringLiteral("background: %1").arg(chosen.name()));
    box(QLatin1String(kColor))->setChecked(true);
}

MultiSetValues TMultiSetForm::values() const {
    MultiSetValues v;
    // Both helpers dereference box() unchecked, so only captions added in the constructor may be
    // passed.
    auto ticked = [this](const char* caption) { return box(QLatin1String(caption))->isChecked(); };
    auto text = [this](const char* caption) {
        return textIf(box(QLatin1String(caption)), field(QLatin1String(caption)));
    };
    v.title = text(kTitle);
    if (ticked(kColor))
        v.color = color_;
    v.copyGroupColor = ticked(kGroupColor);
    if (ticked(kNotes)) {
        StringList lines;
        // Empty parts are kept, so an empty memo gives one empty line and a trailing newline adds
        // an empty last line.
        for (const QString& line : notes_->toPlainText().split(QLatin1Char('\n')))
            lines.push_back(line.toStdString());
        v.notes = lines;
    }
    v.level = text(kLevel);
    v.cross = text(kCross);
    v.asym = text(kAsym);
    v.shift = text(kShift);
    v.applyShift = ticked(kApplyShift);
    v.areaCoef = text(kArea);
    // Depends only on the check box being enabled and checked, not on whether the area row itself
    // is ticked.
    v.deleteMcRecord = deleteMc_->isEnabled() && deleteMc_->isChecked();
    v.multiplyByAreaCoef = ticked(kMultiply);
    v.workFunction = text(kWF);
    if (ticked(kUseWF))
        v.useWF = useWF_->currentIndex() == 1;
    v.excitation = text(kExcit);
    if (ticked(kAxis))
        v.bindingAxis = axis_->currentIndex() == 0;
    v.permanentTransmission = ticked(kTransmission);
    v.reloadCrossSections = ticked(kReloadCross);
    return v;
}

bool TMultiSetForm::detectorCorrection() const {
    return box(QLatin1String(kDetector))->isChecked();
}

} // namespace ordexa
