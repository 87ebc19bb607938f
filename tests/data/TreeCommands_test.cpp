// Tree commands: removal and moves are taken back exactly (the saved document is the same text), a
// scan keeps its data through the removal of a region and its undo, and no move makes a cycle.
#include "data/CommandStack.h"
#include "data/ExperimentFolder.h"
#include "data/ScanMergeCommand.h"
#include "data/TreeCommands.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"

#include <gtest/gtest.h>

#include "XPDTestHelpers.h"

using namespace ordexa;
using namespace ordexa::test;

namespace {

// The whole text section of an item.
std::string sectionText(const TExperimentItem& item) {
    // Saving and joining with newlines gives one string per item, which the tests use as a
    // fingerprint: equal text after undo means titles, order and data were all restored.
    StringList lines;
    item.saveToStringList(lines);
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    return text;
}

// Region i is titled title.i and holds the single point (i, 10i), so every region saves to
// different text. Returns the pointer addChild hands back for the folder now held by parent.
TExperimentItem* addFolder(TExperimentItem& parent, const std::string& title, int regions) {
    auto folder = std::make_unique<TExperimentFolder>();
    folder->Title = title;
    for (int i = 0; i < regions; ++i) {
        auto r = std::make_unique<TXPSRegion>();
        r->Title = title + "." + std::to_string(i);
        r->DispData.add(i, i * 10);
        folder->addChild(std::move(r));
    }
    return parent.addChild(std::move(folder));
}

// The parent lookup the commands are given; here it is each item's own parent link.
TreeParentOf parents() {
    return [](const TExperimentItem& item) { return item.parent(); };
}

} // namespace

TEST(TreeCommands, RemovingAFolderWithASelectedChildTakesItOnceAndUndoRestoresTheDocument) {
    ItemList roots;
    roots.push_back(std::make_unique<TExperimentFile>());
    TExperimentItem& doc = *roots.front();
    doc.Title = "Doc";
    TExperimentItem* a = addFolder(doc, "A", 2);
    TExperimentItem* b = addFolder(doc, "B", 1);
    const std::string before = sectionText(doc);

    // The child of A is selected with A: it goes with A, not on its own.
    const std::vector<TExperimentItem*> chosen = topMostItems({a->child(1), a, b->child(0)}, parents());
    EXPECT_EQ(chosen, (std::vector<TExperimentItem*>{a, b->child(0)}));

    TCommandStack stack;
    // Removing a and b's only child leaves doc holding b alone, and b left empty.
    stack.execute(std::make_unique<TRemoveItemsCommand>(chosen, parents(), roots, "Cut"));
    ASSERT_EQ(doc.childCount(), 1u);
    EXPECT_EQ(doc.child(0), b);
    EXPECT_EQ(b->childCount(), 0u);
    stack.undo();
    EXPECT_EQ(sectionText(doc), before);
    EXPECT_EQ(doc.child(0), a); // the very same items are back
    // Redo followed by undo checks that the command can be replayed and still restores the same
    // text.
    stack.redo();
    stack.undo();
    EXPECT_EQ(sectionText(doc), before);

    // A top-level document goes out of the list and comes back at its place.
    roots.push_back(std::make_unique<TExperimentFile>());
    TExperimentItem* second = roots.back().get();
    // doc has no parent, so removal takes it out of roots. Undo puts it back at index 0, ahead of
    // second.
    stack.execute(std::make_unique<TRemoveItemsCommand>(std::vector<TExperimentItem*>{&doc}, parents(), roots, "Cut"));
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots.front().get(), second);
    stack.undo();
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots.front().get(), &doc);
}

TEST(TreeCommands, MovesAreTakenBackAndNeverMakeACycle) {
    ItemList roots;
    roots.push_back(std::make_unique<TExperimentFile>());
    TExperimentItem& doc = *roots.front();
    TExperimentItem* a = addFolder(doc, "A", 2);
    TExperimentItem* inner = addFolder(*a, "Inner", 1);
    TExperimentItem* b = addFolder(doc, "B", 1);
    const std::string before = sectionText(doc);
    TCommandStack stack;

    // Into its own descendant: refused, nothing changed.
    EXPECT_THROW(stack.execute(std::make_unique<TMoveItemCommand>(*a, inner, nullptr, parents(), roots, "Move")),
                 ERangeError);
    // The same refusal covers a as its own target. A refused execute leaves no entry on the stack,
    // as count() shows below.
    EXPECT_THROW(stack.execute(std::make_unique<TMoveItemCommand>(*a, a, nullptr, parents(), roots, "Move")),
                 ERangeError);
    EXPECT_EQ(sectionText(doc), before);
    EXPECT_EQ(stack.count(), 0u);

    // Before a sibling, and into another folder.
    stack.execute(std::make_unique<TMoveItemCommand>(*b, &doc, a, parents(), roots, "Move"));
    // The third argument names the sibling to go before, so b now sits ahead of a in doc.
    EXPECT_EQ(doc.child(0), b);
    TExperimentItem* region = a->child(0);
    // A nullptr sibling appends: region lands after b's own region at index 1, and its parent link
    // follows the move.
    stack.execute(std::make_unique<TMoveItemCommand>(*region, b, nullptr, parents(), roots, "Move"));
    EXPECT_EQ(b->child(1), region);
    EXPECT_EQ(region->parent(), b);
    // Two undos take back the moves newest first: region returns to a, then b returns behind a.
    stack.undo();
    stack.undo();
    EXPECT_EQ(sectionText(doc), before);
}

TEST(TreeCommands, ARegionLeavingAScanClearsItsDataAndUndoBringsThemBack) {
    ItemList roots;
    roots.push_back(openScan(scanFixture("map-acq.xpd")));
    auto& scan = static_cast<TXPD&>(*roots.front());
    ASSERT_TRUE(scan.valid);
    ASSERT_GE(scan.childCount(), 1u);
    const std::string before = sectionText(scan);
    TExperimentItem* region = scan.child(0);

    TCommandStack stack;
    stack.execute(std::make_unique<TRemoveItemsCommand>(std::vector<TExperimentItem*>{region}, parents(), roots,
                                                        "Delete"));
    // Removing one region marks the scan invalid and drops the spectra of every point and every
    // region, not only the removed region's column.
    EXPECT_FALSE(scan.valid);
    bool anyData = false;
    for (const auto& row : scan.Waves)
        for (const auto& point : row)
            for (const auto& w : point)
                anyData = anyData || w != nullptr;
    EXPECT_FALSE(anyData);
    // Undo must restore validity, the same region object and every spectrum, so the saved text
    // matches the original.
    stack.undo();
    EXPECT_TRUE(scan.valid);
    EXPECT_EQ(scan.child(0), region);
    EXPECT_EQ(sectionText(scan), before);
}

TEST(TreeCommands, TextsCommandRestoresTitleNotesAndColour) {
    TExperimentFolder folder;
    folder.Title = "2 - a";
    folder.Notes = {"n1"};
    // The command is given both states: execute applies after and undo applies before, covering
    // title, notes and colour together.
    const TItemTexts before = TItemTexts::capture(folder);
    TItemTexts after = before;
    after.title = "5 - a";
    after.notes.insert(after.notes.begin(), "Moved from [X]");
    after.color = 0x00FF00;
    TCommandStack stack;
    stack.execute(std::make_unique<TItemTextsCommand>(folder, "Title", before, after));
    EXPECT_EQ(folder.Title, "5 - a");
    EXPECT_EQ(folder.Notes.size(), 2u);
    stack.undo();
    EXPECT_EQ(TItemTexts::capture(folder), before);
}

TEST(TreeCommands, MergingScansIsOneStepOfUndo) {
    std::unique_ptr<TXPD> dst = openScan(scanFixture("map-acq.xpd"));
    std::unique_ptr<TXPD> src = openScan(scanFixture("map-acq.xpd"));
    const std::string before = sectionText(*dst);
    const TWave* first = dst->getWaveByIndex(0, 0, 0);
    ASSERT_NE(first, nullptr);
    // y0 is saved before the merge so that the weighted sum can be checked afterwards.
    const double y0 = first->Y[0];
    TScanMerge merge;
    merge.cDst = 1;
    merge.cSrc = 2;
    merge.dstPolFrom = 0;
    merge.dstPolTo = 4;
    merge.dstAzFrom = 0;
    merge.dstAzTo = 20;
    TCommandStack stack;
    // Both scans come from the same fixture, so with weights 1 and 2 the first point becomes 1*y0
    // + 2*y0 = 3*y0. The whole merge is one stack entry, which a single undo takes back.
    stack.execute(std::make_unique<TScanMergeCommand>(*dst, *src, merge));
    EXPECT_DOUBLE_EQ(dst->getWaveByIndex(0, 0, 0)->Y[0], 3 * y0);
    EXPECT_NE(sectionText(*dst), before);
    stack.undo();
    EXPECT_EQ(sectionText(*dst), before);

    // A range that holds no point merges nothing: refused, unchanged.
    merge.dstPolFrom = merge.dstPolTo = 100;
    // Polar 100 to 100 holds no grid point, so execute throws ERangeError and the document keeps
    // the text undo restored.
    EXPECT_THROW(stack.execute(std::make_unique<TScanMergeCommand>(*dst, *src, merge)), ERangeError);
    EXPECT_EQ(sectionText(*dst), before);
}
