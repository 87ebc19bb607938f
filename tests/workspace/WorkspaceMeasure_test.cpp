// Measuring a new region through the workspace: the region view's field rules decide what the settings
// may be, the measured document is one step of undo, and the new items have the menu's defaults.
#include "workspace/WorkspaceTestSupport.h"

#include "data/CommandStack.h"
#include "data/RegionFieldRules.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

namespace ordexa {
namespace {

class WorkspaceMeasure : public test::WorkspaceFixture {};

TEST_F(WorkspaceMeasure, EqualBordersAreRefusedAsTheRegionViewRefusesThem) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> settings;
        const char* error;
    };
    const Case cases[] = {
        {{{"Start", "285"}, {"End", "285"}}, "The region view refuses Start=285: Start and End must differ"},
        {{{"End", "285"}, {"Start", "285"}}, "The region view refuses End=285: Start and End must differ"},
        {{{"Start", "290"}, {"End", "288"}, {"Step", "0"}}, "The region view refuses Step=0: The step must not be 0"},
        {{{"WF", "9"}}, "The region view refuses WF=9: The work function must lie between 2 and 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        TMeasureRequest request;
        request.settings = c.settings;
        EXPECT_THAT([&] { ws().measureNewRegion(request); },
                    testing::ThrowsMessage<EOrdexaError>(testing::StrEq(c.error)));
        EXPECT_TRUE(ws().documents().empty());
    }
    // The same text typed into the field is refused there with the same reason.
    TXPSRegion region;
    applyRegionField(region, RegionField::Start, "285", 4000);
    const FieldOutcome outcome = applyRegionField(region, RegionField::End, "285", 4000);
    EXPECT_FALSE(outcome.accepted);
    EXPECT_EQ(outcome.refusal, "Start and End must differ");
}

TEST_F(WorkspaceMeasure, TheMeasuredDocumentIsOneStepAndTheBordersSetTheStepsDirection) {
    TMeasureRequest request;
    request.settings = {{"Start", "290"}, {"End", "289"}, {"Step", "0.5"}, {"Dwell", "1"}, {"Sweeps", "1"}};
    std::vector<std::string> status;
    request.onStatus = [&](const std::string& text) { status.push_back(text); };
    const TMeasureReport report = ws().measureNewRegion(request);
    ASSERT_TRUE(report.ok()) << report.status;
    ASSERT_NE(report.document, nullptr);
    EXPECT_EQ(report.document->Title, "Untitled Experiment");
    ASSERT_EQ(report.document->childCount(), 1u);
    const auto& region = static_cast<const TXPSRegion&>(*report.document->child(0));
    EXPECT_EQ(region.Title, "Untitled Region");
    // The step runs the way the borders do, as the view's Step field makes it.
    EXPECT_EQ(region.EStep, -0.5);
    EXPECT_EQ(region.DispData.N(), 3);
    EXPECT_FALSE(status.empty());
    EXPECT_TRUE(ws().isChanged(*report.document));
    ws().undo(*report.document);
    EXPECT_TRUE(ws().documents().empty());
    ws().redo(*report.document);
    ASSERT_EQ(ws().documents().size(), 1u);
    EXPECT_EQ(ws().documents().front().get(), report.document);
}

} // namespace
} // namespace ordexa
