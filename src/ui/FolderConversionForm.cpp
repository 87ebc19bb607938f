/*
 * Edits a TFolderToPreConversion in place. Every energy field and loop control is wired to check,
 * which writes the fields into the conversion, shows each loop's end, displays what validate
 * reports and enables OK only when both the fields and the conversion pass. Both loop axes are
 * reset before their boxes are built, so the form opens from that setting and not from earlier
 * axes. Because each edit is written at once, the conversion keeps the last entries whichever
 * button closes the dialog.
 */
#include "ui/FolderConversionForm.h"

#include "formats/FolderToPreConversion.h"
#include "support/NumberText.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ordexa {

namespace {

// Ten significant digits through formatGeneral.
QString num(double v) {
    return QString::fromStdString(formatGeneral(v, 10));
}

// The field's number; a field that is no number turns red and gives nothing.
bool readNumber(QLineEdit* field, double& value) {
    // A failing field leaves the value untouched; NaN and infinities also fail, and a field that
    // reads well loses its red.
    double v = 0;
    const bool ok = tryParseDouble(field->text().trimmed().toStdString(), v) && std::isfinite(v);
    field->setStyleSheet(ok ? QString() : QStringLiteral("background: #ff8080"));
    if (ok)
        value = v;
    return ok;
}

} // namespace

FolderConversionForm::FolderConversionForm(TFolderToPreConversion& conversion, QWidget* parent)
    : QDialog(parent), conv_(conversion) {
    setWindowTitle(QStringLiteral("Folder to Parameter(s)-Resolved Experiment Conversion"));
    auto* layout = new QVBoxLayout(this);

    auto* energy = new QGroupBox(QStringLiteral("Result energy axis"), this);
    auto* energyRow = new QHBoxLayout(energy);
    const char* energyCaptions[] = {"Start:", "Step:", "End:"};
    // The fields start from the conversion's current energy axis.
    const double energyValues[] = {conv_.enStart, conv_.enStep, conv_.enEnd};
    for (int i = 0; i < 3; ++i) {
        energyRow->addWidget(new QLabel(QLatin1String(energyCaptions[i]), energy));
        energy_[std::size_t(i)] = new QLineEdit(num(energyValues[i]), energy);
        energyRow->addWidget(energy_[std::size_t(i)]);
        connect(energy_[std::size_t(i)], &QLineEdit::textChanged, this, &FolderConversionForm::check);
    }
    layout->addWidget(energy);

    // Every input one point of an arbitrary parameter: a setting that is valid as it opens.
    const int inputs = std::max(1, int(conv_.inWaves.size()));
    // Example: 12 input waves give an inner axis of length 12 from 0 in steps of 1; with no inputs
    // the length is 1, the lowest value the spin box allows.
    conv_.axis1 = {atArbitrary, defaultAxisTitle(atArbitrary), inputs, 0, 1};
    conv_.axis2 = {atNone, defaultAxisTitle(atNone), 1, 0, 1};
    auto* loopsRow = new QHBoxLayout;
    loopsRow->addWidget(buildLoop(0, QStringLiteral("Inner loop parameter")));
    loopsRow->addWidget(buildLoop(1, QStringLiteral("Outer loop parameter")));
    layout->addLayout(loopsRow);

    hints_ = new QLabel(this);
    hints_->setMinimumHeight(90);
    hints_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    hints_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(hints_, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Run once, so the hints, the end labels and OK match the opening values.
    check();
}

QWidget* FolderConversionForm::buildLoop(int which, const QString& caption) {
    const TAxisInfo& axis = which == 0 ? conv_.axis1 : conv_.axis2;
    LoopControls& c = loops_[std::size_t(which)];
    auto* box = new QGroupBox(caption, this);
    auto* form = new QFormLayout(box);
    c.type = new QComboBox(box);
    for (const std::string& t : axisTypeCaptions())
        c.type->addItem(QString::fromStdString(t));
    // The combo index is the axis type's value; lastType_ keeps it for typeChanged.
    c.type->setCurrentIndex(int(axis.typ));
    lastType_[std::size_t(which)] = int(axis.typ);
    c.title = new QLineEdit(QString::fromStdString(axis.title), box);
    c.length = new QSpinBox(box);
    c.length->setRange(1, 100000);
    c.length->setValue(axis.len);
    c.start = new QLineEdit(num(axis.start), box);
    c.step = new QLineEdit(num(axis.step), box);
    c.end = new QLabel(box);
    form->addRow(QStringLiteral("Type:"), c.type);
    form->addRow(QStringLiteral("Title:"), c.title);
    form->addRow(QStringLiteral("Length:"), c.length);
    form->addRow(QStringLiteral("Start:"), c.start);
    form->addRow(QStringLiteral("Step:"), c.step);
    form->addRow(QStringLiteral("End:"), c.end);
    // The connections come after the values are set, so building a box runs no check.
    connect(c.type, &QComboBox::currentIndexChanged, this, [this, which] { typeChanged(which); });
    for (QLineEdit* e : {c.title, c.start, c.step})
        connect(e, &QLineEdit::textChanged, this, &FolderConversionForm::check);
    connect(c.length, &QSpinBox::valueChanged, this, &FolderConversionForm::check);
    return box;
}

void FolderConversionForm::typeChanged(int which) {
    LoopControls& c = loops_[std::size_t(which)];
    const int was = lastType_[std::size_t(which)];
    const int now = c.type->currentIndex();
    lastType_[std::size_t(which)] = now;
    // A title the user typed stays; the one that came with the old type follows the new type.
    const QString oldDefault = QString::fromStdString(defaultAxisTitle(TAxisType(was)));
    // An emptied title is replaced as well.
    if (c.title->text().isEmpty() || c.title->text() == oldDefault)
        c.title->setText(QString::fromStdString(defaultAxisTitle(TAxisType(now))));
    check();
}

void FolderConversionForm::check() {
    bool fieldsOk = true;
    // readNumber comes first on each line, so every field is read and coloured even after an
    // earlier one failed.
    fieldsOk = readNumber(energy_[0], conv_.enStart) && fieldsOk;
    fieldsOk = readNumber(energy_[1], conv_.enStep) && fieldsOk;
    fieldsOk = readNumber(energy_[2], conv_.enEnd) && fieldsOk;
    for (int which = 0; which < 2; ++which) {
        LoopControls& c = loops_[std::size_t(which)];
        // Skips a loop whose controls are not built yet.
        if (!c.type)
            continue;
        TAxisInfo& axis = which == 0 ? conv_.axis1 : conv_.axis2;
        // The index is clamped into the axis types, so an empty combo, with index -1, reads as
        // type 0.
        axis.typ = TAxisType(std::clamp(c.type->currentIndex(), 0, axisTypeCount - 1));
        axis.title = c.title->text().toStdString();
        axis.len = c.length->value();
        const bool startOk = readNumber(c.start, axis.start);
        // Start and step are read on lines of their own, so both get coloured before fieldsOk
        // combines them.
        const bool stepOk = readNumber(c.step, axis.step);
        fieldsOk = fieldsOk && startOk && stepOk;
        // The end reads "?" when start or step cannot be read.
        c.end->setText(startOk && stepOk ? num(axis.end()) : QStringLiteral("?"));
        // A loop of type atNone greys out its fields but keeps its type box; its values are still
        // written to the axis.
        const bool used = axis.typ != atNone;
        for (QWidget* w : std::initializer_list<QWidget*>{c.title, c.length, c.start, c.step})
            w->setEnabled(used);
    }
    std::string text;
    // validate runs before fieldsOk is tested, so its hints appear even when a field cannot be
    // read.
    const bool valid = conv_.validate(text) && fieldsOk;
    // Line breaks are turned into \n and surrounding blanks trimmed.
    hints_->setText(QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed());
    hints_->setStyleSheet(valid ? QStringLiteral("color: purple") : QStringLiteral("color: red"));
    // Guards against calls before the OK button exists.
    if (ok_)
        ok_->setEnabled(valid);
}

} // namespace ordexa
