// The two import dialogs of foreign sources over their core objects, and their roads in the main
// window: an ARE file opened in the window asks the "ARE import settings" dialog, whose choice becomes
// the tree item; File > Import > VG 2D-detector data builds a scan from a series of detector images.
// With ORDEXA_SHOT_DIR set, each dialog test also saves a picture of its dialog there.
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "formats/AreImport.h"
#include "formats/VGImport.h"
#include "ui/AREImportForm.h"
#include "ui/MainWindow.h"
#include "ui/VGImportDisplay.h"
#include "ui/VGImportForm.h"
#include "ui/logic/ExperimentTreeModel.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "ModalScript.h"
#include "TestHelpers.h"
#include "ui/QtTestApp.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <qcustomplot.h>

#include <cmath>
#include <cstdlib>

using namespace ordexa;
using namespace ordexa::test;

namespace {

void saveShot(QWidget& w, const char* name) {
    if (const char* dir = std::getenv("ORDEXA_SHOT_DIR")) {
        w.show();
        QApplication::processEvents();
        w.grab().save(QString::fromUtf8(dir) + "/" + name);
    }
}

std::filesystem::path areFixture(const char* name) {
    return std::filesystem::path(test::fixtures()) / "formats" / "are" / name;
}

QPushButton* button(QWidget* dialog, const QString& text) {
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

bool isRed(const QWidget* w) {
    return w->palette().color(QPalette::Base) == QColor(255, 170, 170);
}

TEST(AREImportForm, ShowsTheFileAndPassesSelectionAndDeleteOn) {
    qtApp();
    TAREImport import;
    import.load(areFixture("sequence.are"));
    TAREImportForm form;
    form.attach(import);
    ASSERT_EQ(form.grid()->rowCount(), 6);
    EXPECT_EQ(form.grid()->item(1, 3)->text(), "O 1s");
    EXPECT_EQ(form.grid()->item(1, 13)->text(), "CRR 4");
    EXPECT_EQ(form.counterLabel()->text(), "Number of recorded spectra = 6");
    EXPECT_EQ(form.experimentList()->item(0)->text(), "1 (6 spectra)");
    EXPECT_EQ(form.regionList()->item(1)->text(), "O 1s [535..533/-1] (3)");
    EXPECT_EQ(form.polELabel()->text(), "PolE = 0..4/2");
    EXPECT_TRUE(form.sequenceButton()->isEnabled());
    EXPECT_TRUE(form.anglesButton()->isEnabled());
    EXPECT_EQ(form.selectedLabel()->text(), "Selected spectra: (6)");
    EXPECT_EQ(form.chart()->graphCount(), 6);

    // The row marks and the group buttons reach the import, and the chart follows.
    form.grid()->item(0, 0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(import.isSelected(0));
    EXPECT_EQ(form.chart()->graphCount(), 5);
    form.regionList()->item(1)->setSelected(true);
    form.applyToRegions(TAreGroupAction::only);
    EXPECT_EQ(import.selection(), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(form.grid()->item(1, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(form.grid()->item(2, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(form.selectedLabel()->text(), "Selected spectra: (3)");
    saveShot(form, "are-import.png");

    // One O 1s spectrum less: the groups differ and the sequence is refused, saying why.
    form.applyToRegions(TAreGroupAction::deselect);
    form.grid()->item(5, 0)->setCheckState(Qt::Checked);
    form.deleteButton()->click();
    EXPECT_EQ(form.grid()->rowCount(), 5);
    EXPECT_FALSE(form.sequenceButton()->isEnabled());
    EXPECT_EQ(form.sequenceButton()->toolTip().toStdString(),
              "Import as Sequence is not possible: its region groups hold different numbers of spectra (3, 2)");
}

TEST(AREImportForm, OpeningAnAreFileInTheWindowMakesTheChosenItem) {
    qtApp();
    TestCore core("are-window");
    ScriptedPrompter prompter;
    MainWindow window(core.workspace());
    window.setPrompter(&prompter);
    const QString file = QString::fromStdString(areFixture("sequence.are").string());
    {
        ModalScript script({[](QWidget* w) {
            ASSERT_EQ(w->windowTitle(), "ARE import settings");
            button(w, "Import as Sequence")->click();
        }});
        window.openFiles({file}, 0, false);
        EXPECT_EQ(script.pending(), 0u);
    }
    {
        // The window keeps its one dialog: the script of the second open starts anew.
        ModalScript script({[](QWidget* w) { button(w, "Cancel")->click(); }});
        window.openFiles({file}, 0, false); // cancelled: nothing, and nothing said
        EXPECT_EQ(script.pending(), 0u);
    }
    EXPECT_TRUE(prompter.messages.empty()) << prompter.messages.front();
    std::vector<TXPD*> scans;
    for (TExperimentItem* item : window.model().allItems())
        if (item->kind() == ItemKind::XPD)
            scans.push_back(static_cast<TXPD*>(item));
    ASSERT_EQ(scans.size(), 1u);
    EXPECT_EQ(scans[0]->typ, rtTS);
    EXPECT_EQ(scans[0]->regionCount(), 2);
    window.setPrompter(nullptr);
}

// Three detector images of 5 columns and 12 rows.
void addSeries(TVGImport& import) {
    for (int j = 0; j < 3; ++j) {
        auto w = std::make_unique<TDouble2DWave>(5, 12);
        w->DimInfo[0].start = 100;
        w->DimInfo[0].step = 0.5;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 5; ++x)
                w->setValue(x, y, (x + 1) * (y + 1) * (j + 1) * std::exp(-0.05 * (y - 6) * (y - 6)));
        import.addWave(std::move(w), "Cu_Au4f_00" + std::to_string(j + 1) + ".itx");
    }
    import.wavesChanged();
    import.settings.yMin = 2;
    import.settings.yMax = 9;
    import.settings.yReduction = 3;
}

TEST(VGImportForm, FieldsChecksAndTheScanOfOk) {
    qtApp();
    TestCore core("vg-form");
    TVGImportForm form;
    addSeries(form.import());
    form.showImport();
    ASSERT_EQ(form.dataList()->count(), 3);
    EXPECT_EQ(form.dataList()->item(0)->text(), "(5x12) Cu_Au4f_001.itx");
    EXPECT_EQ(form.field("Title")->text(), "Au4f");
    EXPECT_EQ(form.usedRowsLabel()->text(), " 1  -  9");
    EXPECT_TRUE(form.okButton()->isEnabled()) << form.okButton()->toolTip().toStdString();
    EXPECT_EQ(form.display()->captionLabel()->text(), "Showing: Cu_Au4f_001.itx");
    EXPECT_EQ(form.display()->sizeLabel()->text(), "Size: (5 x 12)");

    // Text that is no number turns its field red; a row range beyond the images its labels.
    QLineEdit* reduction = form.field("YReduction");
    reduction->setText("three");
    emit reduction->textEdited("three");
    EXPECT_TRUE(isRed(reduction));
    EXPECT_FALSE(form.okButton()->isEnabled());
    reduction->setText("3");
    emit reduction->textEdited("3");
    QLineEdit* yMax = form.field("YMax");
    yMax->setText("11");
    emit yMax->textEdited("11");
    EXPECT_FALSE(isRed(reduction));
    EXPECT_EQ(form.usedRowsLabel()->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_FALSE(form.okButton()->isEnabled());
    yMax->setText("9");
    emit yMax->textEdited("9");
    EXPECT_TRUE(form.okButton()->isEnabled());

    // The intensity calibration from the background, with its row profile on the display.
    form.import().bckEkFrom = 101;
    button(&form, "Intensity calibration from background")->click();
    EXPECT_EQ(form.calibrationList()->count(), 3);
    EXPECT_EQ(form.calibrationList()->item(0)->text(), "(12) <generated>");
    form.dataList()->setCurrentRow(1);
    EXPECT_GE(form.display()->rowProfile()->graphCount(), 3);
    saveShot(form, "vg-import.png");

    form.okButton()->click();
    const std::unique_ptr<TXPD> scan = form.takeResult();
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->polCount(), 3);
    EXPECT_EQ(scan->azCount(), 3);
    EXPECT_EQ(scan->getRegion(0)->Title, "Au4f");
}

TEST(VGImportForm, FileImportMenuPutsTheScanIntoTheTree) {
    qtApp();
    TestCore core("vg-window");
    ScriptedPrompter prompter;
    MainWindow window(core.workspace());
    window.setPrompter(&prompter);
    QAction* entry = nullptr;
    for (QAction* a : window.findChildren<QAction*>())
        if (a->text() == "VG 2D-detector data")
            entry = a;
    ASSERT_NE(entry, nullptr);
    ModalScript script({[](QWidget* w) {
        auto* form = qobject_cast<TVGImportForm*>(w);
        ASSERT_NE(form, nullptr);
        addSeries(form->import());
        form->showImport();
        form->okButton()->click();
    }});
    entry->trigger();
    EXPECT_EQ(script.pending(), 0u);
    std::vector<TXPD*> scans;
    for (TExperimentItem* item : window.model().allItems())
        if (item->kind() == ItemKind::XPD)
            scans.push_back(static_cast<TXPD*>(item));
    ASSERT_EQ(scans.size(), 1u);
    EXPECT_EQ(scans[0]->Title, "Cu"); // the first file name without its last two parts
    ASSERT_NE(scans[0]->parent(), nullptr);
    EXPECT_EQ(scans[0]->parent()->Title, "Untitled experiment");
    window.setPrompter(nullptr);
}

} // namespace
