// The parameter dialog: its layout rules, editors per kind, the copy it edits, OK, Apply and Cancel.
#include "ui/EditForm.h"
#include "ui/VokSpinEdit.h"

#include <gtest/gtest.h>

#include "ui/QtTestApp.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace ordexa;

namespace {

QApplication& app() {
    return test::qtApp();
}

// Walks the parent chain starting at w itself, so a widget also counts as inside itself.
bool inside(const QWidget* w, const QWidget* ancestor) {
    for (; w; w = w->parentWidget())
        if (w == ancestor)
            return true;
    return false;
}

// Looks for the caption label among the widgets under the editor's parent; gives nullptr when the
// editor carries its own caption.
QLabel* labelOf(const QWidget* editor) {
    return editor->parentWidget()->findChild<QLabel*>();
}

} // namespace

TEST(EditFormLayout, ColumnsWidthsAndCaptions) {
    struct Case {
        // k is the one-based field number and n the number of fields; the expected column is
        // zero-based. For example, field 3 of 3 in 2 columns lands in column 1 because column 0
        // takes two fields, and 5 fields in 3 columns place field 5 in column 2.
        int k, n, columns, column;
    };
    const Case cases[] = {{1, 3, 2, 0}, {2, 3, 2, 0}, {3, 3, 2, 1}, {1, 1, 1, 0}, {4, 4, 2, 1},
                          {3, 4, 2, 1}, {2, 4, 2, 0}, {5, 5, 3, 2}, {2, 5, 3, 0}, {3, 5, 3, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(editFormColumnOf(c.k, c.n, c.columns), c.column)
            << c.k << "/" << c.n << " in " << c.columns;
    // Splitting 400 px gives 198 each over two columns and 131 over three; a single column keeps
    // the full width.
    EXPECT_EQ(editFormColumnWidth(400, 2), 198);
    EXPECT_EQ(editFormColumnWidth(400, 3), 131);
    EXPECT_EQ(editFormColumnWidth(400, 1), 400);
    EXPECT_EQ(editFormDefaultCaption(2, "double"), "[2:double]");
    EXPECT_EQ(editFieldMax(EditFieldKind::UInt8), 255);
    EXPECT_EQ(editFieldMin(EditFieldKind::Int16), -32768);
    EXPECT_EQ(editFieldDigits(EditFieldKind::Single), 7);
}

TEST(EditForm, EditorsPerKindInTheirColumns) {
    app();
    double a = 13957;
    bool on = true;
    TColor color = rgbColor(0xFF0000);
    float single = 1.0f / 3;
    std::vector<EditField> fields = {EditField::of(a, "A      (default is 13957)"), EditField::of(on),
                                     EditField::color(color, "Curve colour"), EditField::of(single)};
    EditFormDialog dialog(fields, "Options", 2, 400, false);
    EXPECT_EQ(dialog.width(), 400);
    // Column 0 holds two fields, so the height is 2 rows of 40 px plus 10 and 45, which is 135.
    EXPECT_EQ(dialog.height(), 2 * 40 + 10 + 45);
    ASSERT_EQ(dialog.columnPanels().size(), 2);
    EXPECT_TRUE(inside(dialog.editor(0), dialog.columnPanels()[0]));
    EXPECT_TRUE(inside(dialog.editor(1), dialog.columnPanels()[0]));
    EXPECT_TRUE(inside(dialog.editor(2), dialog.columnPanels()[1]));

    EXPECT_EQ(labelOf(dialog.editor(0))->text(), "A      (default is 13957)");
    auto* check = qobject_cast<QCheckBox*>(dialog.editor(1));
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->text().isEmpty());
    EXPECT_EQ(labelOf(check)->text(), "[2:boolean]");
    auto* colorButton = qobject_cast<QPushButton*>(dialog.editor(2));
    ASSERT_NE(colorButton, nullptr);
    EXPECT_EQ(colorButton->text(), "Curve colour");
    EXPECT_EQ(labelOf(colorButton), nullptr); // the button carries the caption
    // A Single value is written with 7 significant digits, so 1/3 shows as 0.3333333.
    EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.editor(3))->text(), "0.3333333"); // 7 digits
    EXPECT_FALSE(dialog.applyButton()->isEnabled());
}

TEST(EditForm, TheDialogEditsACopyUntilOkOrApply) {
    app();
    double a = 1;
    std::int32_t count = 5;
    std::string name = "C 1s";
    std::int64_t big = 1;
    std::vector<EditField> fields = {EditField::of(a), EditField::of(count), EditField::of(name),
                                     EditField::of(big)};
    {
        EditFormDialog dialog(fields, "", 1, 300, true);
        qobject_cast<QLineEdit*>(dialog.editor(0))->setText("2.5");
        auto* countEdit = qobject_cast<TVokSpinEdit*>(dialog.editor(1));
        ASSERT_NE(countEdit, nullptr);
        EXPECT_TRUE(countEdit->integerOnly());
        QTest::keyClick(countEdit, Qt::Key_Up);
        // 9007199254740993 is 2^53+1, which no double holds exactly, so reading it back unchanged
        // shows that the 64-bit field is not parsed through a double.
        qobject_cast<QLineEdit*>(dialog.editor(3))->setText("9007199254740993");
        EXPECT_EQ(a, 1); // nothing written yet
        // Only Apply writes the edited copy back to the bound variables: a becomes 2.5, and count
        // becomes 6 from the single Up step of the integer spin edit.
        dialog.applyButton()->click();
        EXPECT_EQ(a, 2.5);
        EXPECT_EQ(count, 6);
        EXPECT_EQ(big, 9007199254740993LL);
        qobject_cast<QLineEdit*>(dialog.editor(2))->setText("O 1s");
        dialog.cancelButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(a, 2.5); // cancelling after Apply keeps what was applied
    EXPECT_EQ(name, "C 1s");

    EditFormDialog dialog(fields, "", 1, 300, false);
    dialog.show();
    auto* edit = qobject_cast<QLineEdit*>(dialog.editor(0));
    edit->setFocus();
    edit->setText("7");
    // Enter accepts the dialog and writes the value; Escape below rejects it and leaves a at 7.
    QTest::keyClick(edit, Qt::Key_Return); // Enter is OK
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(a, 7);

    EditFormDialog escaped(fields, "", 1, 300, false);
    escaped.show();
    auto* first = qobject_cast<QLineEdit*>(escaped.editor(0));
    first->setText("8");
    QTest::keyClick(first, Qt::Key_Escape);
    EXPECT_EQ(escaped.result(), QDialog::Rejected);
    EXPECT_EQ(a, 7);
}

TEST(EditForm, ObjectPropertiesAreEditedByTheirType) {
    app();
    QCheckBox box;
    box.setObjectName("ShowPoints");
    std::vector<EditField> fields = {EditField::property(&box, "checked")};
    EXPECT_EQ(fields[0].kind(), EditFieldKind::Boolean);
    // The kind follows the type of the bool property, and the default caption adds the object name
    // and the property name to the field number.
    EXPECT_EQ(fields[0].shownCaption(1), "[1:ShowPoints.checked:boolean]");
    EditFormDialog dialog(fields, "", 1, 300, false);
    qobject_cast<QCheckBox*>(dialog.editor(0))->setChecked(true);
    EXPECT_FALSE(box.isChecked());
    dialog.okButton()->click();
    EXPECT_TRUE(box.isChecked());
}
