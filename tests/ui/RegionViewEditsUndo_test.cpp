// Every field of the region view that changes the region, walked on the real main window: each
// change marks the document changed (closing asks about it), is one step of undo, and undo gives
// the region back exactly as it was, with the document no longer changed.
#include "data/CommandStack.h"
#include "data/ExperimentFolder.h"
#include "data/RegionCommands.h"
#include "data/XPSRegion.h"
#include "ui/ItemView.h"
#include "ui/MainWindow.h"
#include "ui/RegionFieldEdit.h"
#include "ui/RegionView.h"
#include "ui/logic/ExperimentTreeModel.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "ModalScript.h"
#include "ui/QtTestApp.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

using namespace ordexa;
using namespace ordexa::test;

namespace {

// Saves an experiment "Walk" holding one region: 101 points from 80 eV down to 70 eV in steps of
// -0.1, with counts rising from 1000 to 2000. The test opens this file, so the document starts out
// unchanged, and each case types a value different from these (Start 80 becomes 85) so that the
// change is real.
std::filesystem::path writeDocument(const std::filesystem::path& folder) {
    TExperimentFile doc;
    doc.Title = "Walk";
    auto region = std::make_unique<TXPSRegion>();
    region->Title = "Region 1";
    region->EStart = 80;
    region->EEnd = 70;
    region->EStep = -0.1;
    region->EExcit = 1486.6;
    for (int i = 0; i <= 100; ++i)
        region->DispData.add(80 - 0.1 * i, 1000 + 10 * i);
    doc.addChild(std::move(region));
    const auto file = folder / "walk.exp";
    doc.saveToTxtFile(file);
    return file;
}

// Focuses the edit and selects everything before typing, so the keystrokes replace the old text
// the way a user's would, through the widget's own key handling.
void typeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// name labels the case in SCOPED_TRACE, and change acts on the view only as a user would.
struct FieldCase {
    std::string name;
    std::function<void(RegionView&)> change;
};

} // namespace

TEST(RegionViewEditsUndo, EveryFieldIsAStepOfUndoAndMarksTheDocumentChanged) {
    qtApp();
    TestCore folders("regionwalk");
    ScriptedPrompter prompter;
    MainWindow window(folders.workspace());
    window.setPrompter(&prompter);
    window.resize(1500, 950);
    window.show();
    // The document comes from a saved file, which gives isChanged a saved state to compare
    // against.
    window.openFiles({QString::fromStdString(writeDocument(folders.folder()).string())}, 0, false);
    ASSERT_EQ(window.model().roots().size(), 1u);
    TExperimentItem* doc = window.model().roots().front().get();
    // The cast relies on the first child being the TXPSRegion that writeDocument saved.
    auto* region = static_cast<TXPSRegion*>(doc->child(0));

    // Makes a case that types text into the edit box of one RegionField.
    auto field = [](RegionField f, const char* text) {
        return [f, text](RegionView& v) { typeInto(v.fieldEdit(f), QString::fromLatin1(text)); };
    };
    const std::vector<FieldCase> cases = {
        {"title", [](RegionView& v) { typeInto(v.header()->titleEdit(), QStringLiteral("Pt 4f")); }},
        {"notes",
         [](RegionView& v) {
             v.header()->notesSource()->setFocus();
             QTest::keyClicks(v.header()->notesSource(), QStringLiteral("clean Pt(111)"));
         }},
        {"colour",
         [](RegionView& v) {
             // The colour swatch has no accessor and is found by its tooltip; if several buttons
             // match, the last one wins.
             QPushButton* swatch = nullptr;
             for (QPushButton* b : v.header()->findChildren<QPushButton*>())
                 if (b->toolTip() == QStringLiteral("Item colour"))
                     swatch = b;
             ASSERT_NE(swatch, nullptr);
             // The script that answers the colour dialog is set up before the click that opens it.
             ModalScript script({[](QWidget* w) {
                 auto* dialog = qobject_cast<QColorDialog*>(w);
                 ASSERT_NE(dialog, nullptr);
                 dialog->setCurrentColor(QColor(200, 30, 40));
                 dialog->accept();
             }});
             swatch->click();
         }},
        {"start", field(RegionField::Start, "85")},
        {"end", field(RegionField::End, "65")},
        {"step", field(RegionField::Step, "0.2")},
        {"pass energy", field(RegionField::Pass, "50")},
        {"dwell", field(RegionField::Dwell, "150")},
        {"smart dwell", field(RegionField::SmartDwell, "250")},
        {"sweeps", field(RegionField::Sweeps, "3")},
        {"snapshots", field(RegionField::Snapshots, "4")},
        {"work function", field(RegionField::WorkFunction, "4.3")},
        {"detector voltage", field(RegionField::DetectorVoltage, "1800")},
        {"cross section", field(RegionField::Cross, "2.5")},
        {"asymmetry", field(RegionField::Asym, "1.2")},
        {"charge shift", field(RegionField::Shift, "0.4")},
        {"area coefficient", field(RegionField::AreaCoef, "2")},
        {"core level", field(RegionField::CoreLevel, "Pt 4f")},
        {"excitation",
         [](RegionView& v) {
             // The excitation list is an editable combo box, so it is typed into through its line
             // edit.
             QLineEdit* edit = v.excitationList()->lineEdit();
             typeInto(edit, QStringLiteral("1300"));
         }},
        {"lens mode", [](RegionView& v) { typeInto(v.lensModeList()->lineEdit(), QStringLiteral("WideAngle")); }},
        {"energy axis", [](RegionView& v) { v.kineticButton()->click(); }},
        {"smart mode", [](RegionView& v) { v.modePages()->setCurrentIndex(1); }},
        {"work function for the axis",
         [](RegionView& v) {
             // Clicks every check box whose caption begins with "Use Work function".
             for (QCheckBox* box : v.findChildren<QCheckBox*>())
                 if (box->text().startsWith(QStringLiteral("Use Work function")))
                     QTest::mouseClick(box, Qt::LeftButton);
         }},
        {"a point of the table",
         [](RegionView& v) {
             // Writes row 3, column 2 of the table through its model, then processes events so the
             // resulting updates have run before the region is checked.
             QAbstractItemModel* model = v.table()->model();
             model->setData(model->index(3, 2), QStringLiteral("5000"), Qt::EditRole);
             QCoreApplication::processEvents();
         }},
    };

    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Reselects the region and rebuilds the views, so each case acts on the view that shows
        // the region as it is now.
        window.selectItem(region);
        window.updateViews();
        auto* view = qobject_cast<RegionView*>(window.currentView());
        ASSERT_NE(view, nullptr);
        // The previous case's undo must have left the document unchanged, or this case would prove
        // nothing.
        ASSERT_FALSE(window.isChanged(*doc));
        // Settings, data, notes and title are captured, plus the item texts, so a change to any of
        // them counts.
        const unsigned parts = rpSettings | rpData | rpNotes | rpTitle;
        const TRegionState before = TRegionState::capture(*region, parts);
        const TItemTexts textsBefore = TItemTexts::capture(*region);

        c.change(*view);
        // Passes if either capture differs; this catches a field that edits the widget but never
        // writes to the region.
        EXPECT_FALSE(TRegionState::capture(*region, parts).sameAs(before) &&
                     TItemTexts::capture(*region) == textsBefore)
            << "the change did not reach the region";

        // Closing asks about the document (and stays open on Cancel): the change counts.
        const std::size_t asked = prompter.questions.size();
        // Answering Cancel keeps the window open, so the loop can go on.
        prompter.saveAnswers = {SaveAnswer::Cancel};
        window.close();
        ASSERT_EQ(prompter.questions.size(), asked + 1) << "closing did not ask";
        // The save question names the document by its title.
        EXPECT_NE(prompter.questions.back().find("Walk"), std::string::npos);
        EXPECT_TRUE(window.isChanged(*doc));
        ASSERT_NE(window.currentHistory(), nullptr);
        EXPECT_TRUE(window.currentHistory()->canUndo());

        // One step takes it all back.
        window.undo();
        // A single undo has to restore both captures and clear the changed mark.
        EXPECT_TRUE(TRegionState::capture(*region, parts).sameAs(before));
        EXPECT_TRUE(TItemTexts::capture(*region) == textsBefore);
        EXPECT_FALSE(window.isChanged(*doc));
    }
    // The title that names a level fills the empty core level: with it, one step.
    window.selectItem(region);
    window.updateViews();
    auto* view = qobject_cast<RegionView*>(window.currentView());
    ASSERT_NE(view, nullptr);
    // This case needs an empty core level before the title is typed.
    ASSERT_TRUE(region->Level.empty());
    typeInto(view->header()->titleEdit(), QStringLiteral("Cu 2p"));
    // Typing the title "Cu 2p" also fills the empty level with "Cu2p", without the blank.
    EXPECT_EQ(region->Level, "Cu2p");
    // One undo reverts both the title and the level, because they were one step.
    window.undo();
    EXPECT_EQ(region->Title, "Region 1");
    EXPECT_TRUE(region->Level.empty());
    EXPECT_FALSE(window.isChanged(*doc));
    // Detaches the scripted prompter before the window is destroyed at the end of the test.
    window.setPrompter(nullptr);
}
