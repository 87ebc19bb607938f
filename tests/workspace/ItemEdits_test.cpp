// What a view lets the user type or choose for an item (title, notes, their HTML form, colour) is
// handed to the workspace after it is shown: one step that undo takes back whole, none when nothing
// changed, refused and taken back while the item is measured.
#include "workspace/WorkspaceTestSupport.h"

#include "data/CommandStack.h"
#include "data/ExperimentFolder.h"
#include "data/RegionCommands.h"
#include "data/TreeCommands.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"

#include <gtest/gtest.h>

namespace ordexa {
namespace {

using test::kDocumentFixture;

class ItemEdits : public test::WorkspaceFixture {};

TEST_F(ItemEdits, NotesTypedAndTheirFormSwitchedAreOneStepThatUndoTakesBackWhole) {
    TExperimentItem& doc = ws().open(kDocumentFixture);
    const TItemTexts before = TItemTexts::capture(doc);
    ASSERT_FALSE(doc.NotesHTML);

    // As the notes editor leaves them: typed source, then switched to "View".
    doc.Notes = {"<p>Sputtered <b>twice</b></p>", "<p>annealed</p>"};
    doc.NotesHTML = true;
    EXPECT_TRUE(ws().commitItemEdit(doc, before));
    EXPECT_EQ(ws().historyOf(doc).count(), 1u);
    EXPECT_EQ(ws().historyOf(doc).undoText(), "Edit " + doc.Title);
    EXPECT_TRUE(ws().isChanged(doc));

    // Nothing changed since: no step.
    EXPECT_FALSE(ws().commitItemEdit(doc, TItemTexts::capture(doc)));
    EXPECT_EQ(ws().historyOf(doc).count(), 1u);

    ws().undo(doc);
    EXPECT_EQ(TItemTexts::capture(doc), before);
    EXPECT_FALSE(doc.NotesHTML);
    EXPECT_FALSE(ws().isChanged(doc));
    ws().redo(doc);
    EXPECT_TRUE(doc.NotesHTML);
    EXPECT_EQ(doc.Notes.size(), 2u);
}

TEST_F(ItemEdits, AMeasuredItemRefusesTheEditAndKeepsWhatItHad) {
    TExperimentItem& doc = ws().open(kDocumentFixture);
    const TItemTexts before = TItemTexts::capture(doc);
    doc.Notes = {"typed while measured"};
    ws().setLockTest([&](const TExperimentItem& item) { return &item == &doc; });
    EXPECT_THROW(ws().commitItemEdit(doc, before), ECommandRefused);
    ws().setLockTest({});
    EXPECT_EQ(TItemTexts::capture(doc), before);
    EXPECT_EQ(ws().historyOf(doc).count(), 0u);
}

TEST_F(ItemEdits, ARegionsNewTitleAndTheCoreLevelItFilledInAreOneStep) {
    auto& r = static_cast<TXPSRegion&>(ws().open(test::kRegionFixture));
    r.Level.clear();
    const TItemTexts texts = TItemTexts::capture(r);
    const TRegionState settings = TRegionState::capture(r, rpSettings);
    r.Title = "Au 4f";
    r.Level = "Au 4f";
    EXPECT_TRUE(ws().commitItemEditWith(r, texts, settings));
    EXPECT_EQ(ws().historyOf(r).count(), 1u);
    EXPECT_EQ(ws().historyOf(r).undoText(), "Edit Au 4f");
    ws().undo(r);
    EXPECT_EQ(TItemTexts::capture(r), texts);
    EXPECT_TRUE(r.Level.empty());
}

} // namespace
} // namespace ordexa
