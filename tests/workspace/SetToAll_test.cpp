// "Set to all items" through the workspace, without a window: the mesh current read from titles,
// the values applied as one step in each document touched, undone exactly, and refused untouched
// while an item is being measured.
#include "workspace/WorkspaceTestSupport.h"

#include "data/CommandStack.h"
#include "data/ExperimentFolder.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "workspace/MultiSet.h"

#include <gtest/gtest.h>

#include <optional>

namespace ordexa {
namespace {

// Each test gets its workspace from test::WorkspaceFixture through ws(); this fixture adds nothing
// of its own.
class SetToAll : public test::WorkspaceFixture {};

// A plain TEST, as the title rules need no workspace. The cases show meshCurrentOfTitle taking
// "mc" and a number from the end of a title, in either case, with or without a space. It strips a
// comma before it and trailing spaces: "Au 4f, mc 0.25  " gives 0.25 and "Au 4f". A bare "mc",
// text after the number, or "1.2.3" give no value.
TEST(SetToAllRules, MeshCurrentInTitles) {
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
        // The title without the current is compared only when a value was found; for the other
        // cases what lands in it is not checked.
        if (c.mc) {
            EXPECT_EQ(without, c.without) << c.title;
        }
    }
}

TEST_F(SetToAll, TheMeshCurrentAndTheDataAreOneStepEachUndoneExactly) {
    TExperimentItem& folder = ws().addDocument(std::make_unique<TExperimentFolder>());
    auto* r = static_cast<TXPSRegion*>(folder.addChild(std::make_unique<TXPSRegion>()));
    r->Title = "Au 4f mc 0.25";
    r->DispData.add(1, 10);
    r->DispData.add(2, 20);
    auto* other = static_cast<TXPSRegion*>(folder.addChild(std::make_unique<TXPSRegion>()));
    other->Title = "no current";
    other->AreaMult = 3;
    // The folder's whole text before any change, compared after both steps are undone.
    StringList section;
    folder.saveToStringList(section);

    // A field that is no number is skipped, so with nothing else set setToAll returns false and
    // records no step.
    MultiSetValues nothing;
    nothing.cross = "not a number";
    EXPECT_FALSE(ws().setToAll(nothing, {r, other}));
    EXPECT_EQ(ws().historyOf(folder).count(), 0u);

    // "mc" takes the area multiplier from the title's mesh current: 0.25 in r's title gives 4.
    // deleteMcRecord cuts it from the title and keeps it as the note "mc=0.25". other has no
    // current and keeps its 3.
    MultiSetValues v;
    v.areaCoef = "mc";
    v.deleteMcRecord = true;
    v.cross = "not a number";
    v.asym = "0.5";
    ASSERT_TRUE(ws().setToAll(v, {r, other}));
    EXPECT_DOUBLE_EQ(r->AreaMult, 4);
    EXPECT_EQ(r->Title, "Au 4f");
    ASSERT_FALSE(r->Notes.empty());
    EXPECT_EQ(r->Notes.front(), "mc=0.25");
    EXPECT_EQ(r->Cross, 1); // no number: unchanged
    EXPECT_EQ(r->Asym, 0.5);
    EXPECT_EQ(other->AreaMult, 3); // no mesh current in its title
    EXPECT_EQ(ws().historyOf(folder).count(), 1u);
    EXPECT_EQ(ws().historyOf(folder).undoText(), "Set to all items");

    // A second step: r's Y at index 1 was 20 and becomes 80 with multiplier 4, and each item notes
    // the factor it used.
    MultiSetValues multiply;
    multiply.multiplyByAreaCoef = true;
    ASSERT_TRUE(ws().setToAll(multiply, {r, other}));
    EXPECT_EQ(r->DispData.Y[1], 80);
    EXPECT_EQ(r->Notes.front(), "Data multiplied by 4");
    EXPECT_EQ(other->Notes.front(), "Data multiplied by 3");
    // Two undos take back both steps, and the saved text must match the first copy line for line.
    ws().undo(folder);
    ws().undo(folder);
    StringList back;
    folder.saveToStringList(back);
    EXPECT_EQ(back, section);
    ws().redo(folder);
    EXPECT_EQ(r->Title, "Au 4f");

    // One item being measured refuses the whole action before anything changes.
    ws().setLockTest([&](const TExperimentItem& item) { return &item == other; });
    MultiSetValues cross;
    cross.cross = "2.5";
    EXPECT_THROW(ws().setToAll(cross, {r, other}), ECommandRefused);
    EXPECT_EQ(r->Cross, 1);
    // After two undos and one redo the history stands at index 1, and the refused action leaves it
    // there.
    EXPECT_EQ(ws().historyOf(folder).index(), 1u);
    ws().setLockTest({});
}

} // namespace
} // namespace ordexa
