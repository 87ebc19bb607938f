#pragma once
// EditForm: the one parameter dialog. It builds an editor per field (integer or real spin edits,
// text edits, check boxes, colour buttons), spreads the fields over columns, edits a copy of the
// values, and writes the copy back on OK (or Apply, which keeps the dialog open); Cancel discards
// it. Enter in a spin edit is OK, Escape Cancel.
//
//   double a = 13957, b = 2.1145;
//   std::vector<EditField> fields = {EditField::of(a, "A      (default is 13957)"),
//                                    EditField::of(b, "B      (default is 2.1145)")};
//   if (EditForm(fields, "Correction function f(y) = A*y^B", 1, 300, false) == QDialog::Accepted) ...
#include "data/ExperimentItem.h"
#include "ui/logic/EditFormLayout.h"

#include <QDialog>
#include <QPointer>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAbstractButton;

namespace ordexa {

// One value the dialog edits: its kind, caption, and how it is read and written.
class EditField {
public:
    static EditField of(std::int8_t& v, const QString& caption = {});
    static EditField of(std::uint8_t& v, const QString& caption = {});
    static EditField of(std::int16_t& v, const QString& caption = {});
    static EditField of(std::uint16_t& v, const QString& caption = {});
    static EditField of(std::int32_t& v, const QString& caption = {});
    static EditField of(std::uint32_t& v, const QString& caption = {});
    static EditField of(std::int64_t& v, const QString& caption = {});
    static EditField of(float& v, const QString& caption = {});
    static EditField of(double& v, const QString& caption = {});
    static EditField of(std::string& v, const QString& caption = {});
    static EditField of(bool& v, const QString& caption = {});
    // A real edited with currency precision (four decimals).
    static EditField currency(double& v, const QString& caption = {});
    // A colour as documents store it (red in the lowest byte).
    static EditField color(TColor& v, const QString& caption = {});
    // A property of an object (a control's value or caption, an item's colour), by the kind of the
    // property's type (int, double, bool, QString, QColor).
    static EditField property(QObject* object, const char* name, const QString& caption = {});

    EditFieldKind kind() const { return kind_; }
    const QString& caption() const { return caption_; }
    // The caption shown for field n (1-based): the given one or the generated one.
    QString shownCaption(int n) const;
    // The value as the dialog's copy holds it: integers as qint64, reals as double, text as
    // QString, booleans as bool, colours as TColor (int).
    QVariant read() const { return read_(); }
    void write(const QVariant& value) const { write_(value); }

private:
    EditFieldKind kind_ = EditFieldKind::Double;
    QString caption_;
    QString ownerName_; // for the caption of an object property
    std::function<QVariant()> read_;
    std::function<void(const QVariant&)> write_;
};

class EditFormDialog : public QDialog {
    Q_OBJECT
public:
    EditFormDialog(std::vector<EditField>& fields, const QString& caption, int columns, int width, bool apply,
                   QWidget* parent = nullptr);

    // The dialog's copy of the values.
    const QVector<QVariant>& values() const { return copy_; }
    // The editor of field k (0-based), to drive the dialog in tests.
    QWidget* editor(int k) const { return editors_.value(k); }
    QAbstractButton* okButton() const { return ok_; }
    QAbstractButton* cancelButton() const { return cancel_; }
    QAbstractButton* applyButton() const { return apply_; }
    // The column panels, left to right.
    const QVector<QWidget*>& columnPanels() const { return columns_; }

    // Writes the copy back to the fields.
    void applyValues();

private:
    QWidget* makeEditor(int k, QWidget* strip);
    void showColor(int k);

    std::vector<EditField>& fields_;
    QVector<QVariant> copy_;
    QVector<QWidget*> editors_;
    QVector<QWidget*> columns_;
    QAbstractButton* ok_ = nullptr;
    QAbstractButton* cancel_ = nullptr;
    QAbstractButton* apply_ = nullptr;
};

// Shows the dialog modally; QDialog::Accepted (1) for OK, QDialog::Rejected when cancelled.
// `caption` empty: the application's title.
int EditForm(std::vector<EditField>& fields, const QString& caption, int columns, int width, bool apply,
             QWidget* parent = nullptr);

} // namespace ordexa
