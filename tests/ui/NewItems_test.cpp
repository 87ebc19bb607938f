// The New menu: what each entry creates, and where CreateNode puts it.
#include "data/ExperimentFolder.h"
#include "data/InsertItemCommand.h"
#include "data/TreeObserver.h"
#include "data/XPD.h"
#include "data/XPS.h"
#include "data/XPSRegion.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "ui/logic/NewItems.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "ui/QtTestApp.h"

using namespace ordexa;
using ordexa::test::entry;

// Each case pairs a New menu caption with what createNewItem must give for it: the item's kind,
// title, icon number and colour; captions are looked up through the test helper entry().
TEST(NewItems, EachEntryCreatesItsKindWithItsDefaults) {
    struct Case {
        const char* caption;
        ItemKind kind;
        const char* title;
        int icon;
        TColor color;
    };
    const Case cases[] = {
        {"Experiment File", ItemKind::File, "Untitled Experiment", 0, clBlack},
        {"Folder", ItemKind::Folder, "Folder Untitled", 4, clBlack},
        {"Region", ItemKind::Region, "Untitled Region", 2, clBlack},
        {"XPS", ItemKind::XPS, "Untitled XPS", 1, clBlack},
        {"Chart", ItemKind::Chart, "Untitled Chart", 15, clBlack},
        {"LEED", ItemKind::LEED, "Untitled LEED", 14, clBlack},
        {"Sputtering", ItemKind::Item, "Sputtering", 6, rgbColor(0x008000)},
        {"Annealing", ItemKind::Item, "Annealing", 7, rgbColor(0xFF0000)},
        {"Sputtering of hot sample", ItemKind::Item, "Sputtering of hot sample", 8, rgbColor(0xFF8000)},
        {"Exposure", ItemKind::Item, "Exposure", 12, rgbColor(0x0000FF)},
        {"Deposition", ItemKind::Item, "Deposition", 13, rgbColor(0x800080)},
        {"Title", ItemKind::Item, "Title", -1, clBlack},
        {"Notes (html)", ItemKind::Item, "Notes (html)", 16, clBlack},
        {"XPD angle diffraction", ItemKind::XPD, "Untitled", 3, clBlack},
        {"CIS / CFS / NEXAFS / RESPES", ItemKind::XPD, "Untitled", 10, clBlack},
        {"Monochromator PG+PAM scan", ItemKind::XPD, "Untitled", 10, clBlack},
        {"Monochromator PG+PAM optimization", ItemKind::XPD, "Untitled", 10, clBlack},
        {"Time sequence scan", ItemKind::XPD, "Untitled", 5, clBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // SCOPED_TRACE above puts the caption on every failure in this pass, so one loop checks
        // all eighteen entries.
        ExperimentItemPtr item = createNewItem(entry(c.caption));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->kind(), c.kind);
        EXPECT_EQ(item->Title, c.title);
        EXPECT_EQ(item->icon, c.icon);
        EXPECT_EQ(item->color, c.color);
    }
    auto set = createNewItem(entry("XPS"));
    // The static cast relies on the kind check above having shown that the "XPS" entry makes an
    // XPS set; a new set already holds one region.
    EXPECT_EQ(static_cast<TXPS&>(*set).Regions.size(), 1u);
    // Scans come with one region, not yet accepted for measurement, of the kind their entry names.
    for (auto [caption, kind] : {std::pair{"XPD angle diffraction", rtAcq},
                                 {"CIS / CFS / NEXAFS / RESPES", rtCIS},
                                 {"Monochromator PG+PAM scan", rtMC},
                                 {"Monochromator PG+PAM optimization", rtMC1D},
                                 {"Time sequence scan", rtTS}}) {
        auto scan = createNewItem(entry(caption));
        EXPECT_EQ(static_cast<TXPD&>(*scan).typ, kind) << caption;
        EXPECT_EQ(scan->childCount(), 1u);
        EXPECT_FALSE(scan->valid);
    }
    // "Change item to" offers titles, folders and log items only.
    std::vector<std::string> change;
    // Captions are gathered in menu order and compared as a whole list, so adding, dropping or
    // reordering a "Change item to" entry in newMenuEntries fails this check.
    for (const NewMenuEntry& e : newMenuEntries())
        if (isChangeToEntry(e.tag))
            change.push_back(e.caption);
    EXPECT_EQ(change,
              (std::vector<std::string>{"Folder", "Sputtering", "Annealing", "Sputtering of hot sample",
                                        "Exposure", "Deposition", "LEED", "Title"}));
}

TEST(NewItems, PlacementFollowsTheSelectionAndWhatAcceptsTheItem) {
    ordexa::test::qtApp();
    ExperimentTreeModel model;
    // Empty tree, nothing selected: an "Untitled Experiment" comes first and takes the region.
    TExperimentItem* region = placeNewItem(model, nullptr, createNewItem(entry("Region")));
    ASSERT_NE(region, nullptr);
    ASSERT_EQ(model.roots().size(), 1u);
    TExperimentItem* doc = model.roots()[0].get();
    EXPECT_EQ(doc->Title, "Untitled Experiment");
    EXPECT_EQ(region->parent(), doc);

    struct Case {
        const char* what;
        TExperimentItem* selected;
        const char* entry;
        TExperimentItem* expectedParent; // nullptr: top level
        int expectedIndex;               // in the parent, or among the documents
    };
    // The document is selected and takes the folder; the region placed next becomes the folder's
    // child 0, which is why the first case below expects index 1.
    TExperimentItem* folder = placeNewItem(model, doc, createNewItem(entry("Folder")));
    TExperimentItem* inFolder = placeNewItem(model, folder, createNewItem(entry("Region")));
    // The cases run in order on one tree, so each index counts what earlier cases added: the
    // folder holds inFolder (0) and then the new region (1); the Annealing item is put right after
    // inFolder at 1; the document holds the region (0) and the folder (1), so Sputtering lands at
    // 2; the new experiment follows the single document at root 1.
    const Case cases[] = {
        {"a folder takes a region as its last child", folder, "Region", folder, 1},
        {"a region takes nothing: the new item goes after it", inFolder, "Annealing", folder, 1},
        {"nothing selected: last child of the last document", nullptr, "Sputtering", doc, 2},
        {"an experiment always goes to the end of the top level", inFolder, "Experiment File", nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TExperimentItem* placed = placeNewItem(model, c.selected, createNewItem(entry(c.entry)));
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->parent(), c.expectedParent);
        // A top-level item has no parent, so its place is checked by its position in model.roots()
        // instead.
        if (c.expectedParent)
            EXPECT_EQ(placed->indexInParent(), c.expectedIndex);
        else
            EXPECT_EQ(model.roots()[std::size_t(c.expectedIndex)].get(), placed);
    }

    // A region of a spectrum set: neither it nor the set takes a new item, which is dropped.
    TExperimentItem* set = placeNewSet(model, folder, createNewItem(entry("XPS")));
    EXPECT_EQ(set->parent(), folder);
    TExperimentItem* setRegion = static_cast<TXPS*>(set)->Regions[0].get();
    // The item count taken here shows that the refused item was not added anywhere in the tree.
    const std::size_t before = model.allItems().size();
    EXPECT_EQ(placeNewItem(model, setRegion, createNewItem(entry("Title"))), nullptr);
    EXPECT_EQ(model.allItems().size(), before);
    // An XPS with anything but a folder selected becomes a document of its own.
    placeNewSet(model, inFolder, createNewItem(entry("XPS")));
    EXPECT_EQ(model.roots().back()->kind(), ItemKind::XPS);
}

TEST(NewItems, ChangeItemToPutsTheNewKindInPlaceWithTitleAndNotesAndUndoPutsTheOldBack) {
    ordexa::test::qtApp();
    ExperimentTreeModel model;
    // The model is the tree observer so that the command's removals and inserts reach it; the
    // hooks are cleared at the end because this model dies with the test.
    treeHooks().observer = &model;
    TExperimentItem* doc = model.addRoot(std::make_unique<TExperimentFile>());
    TExperimentItem* first = placeNewItem(model, doc, createNewItem(entry("Title")));
    first->Title = "12b - Au foil";
    first->Notes = {"cleaned", "twice"};
    TExperimentItem* second = placeNewItem(model, doc, createNewItem(entry("Exposure")));
    // The command finds each item's parent through the model, which also knows which items are
    // roots.
    const TreeParentOf parentOf = [&model](const TExperimentItem& i) { return model.treeParent(&i); };

    ExperimentItemPtr folder = createNewItem(entry("Folder"));
    // The raw pointer is taken before the owning pointer is moved into the command, so the new
    // item can still be checked after it is in the tree.
    TExperimentItem* changed = folder.get();
    std::unique_ptr<TCommand> command = makeReplaceItemCommand(*first, std::move(folder), parentOf, model.roots());
    ASSERT_NE(command, nullptr);
    command->execute();
    EXPECT_EQ(changed->kind(), ItemKind::Folder);
    EXPECT_EQ(changed->Title, "12b - Au foil");
    EXPECT_EQ(changed->Notes, (StringList{"cleaned", "twice"}));
    ASSERT_EQ(doc->childCount(), 2u);
    EXPECT_EQ(doc->child(0), changed);
    EXPECT_EQ(doc->child(1), second);
    // The model's row matches the tree position, showing that the model followed the swap.
    EXPECT_EQ(model.indexFromItem(changed).row(), 0);

    // Undo puts the very same first item back at index 0, title intact, and execute swaps in the
    // same new item again.
    command->undo();
    ASSERT_EQ(doc->childCount(), 2u);
    EXPECT_EQ(doc->child(0), first);
    EXPECT_EQ(first->Title, "12b - Au foil");
    command->execute();
    EXPECT_EQ(doc->child(0), changed);

    // A region of a scan cannot become a folder: a scan takes regions only.
    ExperimentItemPtr newScan = TXPD::createNew(rtAcq);
    // The new scan comes with one region, made by TXPD::createNew, and is inserted as a child of
    // the document.
    TExperimentItem* scan = model.insertItem(newScan, doc, dtChild);
    ASSERT_NE(scan, nullptr);
    ASSERT_EQ(scan->childCount(), 1u);
    // Replacing that region with a folder yields no command at all, and the scan keeps its single
    // child.
    EXPECT_EQ(makeReplaceItemCommand(*scan->child(0), createNewItem(entry("Folder")), parentOf, model.roots()), nullptr);
    EXPECT_EQ(scan->childCount(), 1u);
    treeHooks() = {};
}
