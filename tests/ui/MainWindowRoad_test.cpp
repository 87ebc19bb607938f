// A whole measurement through the main window, as a user walks it: a new experiment, a region in
// it, the simulated analyzer connected, Start, the end of the measurement, save, close, open again;
// the region read back holds the same data.
#include "data/AcqRecord.h"
#include "data/XPSRegion.h"
#include "ui/MainWindow.h"
#include "ui/TreeActions.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "workspace/NewItems.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "ui/QtTestApp.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

using namespace ordexa;
using namespace ordexa::test;

namespace {
// A new item's title editor is open: the user types the title and presses Return.
void typeTitle(QTreeView* tree, const QString& title) {
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : tree->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, title);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits on the next turn of the event loop
}
} // namespace

TEST(MainWindowRoad, MeasureSaveCloseReopenGivesTheSameRegion) {
    qtApp();
    TestCore folders("road");
    ScriptedPrompter prompter;
    MainWindow window(folders.workspace());
    window.setPrompter(&prompter);
    window.show();

    TExperimentItem* doc = window.treeActions().insertNew(entry("Experiment File"));
    ASSERT_NE(doc, nullptr);
    typeTitle(window.tree(), "Road");
    EXPECT_EQ(doc->Title, "Road");
    TExperimentItem* item = window.treeActions().insertNew(entry("Region"));
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->parent(), doc);
    auto* region = static_cast<TXPSRegion*>(item);
    typeTitle(window.tree(), "C 1s");
    EXPECT_EQ(region->Title, "C 1s");
    region->EStart = 290;
    region->EEnd = 285;
    region->EStep = -0.1;
    region->Dwell = 2;
    region->Sweeps = 2;
    window.selectItem(region);
    window.updateViews();
    EXPECT_EQ(window.dispItem(), region);

    AcquisitionControl& acq = window.acquisition();
    acq.connectAnalyzer("Simulation");
    ASSERT_TRUE(acq.analyzerConnected());
    acq.start();
    QTRY_VERIFY_WITH_TIMEOUT(acq.acqState() >= AcqState::Running, 5000);
    // While it runs: the document cannot be closed, the region not deleted, the window not closed.
    prompter.messages.clear();
    EXPECT_FALSE(window.closeDocument(region, false));
    window.deleteSelected();
    EXPECT_EQ(region->parent(), doc);
    EXPECT_EQ(prompter.messages.size(), 2u);
    EXPECT_FALSE(window.close());
    // Nor renamed: the worker reads its title.
    EXPECT_FALSE(window.model().setData(window.model().indexFromItem(region), QStringLiteral("Renamed")));
    EXPECT_EQ(region->Title, "C 1s");
    QTRY_COMPARE_WITH_TIMEOUT(acq.acqState(), AcqState::Idle, 60000);
    ASSERT_GT(region->DispData.N(), 10);
    acq.disconnectAnalyzer();

    const TWave measured = region->DispData;
    ASSERT_NE(region->AcqRec, nullptr);
    const auto counts = region->AcqRec->Counts;
    ASSERT_FALSE(counts.empty());

    const auto file = folders.folder() / "road.exp";
    QString error;
    ASSERT_TRUE(window.saveItemTo(*doc, QString::fromStdString(file.string()), TSaveForm::text, &error))
        << error.toStdString();
    EXPECT_EQ(doc->fileName, file);
    ASSERT_TRUE(window.closeDocument(doc, false));
    EXPECT_TRUE(window.model().roots().empty());
    EXPECT_EQ(window.dispItem(), nullptr);

    window.openFiles({QString::fromStdString(file.string())}, 0, false);
    EXPECT_EQ(prompter.messages.size(), 3u); // the two refusals and the close query's
    ASSERT_EQ(window.model().roots().size(), 1u);
    TExperimentItem* reopened = pathToExpItem("[Road]\\C 1s", nullptr, &window.model().roots());
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(reopened->kind(), ItemKind::Region);
    const auto& back = static_cast<TXPSRegion&>(*reopened);
    ASSERT_EQ(back.DispData.N(), measured.N());
    for (int i = 0; i < measured.N(); ++i) {
        EXPECT_NEAR(back.DispData.X[i], measured.X[i], 1e-9) << i;
        EXPECT_EQ(back.DispData.Y[i], measured.Y[i]) << i;
    }
    ASSERT_NE(back.AcqRec, nullptr);
    EXPECT_EQ(back.AcqRec->Counts, counts);

    prompter.answers = {true};
    EXPECT_TRUE(window.close());
    window.setPrompter(nullptr);
}
