// Where opened files go and the colours of opened experiments.
#include "data/ExperimentFolder.h"
#include "data/XPSRegion.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "ui/logic/OpenTarget.h"

#include <gtest/gtest.h>

#include "ui/QtTestApp.h"

using namespace ordexa;

namespace {
// Builds a titled region as an owning pointer, the form that place and addChild take.
ExperimentItemPtr region(const std::string& title) {
    auto r = std::make_unique<TXPSRegion>();
    r->Title = title;
    return r;
}
ExperimentItemPtr experiment(const std::string& title) {
    auto e = std::make_unique<TExperimentFile>();
    e->Title = title;
    return e;
}
} // namespace

// The third argument of place is the file's position within one open; regions and experiments are
// mixed here to see where each lands.
TEST(OpenTarget, FilesOfOneOpenIntoAnEmptyTree) {
    ordexa::test::qtApp();
    ExperimentTreeModel model;
    OpenTarget target(model, nullptr);
    TExperimentItem* a = target.place(region("a"), "/d/a.xps", 0);
    TExperimentItem* doc = target.place(experiment("Doc"), "/d/doc.exp", 1);
    TExperimentItem* b = target.place(region("b"), "/d/b.xps", 2);

    // A loose region with no target makes an "Untitled experiment" as the first root, and an
    // experiment file becomes a root of its own.
    ASSERT_EQ(model.roots().size(), 2u);
    TExperimentItem* untitled = model.roots()[0].get();
    EXPECT_EQ(untitled->Title, "Untitled experiment");
    EXPECT_EQ(model.roots()[1].get(), doc);
    EXPECT_EQ(a->parent(), untitled);
    // After the document, the next file goes back to the experiment that took the files before.
    EXPECT_EQ(b->parent(), untitled);
    // Only the two regions went into the untitled experiment; the document did not.
    EXPECT_EQ(untitled->childCount(), 2u);
}

TEST(OpenTarget, TheTargetIsTheFolderAtOrAboveTheSelection) {
    ordexa::test::qtApp();
    ExperimentTreeModel model;
    TExperimentItem* first = model.addRoot(experiment("First"));
    TExperimentItem* last = model.addRoot(experiment("Last"));
    auto folder = std::make_unique<TExperimentFolder>();
    TExperimentItem* folderPtr = first->addChild(std::move(folder));
    TExperimentItem* inside = folderPtr->addChild(region("r"));

    // openTargetFor climbs from a selected region to its folder and keeps a selected experiment as
    // is; with no selection it takes the last root, and an empty tree gives nullptr.
    EXPECT_EQ(openTargetFor(model, inside), folderPtr);
    EXPECT_EQ(openTargetFor(model, first), first);
    EXPECT_EQ(openTargetFor(model, nullptr), last);
    ExperimentTreeModel empty;
    EXPECT_EQ(openTargetFor(empty, nullptr), nullptr);

    // With the region selected, OpenTarget places new items in the same folder openTargetFor
    // picks.
    OpenTarget target(model, inside);
    EXPECT_EQ(target.place(region("new"), "/d/new.xps", 0)->parent(), folderPtr);
}

TEST(OpenTarget, OpenedExperimentsTakeTheColourOfTheirPosition) {
    ordexa::test::qtApp();
    ExperimentTreeModel model;
    OpenTarget target(model, nullptr);
    std::vector<TExperimentItem*> docs;
    // Fifteen experiment files at positions 0 to 14, whose colour comes from their position; the
    // upper-case ".EXP" still counts as an experiment file.
    for (int i = 0; i < 15; ++i)
        docs.push_back(
            target.place(experiment("E" + std::to_string(i)), "/d/e" + std::to_string(i) + ".EXP", i));
    EXPECT_EQ(docs[4]->color, rgbColor(0xFF00FF));  // the fifth file
    EXPECT_EQ(docs[14]->color, rgbColor(0x000000)); // the fifteenth starts again
    EXPECT_EQ(docs[1]->color, rgbColor(0xFF0000));
    // Only ".exp" files are coloured.
    TExperimentItem* other = target.place(experiment("X"), "/d/x.xml", 4);
    EXPECT_EQ(other->color, clBlack);
}
