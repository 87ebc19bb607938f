// Measuring a new scan through the workspace: a scan that cannot be set up leaves nothing behind, a
// measured one is one step of undo and its file is the document as it ended.
#include "workspace/WorkspaceTestSupport.h"

#include "data/XPD.h"
#include "support/Errors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ordexa {
namespace {

class WorkspaceMeasureScan : public test::WorkspaceFixture {};

TEST_F(WorkspaceMeasureScan, AScanThatCannotBeSetUpLeavesNoDocumentAndNoFile) {
    struct Case {
        TXPDTyp kind;
        std::vector<std::pair<std::string, std::string>> scan, region;
        const char* error;
    };
    // Each row sets keys of the scan section or of the region; the expected text must match in
    // full, because StrEq is used.
    const Case cases[] = {
        {rtAcq, {{"polEnd", "95"}}, {}, "The scan's polar angle 94 is above [Manipulator] Pol_Max = 90"},
        {rtAcq, {{"regionCount", "2"}}, {}, "\"regionCount\" of the [XPD] section is not a key to set"},
        {rtCIS, {}, {{"Start", "285"}, {"End", "285"}}, "The region view refuses Start=285: Start and End must differ"},
        {rtEdac, {}, {}, "A new scan is measured as an angle map, a photon-energy scan, a monochromator map or "
                         "sequence or a time sequence, not as rtEdac"},
        {rtMC1D, {{"azEnd", "5"}}, {}, "The scan's axis 5 is none of 0 (energy), 1 (PM) and 2 (PG)"},
        // Without limits set the monochromator may move nowhere.
        {rtMC1D, {{"azEnd", "1"}, {"azStart", "50"}}, {}, "The scan's PM 50 is above [Monochromator] PM_Max = 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // A new request on each pass, so settings from one case never carry into the next.
        TScanMeasureRequest request;
        request.kind = c.kind;
        request.scanSettings = c.scan;
        request.regionSettings = c.region;
        // Every case aims at the same file, so each check that it does not exist only holds
        // because no case ever writes it.
        request.out = file("scan.exp");
        EXPECT_THAT([&] { ws().measureNewScan(request); },
                    testing::ThrowsMessage<EOrdexaError>(testing::StrEq(c.error)));
        // A refused set-up opens no document, not even briefly.
        EXPECT_TRUE(ws().documents().empty());
        EXPECT_FALSE(std::filesystem::exists(request.out));
    }
}

TEST_F(WorkspaceMeasureScan, AMeasuredScanIsOneStepAndItsFileHoldsWhatTheDocumentHolds) {
    TScanMeasureRequest request;
    request.kind = rtCIS;
    // azStart 400 to azEnd 401 in steps of 1 fits the two waves checked below.
    request.scanSettings = {{"azStart", "400"}, {"azEnd", "401"}, {"azStep", "1"}};
    request.regionSettings = {{"Start", "100"}, {"End", "100.5"}, {"Step", "0.1"}, {"Dwell", "1"}};
    request.out = file("cis.exp");
    const TMeasureReport report = ws().measureNewScan(request);
    // On failure the report's status text is printed with the assertion.
    ASSERT_TRUE(report.ok()) << report.status;
    ASSERT_EQ(report.document->childCount(), 1u);
    const auto& scan = static_cast<const TXPD&>(*report.document->child(0));
    ASSERT_EQ(scan.getWaveCount(0), 2);
    EXPECT_NE(scan.getWaveByIndex(1, 0, 0), nullptr);
    // The file is the document as it ended.
    TWorkspace other(*core_);
    const TExperimentItem& reopened = other.open(request.out);
    const auto& saved = static_cast<const TXPD&>(*reopened.child(0));
    ASSERT_NE(saved.getWaveByIndex(1, 0, 0), nullptr);
    EXPECT_EQ(saved.getWaveByIndex(1, 0, 0)->Y, scan.getWaveByIndex(1, 0, 0)->Y);
    // The whole measured document is one step, so a single undo closes it.
    ws().undo(*report.document);
    EXPECT_TRUE(ws().documents().empty());
}

} // namespace
} // namespace ordexa
