// The experiment tree: titles and IDs, sibling indexes and paths, look-up, insert and delete rules,
// colours, marks, update/append, item kinds and the cluster reader.
#include "data/ClusterItem.h"
#include "data/ExperimentFolder.h"
#include "data/ExperimentItem.h"
#include "data/TreeObserver.h"
#include "data/UpdateAppendCommand.h"
#include "data/XPSRegion.h"

#include <gtest/gtest.h>

namespace ordexa {

namespace {

// Sets the title before adding, so the parent receives an item that is already named. The returned
// pointer stays owned by parent.
TExperimentItem* add(TExperimentItem& parent, ExperimentItemPtr item, const std::string& title) {
    item->Title = title;
    return parent.addChild(std::move(item));
}
TExperimentItem* addItem(TExperimentItem& parent, const std::string& title) {
    return add(parent, std::make_unique<TExperimentItem>(), title);
}
TExperimentItem* addFolder(TExperimentItem& parent, const std::string& title) {
    return add(parent, std::make_unique<TExperimentFolder>(), title);
}
// Adds the pairs (i, 10·i); for example, 3 gives (0,0), (1,10), (2,20). A region with no points is
// the empty kind that update-append replaces.
TXPSRegion* addRegion(TExperimentItem& parent, const std::string& title, int points = 0) {
    auto* r = static_cast<TXPSRegion*>(add(parent, createRegionItem(), title));
    for (int i = 0; i < points; ++i)
        r->DispData.add(i, 10.0 * i);
    return r;
}

// Scripted modifier keys for howInsert; each test sets the fields it needs.
struct Keys : IKeyboardState {
    bool ctrl = false, shift = false;
    bool ctrlHeld() const override { return ctrl; }
    bool shiftHeld() const override { return shift; }
};

// Serves as both prompter and tree observer. It answers every yes/no question with answer, and
// records the question texts and the items reported as being removed.
struct Recorder : IPrompter, ITreeObserver {
    bool answer = true;
    std::vector<std::string> questions;
    std::vector<const TExperimentItem*> removed;
    bool askYesNo(const std::string& text, PromptKind) override {
        questions.push_back(text);
        return answer;
    }
    void showMessage(const std::string&, PromptKind) override {}
    void itemRemoving(TExperimentItem& item) override { removed.push_back(&item); }
};

// Installs hooks for one test and removes them again.
struct HooksScope {
    // The hooks point at objects of the test, so the scope must be declared after them. It is then
    // destroyed first and empties the hooks before those objects go.
    explicit HooksScope(TreeHooks h) { treeHooks() = h; }
    ~HooksScope() { treeHooks() = {}; }
};

} // namespace

// An ID made only of letters fails. A dash followed by a space must come after the ID, with or
// without a space before it, and the caption is trimmed. On failure, id is empty and caption is
// the whole title.
TEST(ExperimentTree, TitleIdentifiers) {
    struct Case {
        const char* title;
        bool ok;
        const char* id;
        const char* caption;
    };
    for (const Case& c :
         {Case{"12b - Au foil", true, "12b", "Au foil"}, Case{"abc - x", false, "", "abc - x"},
          Case{"12-x", false, "", "12-x"}, Case{"12- x", true, "12", "x"}, Case{"12", false, "", "12"},
          Case{"7 -   spaced  ", true, "7", "spaced"}, Case{"12 x", false, "", "12 x"},
          Case{"- 5", false, "", "- 5"}}) {
        TExperimentItem item;
        item.Title = c.title;
        std::string id, caption;
        EXPECT_EQ(item.parseTitle(id, caption), c.ok) << c.title;
        EXPECT_EQ(id, c.id) << c.title;
        EXPECT_EQ(caption, c.caption) << c.title;
    }
}

TEST(ExperimentTree, SiblingIndexesPathsAndLookUp) {
    ItemList top;
    top.push_back(std::make_unique<TExperimentFile>());
    TExperimentItem& root = *top[0];
    root.Title = "Sample 1";
    TExperimentItem* folder = addFolder(root, "Folder");
    TExperimentItem* t1 = addRegion(*folder, "C 1s");
    TExperimentItem* t2 = addRegion(*folder, "C 1s");
    TExperimentItem* other = addItem(*folder, "O 1s");
    TExperimentItem* bracketed = addFolder(root, "A [x] b");
    TExperimentItem* inner = addItem(*bracketed, "B");

    // Sibling index suffixes are 1-based and added only when siblings share a title; a unique
    // title stays bare.
    EXPECT_EQ(t1->getTitleArr(), "C 1s[1]");
    EXPECT_EQ(t2->getTitleArr(), "C 1s[2]");
    EXPECT_EQ(other->getTitleArr(), "O 1s");
    // Paths bracket each ancestor's title and leave the last component bare. Passing root makes
    // the path relative to it, leaving root out. Brackets inside a title are not escaped.
    EXPECT_EQ(t2->path(), "[Sample 1]\\[Folder]\\C 1s[2]");
    EXPECT_EQ(t2->path(&root), "[Folder]\\C 1s[2]");
    EXPECT_EQ(inner->path(), "[Sample 1]\\[A [x] b]\\B");

    struct Case {
        const char* path;
        TExperimentItem* from;
        TExperimentItem* expected;
    };
    // A missing index finds the first namesake. "." starts at from, and each ".." climbs one
    // level; the second climb from folder reaches the top-level list. A third climb, a missing
    // component or index, text after a bracketed component without a backslash, an unclosed
    // bracket or an empty path finds nothing. A bare title also matches.
    for (const Case& c : {
             Case{"[Sample 1]\\[Folder]\\C 1s[2]", nullptr, t2},
             Case{"[Sample 1]\\[Folder]\\C 1s", nullptr, t1},
             Case{"[Sample 1]\\[A [x] b]\\B", nullptr, inner},
             Case{".\\C 1s[2]", folder, t2},
             Case{"..\\[A [x] b]\\B", folder, inner},              // up from the folder, then down
             Case{"..\\..\\[Sample 1]\\[Folder]", folder, folder}, // up to the top level
             Case{"..\\..\\..\\x", folder, nullptr},               // no parent to move from
             Case{"..\\[Missing]\\B", folder, nullptr},
             Case{"[Folder]\\C 1s[3]", &root, nullptr},
             Case{"[x] y", &root, nullptr}, // the rest after a bracketed component must start with "\"
             Case{"[Folder", &root, nullptr},
             Case{"", &root, nullptr},
             Case{"Folder", &root, folder},
         })
        EXPECT_EQ(pathToExpItem(c.path, c.from, &top), c.expected) << c.path;
    // Title lookup among the given item's children accepts the index suffix and compares letter
    // case exactly.
    EXPECT_EQ(findItemByTitle("C 1s[2]", folder), t2);
    EXPECT_EQ(findItemByTitle("c 1s", folder), nullptr); // exact case
    // A top-level experiment is its own parent experiment. isParent checks every ancestor, not
    // only the direct parent.
    EXPECT_EQ(root.parentExperiment(), &root);
    EXPECT_EQ(inner->parentExperiment(), &root);
    EXPECT_TRUE(inner->isParent(&root));
    EXPECT_FALSE(root.isParent(inner));
}

TEST(ExperimentTree, InsertRules) {
    Keys keys;
    HooksScope hooks({&keys, nullptr, nullptr});
    TExperimentFile root;
    TExperimentItem* folder = addFolder(root, "F");
    TExperimentItem* note = addItem(*folder, "note");
    TExperimentItem plain;
    auto region = createRegionItem();

    // Without keys, an item onto the root or a region onto a folder goes in as a child, while a
    // plain item onto a folder or any item onto a plain item goes before. Shift turns the
    // plain-onto-folder case into child, and Ctrl with Shift turns it into after.
    EXPECT_EQ(plain.howInsert(&root), dtChild);
    EXPECT_EQ(region->howInsert(folder), dtChild);
    EXPECT_EQ(plain.howInsert(folder), dtBefore);
    EXPECT_EQ(region->howInsert(note), dtBefore);
    keys.shift = true;
    EXPECT_EQ(plain.howInsert(folder), dtChild);
    EXPECT_EQ(plain.howInsert(note), dtBefore);
    keys.ctrl = true;
    EXPECT_EQ(plain.howInsert(folder), dtAfter);
    keys = {};

    ExperimentItemPtr a = std::make_unique<TExperimentItem>();
    a->Title = "a";
    // insertSelfInto returns the parent that received the item. dtAuto follows howInsert, so b
    // goes before note and the region is appended, giving b, note, a, region.
    EXPECT_EQ(TExperimentItem::insertSelfInto(a, note, dtAfter), folder);
    ExperimentItemPtr b = std::make_unique<TExperimentItem>();
    b->Title = "b";
    EXPECT_EQ(TExperimentItem::insertSelfInto(b, note, dtAuto), folder); // before
    EXPECT_EQ(TExperimentItem::insertSelfInto(region, folder, dtAuto), folder);
    ASSERT_EQ(folder->childCount(), 4u);
    EXPECT_EQ(folder->child(0)->Title, "b");
    EXPECT_EQ(folder->child(1), note);
    EXPECT_EQ(folder->child(2)->Title, "a");
    EXPECT_EQ(folder->child(3)->kind(), ItemKind::Region);
    EXPECT_EQ(folder->child(3)->parent(), folder);

    // No target, or a target without parent for before/after: nothing happens, the item stays ours.
    ExperimentItemPtr c = std::make_unique<TExperimentItem>();
    // On failure the return is null and the pointer still owns the item.
    EXPECT_EQ(TExperimentItem::insertSelfInto(c, nullptr, dtChild), nullptr);
    EXPECT_EQ(TExperimentItem::insertSelfInto(c, &root, dtBefore), nullptr);
    EXPECT_NE(c, nullptr);

    // A folder or the root accepts a plain item and a list; a plain item refuses both.
    EXPECT_TRUE(folder->acceptAsChild(plain));
    EXPECT_FALSE(note->acceptAsChild(plain));
    EXPECT_TRUE(root.acceptAsChildren({&plain, note}));
    EXPECT_FALSE(note->acceptAsChildren({&plain}));
}

TEST(ExperimentTree, DeleteAsksAndFrees) {
    Recorder recorder;
    HooksScope hooks({nullptr, &recorder, &recorder});
    ItemList top;
    top.push_back(std::make_unique<TExperimentFile>());
    TExperimentItem* folder = addFolder(*top[0], "F");
    TExperimentItem* item = addItem(*folder, "x");

    // Refusing the question leaves the item in place. Agreeing removes it and tells the observer,
    // so afterwards only its address is compared.
    recorder.answer = false;
    EXPECT_FALSE(item->Delete(true));
    EXPECT_EQ(folder->childCount(), 1u);
    EXPECT_EQ(recorder.questions.at(0),
              "Are you sure to delete this item from memory?\r\n(No files are deleted.)");

    recorder.answer = true;
    EXPECT_TRUE(item->Delete(true));
    EXPECT_TRUE(folder->children().empty());
    EXPECT_EQ(recorder.removed, std::vector<const TExperimentItem*>{item});

    TExperimentItem* rootPtr = top[0].get();
    // Deleting a top-level item needs the list that owns it; without one, nothing is deleted.
    EXPECT_FALSE(rootPtr->Delete(false)); // top-level but no list given
    EXPECT_TRUE(rootPtr->Delete(false, &top));
    EXPECT_TRUE(top.empty());
}

TEST(ExperimentTree, ColorizeAndMarks) {
    TExperimentFolder folder;
    folder.color = rgbColor(0x123456);
    TExperimentItem* note = addItem(folder, "note");
    note->color = rgbColor(0xABCDEF);
    TExperimentItem* r1 = addRegion(folder, "r1");
    TExperimentItem* r2 = addRegion(folder, "r2");
    TExperimentItem* sub = addFolder(folder, "sub");
    TExperimentItem* r3 = addRegion(*sub, "r3");
    r3->color = rgbColor(0x111111);

    // With these flags the plain item keeps its colour, the regions and the subfolder get
    // different palette colours in child order, and the subfolder's own child is untouched.
    folder.colorize(false, true, false);
    EXPECT_EQ(note->color, rgbColor(0xABCDEF));
    EXPECT_EQ(r1->color, rgbColor(0x000000));
    EXPECT_EQ(r2->color, rgbColor(0xFF0000));
    EXPECT_EQ(sub->color, rgbColor(0x008000));
    EXPECT_EQ(r3->color, rgbColor(0x111111)); // not recursive

    // With these flags every descendant, subfolder contents included, takes the folder's own
    // colour.
    folder.colorize(true, false, true);
    for (auto* i : {note, r1, r2, sub, r3})
        EXPECT_EQ(i->color, rgbColor(0x123456));
    // The palette repeats after 14 entries.
    EXPECT_EQ(colorizeColor(14), colorizeColor(0));
    EXPECT_EQ(colorizeColor(13), rgbColor(0xC0C000));

    // Marks form a set, so a repeated mark is stored once. With the second argument true, mark 2
    // is not added to r3, which already holds 1.
    r3->setNodeState(1);
    r3->setNodeState(1);
    EXPECT_EQ(r3->nodeState, std::set<int>{1});
    r3->setNodeState(2, true);
    EXPECT_EQ(r3->nodeState, std::set<int>{1});
    // With false, only the direct parent sub is marked. With true the mark reaches folder too,
    // while sub keeps just its 0.
    r3->setParentNodeState(0, false);
    EXPECT_EQ(sub->nodeState, std::set<int>{0});
    EXPECT_TRUE(folder.nodeState.empty());
    r3->setParentNodeState(2, true);
    EXPECT_EQ(folder.nodeState, std::set<int>{2});
    // On children, mark 2 with true leaves sub's 0 in place, and mark 0 with false then removes
    // it.
    folder.setChildrenNodeState(2, true, true);
    EXPECT_EQ(sub->nodeState, std::set<int>{0});
    folder.setChildrenNodeState(0, false, true);
    EXPECT_TRUE(sub->nodeState.empty());
    r3->clearNodeStates();
    EXPECT_TRUE(r3->nodeState.empty());
}

// target holds an empty region, a filled region and folder F with a. loaded holds filled
// namesakes, F with a and b, and a new folder with a child.
TEST(ExperimentTree, UpdateAppendMergesANewerCopy) {
    TExperimentFile target;
    TExperimentItem* emptyRegion = addRegion(target, "C 1s");
    TExperimentItem* keptRegion = addRegion(target, "O 1s", 3);
    TExperimentItem* folder = addFolder(target, "F");
    TExperimentItem* a = addItem(*folder, "a");

    TExperimentFile loaded;
    TXPSRegion* newer = addRegion(loaded, "C 1s", 5);
    addRegion(loaded, "O 1s", 7);
    TExperimentItem* loadedFolder = addFolder(loaded, "F");
    addItem(*loadedFolder, "a");
    TExperimentItem* b = addItem(*loadedFolder, "b");
    TExperimentItem* fresh = addFolder(loaded, "New");
    TExperimentItem* freshChild = addItem(*fresh, "child");

    // The command moves items from loaded into target. loaded keeps O 1s and F, the namesakes of
    // what target kept, hence its two children.
    std::unique_ptr<TCommand> update = makeUpdateAppendCommand(target, loaded);
    ASSERT_NE(update, nullptr);
    update->execute();
    // The copy keeps only the namesakes of what was kept.
    EXPECT_EQ(loaded.childCount(), 2u);
    ASSERT_EQ(target.childCount(), 4u);
    // The empty region was replaced by the one with data, in its place.
    EXPECT_EQ(target.child(0), newer);
    EXPECT_NE(target.child(0), emptyRegion);
    EXPECT_EQ(newer->parent(), &target);
    EXPECT_EQ(newer->nodeState, std::set<int>{nodeStateReplaced});
    // A region with data stays as it was.
    EXPECT_EQ(target.child(1), keptRegion);
    EXPECT_EQ(static_cast<TXPSRegion*>(keptRegion)->DispData.N(), 3);
    EXPECT_EQ(keptRegion->nodeState, std::set<int>{nodeStateKept});
    // Folders are merged: a is kept, b is added.
    ASSERT_EQ(folder->childCount(), 2u);
    EXPECT_EQ(folder->child(0), a);
    EXPECT_EQ(folder->child(1), b);
    EXPECT_EQ(b->nodeState, std::set<int>{nodeStateAdded});
    EXPECT_EQ(folder->nodeState, (std::set<int>{nodeStateReplaced, nodeStateKept}));
    // Unknown items are appended with their subtree marked new.
    EXPECT_EQ(target.child(3), fresh);
    EXPECT_EQ(freshChild->nodeState, std::set<int>{nodeStateAdded});
    EXPECT_EQ(target.nodeState, (std::set<int>{nodeStateReplaced, nodeStateKept}));

    // One step of undo: the empty region is back in its place, nothing appended stays.
    update->undo();
    ASSERT_EQ(target.childCount(), 3u);
    EXPECT_EQ(target.child(0), emptyRegion);
    EXPECT_EQ(emptyRegion->parent(), &target);
    EXPECT_EQ(folder->childCount(), 1u);
    update->execute();
    EXPECT_EQ(target.child(0), newer);
    EXPECT_EQ(folder->child(1), b);
}

// Each new-item tag gives a kind with its default title, its icon and, for plain items, its
// colour.
TEST(ExperimentTree, KindsByTagAndHeader) {
    struct Case {
        NewItemTag tag;
        ItemKind kind;
        const char* title;
        int icon;
        std::uint32_t rgb;
    };
    for (const Case& c : {Case{NewItemTag::ExperimentFile, ItemKind::File, "Untitled Experiment", 0, 0},
                          Case{NewItemTag::Folder, ItemKind::Folder, "Folder Untitled", 4, 0},
                          Case{NewItemTag::Chart, ItemKind::Chart, "Untitled Chart", 15, 0},
                          Case{NewItemTag::LEED, ItemKind::LEED, "Untitled LEED", 14, 0},
                          Case{NewItemTag::Sputtering, ItemKind::Item, "Sputtering", 6, 0x008000},
                          Case{NewItemTag::Annealing, ItemKind::Item, "Annealing", 7, 0xFF0000},
                          Case{NewItemTag::SputteringOfHotSample, ItemKind::Item, "Sputtering of hot sample", 8,
                               0xFF8000},
                          Case{NewItemTag::Exposure, ItemKind::Item, "Exposure", 12, 0x0000FF},
                          Case{NewItemTag::Deposition, ItemKind::Item, "Deposition", 13, 0x800080},
                          Case{NewItemTag::Title, ItemKind::Item, "Title", -1, 0},
                          Case{NewItemTag::NotesHtml, ItemKind::Item, "Notes (html)", 16, 0}}) {
        auto item = createItemByTag(c.tag);
        ASSERT_NE(item, nullptr) << c.title;
        EXPECT_EQ(item->kind(), c.kind) << c.title;
        EXPECT_EQ(item->Title, c.title);
        EXPECT_EQ(item->icon, c.icon);
        if (c.kind == ItemKind::Item) {
            EXPECT_EQ(item->color, rgbColor(c.rgb)) << c.title;
        }
    }
    EXPECT_EQ(createItemByTag(NewItemTag::Region)->kind(), ItemKind::Region);
    EXPECT_EQ(createItemByTag(NewItemTag::Scan)->kind(), ItemKind::XPD);
    // The spectrum set is built by the menu together with its first region.
    EXPECT_EQ(createItemByTag(NewItemTag::XPS), nullptr);
    // Header lookup ignores letter case and brackets; an empty or unknown header yields null.
    EXPECT_EQ(TExperimentItem::CreateByType("[Region]")->kind(), ItemKind::Region);
    EXPECT_EQ(TExperimentItem::CreateByType("[FOLDER]")->kind(), ItemKind::Folder);
    EXPECT_EQ(TExperimentItem::CreateByType("item")->kind(), ItemKind::Item);
    EXPECT_EQ(TExperimentItem::CreateByType("[Leed]")->kind(), ItemKind::LEED);
    EXPECT_EQ(TExperimentItem::CreateByType(""), nullptr);
    EXPECT_EQ(TExperimentItem::CreateByType("[Bogus]"), nullptr);
    EXPECT_EQ(TClusterItem().icon, 11);
}

} // namespace ordexa
