// The rules of the tree commands without a window: paste planning, drag acceptance, Alt+Up/Down,
// Find, Enumerate, the mesh current in titles, the clipboard text and "Set to all items".
#include "data/CommandGroup.h"
#include "data/CommandStack.h"
#include "data/ExperimentFolder.h"
#include "data/TreeCommands.h"
#include "data/TreeObserver.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "ui/logic/MultiSet.h"
#include "ui/logic/TreeEditing.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "ui/QtTestApp.h"

using namespace ordexa;
using namespace ordexa::test;

namespace {

// Doc { F { a, b, c, d }, G { note (plain item) }, Scan (holding data) { s0 } }, Doc2 {}
struct Tree {
    ExperimentTreeModel model;
    TExperimentItem *doc, *f, *g, *scan, *doc2;
    std::vector<TExperimentItem*> r;
    Tree() {
        qtApp();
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
        s->valid = true;
        scan = add(*doc, std::move(s), "Scan");
        add(*scan, std::make_unique<TXPSRegion>(), "s0");
    }
    ~Tree() { treeHooks() = {}; }
    TExperimentItem* add(TExperimentItem& parent, ExperimentItemPtr item, const std::string& title) {
        item->Title = title;
        return parent.addChild(std::move(item));
    }
    std::string titles(const TExperimentItem* parent) const {
        std::string out;
        for (TExperimentItem* c : treeChildren(model, parent))
            out += c->Title + " ";
        return out;
    }
    void run(std::vector<std::pair<TExperimentItem*, const TExperimentItem*>> moves) {
        TCommandGroup group("moves");
        for (auto [item, before] : moves)
            group.add(std::make_unique<TMoveItemCommand>(
                *item, model.treeParent(item), before,
                [this](const TExperimentItem& i) { return model.treeParent(&i); }, model.roots(), "Move"));
        group.execute();
    }
};

} // namespace

TEST(TreeEditing, PastePlanning) {
    Tree t;
    TXPSRegion region;
    TExperimentFolder folder;
    struct Case {
        const char* name;
        TExperimentItem* target;
        bool after;
        const TExperimentItem* item;
        bool possible;
        TExperimentItem* parent;
        std::size_t index;
        bool asChildren;
    };
    const Case cases[] = {
        {"region after a region: right behind it", t.r[1], true, &region, true, t.f, 2, false},
        {"region into a region: behind it", t.r[1], false, &region, true, t.f, 2, false},
        {"region into a folder: last child", t.f, false, &region, true, t.f, 4, true},
        {"after a folder: behind it in the document", t.f, true, &region, true, t.doc, 1, false},
        {"folder after a region: behind the region", t.r[0], true, &folder, true, t.f, 1, false},
        {"nothing selected: into the last document", nullptr, false, &region, true, t.doc2, 0, true},
        {"folder onto a region of a scan holding data: behind the scan", t.scan->child(0), false, &folder, true,
         t.doc, 3, false},
    };
    for (const Case& c : cases) {
        const PastePlan plan = planPaste(t.model, c.target, c.after, {c.item});
        EXPECT_EQ(plan.possible, c.possible) << c.name;
        if (!c.possible)
            continue;
        EXPECT_EQ(plan.parent, c.parent) << c.name;
        EXPECT_EQ(plan.index, c.index) << c.name;
        EXPECT_EQ(plan.asChildren, c.asChildren) << c.name;
    }
    // A region opened alone is a document without a parent: nothing takes a folder there.
    TExperimentItem* alone = t.model.addRoot(std::make_unique<TXPSRegion>());
    EXPECT_FALSE(planPaste(t.model, alone, true, {&folder}).possible);
    // An empty tree gets a new experiment first.
    ExperimentTreeModel empty;
    const PastePlan plan = planPaste(empty, nullptr, false, {&region});
    EXPECT_TRUE(plan.possible && plan.newExperiment && plan.asChildren);
}

TEST(TreeEditing, DragAcceptanceAndPlaces) {
    Tree t;
    TExperimentItem* s0 = t.scan->child(0);
    struct Case {
        const char* name;
        TExperimentItem* dragged;
        TExperimentItem* target;
        bool copy;
        bool accepted;
    };
    const Case cases[] = {
        {"onto itself", t.f, t.f, false, false},
        {"copy onto itself", t.f, t.f, true, true},
        {"onto its own child", t.f, t.r[0], false, false},
        {"onto empty space", t.f, nullptr, false, false},
        {"document onto a folder", t.doc2, t.f, false, false},
        {"document onto a document", t.doc2, t.doc, false, true},
        {"region out of a scan holding data", s0, t.f, false, false},
        {"region onto a scan holding data", t.r[0], t.scan, false, false},
        {"region onto a region of such a scan", t.r[0], s0, false, false},
        {"folder onto a child of a scan", t.g, s0, false, false},
        {"region onto another folder", t.r[0], t.g, false, true},
        {"folder onto a region", t.g, t.r[2], false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(canDrop(t.model, *c.dragged, c.target, c.copy), c.accepted) << c.name;

    // Documents are reordered by a move; a copy becomes a child of the target.
    DropPlan plan = planDrop(t.model, *t.doc2, *t.doc, false);
    EXPECT_EQ(plan.parent, nullptr);
    EXPECT_EQ(plan.before, t.doc);
    plan = planDrop(t.model, *t.doc2, *t.doc, true);
    EXPECT_EQ(plan.parent, t.doc);
    EXPECT_EQ(plan.before, nullptr);
    // A folder dropped on a region goes just before it.
    plan = planDrop(t.model, *t.g, *t.r[2], false);
    EXPECT_EQ(plan.parent, t.f);
    EXPECT_EQ(plan.before, t.r[2]);
}

TEST(TreeEditing, AltUpAndAltDown) {
    struct Case {
        const char* name;
        std::vector<int> selected;
        int focused;
        bool up;
        const char* order; // after the moves
    };
    const Case cases[] = {
        {"two up", {1, 2}, 1, true, "b c a d "},
        {"first selected: up does nothing", {0, 2}, 2, true, "a b c d "},
        {"one down", {1}, 1, false, "a c b d "},
        {"two down, bottom first", {1, 2}, 1, false, "a d b c "},
        {"last selected: down does nothing", {3, 1}, 1, false, "a b c d "},
    };
    for (const Case& c : cases) {
        Tree t;
        std::vector<TExperimentItem*> selected;
        for (int i : c.selected)
            selected.push_back(t.r[std::size_t(i)]);
        t.run(planSiblingMoves(t.model, selected, t.r[std::size_t(c.focused)], c.up));
        EXPECT_EQ(t.titles(t.f), c.order) << c.name;
    }
    // Items of different parents: nothing.
    Tree t;
    EXPECT_TRUE(planSiblingMoves(t.model, {t.r[1], t.g}, t.r[1], true).empty());
    // Documents move at the top level.
    t.run(planSiblingMoves(t.model, {t.doc2}, t.doc2, true));
    EXPECT_EQ(t.model.roots().front().get(), t.doc2);
}

TEST(TreeEditing, FindItems) {
    Tree t;
    t.r[0]->Title = "abab";
    t.r[1]->Title = "xab";
    t.r[2]->Title = "abx";
    t.r[3]->Title = "XAB";
    t.r[3]->Notes = {"first line", "has Needle  "};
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

TEST(TreeEditing, EnumerateAndRemoveNumbers) {
    Tree t;
    t.r[0]->Title = "2 - a";
    auto plan = [&](TExperimentItem& from, int tag, int first) {
        for (auto& [item, title] : planEnumerate(t.model, from, tag, first))
            item->Title = title;
    };
    plan(*t.f, 1, 5);
    EXPECT_EQ(t.titles(t.f), "5 - a 6 - b 7 - c 8 - d ");
    plan(*t.f, 5, 0);
    EXPECT_EQ(t.titles(t.f), "a b c d ");
    // From here down its siblings; groups only leaves the plain item unnumbered.
    plan(*t.r[2], 3, 1);
    EXPECT_EQ(t.titles(t.f), "a b 1 - c 2 - d ");
    plan(*t.r[3], 7, 0);
    EXPECT_EQ(t.titles(t.f), "a b 1 - c d ");
    plan(*t.doc, 0, 1);
    EXPECT_EQ(t.titles(t.doc), "1 - F 2 - G 3 - Scan ");
    plan(*t.g, 0, 1);
    EXPECT_EQ(t.titles(t.g), "note ");
}

TEST(TreeEditing, MeshCurrentInTitles) {
    struct Case {
        const char* title;
        std::optional<double> mc;
        const char* without;
    };
    const Case cases[] = {
        {"Au 4f mc 0.25", 0.25, "Au 4f"},
        {"Au 4f, mc 0.25  ", 0.25, "Au 4f"},
        {"Au 4f MC1.5", 1.5, "Au 4f"},
        {"mc 2", 2, ""},
        {"Au 4f", std::nullopt, ""},
        {"Au 4f mc", std::nullopt, ""},
        {"Au mc 0.25 x", std::nullopt, ""},
        {"Au 4f mc 1.2.3", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        std::string without;
        EXPECT_EQ(meshCurrentOfTitle(c.title, &without), c.mc) << c.title;
        if (c.mc) {
            EXPECT_EQ(without, c.without) << c.title;
        }
    }
}

TEST(TreeEditing, ClipboardTextIsReadWholeOrNotAtAll) {
    Tree t;
    const std::string text = itemsToText({t.f, t.g});
    std::vector<ExperimentItemPtr> items = itemsFromText("some words\r\n" + text + "trailing line\r\n");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->Title, "F");
    EXPECT_EQ(items[0]->childCount(), 4u);
    EXPECT_EQ(itemsToText({items[0].get(), items[1].get()}), text);
    EXPECT_TRUE(itemsFromText("1\t2\r\n3\t4\r\n").empty());
    // A section cut short: nothing comes back, the error says where.
    const std::string cut = text.substr(0, text.size() / 2);
    EXPECT_THROW(itemsFromText(cut), EOrdexaError);
    EXPECT_THROW(itemsFromText(std::string(maxPasteBytes + 1, 'x')), EOrdexaError);
}

TEST(TreeEditing, SetToAllItemsWithTheMeshCurrentIsOneUndoStep) {
    TExperimentFolder folder;
    auto* r = static_cast<TXPSRegion*>(folder.addChild(std::make_unique<TXPSRegion>()));
    r->Title = "Au 4f mc 0.25";
    r->DispData.add(1, 10);
    r->DispData.add(2, 20);
    auto* other = static_cast<TXPSRegion*>(folder.addChild(std::make_unique<TXPSRegion>()));
    other->Title = "no current";
    other->AreaMult = 3;
    StringList section;
    folder.saveToStringList(section);

    MultiSetValues v;
    v.areaCoef = "mc";
    v.deleteMcRecord = true;
    v.cross = "not a number";
    v.asym = "0.5";
    std::unique_ptr<TCommandGroup> done =
        applyMultiSet(v, {r, other}, [](TExperimentItem*) { return std::vector<TExperimentItem*>(); });
    ASSERT_NE(done, nullptr);
    EXPECT_DOUBLE_EQ(r->AreaMult, 4);
    EXPECT_EQ(r->Title, "Au 4f");
    ASSERT_FALSE(r->Notes.empty());
    EXPECT_EQ(r->Notes.front(), "mc=0.25");
    EXPECT_EQ(r->Cross, 1); // no number: unchanged
    EXPECT_EQ(r->Asym, 0.5);
    EXPECT_EQ(other->AreaMult, 3); // no mesh current in its title

    // A change already made goes into the history by being taken back and run by it.
    TCommandStack stack;
    auto record = [&stack](std::unique_ptr<TCommand> c) {
        c->undo();
        stack.execute(std::move(c));
    };
    record(std::move(done));
    MultiSetValues multiply;
    multiply.multiplyByAreaCoef = true;
    record(applyMultiSet(multiply, {r, other}, [](TExperimentItem*) { return std::vector<TExperimentItem*>(); }));
    EXPECT_EQ(r->DispData.Y[1], 80);
    EXPECT_EQ(r->Notes.front(), "Data multiplied by 4");
    EXPECT_EQ(other->Notes.front(), "Data multiplied by 3");
    stack.undo();
    stack.undo();
    StringList back;
    folder.saveToStringList(back);
    EXPECT_EQ(back, section);
}

TEST(TreeEditing, MergeSources) {
    Tree t;
    auto& dst = static_cast<TXPD&>(*t.scan);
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
    const Case cases[] = {
        {"another scan with as many regions", o, o, -1, "Process all regions of destination and selected"},
        {"a scan with more regions", big, nullptr, -1, "Nothing to process"},
        {"the destination itself", t.scan, nullptr, -1, "Nothing to process"},
        {"a region of another scan", o->child(0), o, 0, "Process region s0 of destination and o0 of selected"},
        {"the destination's current region", t.scan->child(0), nullptr, -1, "Nothing to process"},
        {"a folder", t.f, nullptr, -1, "Nothing to process"},
    };
    for (const Case& c : cases) {
        const MergeSource s = mergeSourceFor(t.model, dst, c.selected);
        EXPECT_EQ(s.scan, c.scan) << c.name;
        EXPECT_EQ(s.region, c.region) << c.name;
        EXPECT_EQ(s.message, c.message) << c.name;
    }
}
