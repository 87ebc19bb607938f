// The acquisition worker driving the vendor-library analyzer driver through the fake library of
// tests/peers: failures at connect, in the middle of a sweep and at stand-by end the measurement as a
// failure with the library's message, logged, with the analyzer put to stand-by, what was measured
// kept and saveable, and the next measurement working.
#include "acquisition/AcqThread.h"
#include "acquisition/GuiThread.h"
#include "acquisition/PhoibosAnalyzer.h"
#include "data/ExperimentFolder.h"
#include "data/XPSRegion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FakeVendor.h"

#include <algorithm>

namespace ordexa {
namespace {

using test::DriverScope;
using test::FakeModule;

int countOf(const std::vector<std::string>& calls, const std::string& function) {
    return int(std::count_if(calls.begin(), calls.end(),
                             [&](const std::string& c) { return c.rfind(function + " ", 0) == 0; }));
}

std::unique_ptr<TXPSRegion> smallRegion() {
    auto region = std::make_unique<TXPSRegion>();
    region->Title = "Au 4f";
    region->AxisBind = false; // kinetic energies
    region->EStart = 300;
    region->EEnd = 301;
    region->EStep = 0.25;
    region->EPass = 20;
    region->Dwell = 1;
    region->Sweeps = 2;
    region->Mode = "Medium Area";
    return region;
}

struct DriverRunResult {
    std::string error, status;
};

DriverRunResult measureWithDriver(TXPSRegion& region, TPhoibos& analyzer) {
    TDirectGuiThread gui;
    TAcqThread thread(region, {&analyzer, &gui});
    thread.start();
    thread.waitFor();
    DriverRunResult run;
    std::string status2;
    double energy = 0;
    thread.getState(run.error, run.status, status2, energy);
    return run;
}

TEST(WorkerWithVendorLibrary, FailuresEndAsFailuresKeepTheDataAndTheNextMeasurementWorks) {
    struct Case {
        const char* name;
        const char* function;
        int callFromNow; // which call of `function` after connecting fails (1 = the next one)
        int times;
        const char* error;
        bool someDataMeasured;
    };
    const Case cases[] = {
        // resumeStandBy switches the analyzer on first.
        {"connect", "Phoibos_SetDeviceState", 1, 1, "Can't switch on analyzer.\r\nFake failure 13", false},
        // Five exposures of one step fail in a row: the step is an error, the earlier steps stay.
        {"mid-sweep", "Phoibos_AquireAndGetData", 7, -1, "AquireAndGetData failed.\r\nFake failure 13", true},
        // Two switch-on calls, then the detector's stand-by call fails.
        {"stand-by", "Phoibos_SetDeviceState", 3, 1,
         "Can't switch detector to standby mode.\r\nFake failure 13", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriverScope scope;
        FakeModule sl2(ORDEXA_FAKE_SL2, "fake_");
        TPhoibos analyzer(ORDEXA_FAKE_SL2);
        analyzer.setRetryPause(std::chrono::milliseconds(1));
        analyzer.open();
        const int before = countOf(sl2.calls(), c.function);
        sl2.clearCalls();
        sl2.failAt(c.function, before + c.callFromNow, c.times);

        TExperimentFile doc;
        doc.Title = "Doc";
        auto* region = static_cast<TXPSRegion*>(doc.addChild(smallRegion()));
        const DriverRunResult failed = measureWithDriver(*region, analyzer);
        EXPECT_EQ(failed.error, c.error);
        EXPECT_EQ(failed.status, "Finished with error");

        // The analyzer was put to stand-by after the failure (the last switching calls turn it off).
        const auto calls = sl2.newCalls();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_THAT(calls, testing::Contains("Phoibos_SetDeviceState 1 0"));
        // Logged by the driver.
        const auto log = scope.logLines();
        EXPECT_THAT(log, testing::Contains(testing::HasSubstr(std::string("EXCEPTION EAnalyzerException: ") +
                                                              std::string(c.error).substr(0, 20))));

        // What was measured is in the region and survives a save and a load.
        if (c.someDataMeasured) {
            ASSERT_TRUE(region->AcqRec);
            ASSERT_GT(region->DispData.N(), 0);
            const auto file = scope.folder() / "kept.exp";
            doc.saveToTxtFile(file);
            auto loaded = std::make_unique<TExperimentFile>();
            loaded->loadFromTxtFile(file);
            auto* back = dynamic_cast<TXPSRegion*>(loaded->children().at(0).get());
            ASSERT_TRUE(back && back->AcqRec);
            EXPECT_EQ(back->AcqRec->Counts, region->AcqRec->Counts);
            EXPECT_EQ(back->DispData.Y, region->DispData.Y);
        } else {
            EXPECT_FALSE(region->AcqRec);
        }

        // The program can measure again with the same driver.
        sl2.failAt(c.function, 0, 0);
        const DriverRunResult again = measureWithDriver(*region, analyzer);
        EXPECT_EQ(again.error, "OK");
        EXPECT_EQ(again.status, "Finished");
        ASSERT_TRUE(region->AcqRec);
        EXPECT_EQ(region->DispData.N(), 5);
        EXPECT_EQ(region->AcqRec->SweepCount, 2u);
    }
}

} // namespace
} // namespace ordexa
