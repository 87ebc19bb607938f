// The tree's editing actions through the workspace, without a window: where pasted items go, which
// drags are taken and where they land, Alt+Up/Down, Enumerate, Auto colorize and the clipboard text.
// Each action is one step of its document's history, and undo gives back the tree as it was.
#include "workspace/WorkspaceTestSupport.h"

#include "data/CommandStack.h"
#include "data/ExperimentFolder.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "workspace/TreePlans.h"

#include <gtest/gtest.h>

namespace ordexa {
namespace {

// Doc { F { a, b, c, d }, G { note (plain item) }, Scan (holding data) { s0 } }, Doc2 {}
class TreeEdits : public test::WorkspaceFixture {
protected:
    // r holds a, b, c, d in order, so r[i] is F's child at index i; the other pointers name the
    // items drawn in the comment above.
    TExperimentItem *doc = nullptr, *f = nullptr, *g = nullptr, *scan = nullptr, *doc2 = nullptr;
    std::vector<TExperimentItem*> r;

    // Doc2 is added second, so it is the last document, the one a paste with nothing selected goes
    // into. The scan is marked valid, which makes it a scan holding data for the paste and drop
    // rules.
    TreeEdits() {
        auto d = std::make_unique<TExperimentFile>();
        d->Title = "Doc";
        doc = &ws().addDocument(std::move(d));
        auto d2 = std::make_unique<TExperimentFile>();
        d2->Title = "Doc2";
        doc2 = &ws().addDocument(std::move(d2));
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
    // Sets the title first, then hands the item to the parent and returns what addChild gives
    // back.
    static TExperimentItem* add(TExperimentItem& parent, ExperimentItemPtr item, const std::string& title) {
        item->Title = title;
        return parent.addChild(std::move(item));
    }
    // Each child's title followed by one space, so F gives "a b c d " and the expected strings
    // keep that trailing space.
    std::string titles(const TExperimentItem* parent) const {
        std::string out;
        for (TExperimentItem* c : treeChildren(*workspace_, parent))
            out += c->Title + " ";
        return out;
    }
    // The whole tree as text: what undo must give back.
    std::string tree() const {
        // Every document's saved lines in document order; equal text means undo restored titles,
        // order, colours and notes alike.
        StringList lines;
        for (const auto& d : workspace_->documents())
            d->saveToStringList(lines);
        std::string out;
        for (const auto& l : lines)
            out += l + "\n";
        return out;
    }
    // The number of steps in the history of the item's document.
    std::size_t steps(const TExperimentItem& item) { return ws().historyOf(item).count(); }
};

// region and folder are never placed; they only give planPaste the kind of item being pasted.
// index is the position in plan.parent: F is Doc's child 0, so "after a folder" gives 1; Scan is
// child 2, so the folder goes to 3.
TEST_F(TreeEdits, PastePlanning) {
    TXPSRegion region;
    TExperimentFolder folder;
    struct Case {
        const char* name;
        TExperimentItem* target;
        bool after;
        const TExperimentItem* item;
        TExperimentItem* parent;
        std::size_t index;
        bool asChildren;
    };
    const Case cases[] = {
        {"region after a region: right behind it", r[1], true, &region, f, 2, false},
        {"region into a region: behind it", r[1], false, &region, f, 2, false},
        {"region into a folder: last child", f, false, &region, f, 4, true},
        {"after a folder: behind it in the document", f, true, &region, doc, 1, false},
        {"folder after a region: behind the region", r[0], true, &folder, f, 1, false},
        {"nothing selected: into the last document", nullptr, false, &region, doc2, 0, true},
        {"folder onto a region of a scan holding data: behind the scan", scan->child(0), false, &folder, doc, 3,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // planPaste only plans; the tree is unchanged after every case.
        const PastePlan plan = planPaste(ws(), c.target, c.after, {c.item});
        ASSERT_TRUE(plan.possible);
        EXPECT_EQ(plan.parent, c.parent);
        EXPECT_EQ(plan.index, c.index);
        EXPECT_EQ(plan.asChildren, c.asChildren);
    }
    // A region opened alone is a document without a parent: nothing takes a folder there.
    TExperimentItem& alone = ws().addDocument(std::make_unique<TXPSRegion>());
    // A lone region has no parent to take a folder beside it, and a region takes no folder inside
    // it.
    EXPECT_FALSE(planPaste(ws(), &alone, true, {&folder}).possible);
}

TEST_F(TreeEdits, PasteIsOneStepOfTheTargetsDocument) {
    const std::string was = tree();
    // A copy of a and b made through the clipboard text, as a real paste would get them.
    std::vector<ExperimentItemPtr> items = itemsFromText(itemsToText({r[0], r[1]}));
    // With after false and a folder as target, the items go in as F's last children.
    const TPasteResult pasted = ws().paste(std::move(items), f, false);
    ASSERT_EQ(pasted.placed.size(), 2u);
    EXPECT_EQ(pasted.parent, f);
    EXPECT_EQ(titles(f), "a b c d a b ");
    EXPECT_EQ(steps(*doc), 1u);
    EXPECT_EQ(ws().historyOf(*doc).undoText(), "Paste");
    ws().undo(*doc);
    EXPECT_EQ(tree(), was);
    ws().redo(*doc);
    EXPECT_EQ(titles(f), "a b c d a b ");

    // Nothing takes a folder after a lone region: nothing is placed, no step is made.
    TExperimentItem& alone = ws().addDocument(std::make_unique<TXPSRegion>());
    // A folder pasted after the lone region from the planning test: the plan is not possible, so
    // nothing is placed.
    std::vector<ExperimentItemPtr> folder;
    folder.push_back(std::make_unique<TExperimentFolder>());
    EXPECT_TRUE(ws().paste(std::move(folder), &alone, true).placed.empty());
    EXPECT_EQ(steps(alone), 0u);
}

// All documents are closed first. A paste with no target then makes an "Untitled Experiment" to
// hold the items, and one undo removes that document again.
TEST_F(TreeEdits, PasteIntoNoDocumentMakesAnExperimentThatUndoTakesAway) {
    while (!ws().documents().empty())
        ws().closeDocument(*ws().documents().front());
    std::vector<ExperimentItemPtr> items;
    items.push_back(std::make_unique<TXPSRegion>());
    items.front()->Title = "pasted";
    const TPasteResult pasted = ws().paste(std::move(items), nullptr, false);
    ASSERT_EQ(ws().documents().size(), 1u);
    TExperimentItem& experiment = *ws().documents().front();
    EXPECT_EQ(experiment.Title, "Untitled Experiment");
    EXPECT_EQ(pasted.parent, &experiment);
    EXPECT_EQ(titles(&experiment), "pasted ");
    ws().undo(experiment);
    EXPECT_TRUE(ws().documents().empty());
}

// A move onto itself is refused but a copy onto itself is taken. Nothing leaves or enters a scan
// holding data, or any of its children. A document may be dropped only on another document.
TEST_F(TreeEdits, DragAcceptanceAndPlaces) {
    TExperimentItem* s0 = scan->child(0);
    struct Case {
        const char* name;
        TExperimentItem* dragged;
        TExperimentItem* target;
        bool copy;
        bool accepted;
    };
    const Case cases[] = {
        {"onto itself", f, f, false, false},
        {"copy onto itself", f, f, true, true},
        {"onto its own child", f, r[0], false, false},
        {"onto empty space", f, nullptr, false, false},
        {"document onto a folder", doc2, f, false, false},
        {"document onto a document", doc2, doc, false, true},
        {"region out of a scan holding data", s0, f, false, false},
        {"region onto a scan holding data", r[0], scan, false, false},
        {"region onto a region of such a scan", r[0], s0, false, false},
        {"folder onto a child of a scan", g, s0, false, false},
        {"region onto another folder", r[0], g, false, true},
        {"folder onto a region", g, r[2], false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(canDrop(ws(), *c.dragged, c.target, c.copy), c.accepted) << c.name;

    // Documents are reordered by a move; a copy becomes a child of the target.
    DropPlan plan = planDrop(ws(), *doc2, *doc, false);
    EXPECT_EQ(plan.parent, nullptr);
    EXPECT_EQ(plan.before, doc);
    plan = planDrop(ws(), *doc2, *doc, true);
    EXPECT_EQ(plan.parent, doc);
    EXPECT_EQ(plan.before, nullptr);
    // A folder dropped on a region goes just before it.
    plan = planDrop(ws(), *g, *r[2], false);
    EXPECT_EQ(plan.parent, f);
    EXPECT_EQ(plan.before, r[2]);
}

// Each accepted drop is one step of Doc, and undo gives back the whole tree.
TEST_F(TreeEdits, DropsAreOneStepWithTheirNotes) {
    const std::string was = tree();
    // A region moved into another folder is noted with where it came from.
    ASSERT_EQ(ws().drop(*r[0], *g, false, true), r[0]);
    EXPECT_EQ(titles(f), "b c d ");
    EXPECT_EQ(titles(g), "note a ");
    ASSERT_FALSE(r[0]->Notes.empty());
    // The note names the old place: each enclosing item in brackets, joined by backslashes, with
    // the item's own title last.
    EXPECT_EQ(r[0]->Notes.front(), "Moved from [Doc]\\[F]\\a");
    EXPECT_EQ(steps(*doc), 1u);
    ws().undo(*doc);
    EXPECT_EQ(tree(), was);

    // A copy goes just before the region it is dropped on, the original stays.
    TExperimentItem* copy = ws().drop(*g, *r[2], true, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, g);
    EXPECT_EQ(titles(f), "a b G c d ");
    EXPECT_EQ(copy->Notes.front(), "Copied from [Doc]\\G");
    EXPECT_EQ(titles(copy), "note ");
    ws().undo(*doc);
    EXPECT_EQ(tree(), was);

    // Refused: nothing changes and no step is made.
    const std::size_t before = steps(*doc);
    // F dropped on its own child: drop returns null, and no step or change is made.
    EXPECT_EQ(ws().drop(*f, *r[0], false, true), nullptr);
    EXPECT_EQ(steps(*doc), before);
    EXPECT_EQ(tree(), was);
}

// selected and focused are indexes into r. When any selected item is already at the end it would
// move past, nothing moves. Two items moving down go bottom first, so b and c both pass d: "a d b
// c ".
TEST_F(TreeEdits, AltUpAndAltDown) {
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
        SCOPED_TRACE(c.name);
        std::vector<TExperimentItem*> selected;
        for (int i : c.selected)
            selected.push_back(r[std::size_t(i)]);
        const bool moved = ws().moveSiblings(selected, r[std::size_t(c.focused)], c.up);
        EXPECT_EQ(titles(f), c.order);
        // moveSiblings returns true exactly when the order changed; only then is there a step to
        // undo before the next case.
        EXPECT_EQ(moved, std::string(c.order) != "a b c d ");
        if (moved)
            ws().undo(*doc);
        EXPECT_EQ(titles(f), "a b c d ");
    }
    // Items of different parents: nothing.
    EXPECT_FALSE(ws().moveSiblings({r[1], g}, r[1], true));
    // Documents move at the top level.
    ASSERT_TRUE(ws().moveSiblings({doc2}, doc2, true));
    EXPECT_EQ(ws().documents().front().get(), doc2);
}

// Numbers go in front as "n - ", and an old number is replaced: "2 - a" from 5 gives "5 - a".
// enumerateRemoveOnly strips numbers and adds none. enumerateFromSelected starts at the given item
// and runs down its siblings. Without enumerateEveryItem the plain item stays unnumbered.
TEST_F(TreeEdits, EnumerateAndRemoveNumbers) {
    r[0]->Title = "2 - a";
    ASSERT_TRUE(ws().enumerate(*f, enumerateEveryItem, 5));
    EXPECT_EQ(titles(f), "5 - a 6 - b 7 - c 8 - d ");
    ASSERT_TRUE(ws().enumerate(*f, enumerateEveryItem | enumerateRemoveOnly, 0));
    EXPECT_EQ(titles(f), "a b c d ");
    // From here down its siblings; groups only leaves the plain item unnumbered.
    ASSERT_TRUE(ws().enumerate(*r[2], enumerateEveryItem | enumerateFromSelected, 1));
    EXPECT_EQ(titles(f), "a b 1 - c 2 - d ");
    ASSERT_TRUE(ws().enumerate(*r[3], enumerateEveryItem | enumerateFromSelected | enumerateRemoveOnly, 0));
    EXPECT_EQ(titles(f), "a b 1 - c d ");
    ASSERT_TRUE(ws().enumerate(*doc, 0, 1));
    EXPECT_EQ(titles(doc), "1 - F 2 - G 3 - Scan ");
    EXPECT_FALSE(ws().enumerate(*g, 0, 1)); // a plain item alone: no title changes, no step
    EXPECT_EQ(titles(g), "note ");
    // Five calls changed titles, so there are five steps. Undoing all of them brings back "2 - a"
    // as it was set before the first.
    EXPECT_EQ(steps(*doc), 5u);
    EXPECT_EQ(ws().historyOf(*doc).undoText(), "Enumerate");
    for (int i = 0; i < 5; ++i)
        ws().undo(*doc);
    EXPECT_EQ(titles(f), "2 - a b c d ");
    EXPECT_EQ(titles(doc), "F G Scan ");
}

// Colours are compared item by item after redo, so redo must give each region the same colour as
// the first run.
TEST_F(TreeEdits, AutoColorizeIsOneStepAndUndoGivesTheColoursBack) {
    const std::string was = tree();
    ASSERT_TRUE(ws().autoColorize(*f));
    std::vector<TColor> colours;
    for (TExperimentItem* i : r)
        colours.push_back(i->color);
    EXPECT_NE(colours[0], colours[1]); // each region a colour of its own
    EXPECT_EQ(steps(*doc), 1u);
    EXPECT_EQ(ws().historyOf(*doc).undoText(), "Auto colorize");
    ws().undo(*doc);
    EXPECT_EQ(tree(), was);
    ws().redo(*doc);
    for (std::size_t i = 0; i < r.size(); ++i)
        EXPECT_EQ(r[i]->color, colours[i]);
    // Coloured again the same: nothing changes, no step.
    EXPECT_FALSE(ws().autoColorize(*f));
    EXPECT_EQ(steps(*doc), 1u);
}

TEST_F(TreeEdits, EveryActionIsRefusedOnAMeasuredItemAndChangesNothing) {
    // r[1] and F count as being measured, and each action below touches one of them. Each throws
    // ECommandRefused before changing anything, so the tree text and Doc's step count stay as they
    // were.
    ws().setLockTest([this](const TExperimentItem& item) { return &item == r[1] || &item == f; });
    const std::string was = tree();
    std::vector<ExperimentItemPtr> items;
    items.push_back(std::make_unique<TXPSRegion>());
    EXPECT_THROW(ws().paste(std::move(items), f, false), ECommandRefused);
    EXPECT_THROW(ws().moveSiblings({r[1]}, r[1], true), ECommandRefused);
    EXPECT_THROW(ws().enumerate(*f, enumerateEveryItem, 1), ECommandRefused);
    EXPECT_THROW(ws().autoColorize(*f), ECommandRefused);
    EXPECT_EQ(tree(), was);
    EXPECT_EQ(steps(*doc), 0u);
}

TEST_F(TreeEdits, ClipboardTextIsReadWholeOrNotAtAll) {
    // Text before and after the item sections is skipped, and the two items read back give the
    // same text again. Text with no section gives nothing, without an error.
    const std::string text = itemsToText({f, g});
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

} // namespace
} // namespace ordexa
