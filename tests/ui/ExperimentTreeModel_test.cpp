// The tree model against the item tree it adapts: every item reachable with the right row and
// parent, changes made through the model and those the core announces, checked by Qt's model tester
// and by indexes kept across the changes.
#include "data/ExperimentFolder.h"
#include "data/TreeObserver.h"
#include "data/UpdateAppendCommand.h"
#include "data/XPS.h"
#include "data/XPSRegion.h"
#include "ui/logic/ExperimentTreeModel.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "ui/QtTestApp.h"

#include <QAbstractItemModelTester>
#include <QLoggingCategory>
#include <QPersistentModelIndex>
#include <QTreeView>

using namespace ordexa;
using namespace ordexa::test;

namespace {

QStringList modelTesterFailures;

void captureTesterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtDebugMsg && context.category &&
        QString::fromLatin1(context.category).startsWith("qt.modeltest"))
        modelTesterFailures << message;
}

// The model, its tester and a tree view on it, with the model as the core's observer.
struct Fixture {
    Fixture() {
        modelTesterFailures.clear();
        previousHandler = qInstallMessageHandler(captureTesterMessages);
        tester = std::make_unique<QAbstractItemModelTester>(
            &model, QAbstractItemModelTester::FailureReportingMode::Warning);
        view.setModel(&model);
        treeHooks().observer = &model;
        treeHooks().prompter = &prompter;
    }
    ~Fixture() {
        treeHooks() = {};
        tester.reset();
        qInstallMessageHandler(previousHandler);
    }
    TExperimentItem* folderWith(TExperimentItem& owner, const std::string& title, int regions) {
        auto folder = std::make_unique<TExperimentFolder>();
        folder->Title = title;
        for (int i = 0; i < regions; ++i) {
            auto r = std::make_unique<TXPSRegion>();
            r->Title = title + " region " + std::to_string(i);
            folder->addChild(std::move(r));
        }
        ExperimentItemPtr p = std::move(folder);
        return model.insertItem(p, &owner, dtChild);
    }

    QApplication& app = qtApp(); // before any widget
    ExperimentTreeModel model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    QTreeView view;
    ScriptedPrompter prompter;
    QtMessageHandler previousHandler = nullptr;
};

// Every item of the model maps to an index and back, with the parent the tree shows.
void expectConsistent(const ExperimentTreeModel& model) {
    for (TExperimentItem* item : model.allItems()) {
        const QModelIndex i = model.indexFromItem(item);
        ASSERT_TRUE(i.isValid()) << item->Title;
        EXPECT_EQ(model.itemFromIndex(i), item);
        EXPECT_EQ(model.index(i.row(), 0, i.parent()), i) << item->Title;
        EXPECT_EQ(model.itemFromIndex(i.parent()), model.treeParent(item)) << item->Title;
        EXPECT_EQ(i.data().toString().toStdString(), item->Title);
    }
}

} // namespace

TEST(ExperimentTreeModel, ShowsTheItemTreeIncludingTheRegionsOfASpectrumSet) {
    Fixture f;
    auto doc = std::make_unique<TExperimentFile>();
    doc->Title = "Doc";
    TExperimentItem* docPtr = f.model.addRoot(std::move(doc));
    TExperimentItem* folder = f.folderWith(*docPtr, "F", 3);
    auto set = std::make_unique<TXPS>();
    set->Title = "Set";
    for (int i = 0; i < 2; ++i) {
        auto r = std::make_unique<TXPSRegion>();
        r->Title = "S" + std::to_string(i);
        set->Regions.push_back(std::move(r));
    }
    TXPS* setPtr = set.get();
    ExperimentItemPtr p = std::move(set);
    f.model.insertItem(p, docPtr, dtChild);

    EXPECT_EQ(f.model.rowCount(), 1);
    EXPECT_EQ(f.model.rowCount(f.model.indexFromItem(docPtr)), 2);
    EXPECT_EQ(f.model.rowCount(f.model.indexFromItem(folder)), 3);
    EXPECT_EQ(f.model.rowCount(f.model.indexFromItem(setPtr)), 2);
    EXPECT_EQ(f.model.treeParent(setPtr->Regions[1].get()), setPtr);
    EXPECT_EQ(f.model.allItems().size(), 8u);
    f.view.expandAll();
    expectConsistent(f.model);

    // A region of the set is deleted from the set's own list.
    EXPECT_TRUE(f.model.deleteItem(setPtr->Regions[0].get(), true));
    ASSERT_EQ(setPtr->Regions.size(), 1u);
    EXPECT_EQ(setPtr->Regions[0]->Title, "S1");
    expectConsistent(f.model);
    EXPECT_TRUE(modelTesterFailures.isEmpty()) << modelTesterFailures.join('\n').toStdString();
}

TEST(ExperimentTreeModel, InsertionsAndDeletionsThroughTheModelKeepIndexesOnTheirItems) {
    Fixture f;
    TExperimentItem* a = f.model.addRoot(std::make_unique<TExperimentFile>());
    a->Title = "A";
    TExperimentItem* b = f.model.addRoot(std::make_unique<TExperimentFile>());
    b->Title = "B";
    TExperimentItem* folder = f.folderWith(*a, "F", 3);
    TExperimentItem* r2 = folder->child(2);
    const QPersistentModelIndex keptR2(f.model.indexFromItem(r2));
    const QPersistentModelIndex keptB(f.model.indexFromItem(b));

    struct Case {
        TDstType how;
        int whereRow;
        int expectedRow;
    };
    for (const Case c : {Case{dtBefore, 0, 0}, Case{dtAfter, 1, 2}}) {
        ExperimentItemPtr item = std::make_unique<TExperimentItem>();
        item->Title = "new";
        TExperimentItem* placed =
            f.model.insertItem(item, folder->child(std::size_t(c.whereRow)), c.how);
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->indexInParent(), c.expectedRow);
    }
    // Beside a document: at the top level.
    ExperimentItemPtr top = std::make_unique<TExperimentFile>();
    top->Title = "Between";
    f.model.insertItem(top, a, dtAfter);
    EXPECT_EQ(f.model.roots()[1]->Title, "Between");

    EXPECT_EQ(keptR2.row(), 4);
    EXPECT_EQ(f.model.itemFromIndex(keptR2), r2);
    EXPECT_EQ(keptB.row(), 2);

    // A "No" keeps the item; "Yes" removes it and the kept index ends.
    f.prompter.answers = {false, true};
    EXPECT_FALSE(f.model.deleteItem(r2, true));
    EXPECT_TRUE(keptR2.isValid());
    EXPECT_TRUE(f.model.deleteItem(r2, true));
    EXPECT_FALSE(keptR2.isValid());
    EXPECT_TRUE(f.model.deleteItem(a, false)); // a whole document
    EXPECT_EQ(f.model.roots().size(), 2u);
    EXPECT_EQ(keptB.row(), 1);
    expectConsistent(f.model);
    EXPECT_TRUE(modelTesterFailures.isEmpty()) << modelTesterFailures.join('\n').toStdString();
}

TEST(ExperimentTreeModel, FollowsChangesTheCoreAnnounces) {
    Fixture f;
    TExperimentItem* doc = f.model.addRoot(std::make_unique<TExperimentFile>());
    TExperimentItem* folder = f.folderWith(*doc, "F", 2);
    f.view.expandAll();
    TExperimentItem* r1 = folder->child(1);
    const QPersistentModelIndex keptR1(f.model.indexFromItem(r1));

    // The core places an item itself and tells afterwards.
    ExperimentItemPtr log = std::make_unique<TExperimentItem>();
    log->Title = "Sputtering";
    TExperimentItem::insertSelfInto(log, folder->child(0), dtBefore);
    EXPECT_EQ(f.model.rowCount(f.model.indexFromItem(folder)), 3);
    EXPECT_EQ(keptR1.row(), 2);
    EXPECT_EQ(f.model.itemFromIndex(keptR1), r1);

    // Update/append replaces an empty region by the loaded one with data: the index of the old
    // region ends, the new one is in its row.
    auto loaded = std::make_unique<TExperimentFile>();
    auto loadedFolder = std::make_unique<TExperimentFolder>();
    loadedFolder->Title = "F";
    auto measured = std::make_unique<TXPSRegion>();
    measured->Title = r1->Title;
    measured->DispData.add(1, 2);
    measured->DispData.add(2, 3);
    TExperimentItem* measuredPtr = measured.get();
    loadedFolder->addChild(std::move(measured));
    auto extra = std::make_unique<TExperimentItem>();
    extra->Title = "Appended";
    loadedFolder->addChild(std::move(extra));
    loaded->addChild(std::move(loadedFolder));
    makeUpdateAppendCommand(*doc, *loaded)->execute();

    EXPECT_FALSE(keptR1.isValid());
    ASSERT_EQ(folder->childCount(), 4u);
    EXPECT_EQ(folder->child(2), measuredPtr);
    EXPECT_EQ(f.model.itemFromIndex(f.model.index(2, 0, f.model.indexFromItem(folder))), measuredPtr);
    EXPECT_EQ(folder->child(3)->Title, "Appended");
    expectConsistent(f.model);

    // The core deletes an item on its own: the rows follow once the event loop has run.
    TExperimentItem* first = folder->child(0);
    EXPECT_TRUE(first->Delete(false, &f.model.roots()));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.model.rowCount(f.model.indexFromItem(folder)), 3);
    expectConsistent(f.model);
    EXPECT_TRUE(modelTesterFailures.isEmpty()) << modelTesterFailures.join('\n').toStdString();
}

// What is being measured is locked: the worker walks it and reads its titles, so it takes no new
// children (directly or beside one of its items) and cannot be renamed; the rest of the tree can.
TEST(ExperimentTreeModel, LockedItemsTakeNoChildrenAndKeepTheirTitles) {
    Fixture f;
    TExperimentItem* doc = f.model.addRoot(std::make_unique<TExperimentFile>());
    doc->Title = "Doc";
    TExperimentItem* measured = f.folderWith(*doc, "Measured", 2);
    TExperimentItem* inside = measured->child(0);
    ItemLock lock = ItemLock::measured;
    f.model.lockOf = [measured, &lock](const TExperimentItem& item) {
        for (const TExperimentItem* p = &item; p; p = p->parent())
            if (p == measured)
                return lock;
        return ItemLock::none;
    };

    ExperimentItemPtr child = std::make_unique<TExperimentFolder>();
    EXPECT_THROW(f.model.insertItem(child, measured, dtChild), EItemLocked);
    // Held by a running fit instead, the refusal says so.
    lock = ItemLock::fitted;
    try {
        f.model.insertItem(child, measured, dtChild);
        ADD_FAILURE() << "a locked folder took a child";
    } catch (const EItemLocked& e) {
        EXPECT_EQ(e.message(), "\"Measured\" is being fitted. Stop the fit first.");
    }
    lock = ItemLock::measured;
    EXPECT_THROW(f.model.insertItem(child, inside, dtAfter), EItemLocked);
    ASSERT_NE(child, nullptr); // refused: the caller keeps it
    EXPECT_EQ(measured->childCount(), 2u);
    // Beside the measured folder, in the unlocked document, is fine.
    EXPECT_NE(f.model.insertItem(child, measured, dtAfter), nullptr);
    EXPECT_EQ(doc->childCount(), 2u);

    const QModelIndex i = f.model.indexFromItem(inside);
    EXPECT_FALSE(f.model.flags(i) & Qt::ItemIsEditable);
    EXPECT_FALSE(f.model.setData(i, QStringLiteral("Renamed")));
    EXPECT_EQ(inside->Title, "Measured region 0");
    EXPECT_TRUE(f.model.flags(f.model.indexFromItem(doc)) & Qt::ItemIsEditable);
    EXPECT_TRUE(f.model.setData(f.model.indexFromItem(doc), QStringLiteral("Renamed")));
    EXPECT_EQ(doc->Title, "Renamed");
    expectConsistent(f.model);
    EXPECT_TRUE(modelTesterFailures.isEmpty()) << modelTesterFailures.join('\n').toStdString();
}
