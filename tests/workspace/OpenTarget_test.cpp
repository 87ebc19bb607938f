// Where the files of one Open go, the colours of opened experiments, and that placing a file under an
// experiment is a step of that experiment's history.
#include "workspace/WorkspaceTestSupport.h"

#include "data/CommandStack.h"
#include "data/ExperimentFolder.h"
#include "data/XPSRegion.h"
#include "workspace/OpenTarget.h"

#include <gtest/gtest.h>

namespace ordexa {
namespace {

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

class OpenTarget : public test::WorkspaceFixture {};

TEST_F(OpenTarget, FilesOfOneOpenIntoAnEmptyTree) {
    TOpenTarget target(ws(), nullptr);
    TExperimentItem* a = target.place(region("a"), "/d/a.xps", 0);
    TExperimentItem* doc = target.place(experiment("Doc"), "/d/doc.exp", 1);
    TExperimentItem* b = target.place(region("b"), "/d/b.xps", 2);

    ASSERT_EQ(ws().documents().size(), 2u);
    TExperimentItem* untitled = ws().documents()[0].get();
    EXPECT_EQ(untitled->Title, "Untitled experiment");
    EXPECT_EQ(ws().documents()[1].get(), doc);
    EXPECT_EQ(a->parent(), untitled);
    // After the document, the next file goes back to the experiment that took the files before.
    EXPECT_EQ(b->parent(), untitled);
    EXPECT_EQ(untitled->childCount(), 2u);
    // The opened document is as saved; the experiment that took the files has two steps.
    EXPECT_FALSE(ws().isChanged(*doc));
    EXPECT_EQ(ws().historyOf(*untitled).count(), 2u);
    EXPECT_EQ(ws().historyOf(*untitled).undoText(), "Open b.xps");
    ws().undo(*untitled);
    EXPECT_EQ(untitled->childCount(), 1u);
}

TEST_F(OpenTarget, TheTargetIsTheFolderAtOrAboveTheSelection) {
    TExperimentItem* first = &ws().addDocument(experiment("First"));
    TExperimentItem* last = &ws().addDocument(experiment("Last"));
    TExperimentItem* folderPtr = first->addChild(std::make_unique<TExperimentFolder>());
    TExperimentItem* inside = folderPtr->addChild(region("r"));

    EXPECT_EQ(openTargetFor(ws(), inside), folderPtr);
    EXPECT_EQ(openTargetFor(ws(), first), first);
    EXPECT_EQ(openTargetFor(ws(), nullptr), last);

    TOpenTarget target(ws(), inside);
    EXPECT_EQ(target.place(region("new"), "/d/new.xps", 0)->parent(), folderPtr);
}

TEST_F(OpenTarget, NothingOpenNoTarget) {
    EXPECT_EQ(openTargetFor(ws(), nullptr), nullptr);
}

TEST_F(OpenTarget, OpenedExperimentsTakeTheColourOfTheirPosition) {
    TOpenTarget target(ws(), nullptr);
    std::vector<TExperimentItem*> docs;
    for (int i = 0; i < 15; ++i)
        docs.push_back(target.place(experiment("E" + std::to_string(i)), "/d/e" + std::to_string(i) + ".EXP", i));
    EXPECT_EQ(docs[4]->color, rgbColor(0xFF00FF));  // the fifth file
    EXPECT_EQ(docs[14]->color, rgbColor(0x000000)); // the fifteenth starts again
    EXPECT_EQ(docs[1]->color, rgbColor(0xFF0000));
    // Only ".exp" files are coloured.
    TExperimentItem* other = target.place(experiment("X"), "/d/x.xml", 4);
    EXPECT_EQ(other->color, clBlack);
}

} // namespace
} // namespace ordexa
