/*
 * Tests TDldChannels, the delay-line detector wrapper, against a fake shared library, and TPhoibos
 * when the settings select a delay-line detector. The tests pin down which vendor calls open,
 * measurement, stand-by and close make and in what order. They also check how failed or short
 * exposures surface as EDetectorException and when a 1D calibration file overrides the configured
 * channel offsets. Each FakeModule loads the same library path the driver later opens, resets it
 * and reads its call log.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "FakeVendor.h"
#include "acquisition/PhoibosAnalyzer.h"
#include "support/Config.h"

namespace ordexa {
namespace {

using test::DriverScope;
using test::FakeModule;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using ::testing::StartsWith;

TEST(DldChannels, LoadsEntryPointsAndDescription) {
    // The fake is loaded and reset before the wrapper, so the call log holds only the wrapper's
    // calls.
    FakeModule dldFake(ORDEXA_FAKE_DLD, "fake_dld_");
    TDldChannels dld(ORDEXA_FAKE_DLD);
    EXPECT_EQ(dld.dllFileName(), std::filesystem::path(ORDEXA_FAKE_DLD));
    EXPECT_EQ(dld.info(), "Fake delay-line detector 1.0 \u00b5s");
    // The constructor calls _Dll_Info twice, first logged with null and then with 31.
    EXPECT_THAT(dldFake.calls(), ElementsAre("_Dll_Info null", "_Dll_Info 31"));

    // data starts as two 7s; Exposure resizes it to the five channels the fake reports.
    std::vector<std::uint32_t> data(2, 7);
    EXPECT_TRUE(dld.Exposure(250, data));
    EXPECT_EQ(dld.lastExposureCount(), 5);
    EXPECT_EQ(data, (std::vector<std::uint32_t>{510, 511, 512, 513, 514}));
    EXPECT_THAT(dldFake.calls(), Contains("_Dld_Exposure 250 5"));
}

TEST(DldChannels, MissingLibraryOrFunction) {
    try {
        TDldChannels dld("/nonexistent/DldChannels.so");
        FAIL() << "no error";
    } catch (const EDetectorException& e) {
        // The load error quotes the path and continues after CR LF.
        EXPECT_THAT(e.message(), StartsWith("Error loading library \"/nonexistent/DldChannels.so\"\r\n"));
    }
    try {
        TDldChannels dld(ORDEXA_FAKE_DLD_INCOMPLETE);
        FAIL() << "no error";
    } catch (const EDetectorException& e) {
        EXPECT_EQ(e.message(), "Error loading dll, function \"_Dld_Exposure\" not found");
    }
}

// SPECS is set to /tmp around one successful and one failing load. Both must leave the process's
// current directory as it was.
TEST(DldChannels, LoadingNeverChangesTheWorkingFolder) {
    const auto before = std::filesystem::current_path();
    ::setenv("SPECS", "/tmp", 1);
    { TDldChannels dld(ORDEXA_FAKE_DLD); }
    EXPECT_THROW(TDldChannels("DldChannels-not-here.so"), EDetectorException);
    ::unsetenv("SPECS");
    EXPECT_EQ(std::filesystem::current_path(), before);
}

class DelayLineTest : public ::testing::Test {
protected:
    // The fixture points DLD1DCalibrationFile at none.calib1d in the scope folder, and the fixture
    // never writes that file. So the configured offsets apply until writeCalibration replaces the
    // setting.
    DelayLineTest() {
        setDefault("Analyzer", "Detector", "dlSEGdetector"); // any letter case
        setDefault("Phoibos", "DLDLibrary", ORDEXA_FAKE_DLD);
        setDefault("Phoibos", "DLD1DCalibrationFile", (scope.folder() / "none.calib1d").string());
    }
    // Both call logs are marked after open, so a later newCalls() returns only what the test
    // itself triggers.
    std::unique_ptr<TPhoibos> opened() {
        auto phoibos = std::make_unique<TPhoibos>(ORDEXA_FAKE_SL2);
        phoibos->open();
        sl2.clearCalls();
        dld.clearCalls();
        return phoibos;
    }
    void writeCalibration(const std::string& text) {
        const auto file = scope.folder() / "phoibos.calib1d";
        // Binary mode keeps CR LF test text byte for byte.
        std::ofstream(file, std::ios::binary) << text;
        setDefault("Phoibos", "DLD1DCalibrationFile", file.string());
    }

    // Members are built in declaration order, so the settings scope exists before the fakes load
    // and is restored after they unload.
    DriverScope scope;
    FakeModule sl2{ORDEXA_FAKE_SL2, "fake_"};
    FakeModule dld{ORDEXA_FAKE_DLD, "fake_dld_"};
};

TEST_F(DelayLineTest, OpenSelectsTheDelayLinePath) {
    auto phoibos = std::make_unique<TPhoibos>(ORDEXA_FAKE_SL2);
    phoibos->open();
    EXPECT_EQ(phoibos->detector, TDetectorID::det_DLD1D);
    EXPECT_EQ(phoibos->channelCount, 5);
    ASSERT_NE(phoibos->dld, nullptr);
    const auto calls = sl2.calls();
    EXPECT_THAT(calls, Contains("Phoibos_Initialize Phoibos 150 (null)"));
    // On the delay-line path the channel list comes from the detector library, not from
    // Phoibos_ListDataChannels.
    EXPECT_THAT(calls, Not(Contains(StartsWith("Phoibos_ListDataChannels"))));
    // Stand-by touches only the analyzer in the library; the detector closes through its own.
    EXPECT_EQ(calls.back(), "Phoibos_SetDeviceState 0 0");
    EXPECT_THAT(dld.calls(), Contains("_Dld_Close"));
    const auto log = scope.logLines();
    EXPECT_THAT(log, Contains("Opening DLSEGDetector via fake_dld.so"));
    EXPECT_THAT(log, Contains("Detector channel count = 5"));
    EXPECT_THAT(log, Contains("Opening Phoibos 150"));
    ASSERT_EQ(phoibos->chDelta.size(), 5u);
    // -0.05 is the second of five offsets spread from -0.1 to 0.1.
    EXPECT_DOUBLE_EQ(phoibos->chDelta[1], -0.05);
}

TEST_F(DelayLineTest, MeasurementThroughTheDelayLineLibrary) {
    auto phoibos = opened();
    phoibos->resumeStandBy();
    phoibos->setRegionParameters(500, 500, 10, 100, 1500, "Low Angular Dispersion");
    EXPECT_EQ(phoibos->dwelltime, 100u);
    phoibos->setEnergy(500);
    std::vector<double> x, y;
    phoibos->acquire(x, y);
    phoibos->standBy();
    // resumeStandBy opens the detector and reads its channel count. acquire exposes for the dwell
    // (100) over five channels, and standBy closes the detector again.
    EXPECT_THAT(dld.newCalls(),
                ElementsAre("_Dld_Open", "_Dld_GetChannelCount", "_Dld_Exposure 100 5", "_Dld_Close"));
    EXPECT_THAT(sl2.newCalls(), ElementsAre("Phoibos_SetDeviceState 0 1", "Phoibos_GetDeviceState 0",
                                            "Phoibos_SetDeviceMode 0 16", "Phoibos_SetVoltage Econv 90 0",
                                            "Phoibos_SetVoltage Edet 1500 0", "Phoibos_SetVoltage Epass 10 1",
                                            "Phoibos_SetVoltage Ekin 500 1", "Phoibos_SetVoltage Ekin 500 1",
                                            "Phoibos_SetDeviceState 0 0"));
    // The counts are the fake's 510..514. The energies span 500 ± 10 * 0.1, i.e. 499 to 501.
    EXPECT_EQ(y, (std::vector<double>{510, 511, 512, 513, 514}));
    ASSERT_EQ(x.size(), 5u);
    EXPECT_DOUBLE_EQ(x[0], 499);
    EXPECT_DOUBLE_EQ(x[4], 501);

    phoibos->close();
    // close releases the detector, so a later standBy has no detector and throws.
    EXPECT_EQ(phoibos->dld, nullptr);
    EXPECT_THAT(sl2.newCalls(),
                ElementsAre("Phoibos_SetDeviceState 0 -1", "Phoibos_SetLocked 0", "Phoibos_Shutdown"));
    EXPECT_THROW(phoibos->standBy(), EDetectorException);
}

TEST_F(DelayLineTest, FailedOrShortExposureIsAnErrorNotCounts) {
    auto phoibos = opened();
    phoibos->setRegionParameters(500, 500, 10, 100, 1500, "Low Angular Dispersion");
    std::vector<double> x{1}, y{2};
    // An exposure result of "0" makes the call fail. y must keep its old content, so no partial
    // counts leak out.
    dld.configure("exposure", "0");
    EXPECT_THROW(phoibos->acquire(x, y), EDetectorException);
    EXPECT_EQ(y, std::vector<double>{2});
    dld.configure("exposure", "1");
    // With three of five channels returned, the short read is reported rather than padded.
    dld.configure("channels", "3");
    try {
        phoibos->acquire(x, y);
        FAIL() << "no error";
    } catch (const EDetectorException& e) {
        EXPECT_EQ(e.message(), "Exposure read 3 of 5 channels.");
    }
    EXPECT_EQ(y, std::vector<double>{2});
    EXPECT_THAT(scope.logLines(), Contains("EXCEPTION EDetectorException: Exposure failed."));
}

TEST_F(DelayLineTest, CalibrationTable) {
    struct Case {
        const char* text;
        std::vector<double> expected;
    };
    const std::vector<double> configured{-0.1, -0.05, 0, 0.05, 0.1};
    // In the first table, lines starting with "#" and trailing "#" remarks are skipped, and row 5
    // beyond the channel count is ignored. A one-column table or fewer rows than channels leaves
    // the configured offsets in place.
    const Case cases[] = {
        {"# channel offset\r\n0 -0.2\r\n1 -0.1 # left\r\n2 0\r\n3 0.1\r\n4 0.2\r\n5 0.3\r\n",
         {-0.2, -0.1, 0, 0.1, 0.2}},
        {"0\n1\n2\n3\n4\n", configured},              // one column
        {"0 -0.2\n1 -0.1\n2 0\n3 0.1\n", configured}, // fewer rows than channels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        writeCalibration(c.text);
        auto phoibos = opened();
        ASSERT_EQ(phoibos->chDelta.size(), 5u);
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_NEAR(phoibos->chDelta[i], c.expected[i], 1e-15) << i;
    }
}

TEST_F(DelayLineTest, MissingDelayLineLibraryFailsTheConnection) {
    setDefault("Phoibos", "DLDLibrary", "/nonexistent/DldChannels.so");
    TPhoibos phoibos(ORDEXA_FAKE_SL2);
    // A missing detector library fails open itself and is logged as an exception.
    EXPECT_THROW(phoibos.open(), EDetectorException);
    EXPECT_THAT(
        scope.logLines(),
        Contains("EXCEPTION EDetectorException: Error loading library \"/nonexistent/DldChannels.so\""));
}

} // namespace
} // namespace ordexa
