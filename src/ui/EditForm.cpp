/*
 * Builds a modal form of labelled fields bound to variables or to QObject properties, and edits
 * them through a working copy. EditField::of and its siblings wrap a reference, or a guarded
 * property, in a kind plus read and write callbacks, with values carried as QVariant: integers as
 * qint64, reals as double, colors as an int RGB. EditFormDialog reads every field into copy_ when
 * built, lays the fields out as fixed-height strips in splitter columns, and lets each editor
 * change only its own copy entry. Nothing reaches the bound values until OK or Apply calls
 * applyValues; Cancel writes nothing. Fields capture variables by reference, so those variables
 * must outlive every use of the field.
 */
#include "ui/EditForm.h"

#include "support/NumberText.h"
#include "ui/VokSpinEdit.h"
#include "ui/WavePlot.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace ordexa {

namespace {

// A strip of 40 pixels: the label at (8, 2), the editor at (8, 16), as wide as the strip less 16.
class FieldStrip : public QWidget {
public:
    using QWidget::QWidget;
    // Either one may stay null: a Color field has no label, and resizeEvent skips whichever is
    // unset.
    QLabel* label = nullptr;
    QWidget* editor = nullptr;

protected:
    // Places both children by hand on every resize, each as wide as the strip less twice the
    // editor's x offset, but at least 10 pixels. The editor fills the height below its y offset,
    // less 2.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // If editFormEditorX were 8, a strip 200 wide would give children 184 wide, while a strip
        // 20 wide would still give 10.
        const int w = std::max(width() - 2 * editFormEditorX, 10);
        if (label)
            label->setGeometry(editFormLabelX, editFormLabelY, w, 14);
        if (editor)
            editor->setGeometry(editFormEditorX, editFormEditorY, w,
                                editFormStripHeight - editFormEditorY - 2);
    }
};

// Packs the channels into 0xRRGGBB before rgbColor turns the result into a TColor, so (255, 128,
// 0) gives 0xFF8000; alpha is dropped.
TColor colorOf(const QColor& c) {
    return rgbColor((std::uint32_t(c.red()) << 16) | (std::uint32_t(c.green()) << 8) |
                    std::uint32_t(c.blue()));
}

// Picks the field kind from the property's current type; any type not listed here, strings
// included, is edited as text.
EditFieldKind kindOfProperty(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
        return EditFieldKind::Int32;
    case QMetaType::UInt:
        return EditFieldKind::UInt32;
    case QMetaType::LongLong:
        return EditFieldKind::Int64;
    case QMetaType::Float:
        return EditFieldKind::Single;
    case QMetaType::Double:
        return EditFieldKind::Double;
    case QMetaType::Bool:
        return EditFieldKind::Boolean;
    case QMetaType::QColor:
        return EditFieldKind::Color;
    default:
        return EditFieldKind::Text;
    }
}

// Supplies the owner part of default captions: the object's name if set, else the first non-empty
// title, text or windowTitle property, else an empty string.
QString ownerNameOf(const QObject& object) {
    if (!object.objectName().isEmpty())
        return object.objectName();
    for (const char* name : {"title", "text", "windowTitle"}) {
        const QString text = object.property(name).toString();
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

} // namespace

// --- fields --------------------------------------------------------------------------------------------

#define ORDEXA_INTEGER_FIELD(T, K)                                                                           \
    EditField EditField::of(T& v, const QString& caption) {                                                  \
        EditField f;                                                                                         \
        f.kind_ = K;                                                                                         \
        f.caption_ = caption;                                                                                \
        f.read_ = [&v] { return QVariant(qint64(v)); };                                                      \
        f.write_ = [&v](const QVariant& value) { v = T(value.toLongLong()); };                               \
        return f;                                                                                            \
    }
// The seven integer overloads share one body: the value is read widened to qint64 and converted
// back to T on write, while each type keeps its own kind, which the editor uses for its limits.
ORDEXA_INTEGER_FIELD(std::int8_t, EditFieldKind::Int8)
ORDEXA_INTEGER_FIELD(std::uint8_t, EditFieldKind::UInt8)
ORDEXA_INTEGER_FIELD(std::int16_t, EditFieldKind::Int16)
ORDEXA_INTEGER_FIELD(std::uint16_t, EditFieldKind::UInt16)
ORDEXA_INTEGER_FIELD(std::int32_t, EditFieldKind::Int32)
ORDEXA_INTEGER_FIELD(std::uint32_t, EditFieldKind::UInt32)
ORDEXA_INTEGER_FIELD(std::int64_t, EditFieldKind::Int64)
#undef ORDEXA_INTEGER_FIELD

EditField EditField::of(float& v, const QString& caption) {
    EditField f;
    f.kind_ = EditFieldKind::Single;
    f.caption_ = caption;
    // The float is read as a double and narrowed again on write.
    f.read_ = [&v] { return QVariant(double(v)); };
    f.write_ = [&v](const QVariant& value) { v = float(value.toDouble()); };
    return f;
}

EditField EditField::of(double& v, const QString& caption) {
    EditField f;
    f.kind_ = EditFieldKind::Double;
    f.caption_ = caption;
    f.read_ = [&v] { return QVariant(v); };
    f.write_ = [&v](const QVariant& value) { v = value.toDouble(); };
    return f;
}

EditField EditField::currency(double& v, const QString& caption) {
    EditField f = of(v, caption);
    f.kind_ = EditFieldKind::Currency;
    // Reads like a double field but rounds on write to four decimals, so 1.234567 becomes 12345.67
    // after multiplying by 10000, rounds to 12346, and is stored as 1.2346.
    f.write_ = [&v](const QVariant& value) { v = roundHalfEven(value.toDouble() * 10000) / 10000; };
    return f;
}

EditField EditField::of(std::string& v, const QString& caption) {
    EditField f;
    f.kind_ = EditFieldKind::Text;
    f.caption_ = caption;
    f.read_ = [&v] { return QVariant(QString::fromStdString(v)); };
    f.write_ = [&v](const QVariant& value) { v = value.toString().toStdString(); };
    return f;
}

EditField EditField::of(bool& v, const QString& caption) {
    EditField f;
    f.kind_ = EditFieldKind::Boolean;
    f.caption_ = caption;
    f.read_ = [&v] { return QVariant(v); };
    f.write_ = [&v](const QVariant& value) { v = value.toBool(); };
    return f;
}

EditField EditField::color(TColor& v, const QString& caption) {
    EditField f;
    f.kind_ = EditFieldKind::Color;
    f.caption_ = caption;
    f.read_ = [&v] { return QVariant(int(v)); };
    // The color is read and written as an int, cast to and from TColor.
    f.write_ = [&v](const QVariant& value) { v = TColor(value.toInt()); };
    return f;
}

EditField EditField::property(QObject* object, const char* name, const QString& caption) {
    EditField f;
    // The property is read once here only to choose the kind. Later reads and writes go by name
    // through a QPointer, so once the object is destroyed, reads return an empty QVariant and
    // writes do nothing.
    const QVariant current = object->property(name);
    f.kind_ = kindOfProperty(current);
    f.caption_ = caption;
    // The owner name is the object's name, a dot and the property, so an object named "plot" with
    // property "lineWidth" gives "plot.lineWidth".
    f.ownerName_ = ownerNameOf(*object) + QLatin1Char('.') + QString::fromLatin1(name);
    QPointer<QObject> target(object);
    const QByteArray propertyName(name);
    const bool isColor = f.kind_ == EditFieldKind::Color;
    f.read_ = [target, propertyName, isColor]() -> QVariant {
        if (!target)
            return {};
        const QVariant v = target->property(propertyName.constData());
        // Values are brought to the same forms the variable-bound fields use, so the dialog
        // handles both alike: colors become an int RGB, all three integer types become qint64, and
        // float becomes double.
        if (isColor)
            return QVariant(int(colorOf(v.value<QColor>())));
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::UInt ||
            v.typeId() == QMetaType::LongLong)
            return QVariant(v.toLongLong());
        if (v.typeId() == QMetaType::Float)
            return QVariant(v.toDouble());
        return v;
    };
    f.write_ = [target, propertyName, isColor](const QVariant& value) {
        if (!target)
            return;
        // A color goes back as a QColor built from the low RGB bits; any other value is set as
        // given, leaving the conversion to setProperty.
        if (isColor)
            target->setProperty(propertyName.constData(), colorFromRgbLow(std::uint32_t(value.toInt())));
        else
            target->setProperty(propertyName.constData(), value);
    };
    return f;
}

// An explicit caption wins. Otherwise the kind's name, prefixed by the owner name and a colon when
// one exists (for example "plot.lineWidth:" plus the kind's name), goes to editFormDefaultCaption
// with the 1-based field number n.
QString EditField::shownCaption(int n) const {
    if (!caption_.isEmpty())
        return caption_;
    QString type = QString::fromLatin1(editFieldKindName(kind_));
    if (!ownerName_.isEmpty())
        type = ownerName_ + QLatin1Char(':') + type;
    return QString::fromStdString(editFormDefaultCaption(n, type.toStdString()));
}

// --- dialog --------------------------------------------------------------------------------------------

EditFormDialog::EditFormDialog(std::vector<EditField>& fields, const QString& caption, int columns, int width,
                               bool apply, QWidget* parent)
    : QDialog(parent), fields_(fields) {
    setWindowTitle(caption.isEmpty() ? QApplication::applicationDisplayName() : caption);
    // A column count below 1 is raised to 1.
    columns = std::max(columns, 1);
    const int n = int(fields.size());
    // Every field is read once into copy_; editors start from these copies and change only them.
    for (const EditField& f : fields)
        copy_.append(f.read());

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setHandleWidth(editFormSplitterWidth);
    // Columns cannot be dragged down to nothing.
    splitter->setChildrenCollapsible(false);
    QVector<QVBoxLayout*> layouts;
    for (int c = 0; c < columns; ++c) {
        auto* panel = new QWidget(splitter);
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        columns_.append(panel);
        layouts.append(layout);
    }
    QVector<int> perColumn(columns, 0);
    // editors_ is sized before the loop because makeEditor for a color fills its own slot and
    // showColor reads that slot before the assignment below.
    editors_.resize(n);
    // Fields are numbered from 1 for editFormColumnOf and the captions, but from 0 for fields_,
    // copy_ and editors_; each strip goes to the column chosen for its number.
    for (int k = 1; k <= n; ++k) {
        const int c = editFormColumnOf(k, n, columns);
        auto* strip = new FieldStrip(columns_[c]);
        strip->setFixedHeight(editFormStripHeight);
        // Color fields get no label, because their button carries the caption.
        if (fields[std::size_t(k - 1)].kind() != EditFieldKind::Color)
            strip->label = new QLabel(fields[std::size_t(k - 1)].shownCaption(k), strip);
        strip->editor = makeEditor(k - 1, strip);
        editors_[k - 1] = strip->editor;
        layouts[c]->addWidget(strip);
        ++perColumn[c];
    }
    // A stretch under each column keeps the strips at the top.
    for (QVBoxLayout* layout : layouts)
        layout->addStretch(1);

    int tallest = 0;
    for (int count : perColumn)
        tallest = std::max(tallest, count * editFormStripHeight);
    // The column area is the fullest column's strips plus 10, so five strips of height 40 would
    // give 210; the button strip is added below it.
    const int columnsHeight = tallest + 10;
    const int buttonStrip = editFormButtonTop + 25 + 10;
    // A fixed size means the user cannot resize the dialog.
    setFixedSize(width, columnsHeight + buttonStrip);
    splitter->setGeometry(0, 0, width, columnsHeight);
    QList<int> sizes;
    for (int c = 0; c < columns; ++c)
        sizes << editFormColumnWidth(width, columns);
    splitter->setSizes(sizes);

    // Each button is 75 by 25, placed under the columns at a fixed distance from the right edge.
    auto addButton = [&](const QString& text, int offset) {
        auto* b = new QPushButton(text, this);
        b->setGeometry(width - offset, columnsHeight + editFormButtonTop, 75, 25);
        return b;
    };
    auto* ok = addButton(QStringLiteral("OK"), editFormOkOffset);
    ok->setDefault(true);
    auto* cancel = addButton(QStringLiteral("Cancel"), editFormCancelOffset);
    auto* applyButton = addButton(QStringLiteral("Apply"), editFormApplyOffset);
    // The Apply button is always shown but enabled only when apply is true.
    applyButton->setEnabled(apply);
    ok_ = ok;
    cancel_ = cancel;
    apply_ = applyButton;
    // OK writes the copies back before closing, and Cancel only rejects. Apply writes and keeps
    // the dialog open, so a later Cancel leaves the applied values in place.
    connect(ok, &QPushButton::clicked, this, [this] {
        applyValues();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(applyButton, &QPushButton::clicked, this, &EditFormDialog::applyValues);
}

// Builds the editor for field k (0-based) from its copy, and connects it so that each change
// updates copy_[k] alone.
QWidget* EditFormDialog::makeEditor(int k, QWidget* strip) {
    const EditField& field = fields_[std::size_t(k)];
    const EditFieldKind kind = field.kind();
    const QVariant value = copy_[k];
    // Kinds accepted by isIntegerKind or isRealKind get a spin edit limited to the kind's range;
    // integers are shown whole, reals with the kind's digit count.
    if (isIntegerKind(kind) || isRealKind(kind)) {
        auto* spin = new TVokSpinEdit(strip);
        spin->setIntegerOnly(isIntegerKind(kind));
        spin->setMinValue(editFieldMin(kind));
        spin->setMaxValue(editFieldMax(kind));
        spin->setText(isIntegerKind(kind)
                          ? QString::number(value.toLongLong())
                          : QString::fromStdString(formatGeneral(value.toDouble(), editFieldDigits(kind))));
        connect(spin, &QLineEdit::textChanged, this, [this, k, spin, kind] {
            // Integer kinds store the spin value rounded to a qint64; real kinds store it as it
            // is.
            copy_[k] = isIntegerKind(kind) ? QVariant(qint64(roundHalfEven(spin->value())))
                                           : QVariant(spin->value());
        });
        // A value typed beyond the limits is brought back into them as the edit is left.
        return spin;
    }
    switch (kind) {
    case EditFieldKind::Int64: {
        auto* edit = new QLineEdit(QString::number(value.toLongLong()), strip);
        connect(edit, &QLineEdit::textChanged, this, [this, k](const QString& text) {
            // Text that fails to parse leaves the last valid number in the copy, so a half-typed
            // entry stores nothing.
            long long v = 0;
            if (tryParseInt64(text.toStdString(), v))
                copy_[k] = QVariant(qint64(v));
        });
        return edit;
    }
    case EditFieldKind::Boolean: {
        auto* check = new QCheckBox(strip);
        check->setChecked(value.toBool());
        connect(check, &QCheckBox::toggled, this, [this, k](bool on) { copy_[k] = on; });
        return check;
    }
    case EditFieldKind::Color: {
        // The button carries the caption, numbered from 1, and is painted in the copy's color.
        auto* button = new QPushButton(field.shownCaption(k + 1), strip);
        connect(button, &QPushButton::clicked, this, [this, k] {
            const QColor chosen =
                QColorDialog::getColor(colorFromRgbLow(std::uint32_t(copy_[k].toInt())), this);
            // A cancelled color dialog returns an invalid color and changes nothing.
            if (chosen.isValid()) {
                copy_[k] = int(colorOf(chosen));
                showColor(k);
            }
        });
        editors_[k] = button;
        showColor(k);
        return button;
    }
    default: {
        // Every remaining kind is edited as plain text, stored as a QString.
        auto* edit = new QLineEdit(value.toString(), strip);
        connect(edit, &QLineEdit::textChanged, this, [this, k](const QString& text) { copy_[k] = text; });
        return edit;
    }
    }
}

void EditFormDialog::showColor(int k) {
    // editors_.value returns null for an index out of range, so this paints only an existing
    // button.
    if (auto* button = qobject_cast<QPushButton*>(editors_.value(k))) {
        const QColor c = colorFromRgbLow(std::uint32_t(copy_[k].toInt()));
        // The text is white on colors with lightness below 128 and black otherwise, so the caption
        // stays readable on dark colors.
        button->setStyleSheet(
            QStringLiteral("QPushButton { background-color: %1; color: %2; }")
                .arg(c.name(), c.lightness() < 128 ? QStringLiteral("white") : QStringLiteral("black")));
    }
}

// Writes back every copy, unchanged ones too, so each bound value is set even when the user did
// not touch it.
void EditFormDialog::applyValues() {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        fields_[i].write(copy_[int(i)]);
}

int EditForm(std::vector<EditField>& fields, const QString& caption, int columns, int width, bool apply,
             QWidget* parent) {
    EditFormDialog dialog(fields, caption, columns, width, apply, parent);
    // Returns exec's result: QDialog::Accepted only through OK, since Apply leaves the dialog
    // open.
    return dialog.exec();
}

} // namespace ordexa
