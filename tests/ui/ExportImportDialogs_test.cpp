// The export-names dialog and the import dialog over their core objects. With ORDEXA_SHOT_DIR set,
// each test also saves a picture of its dialog there.
#include "formats/DataExporter.h"
#include "formats/ITXImport.h"
#include "ui/ExportNameForm.h"
#include "ui/ITXImportForm.h"

#include <gtest/gtest.h>

#include "TestHelpers.h"
#include "ui/QtTestApp.h"

#include "support/TextLines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <qcustomplot.h>

#include <cstdlib>

using namespace ordexa;

namespace {

// Only runs when ORDEXA_SHOT_DIR is set. Showing the widget and processing events first lets grab
// capture a painted window.
void saveShot(QWidget& w, const char* name) {
    if (const char* dir = std::getenv("ORDEXA_SHOT_DIR")) {
        w.show();
        QApplication::processEvents();
        w.grab().save(QString::fromUtf8(dir) + "/" + name);
    }
}

// Builds n points starting at x0 with a step of dx; Y is a sine around 100 with an amplitude of
// 50, shifted by phase so that two curves differ.
TWave curve(int n, double x0, double dx, double phase) {
    TWave w(n);
    for (int i = 0; i < n; ++i) {
        w.X[std::size_t(i)] = x0 + i * dx;
        w.Y[std::size_t(i)] = 100 + 50 * std::sin(i * 0.3 + phase);
    }
    w.setFullRange();
    return w;
}

QStringList texts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

TEST(ExportNameForm, EditsReachTheExporterOnlyWithOk) {
    test::qtApp();
    TDataExporter e;
    const TWave a = curve(30, 280, 0.5, 0), b = curve(20, 285, 0.25, 1);
    e.addWave(&a, "C 1s");
    e.addWave(&b, "");
    e.assignRampColors();
    TExportNameForm form(e);
    EXPECT_EQ(form.namesTable()->rowCount(), 2);
    EXPECT_EQ(form.namesTable()->item(1, 1)->text(), "20");
    // Column 3 of the data table is the second wave's Y column; its caption is empty, so the
    // preview shows the automatic name Wave1.
    EXPECT_EQ(form.dataTable()->model()->headerData(3, Qt::Horizontal).toString(), "Wave1")
        << "an empty caption previews its automatic name";
    EXPECT_EQ(form.chart()->graphCount(), 2);

    form.prefixEdit()->setText("s1_");
    form.namesTable()->item(1, 0)->setText("O 1s");
    form.displayBox()->setCurrentIndex(2);
    form.waveNamesBox()->setChecked(true);
    EXPECT_EQ(form.dataTable()->model()->headerData(1, Qt::Horizontal).toString(), "s1_C 1s");
    EXPECT_EQ(e.prefix, "") << "nothing changes before OK";
    saveShot(form, "export-names.png");
    // apply copies the prefix, the edited captions, the display choice (index 2 maps to none) and
    // the wave-names flag into the exporter.
    form.apply();
    EXPECT_EQ(e.prefix, "s1_");
    EXPECT_EQ(e.captions, (StringList{"C 1s", "O 1s"}));
    EXPECT_EQ(e.display, TIgorGraph::none);
    EXPECT_TRUE(e.exportWaveNames);
    // enumerate appends a running number to each caption, so "C 1s" becomes "C 1s 1".
    form.enumerate();
    EXPECT_EQ(form.namesTable()->item(0, 0)->text(), "C 1s 1");
}

TEST(ITXImportForm, ShowsTheImportAndPassesTheUsersActionsOn) {
    test::qtApp();
    test::TempFolder dir("import-form");
    StringList lines{"energy\ta\tb\tshort"};
    for (int i = 0; i < 40; ++i)
        lines.push_back(std::to_string(280 + 0.5 * i) + "\t" + std::to_string(100 + 40 * std::sin(i * 0.2)) + "\t" +
                        std::to_string(60 + 30 * std::cos(i * 0.3)) + "\t" + (i < 20 ? std::to_string(i % 7) : ""));
    TITXImport import;
    import.filename = (dir / "table.dat").string();
    import.takeColumns(readTableColumns(lines, "", ""));

    TITXImportForm form;
    form.attach(import);
    EXPECT_EQ(texts(form.yList()), (QStringList{"a", "b", "short"}));
    // The column short has only 20 of its 40 rows filled, so with it selected no column can serve
    // as X.
    EXPECT_EQ(form.xList()->count(), 0) << "the selected columns differ in length";
    EXPECT_TRUE(form.xDefault()->isChecked());
    EXPECT_FALSE(form.okButton()->isEnabled());

    // Only a and b: the energy column is offered as X.
    form.yList()->item(2)->setSelected(false);
    EXPECT_EQ(texts(form.xList()), QStringList{"energy"});
    form.xList()->item(0)->setSelected(true);
    // Selecting an X column switches the X source to from wave by itself.
    EXPECT_TRUE(form.xFromWave()->isChecked());
    form.titleRule()->setCurrentIndex(1);
    form.addButton()->click();
    // Title rule 1 names each entry "<y> vs <x>". Adding entries to the import list enables OK.
    EXPECT_EQ(texts(form.importList()), (QStringList{"a vs energy", "b vs energy"}));
    EXPECT_TRUE(form.okButton()->isEnabled());
    form.importList()->clearSelection();
    form.importList()->item(1)->setSelected(true);
    form.renameEdit()->setText("B");
    // setText does not emit textEdited, so the signal is emitted by hand to reach the rename
    // handler.
    form.renameEdit()->textEdited("B");
    EXPECT_EQ(import.entries()[1].name, "B");
    saveShot(form, "import.png");

    import.accept();
    // accept builds the result item with one child for each of the two entries, carrying the
    // rename to B.
    ASSERT_NE(import.resultExpItem, nullptr);
    EXPECT_EQ(import.resultExpItem->childCount(), 2u);
    EXPECT_EQ(import.resultExpItem->child(1)->Title, "B");
}
