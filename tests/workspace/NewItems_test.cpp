// The New menu through the workspace: what each entry creates, where it goes, "Change item to", each as
// one step of undo.
#include "workspace/WorkspaceTestSupport.h"

#include "data/CommandStack.h"
#include "data/XPD.h"
#include "data/XPS.h"
#include "data/XPSRegion.h"
#include "workspace/NewItems.h"

#include <gtest/gtest.h>

namespace ordexa {
namespace {

// Throws std::runtime_error naming the caption when no entry has it, so a missing caption fails
// with a message rather than dereferencing null.
const NewMenuEntry& entry(const std::string& caption) {
    const NewMenuEntry* e = findNewMenuEntry(caption);
    if (!e)
        throw std::runtime_error("no entry " + caption);
    return *e;
}

class NewItems : public test::WorkspaceFixture {};

// Each row gives a menu caption and what its item must start with: the kind, title, icon number
// and colour. The colours are compared as the TColor values that rgbColor builds from the table.
TEST_F(NewItems, EachEntryCreatesItsKindWithItsDefaults) {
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
        // Labels any failure in this iteration with the caption under test.
        SCOPED_TRACE(c.caption);
        ExperimentItemPtr item = createNewItem(entry(c.caption));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->kind(), c.kind);
        EXPECT_EQ(item->Title, c.title);
        EXPECT_EQ(item->icon, c.icon);
        EXPECT_EQ(item->color, c.color);
    }
    // A new spectrum set carries one region of its own, with the default region title.
    auto set = createNewItem(entry("XPS"));
    EXPECT_EQ(static_cast<TXPS&>(*set).Regions.size(), 1u);
    EXPECT_EQ(static_cast<TXPS&>(*set).Regions[0]->Title, "Untitled Region");
    // Scans come with one region, not yet accepted for measurement, of the kind their entry names.
    for (const auto& [caption, kind] : std::vector<std::pair<const char*, TXPDTyp>>{
             {"XPD angle diffraction", rtAcq},
             {"CIS / CFS / NEXAFS / RESPES", rtCIS},
             {"Monochromator PG+PAM scan", rtMC},
             {"Monochromator PG+PAM optimization", rtMC1D},
             {"Time sequence scan", rtTS}}) {
        auto scan = createNewItem(entry(caption));
        EXPECT_EQ(static_cast<TXPD&>(*scan).typ, kind) << caption;
        ASSERT_EQ(scan->childCount(), 1u);
        EXPECT_EQ(scan->child(0)->Title, "Untitled Region");
        EXPECT_FALSE(scan->valid);
    }
    // Gathers, in menu order, the captions that isChangeToEntry accepts. The expected list fixes
    // both which entries are offered and their order.
    std::vector<std::string> change;
    for (const NewMenuEntry& e : newMenuEntries())
        if (isChangeToEntry(e.tag))
            change.push_back(e.caption);
    EXPECT_EQ(change, (std::vector<std::string>{"Folder", "Sputtering", "Annealing", "Sputtering of hot sample",
                                                "Exposure", "Deposition", "LEED", "Title"}));
}

TEST_F(NewItems, PlacementFollowsTheSelectionAndWhatAcceptsTheItem) {
    // Empty tree, nothing selected: an "Untitled Experiment" comes first and takes the region, as one
    // step of the new document.
    TExperimentItem* region = ws().insertNew(entry("Region"), nullptr);
    // Exactly one document must exist afterwards: the experiment created to hold the region.
    ASSERT_NE(region, nullptr);
    ASSERT_EQ(ws().documents().size(), 1u);
    TExperimentItem* doc = ws().documents()[0].get();
    EXPECT_EQ(doc->Title, "Untitled Experiment");
    EXPECT_EQ(region->parent(), doc);
    EXPECT_EQ(ws().historyOf(*doc).count(), 1u);
    // Creating the document and its region is one step, so a single undo removes the document
    // itself and redo brings it back.
    ws().undo(*doc);
    EXPECT_TRUE(ws().documents().empty());
    ws().redo(*doc);
    ASSERT_EQ(ws().documents().size(), 1u);

    struct Case {
        const char* what;
        TExperimentItem* selected;
        const char* entry;
        TExperimentItem* expectedParent; // nullptr: top level
        int expectedIndex;               // in the parent, or among the documents
    };
    // The document now holds the first region at 0 and the folder at 1, and the folder holds
    // `inFolder` at 0.
    TExperimentItem* folder = ws().insertNew(entry("Folder"), doc);
    TExperimentItem* inFolder = ws().insertNew(entry("Region"), folder);
    // The cases run in order on the same tree, so each index counts the earlier insertions. The
    // region goes after `inFolder` at 1. The annealing, placed after `inFolder`, also lands at 1
    // and pushes that region to 2. The sputtering follows the region and the folder at 2. The new
    // experiment is the second document.
    const Case cases[] = {
        {"a folder takes a region as its last child", folder, "Region", folder, 1},
        {"a region takes nothing: the new item goes after it", inFolder, "Annealing", folder, 1},
        {"nothing selected: last child of the last document", nullptr, "Sputtering", doc, 2},
        {"an experiment always goes to the end of the top level", inFolder, "Experiment File", nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TExperimentItem* placed = ws().insertNew(entry(c.entry), c.selected);
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->parent(), c.expectedParent);
        if (c.expectedParent)
            EXPECT_EQ(placed->indexInParent(), c.expectedIndex);
        else
            EXPECT_EQ(ws().documents()[std::size_t(c.expectedIndex)].get(), placed);
        // Every insertion's undo text is "Insert " followed by the new item's title.
        EXPECT_EQ(ws().historyOf(*placed).undoText(), "Insert " + placed->Title);
    }

    // A region of a spectrum set: neither it nor the set takes a new item, which is dropped.
    TExperimentItem* set = ws().insertNew(entry("XPS"), folder);
    EXPECT_EQ(set->parent(), folder);
    TExperimentItem* setRegion = static_cast<TXPS*>(set)->Regions[0].get();
    EXPECT_EQ(ws().treeParent(*setRegion), set);
    const std::size_t steps = ws().historyOf(*doc).count();
    // Neither the set's region nor the set accepts a title item, so nothing is placed and no step
    // is added to the document.
    EXPECT_EQ(ws().insertNew(entry("Title"), setRegion), nullptr);
    EXPECT_EQ(ws().historyOf(*doc).count(), steps);
    // An XPS with anything but a folder selected becomes a document of its own.
    ws().insertNew(entry("XPS"), inFolder);
    EXPECT_EQ(ws().documents().back()->kind(), ItemKind::XPS);
}

TEST_F(NewItems, ChangeItemToPutsTheNewKindInPlaceWithTitleAndNotesAndUndoPutsTheOldBack) {
    // The rename is a step, but the notes are assigned directly and add none. The three steps
    // undone below are therefore the rename, the exposure's insertion and the change.
    TExperimentItem* doc = ws().insertNew(entry("Experiment File"), nullptr);
    TExperimentItem* first = ws().insertNew(entry("Title"), doc);
    ws().rename(*first, "12b - Au foil");
    first->Notes = {"cleaned", "twice"};
    TExperimentItem* second = ws().insertNew(entry("Exposure"), doc);

    // The replacement takes the old item's position, title and notes. The sibling after it stays
    // where it was.
    TExperimentItem* changed = ws().changeItemTo(*first, entry("Folder"));
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->kind(), ItemKind::Folder);
    EXPECT_EQ(changed->Title, "12b - Au foil");
    EXPECT_EQ(changed->Notes, (StringList{"cleaned", "twice"}));
    ASSERT_EQ(doc->childCount(), 2u);
    EXPECT_EQ(doc->child(0), changed);
    EXPECT_EQ(doc->child(1), second);

    ws().undo(*doc);
    ASSERT_EQ(doc->childCount(), 2u);
    // Undo restores the very same object that was replaced, not a copy of it.
    EXPECT_EQ(doc->child(0), first);
    EXPECT_EQ(first->Title, "12b - Au foil");
    ws().undo(*doc); // the exposure's insertion
    ws().undo(*doc); // the rename
    EXPECT_EQ(first->Title, "Title");
    EXPECT_EQ(doc->childCount(), 1u);
    // The three redos replay the rename, the insertion and the change in that order, bringing back
    // the same `changed` object.
    for (int i = 0; i < 3; ++i)
        ws().redo(*doc);
    EXPECT_EQ(doc->child(0), changed);
    EXPECT_EQ(doc->child(1), second);

    // A region of a scan cannot become a folder: a scan takes regions only.
    TExperimentItem* scan = ws().insertNew(entry("XPD angle diffraction"), doc);
    ASSERT_NE(scan, nullptr);
    ASSERT_EQ(scan->childCount(), 1u);
    // Changing a scan's region to a folder returns null and leaves the scan with its single
    // region.
    EXPECT_EQ(ws().changeItemTo(*scan->child(0), entry("Folder")), nullptr);
    EXPECT_EQ(scan->childCount(), 1u);
}

TEST_F(NewItems, DeleteAndDuplicateAreStepsOfEachDocument) {
    TExperimentItem* a = ws().insertNew(entry("Experiment File"), nullptr);
    TExperimentItem* b = ws().insertNew(entry("Experiment File"), nullptr);
    TExperimentItem* ra = ws().insertNew(entry("Region"), a);
    TExperimentItem* rb = ws().insertNew(entry("Region"), b);
    // Both histories are marked clean, so isChanged below reflects only the deletion.
    ws().historyOf(*a).setClean();
    ws().historyOf(*b).setClean();
    // One call removes items from two documents, and each document records its own part as a step.
    EXPECT_TRUE(ws().removeItems({ra, rb}, "Delete"));
    EXPECT_EQ(a->childCount(), 0u);
    EXPECT_EQ(b->childCount(), 0u);
    // Each document shows as changed and takes back its own part.
    EXPECT_TRUE(ws().isChanged(*a));
    EXPECT_TRUE(ws().isChanged(*b));
    // Undo on `a` brings back the same region object there, while `b` stays empty.
    ws().undo(*a);
    EXPECT_EQ(a->child(0), ra);
    EXPECT_EQ(b->childCount(), 0u);

    std::vector<std::unique_ptr<TXPSRegion>> copies;
    copies.push_back(TXPSRegion::createNew());
    copies.back()->Title = "copy";
    // The copy is appended after `ra` in its parent as one step labelled "Duplicate", and a single
    // undo removes it.
    ws().appendRegions(static_cast<TXPSRegion&>(*ra), std::move(copies), "Duplicate");
    ASSERT_EQ(a->childCount(), 2u);
    EXPECT_EQ(a->child(1)->Title, "copy");
    EXPECT_EQ(ws().historyOf(*a).undoText(), "Duplicate");
    ws().undo(*a);
    EXPECT_EQ(a->childCount(), 1u);
}

} // namespace
} // namespace ordexa
