// Saving through the workspace: every file a region may go to, the one loss check of the binary forms,
// the items each file refuses, and what a save does to the document's saved state.
#include "workspace/WorkspaceTestSupport.h"

#include "data/CommandStack.h"
#include "data/ExperimentFolder.h"
#include "data/RegionOperations.h"
#include "data/XPS.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

namespace ordexa {
namespace {

using test::kDocumentFixture;
using test::kRegionFixture;

// Adds nothing to the shared fixture: each test gets a new workspace on a core context in its own
// temporary folder, and file() names paths inside that folder.
class WorkspaceFiles : public test::WorkspaceFixture {};

// The region a saved file holds: the file itself, or its one item.
const TXPSRegion* regionIn(TExperimentItem& item) {
    // A file that opens as a region on its own is returned as it is.
    if (auto* r = dynamic_cast<TXPSRegion*>(&item))
        return r;
    // A spectrum set counts only when it holds exactly one region; with none or several there is
    // no single answer, so null is returned.
    if (auto* set = dynamic_cast<TXPS*>(&item))
        return set->Regions.size() == 1 ? set->Regions.front().get() : nullptr;
    // Any other item with exactly one child is searched through that child, so a document holding
    // a set that holds one region yields that region; the recursion stops at a region, a set, or
    // an item whose child count is not one.
    if (item.childCount() == 1)
        return regionIn(*item.child(0));
    return nullptr;
}

// Each save choice the region offers is written, reopened and compared; the loop index gives every
// output its own name, such as out0 or out3, so no choice overwrites another's file.
TEST_F(WorkspaceFiles, ALoneRegionGoesToEveryFileItsSaveChoicesOffer) {
    TExperimentItem& doc = ws().open(kRegionFixture);
    // The region fixture opens as a bare region, so the document item itself is the region and the
    // cast depends on that.
    auto& region = static_cast<TXPSRegion&>(doc);
    const std::vector<TSaveChoice> choices = saveChoicesFor(region);
    std::vector<std::string> captions;
    for (const TSaveChoice& c : choices)
        captions.push_back(c.caption);
    EXPECT_THAT(captions, testing::ElementsAre("Text file (*.xps)", "Binary region (*.xps)", "Experiment (*.exp)",
                                               "Binary experiment (*.exp)"));
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const TSaveChoice& c = choices[i];
        SCOPED_TRACE(c.caption);
        const std::filesystem::path target = file("out" + std::to_string(i) + "." + c.extension);
        // The binary containers keep no colours, and the binary experiment no points: a loss is only
        // written when asked for.
        const std::string losses = ws().saveLosses(region, target, c.form);
        // Only the text form reports no loss; each of the three binary choices must report one.
        EXPECT_EQ(losses.empty(), c.form == TSaveForm::text);
        if (!losses.empty()) {
            // Without the fourth argument a lossy save throws, and the check that follows shows it
            // wrote no file at all.
            EXPECT_THROW(ws().save(region, target, c.form), ESaveRefused);
            EXPECT_FALSE(std::filesystem::exists(target));
        }
        // The trailing true accepts the losses, so every choice ends in a file that can be
        // reopened.
        ws().save(region, target, c.form, true);
        // The region stayed where it was: the first document, on its own.
        ASSERT_EQ(ws().documents().front().get(), &doc);
        EXPECT_EQ(region.parent(), nullptr);
        // Reopening adds a second document; it is closed at the end of each pass, so
        // documents().front() is still the original for the next choice.
        TExperimentItem& back = ws().open(target);
        const TXPSRegion* read = regionIn(back);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->Title, "C 1s");
        // Only the binary experiment (extension exp with the binary form) drops the points; the
        // other three choices must give back every Y value exactly.
        const bool keepsPoints = !(c.extension == "exp" && c.form == TSaveForm::binary);
        if (keepsPoints) {
            ASSERT_EQ(read->DispData.N(), region.DispData.N());
            for (int k = 0; k < region.DispData.N(); ++k)
                EXPECT_EQ(read->DispData.Y[k], region.DispData.Y[k]);
        } else {
            // A file that dropped the points still yields a region with its title, just with no
            // points.
            EXPECT_EQ(read->DispData.N(), 0);
        }
        ws().closeDocument(back);
    }
}

// The sentence counts what is lost per kind of item, names the document in brackets and points to
// the text form; the refused save carries that same sentence as its message.
TEST_F(WorkspaceFiles, TheLossSentenceNamesWhatGoesTheItemAndTheFormThatKeepsIt) {
    TExperimentItem& doc = ws().open(kDocumentFixture);
    EXPECT_EQ(ws().saveLosses(doc, file("a.exp"), TSaveForm::text), "");
    EXPECT_EQ(ws().saveLosses(doc, file("a.exp"), TSaveForm::binary),
              "The binary experiment form would drop the curves of 1 chart, the files of 1 LEED set and the "
              "colours of 3 items of [Sample 12b - Au foil]; the text form keeps everything.");
    // A save that does not accept losses must throw ESaveRefused; reaching FAIL would mean it
    // wrote the file.
    try {
        ws().save(doc, file("a.exp"), TSaveForm::binary);
        FAIL() << "a lossy save was made";
    } catch (const ESaveRefused& e) {
        EXPECT_EQ(e.message(), ws().saveLosses(doc, file("a.exp"), TSaveForm::binary));
    }
}

TEST_F(WorkspaceFiles, EachFileRefusesTheItemsItCannotHold) {
    TExperimentItem& doc = ws().open(kDocumentFixture);
    TExperimentItem& region = ws().open(kRegionFixture);
    struct Case {
        TExperimentItem* item;
        const char* target;
        TSaveForm form;
        const char* error;
    };
    const Case cases[] = {
        {&doc, "a.xps", TSaveForm::text, "\"Sample 12b - Au foil\" is not a region: a .xps file holds one region"},
        {&doc, "a.xpd", TSaveForm::binary, "\"Sample 12b - Au foil\" is not a scan: a .xpd file holds one scan"},
        {&region, "a.xpd", TSaveForm::text, "\"C 1s\" is not a scan: a .xpd file holds one scan"},
        {&region, "a.txt", TSaveForm::text, "the extension must be .exp, .xps or .xpd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        try {
            // Losses are accepted with true, so only the rule about what the file can hold can
            // refuse these saves.
            ws().save(*c.item, file(c.target), c.form, true);
            FAIL() << "saved";
        } catch (const EOrdexaError& e) {
            EXPECT_THAT(e.message(), testing::HasSubstr(c.error));
        }
        // A refused save leaves no file, not even an empty or partial one.
        EXPECT_FALSE(std::filesystem::exists(file(c.target)));
    }
}

// A spectrum set in the text experiment form would give a document that does not open again: it is
// refused, and the binary forms keep the set.
TEST_F(WorkspaceFiles, ASpectrumSetIsNeverWrittenIntoATextDocument) {
    TExperimentItem& region = ws().open(kRegionFixture);
    // The binary region form writes the lone region in a way that reopens as a spectrum set, which
    // the kind check below confirms.
    ws().save(region, file("set.xps"), TSaveForm::binary, true);
    TExperimentItem& set = ws().open(file("set.xps"));
    ASSERT_EQ(set.kind(), ItemKind::XPS);
    EXPECT_THAT([&] { ws().save(set, file("set.exp"), TSaveForm::text); },
                testing::ThrowsMessage<EOrdexaError>(testing::HasSubstr(
                    "The text experiment form cannot hold the spectrum set \"C 1s\"")));
    EXPECT_FALSE(std::filesystem::exists(file("set.exp")));
    // The binary experiment drops things, so the losses are accepted with true; the set survives
    // as the document's one child.
    ws().save(set, file("set-b.exp"), TSaveForm::binary, true);
    TExperimentItem& back = ws().open(file("set-b.exp"));
    ASSERT_EQ(back.childCount(), 1u);
    EXPECT_EQ(back.child(0)->kind(), ItemKind::XPS);
}

TEST_F(WorkspaceFiles, AWholeDocumentSavedWithoutLossIsTheSavedState) {
    TExperimentItem& doc = ws().open(kRegionFixture);
    auto& region = static_cast<TXPSRegion&>(doc);
    // A freshly opened document starts out unchanged.
    EXPECT_FALSE(ws().isChanged(doc));
    ws().process(region, opMultiply(region.DispData, 2));
    EXPECT_TRUE(ws().isChanged(doc));
    // The binary region form drops the colour: the document is still not what the file holds.
    ws().save(region, file("lossy.xps"), TSaveForm::binary, true);
    EXPECT_TRUE(ws().isChanged(doc));
    // The text form loses nothing, so no acceptance flag is needed, and after it the document
    // matches its file.
    ws().save(region, file("whole.xps"), TSaveForm::text);
    EXPECT_FALSE(ws().isChanged(doc));
    // Undo goes back beyond the saved state.
    ws().undo(doc);
    EXPECT_TRUE(ws().isChanged(doc));
}

TEST_F(WorkspaceFiles, UpdateAppendFromANewerCopyIsOneStepOfTheDocument) {
    // With measured true the copy has five points, (280, 0) up to (284, 40), and an extra note
    // item; with false it has only an empty region.
    auto makeDoc = [](bool measured) {
        auto doc = std::make_unique<TExperimentFile>();
        doc->Title = "Beamtime";
        auto region = std::make_unique<TXPSRegion>();
        region->Title = "C 1s";
        if (measured)
            for (int i = 0; i < 5; ++i)
                region->DispData.add(280 + i, 10 * i);
        doc->addChild(std::move(region));
        if (measured) {
            auto note = std::make_unique<TExperimentItem>();
            note->Title = "Annealing";
            doc->addChild(std::move(note));
        }
        return doc;
    };
    // The newer copy goes to disk through the item's own text save, outside the workspace, so only
    // the older copy is open.
    makeDoc(true)->saveToTxtFile(file("newer.exp"));
    TExperimentItem& doc = ws().addDocument(makeDoc(false));
    // The empty region's address is kept to check identity after the update and after undo.
    TExperimentItem* empty = doc.child(0);
    ws().updateAppend(doc, file("newer.exp"));
    ASSERT_EQ(doc.childCount(), 2u);
    // The region is replaced by another object, not filled in place.
    EXPECT_NE(doc.child(0), empty);
    EXPECT_EQ(static_cast<TXPSRegion*>(doc.child(0))->DispData.N(), 5);
    EXPECT_EQ(doc.child(1)->Title, "Annealing");
    EXPECT_EQ(ws().historyOf(doc).undoText(), "Update / Append");
    ws().undo(doc);
    ASSERT_EQ(doc.childCount(), 1u);
    // Undo brings back the very same region object, not a copy.
    EXPECT_EQ(doc.child(0), empty);
    // A copy that brings nothing new is no step (the undone one can still be redone).
    makeDoc(false)->saveToTxtFile(file("same.exp"));
    ws().updateAppend(doc, file("same.exp"));
    // A count of 1 and a possible redo show that no step was pushed.
    EXPECT_EQ(ws().historyOf(doc).count(), 1u);
    EXPECT_TRUE(ws().historyOf(doc).canRedo());
}

TEST_F(WorkspaceFiles, ConvertLeavesNothingOpen) {
    // The source is read and written without becoming an open document.
    ws().convert(kDocumentFixture, file("copy.exp"), TSaveForm::text, false);
    EXPECT_TRUE(ws().documents().empty());
    // The nested document cannot go to a .xpd file; the failure also leaves no document open and
    // no file on disk.
    EXPECT_THROW(ws().convert(kDocumentFixture, file("copy.xpd"), TSaveForm::text, false), EOrdexaError);
    EXPECT_TRUE(ws().documents().empty());
    EXPECT_FALSE(std::filesystem::exists(file("copy.xpd")));
}

} // namespace
} // namespace ordexa
