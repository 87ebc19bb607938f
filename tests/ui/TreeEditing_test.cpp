// The rules of the tree's selection commands without a window: Find and the merge sources. Paste,
// drag and drop, Alt+Up/Down, Enumerate and "Set to all items" are the workspace's
// (tests/workspace/TreeEdits_test.cpp, SetToAll_test.cpp).
#include "data/CommandGroup.h"
#include "data/CommandStack.h"
#include "data/ExperimentFolder.h"
#include "data/TreeCommands.h"
#include "data/TreeObserver.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "ui/logic/TreeEditing.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "ui/QtTestApp.h"

using namespace ordexa;
using namespace ordexa::test;

namespace {

// Doc { F { a, b, c, d }, G { note (plain item) }, Scan (holding data) { s0 } }, Doc2 {}
struct Tree {
    // The model is the observer of the global tree hooks for as long as this fixture lives, so the
    // additions made in the constructor below reach it.
    ExperimentTreeModel model;
    TExperimentItem *doc, *f, *g, *scan, *doc2;
    std::vector<TExperimentItem*> r;
    Tree() {
        // Creates the test application before the model or any item is touched.
        qtApp();
        // The observer is set before the first root is added, so every item built below goes
        // through the model.
        treeHooks().observer = &model;
        auto d = std::make_unique<TExperimentFile>();
        d->Title = "Doc";
        doc = model.addRoot(std::move(d));
        auto d2 = std::make_unique<TExperimentFile>();
        d2->Title = "Doc2";
        doc2 = model.addRoot(std::move(d2));
        f = add(*doc, std::make_unique<TExperimentFolder>(), "F");
        for (const char* t : {"a", "b", "c", "d"})
            r.push_back(add(*f, std::make_unique<TXPSRegion>(), t));
        g = add(*doc, std::make_unique<TExperimentFolder>(), "G");
        add(*g, std::make_unique<TExperimentItem>(), "note");
        auto s = std::make_unique<TXPD>();
        // valid is what makes Scan the scan "holding data" in the layout above, the one
        // MergeSources uses as its destination.
        s->valid = true;
        scan = add(*doc, std::move(s), "Scan");
        add(*scan, std::make_unique<TXPSRegion>(), "s0");
    }
    // Resets the global hooks, so a later test never reaches this fixture's destroyed model.
    ~Tree() { treeHooks() = {}; }
    // The title is set before addChild, so the item already has it when it joins the tree; the
    // parent keeps ownership and the raw pointer returned stays valid while the fixture does.
    TExperimentItem* add(TExperimentItem& parent, ExperimentItemPtr item, const std::string& title) {
        item->Title = title;
        return parent.addChild(std::move(item));
    }
};

} // namespace

TEST(TreeEditing, FindItems) {
    Tree t;
    // The four regions are retitled so prefix, suffix and case can tell them apart: abab, xab, abx
    // and XAB.
    t.r[0]->Title = "abab";
    t.r[1]->Title = "xab";
    t.r[2]->Title = "abx";
    t.r[3]->Title = "XAB";
    // The second note ends in "Needle" and two spaces, so the "notes end trimmed" case finds XAB
    // with an ends-with search for "needle" only if trailing spaces are dropped and case is
    // ignored.
    t.r[3]->Notes = {"first line", "has Needle  "};
    // Each hit adds its title and one space, so no hits give "" and the order of the found items
    // is part of the comparison.
    auto titles = [](const std::vector<TExperimentItem*>& items) {
        std::string out;
        for (const TExperimentItem* i : items)
            out += i->Title + " ";
        return out;
    };
    struct Case {
        const char* name;
        FindOptions o;
        std::vector<TExperimentItem*> selected;
        TExperimentItem* current;
        const char* found;
    };
    // For example, case-insensitive "ends with ab" takes abab, xab and XAB but not abx; the
    // case-sensitive variant loses XAB. The last three cases start from an existing selection:
    // adding appends abx to G, deselecting drops abab, and toggling removes the already selected
    // abx.
    const Case cases[] = {
        {"ends with ab", {0, 0, 0, 3, "ab", 0, 3}, {}, nullptr, "abab xab XAB "},
        {"ends with ab, case-sensitive", {0, 0, 0, 3, "ab", 1, 3}, {}, nullptr, "abab xab "},
        {"begins with ab", {0, 0, 0, 2, "ab", 0, 3}, {}, nullptr, "abab abx "},
        {"equal", {0, 0, 0, 0, "xab", 0, 3}, {}, nullptr, "xab XAB "},
        {"only folders", {0, 1, 0, 1, "", 0, 3}, {}, nullptr, "F G "},
        {"notes end trimmed", {0, 0, 1, 3, "needle", 0, 3}, {}, nullptr, "XAB "},
        {"path", {0, 0, 2, 2, "[doc]\\[f]", 0, 3}, {}, nullptr, "abab xab abx XAB "},
        {"below the selected item", {2, 0, 0, 1, "s", 0, 3}, {}, t.scan, "s0 "},
        {"add to the selection", {0, 0, 0, 0, "abx", 0, 0}, {t.g}, nullptr, "abx G "},
        {"deselect", {0, 0, 0, 1, "ab", 0, 1}, {t.r[0], t.g}, nullptr, "G "},
        {"toggle", {0, 0, 0, 0, "abx", 0, 2}, {t.r[2], t.g}, nullptr, "G "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(titles(findItems(t.model, c.o, c.selected, c.current)), c.found) << c.name;
}

// Only Scan (the destination) and the two scans added to Doc2 are XPDs. Other holds one region,
// like the destination, and the unnamed one holds two.
TEST(TreeEditing, MergeSources) {
    Tree t;
    auto& dst = static_cast<TXPD&>(*t.scan);
    // reg 0 makes s0 the destination's current region, which the "current region" case selects and
    // the region message names.
    dst.reg = 0;
    auto other = std::make_unique<TXPD>();
    other->Title = "Other";
    other->addChild(std::make_unique<TXPSRegion>())->Title = "o0";
    TExperimentItem* o = t.doc2->addChild(std::move(other));
    auto bigger = std::make_unique<TXPD>();
    bigger->addChild(std::make_unique<TXPSRegion>());
    bigger->addChild(std::make_unique<TXPSRegion>());
    TExperimentItem* big = t.doc2->addChild(std::move(bigger));
    struct Case {
        const char* name;
        TExperimentItem* selected;
        const TExperimentItem* scan;
        int region;
        const char* message;
    };
    // Only a scan with the same number of regions, or a region of another scan, gives a source.
    // The message then names s0, the destination's current region, and o0, the region that was
    // selected.
    const Case cases[] = {
        {"another scan with as many regions", o, o, -1, "Process all regions of destination and selected"},
        {"a scan with more regions", big, nullptr, -1, "Nothing to process"},
        {"the destination itself", t.scan, nullptr, -1, "Nothing to process"},
        {"a region of another scan", o->child(0), o, 0, "Process region s0 of destination and o0 of selected"},
        {"the destination's current region", t.scan->child(0), nullptr, -1, "Nothing to process"},
        {"a folder", t.f, nullptr, -1, "Nothing to process"},
    };
    // Scan, region and message are checked together, and region is -1 whenever no single region
    // was chosen.
    for (const Case& c : cases) {
        const MergeSource s = mergeSourceFor(t.model, dst, c.selected);
        EXPECT_EQ(s.scan, c.scan) << c.name;
        EXPECT_EQ(s.region, c.region) << c.name;
        EXPECT_EQ(s.message, c.message) << c.name;
    }
}
