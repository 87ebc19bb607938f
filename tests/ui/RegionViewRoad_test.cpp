// The region view on the real main window, as a user walks it: open a document, change the window
// by typing and by arrow keys, smooth with a preview and undo it, split, duplicate a range, export,
// save, reopen. With ORDEXA_SHOT_DIR set, the window and its dialogs are saved there as pictures.
#include "data/AcqData.h"
#include "data/DocumentCommands.h"
#include "data/ExperimentFolder.h"
#include "data/RegionCommands.h"
#include "data/XPSRegion.h"
#include "support/StringListFile.h"
#include "ui/CollapsiblePanel.h"
#include "ui/MainWindow.h"
#include "ui/WindowAcquisitionHost.h"
#include "ui/McdSweepsForm.h"
#include "ui/RegionFieldEdit.h"
#include "ui/RegionChart.h"
#include "ui/RegionOperations.h"
#include "ui/RegionView.h"
#include "ui/logic/ExperimentTreeModel.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "Screenshot.h"
#include "ModalScript.h"
#include "ui/QtTestApp.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace ordexa;
using namespace ordexa::test;

namespace {

// A C 1s document of two overlapping peaks on a sloping background.
std::filesystem::path writeDocument(const std::filesystem::path& folder) {
    // Builds one region of 241 points, i from 0 to 240, with X falling from 292 by 0.05 to 280, so
    // the stored window 292..280 and its negative step match the data exactly.
    TExperimentFile doc;
    doc.Title = "Road";
    auto region = std::make_unique<TXPSRegion>();
    region->Title = "C 1s";
    region->Notes = {"graphite, as received"};
    region->EStart = 292;
    region->EEnd = 280;
    region->EStep = -0.05;
    region->EExcit = 1486.6;
    for (int i = 0; i <= 240; ++i) {
        const double x = 292 - 0.05 * i;
        // A background rising by 6 counts a point, a tall narrow peak near 284.6, a lower wider
        // one near 286.2 and an 80-count sine ripple; the ripple makes sure smoothing visibly
        // changes the data.
        const double y = 300 + 6 * i + 5200 * std::exp(-std::pow((x - 284.6) / 0.55, 2)) +
                         1300 * std::exp(-std::pow((x - 286.2) / 0.75, 2)) + 80 * std::sin(i * 1.7);
        region->DispData.add(x, y);
    }
    // The working range, 289 down to 282, is what duplicateRange copies later, which is why that
    // copy is titled "C 1s (282 - 289)", low end first.
    region->DispData.x1 = 289;
    region->DispData.x2 = 282;
    doc.addChild(std::move(region));
    const auto file = folder / "road.exp";
    // Written as a text file so the window opens it the way a user's file is opened; the save at
    // the end of the road overwrites this same path.
    doc.saveToTxtFile(file);
    return file;
}

// Gives null whenever the window's current view is not a region view, so each caller asserts on
// the result before using it.
RegionView* regionView(MainWindow& window) {
    return qobject_cast<RegionView*>(window.currentView());
}

// Selecting all first makes the typed text replace the field's whole content instead of being
// inserted at the cursor; keyClicks then sends one key at a time, so the field sees every partial
// text on the way.
void typeInto(RegionFieldEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

} // namespace

TEST(RegionViewRoad, EditSmoothUndoSplitDuplicateExportSaveReopen) {
    qtApp();
    TestCore folders("regionroad");
    // The window's questions go to this prompter, so nothing in the test waits on a real message
    // box.
    ScriptedPrompter prompter;
    MainWindow window(folders.workspace());
    window.setPrompter(&prompter);
    window.resize(1500, 950);
    window.show();

    const auto file = writeDocument(folders.folder());
    window.openFiles({QString::fromStdString(file.string())}, 0, false);
    ASSERT_EQ(window.model().roots().size(), 1u);
    TExperimentItem* doc = window.model().roots().front().get();
    // The path names the document by its title in brackets and the region by its title below it;
    // with no base item the search runs over the model's roots.
    auto* region = static_cast<TXPSRegion*>(pathToExpItem("[Road]\\C 1s", nullptr, &window.model().roots()));
    ASSERT_NE(region, nullptr);
    window.selectItem(region);
    // The view is only built by updateViews, so the current view is read after it and not right
    // after selectItem.
    window.updateViews();
    RegionView* view = regionView(window);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(window.dispItem(), region);
    shot(&window, "region-view");

    // The window by typing, then the step and the pass energy by arrow keys.
    typeInto(view->fieldEdit(RegionField::Start), "296");
    typeInto(view->fieldEdit(RegionField::End), "278");
    // Typing new borders leaves the step as it was.
    EXPECT_EQ(region->EStep, -0.05);
    // A rising step swaps the borders, and the redraw puts a binding-energy window back into
    // falling order: the step stays negative.
    typeInto(view->fieldEdit(RegionField::Step), "0.1");
    // Ctrl steps by 0.01, so the field's text 0.1 becomes 0.09; the region keeps its falling
    // binding-energy order, so the step is stored as -0.09 and the borders end at 296 and 278
    // again.
    QTest::keyClick(view->fieldEdit(RegionField::Step), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(region->EStart, 296);
    EXPECT_EQ(region->EEnd, 278);
    EXPECT_DOUBLE_EQ(region->EStep, -0.09);
    // Shift takes 50 up to 60: a step of 10, where the unmodified step for the pass energy is 1.
    typeInto(view->fieldEdit(RegionField::Pass), "50");
    QTest::keyClick(view->fieldEdit(RegionField::Pass), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(region->EPass, 60);
    view->commitEdits();

    // Smooth with the preview, then undo: the data come back bit for bit.
    const TWave before = region->DispData;
    const StringList notesBefore = region->Notes;
    // The dialogs are met in order: the input box gets a width of 0.3 eV, then the preview is
    // pictured and accepted; pending() at 0 proves that both of them appeared.
    ModalScript smooth({answer("0.3"), inspectThenOk([](QWidget* w) { shot(w, "preview"); })});
    view->operations().gaussSmooth();
    EXPECT_EQ(smooth.pending(), 0u);
    EXPECT_FALSE(sameWave(region->DispData, before));
    // The smoothing puts its note first among the notes, and the history step carries the same
    // text.
    EXPECT_EQ(region->Notes.front(), "Gauss-smoothed by 0.3 eV");
    TCommandStack* history = window.currentHistory();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->undoText(), "Gauss-smoothed by 0.3 eV");
    // Undo goes through the window to the history of the document that is shown.
    window.undo();
    EXPECT_TRUE(sameWave(region->DispData, before));
    EXPECT_EQ(region->Notes, notesBefore);
    // After the undo the same step waits as the redo, with its text unchanged.
    EXPECT_EQ(history->redoText(), "Gauss-smoothed by 0.3 eV");

    // Split in two, then duplicate the working range of the original.
    ModalScript split({answer("285.02")});
    view->operations().split();
    EXPECT_EQ(split.pending(), 0u);
    // The original stays as child 0, and both halves are added after it.
    ASSERT_EQ(doc->childCount(), 3u);
    EXPECT_EQ(doc->child(1)->Title, "C 1s (280 - 285)");
    EXPECT_EQ(doc->child(2)->Title, "C 1s (285.05 - 292)");
    window.selectItem(region);
    window.updateViews();
    // The view is fetched again instead of reusing the earlier pointer, because the window may
    // have changed its current view in between.
    view = regionView(window);
    ASSERT_NE(view, nullptr);
    // Copies the working range 282..289 into a new region, named with the range.
    view->operations().duplicateRange();
    ASSERT_EQ(doc->childCount(), 4u);
    EXPECT_EQ(doc->child(3)->Title, "C 1s (282 - 289)");
    // The new copy takes the focus, and its title is opened for editing in the tree.
    EXPECT_EQ(window.focusedItem(), doc->child(3));
    QLineEdit* titleEditor = nullptr;
    // The editor is the visible line edit inside the tree's viewport; of several visible ones the
    // last found is kept.
    for (QLineEdit* e : window.tree()->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            titleEditor = e;
    ASSERT_NE(titleEditor, nullptr);
    // Only the range suffix is selected, so typing replaces it and keeps "C 1s".
    EXPECT_EQ(titleEditor->selectedText(), " (282 - 289)"); // ready to be typed over
    // Escape ends the editing and keeps the title as it was.
    QTest::keyClick(titleEditor, Qt::Key_Escape);

    // Undo takes the copy out of the tree; redo puts it back.
    window.undo();
    // Three children are left: undo takes out only the copy, and both split halves stay.
    ASSERT_EQ(doc->childCount(), 3u);
    window.redo();
    ASSERT_EQ(doc->childCount(), 4u);

    // Export the original.
    window.selectItem(region);
    window.updateViews();
    view = regionView(window);
    ASSERT_NE(view, nullptr);
    // Opens the table of points under the chart for the picture that follows.
    view->spectrumChart().viewTableButton()->click();
    shot(&window, "point-table");
    const auto exported = folders.folder() / "c1s.dat";
    // The names as they are, then the XY list of the save dialog's types.
    ModalScript exporting({press(QDialogButtonBox::Ok),
                           chooseFile(QString::fromStdString(exported.string()), QStringLiteral("List: XY (*.dat)"))});
    view->operations().exportData();
    EXPECT_EQ(exporting.pending(), 0u);
    StringList lines;
    LoadStringList_UTF8(lines, exported);
    ASSERT_GE(lines.size(), 243u);
    // The title is the first line of the file; the next begins with 292 and a tab, the first point
    // of the data, even though the window typed above starts at 296.
    EXPECT_EQ(lines[0], "C 1s");
    EXPECT_EQ(lines[1].substr(0, 4), "292\t");

    // Save, close, open again.
    QString error;
    // Saved in text form over the file that was opened; the error text is printed if saving fails.
    ASSERT_TRUE(window.saveItemTo(*doc, QString::fromStdString(file.string()), TSaveForm::text, &error))
        << error.toStdString();
    // After saving, the document's history counts as clean, so saving marked it unchanged.
    EXPECT_TRUE(window.histories().find(*doc)->isClean());
    ASSERT_TRUE(window.closeDocument(doc, false));
    EXPECT_TRUE(window.model().roots().empty());
    // Reopened from the same file, so every value checked below has gone through the text file.
    window.openFiles({QString::fromStdString(file.string())}, 0, false);
    ASSERT_EQ(window.model().roots().size(), 1u);
    const auto* back =
        static_cast<TXPSRegion*>(pathToExpItem("[Road]\\C 1s", nullptr, &window.model().roots()));
    ASSERT_NE(back, nullptr);
    // The window, the step and the pass energy typed at the start all come back from the file.
    EXPECT_EQ(back->EStart, 296);
    EXPECT_EQ(back->EEnd, 278);
    EXPECT_DOUBLE_EQ(back->EStep, -0.09);
    EXPECT_EQ(back->EPass, 60);
    // The undone smoothing was not saved, so the point count and the values match the data from
    // before the smoothing.
    ASSERT_EQ(back->DispData.N(), before.N());
    for (int i = 0; i < before.N(); ++i)
        EXPECT_NEAR(back->DispData.Y[i], before.Y[i], 1e-9 * std::abs(before.Y[i])) << i;
    const TExperimentItem* root = window.model().roots().front().get();
    ASSERT_EQ(root->childCount(), 4u);
    const auto& low = static_cast<const TXPSRegion&>(*root->child(1));
    const auto& high = static_cast<const TXPSRegion&>(*root->child(2));
    // The two halves of the split together hold every point, none lost and none in both: 241 in
    // all.
    EXPECT_EQ(low.DispData.N() + high.DispData.N(), before.N());
    EXPECT_EQ(root->child(3)->Title, "C 1s (282 - 289)");
    // The copy's note names the source by its path and the copied range.
    EXPECT_EQ(root->child(3)->Notes.front(), "Duplicated from [Road]\\C 1s (282 - 289)");

    // The prompter is taken away while its answers are changed, then given back with one yes
    // queued for what closing asks.
    window.setPrompter(nullptr);
    prompter.answers = {true};
    window.setPrompter(&prompter);
    // close() returns true only if the window really closed.
    EXPECT_TRUE(window.close());
    window.setPrompter(nullptr);
}

TEST(RegionViewRoad, PanelsSmartModeAndTheMeasuredRegionOnScreen) {
    qtApp();
    TestCore folders("regionshots");
    ScriptedPrompter prompter;
    MainWindow window(folders.workspace());
    window.setPrompter(&prompter);
    window.resize(1500, 950);
    window.show();
    const auto file = writeDocument(folders.folder());
    window.openFiles({QString::fromStdString(file.string())}, 0, false);
    auto* region = static_cast<TXPSRegion*>(pathToExpItem("[Road]\\C 1s", nullptr, &window.model().roots()));
    ASSERT_NE(region, nullptr);
    // Smart mode with six sets; the view should then show its second mode page, the one at index
    // 1.
    region->Smart = true;
    region->NSets = 6;
    // Borders inside the data, 290 down to 282.
    region->EStart = 290;
    region->EEnd = 282;
    // Debug mode shows the fifth panel, the one at index 4.
    window.setDebugMode(true);
    window.selectItem(region);
    window.updateViews();
    RegionView* view = regionView(window);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->modePages()->currentIndex(), 1);
    EXPECT_TRUE(view->panel(4)->isVisibleTo(view));
    shot(&window, "smart-mode");
    // The first two panels are collapsed so that the picture shows the panels below them.
    view->panel(0)->setExpanded(false);
    view->panel(1)->setExpanded(false);
    shot(&window, "panels-quant-processing-development");

    // While the region is measured, the window disables the view: nothing there changes it.
    window.acquisitionHost().setShownViewEnabled(false);
    EXPECT_FALSE(view->isEnabled());
    window.acquisitionHost().setShownViewEnabled(true);

    prompter.answers = {true};
    EXPECT_TRUE(window.close());
    window.setPrompter(nullptr);
}

TEST(RegionViewRoad, SweepDataChannelsAndSweepsChosenThenUndone) {
    qtApp();
    TestCore folders("regionsweeps");
    ScriptedPrompter prompter;
    MainWindow window(folders.workspace());
    window.setPrompter(&prompter);
    window.resize(1500, 950);
    window.show();
    const auto file = writeDocument(folders.folder());
    window.openFiles({QString::fromStdString(file.string())}, 0, false);
    auto* region = static_cast<TXPSRegion*>(pathToExpItem("[Road]\\C 1s", nullptr, &window.model().roots()));
    ASSERT_NE(region, nullptr);
    // Two channels and three sweeps over 241 steps: channel c, step j, sweep s counted 100 + j + 50 s + 7 c.
    auto acq = std::make_unique<TAcqData>();
    acq->EKinStart = region->EExcit - 292;
    acq->EKinDelta = 0.05;
    acq->dwell = 0.1;
    acq->setChannelCount(2);
    acq->setSweepCount(3);
    acq->setStepCounts(0, 0, 241);
    // Counts are laid out channel first, then step, then sweep: index c + 2 j + 482 s, where 482
    // is 2 channels times 241 steps.
    for (int s = 0; s < 3; ++s)
        for (int j = 0; j < 241; ++j)
            for (int c = 0; c < 2; ++c)
                acq->counts[std::size_t(c + 2 * j + 482 * s)] = std::uint32_t(100 + j + 50 * s + 7 * c);
    region->Acq = std::move(acq);
    window.selectItem(region);
    window.updateViews();
    RegionView* view = regionView(window);
    ASSERT_NE(view, nullptr);
    QAbstractButton* sweepsButton = view->button("MCD/Sweeps Data ...");
    ASSERT_NE(sweepsButton, nullptr);
    ASSERT_TRUE(sweepsButton->isEnabled());

    const TWave before = region->DispData;
    // In the dialog: the third sweep and the second channel are unticked, and the highlights,
    // still on both channels, decide how many curves the channel page draws.
    ModalScript script({inspectThenOk([](QWidget* w) {
        auto* form = qobject_cast<McdSweepsForm*>(w);
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(form->sweepList()->count(), 3);
        ASSERT_EQ(form->channelList()->count(), 2);
        form->sweepList()->item(2)->setCheckState(Qt::Unchecked);
        form->channelList()->item(1)->setCheckState(Qt::Unchecked);
        // Marks choose what is used; the highlights, still on both channels, what is drawn.
        form->setMode(McdMode::Channels);
        EXPECT_EQ(form->chart()->graphCount(), 2);
        form->setMode(McdMode::Result);
        EXPECT_EQ(form->chart()->graphCount(), 1);
        form->channelList()->item(0)->setCheckState(Qt::Unchecked);
        // With no channel ticked the OK button is off; ticking channel 0 again turns it back on.
        EXPECT_FALSE(form->okButton()->isEnabled()); // no channel, no spectrum
        form->channelList()->item(0)->setCheckState(Qt::Checked);
        EXPECT_TRUE(form->okButton()->isEnabled());
        shot(w, "sweeps-dialog");
    })});
    sweepsButton->click();
    EXPECT_EQ(script.pending(), 0u);
    // Channel 1 over sweeps 1 and 2, per sweep and per second: (100 + j + 150 + j) / 2 / 0.1.
    ASSERT_EQ(region->DispData.N(), 241);
    const auto [low, high] = std::minmax_element(region->DispData.Y.begin(), region->DispData.Y.end());
    EXPECT_NEAR(*low, 1250, 1e-9);
    EXPECT_NEAR(*high, 3650, 1e-9);
    // The lower end is 292 - 240 * 0.05 = 280, whichever way the new data run.
    EXPECT_NEAR(std::min(region->DispData.X.front(), region->DispData.X.back()), 280, 1e-9);
    // The unticked sweep is kept in the acquisition itself.
    EXPECT_FALSE(region->Acq->useSweep[2]);
    ASSERT_NE(window.currentHistory(), nullptr);
    EXPECT_EQ(window.currentHistory()->undoText(), "MCD/Sweeps selection");
    window.undo();
    // Undo brings back the data from before the dialog, bit for bit.
    EXPECT_TRUE(sameWave(region->DispData, before));
    // The dialog opened after the undo shows the ticks the data come from again, and after the redo
    // the choice that was undone.
    auto ticksShown = [&](std::vector<Qt::CheckState> sweeps, std::vector<Qt::CheckState> channels) {
        ModalScript look({[&](QWidget* w) {
            auto* form = qobject_cast<McdSweepsForm*>(w);
            ASSERT_NE(form, nullptr);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(form->sweepList()->item(i)->checkState(), sweeps[std::size_t(i)]) << "sweep " << i;
            for (int i = 0; i < 2; ++i)
                EXPECT_EQ(form->channelList()->item(i)->checkState(), channels[std::size_t(i)]) << "channel " << i;
            form->reject();
        }});
        regionView(window)->button("MCD/Sweeps Data ...")->click();
        EXPECT_EQ(look.pending(), 0u);
    };
    ticksShown({Qt::Checked, Qt::Checked, Qt::Checked}, {Qt::Checked, Qt::Checked});
    window.redo();
    ticksShown({Qt::Checked, Qt::Checked, Qt::Unchecked}, {Qt::Checked, Qt::Unchecked});

    prompter.answers = {true};
    EXPECT_TRUE(window.close());
    window.setPrompter(nullptr);
}
