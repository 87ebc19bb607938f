/*
 * Tests TPhoibos against a fake vendor library that records each call by name and arguments and
 * can be set to fail at a chosen call. Each test builds or opens an analyzer, drives it, and then
 * checks three things: the exact call sequence the library saw, the message of any
 * EAnalyzerException, and the lines written to the log file that DriverScope points at. The tests
 * cover opening, the measurement cycle and closing, retried exposures, and argument checks made
 * before the library is called.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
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
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Each test gets a fresh driver scope and a fake library whose function names carry the "fake_"
// prefix.
class PhoibosTest : public ::testing::Test {
protected:
    DriverScope scope;
    FakeModule sl2{ORDEXA_FAKE_SL2, "fake_"};

    // Opens an analyzer and then forgets the calls made while opening, so that later checks of
    // calls() or newCalls() see only the calls the test itself caused.
    std::unique_ptr<TPhoibos> opened() {
        auto phoibos = std::make_unique<TPhoibos>(ORDEXA_FAKE_SL2);
        phoibos->open();
        sl2.clearCalls();
        return phoibos;
    }
};

// Turns a thrown EAnalyzerException into its message. An action that does not throw yields a fixed
// placeholder, so an equality check fails with readable text instead of passing silently. Any
// other exception type propagates.
std::string messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EAnalyzerException& e) {
        return e.message();
    }
    return "(no EAnalyzerException)";
}

// Covers load failures: a path that cannot be loaded, and a library that loads but lacks a
// required function. It also shows how the library path is resolved.
TEST(PhoibosLibrary, MissingLibraryOrFunctionIsAClearError) {
    DriverScope scope;
    try {
        TPhoibos phoibos("/nonexistent/folder/SL2_AD.so");
        FAIL() << "no error";
    } catch (const EAnalyzerException& e) {
        EXPECT_THAT(e.message(), StartsWith("Error loading library \"/nonexistent/folder/SL2_AD.so\"\r\n"));
    }
    // The incomplete fake library is missing Phoibos_Terminate, and the constructor reports it by
    // name.
    EXPECT_EQ(messageOf([] { TPhoibos phoibos(ORDEXA_FAKE_SL2_INCOMPLETE); }),
              "Error loading dll, function \"Phoibos_Terminate\" not found");

    // The library named in the settings; a bare name is looked for beside the program, never in the
    // working folder.
    setDefault("Phoibos", "AnalyzerLibrary", ORDEXA_FAKE_SL2);
    // The default constructor takes the library path from the Phoibos/AnalyzerLibrary setting set
    // just above.
    EXPECT_NO_THROW(TPhoibos{});
    // A bare file name is resolved against the executable's folder, while an absolute path is
    // returned unchanged.
    EXPECT_EQ(vendorLibraryPath("SL2_AD.so"), ExeDir() / "SL2_AD.so");
    EXPECT_EQ(vendorLibraryPath("/opt/specs/SL2_AD.so"), std::filesystem::path("/opt/specs/SL2_AD.so"));
}

// Construction alone, without open(), removes a stale log file and leaves the object unopened with
// no channels.
TEST_F(PhoibosTest, CreationDeletesTheOldLog) {
    { std::ofstream(scope.log()) << "old\r\n"; }
    TPhoibos phoibos(ORDEXA_FAKE_SL2);
    EXPECT_FALSE(std::filesystem::exists(scope.log()));
    EXPECT_FALSE(phoibos.isOpened);
    EXPECT_EQ(phoibos.channelCount, 0);
    EXPECT_EQ(phoibos.className(), "TPhoibos");
}

// In the expected sequence, analyzers are listed at index 0 until the second query ends the list,
// giving one name. Detectors take a third query, giving two names. Modes, voltages and data
// channels are each walked the same way, one past the last entry.
TEST_F(PhoibosTest, OpenWithTheMultiChannelDetector) {
    TPhoibos phoibos(ORDEXA_FAKE_SL2);
    phoibos.open();
    EXPECT_THAT(
        sl2.calls(),
        ElementsAre(
            "Phoibos_ListDevices 0 0", "Phoibos_ListDevices 0 1", "Phoibos_ListDevices 1 0",
            "Phoibos_ListDevices 1 1", "Phoibos_ListDevices 1 2", "Phoibos_Initialize Phoibos 150 MCD-9",
            "Phoibos_ListDeviceModes 0 0", "Phoibos_ListDeviceModes 0 1", "Phoibos_ListDeviceModes 0 2",
            "Phoibos_ListDeviceModes 0 3", "Phoibos_SetDeviceMode 0 16", "Phoibos_ListVoltages 0",
            "Phoibos_GetVoltagesRange Ekin", "Phoibos_ListVoltages 1", "Phoibos_GetVoltagesRange Epass",
            "Phoibos_ListVoltages 2", "Phoibos_GetVoltagesRange Edet", "Phoibos_ListVoltages 3",
            "Phoibos_GetVoltagesRange Econv", "Phoibos_ListVoltages 4", "Phoibos_ListDataChannels 0",
            "Phoibos_ListDataChannels 1", "Phoibos_SetDeviceState 1 0", "Phoibos_SetDeviceState 0 0"));
    EXPECT_TRUE(phoibos.isOpened);
    EXPECT_TRUE(phoibos.isStandBy);
    // The mode set while opening, 16, is the 0x10 of lens mode #0 in the log below.
    EXPECT_EQ(phoibos.detector, TDetectorID::det_MCD);
    EXPECT_EQ(phoibos.channelCount, 9);
    EXPECT_EQ(phoibos.chanId, 7u);
    EXPECT_EQ(phoibos.WF, 4.5);
    // Nine channel offsets spread evenly from -0.1 to 0.1, which is 0.025 apart.
    ASSERT_EQ(phoibos.chDelta.size(), 9u);
    EXPECT_DOUBLE_EQ(phoibos.chDelta[0], -0.1);
    EXPECT_DOUBLE_EQ(phoibos.chDelta[8], 0.1);
    EXPECT_THAT(phoibos.analList, ElementsAre("Phoibos 150"));
    EXPECT_THAT(phoibos.detList, ElementsAre("MCD-9", "DLSEGDetector"));
    EXPECT_THAT(phoibos.voltageList, ElementsAre("Ekin", "Epass", "Edet", "Econv"));
    EXPECT_THAT(phoibos.deviceLensModes(),
                ElementsAre("Low Angular Dispersion", "Medium Area", "High Magnification"));
    // Opening also stores the lens mode names into the configuration.
    EXPECT_EQ(getDefault("Phoibos", "LensModeCount", 0), 3);
    EXPECT_EQ(getDefault("Phoibos", "LensMode2Name", ""), "High Magnification");

    EXPECT_THAT(scope.logLines(),
                ElementsAre("PHOIBOS CONNECTING", "Analyzer #0: Phoibos 150", "Detector #0: MCD-9",
                            "Detector #1: DLSEGDetector", "Opening Phoibos 150 + MCD-9", "Opened", "",
                            "LensMode #0 (0x10): Low Angular Dispersion", "LensMode #1 (0x11): Medium Area",
                            "LensMode #2 (0x12): High Magnification", "Voltage #0: Ekin (0..3500.5)",
                            "Voltage #1: Epass (0..3500.5)", "Voltage #2: Edet (0..3500.5)",
                            "Voltage #3: Econv (0..3500.5)", "DataChannel #7: Counts [9 x 1]",
                            "Detector channel count = 9", "PHOIBOS CONNECTED"));
}

// With a 128x64 data channel, the region of interest is read and then set, and the channel count
// is taken from the first dimension.
TEST_F(PhoibosTest, TwoDimensionalChannelGetsItsRegionOfInterest) {
    sl2.configure("dims", "128x64");
    setDefault("XPSRegion", "WF", "4.25");
    auto phoibos = std::make_unique<TPhoibos>(ORDEXA_FAKE_SL2);
    phoibos->open();
    EXPECT_THAT(sl2.calls(), testing::IsSupersetOf({"Phoibos_GetChannelMaxROI 7", "Phoibos_GetChannelROI 7",
                                                    "Phoibos_SetChannelROI 7 0 0 0 100"}));
    EXPECT_EQ(phoibos->channelCount, 128);
    // A work function in the XPSRegion settings replaces the 4.5 seen in the plain open test.
    EXPECT_EQ(phoibos->WF, 4.25);
    const auto log = scope.logLines();
    EXPECT_THAT(log, Contains("  maxROI: (0..127) x (0..63)"));
    EXPECT_THAT(log, Contains("     ROI: (0..127) x (0..63)"));
    EXPECT_THAT(log, Contains("     ROI: set ok"));
}

// Follows one full cycle: resume from standby, set region parameters, move the energy, acquire,
// return to standby, and close.
TEST_F(PhoibosTest, MeasurementCallsInOrder) {
    auto phoibos = opened();
    phoibos->resumeStandBy();
    EXPECT_FALSE(phoibos->isStandBy);
    // The lens mode name is matched ignoring case but stored as given. The dwell of 100 becomes
    // 100000 in the acquire call.
    phoibos->setRegionParameters(300, 300, 20, 100, 1500, "medium AREA"); // names match in any case
    EXPECT_EQ(phoibos->dwelltime, 100000u);
    EXPECT_EQ(phoibos->lastMode, "medium AREA");
    phoibos->setEnergy(301.5);
    EXPECT_EQ(phoibos->getEnergy(), 301.5);
    std::vector<double> x, y;
    phoibos->acquire(x, y);
    phoibos->standBy();
    EXPECT_TRUE(phoibos->isStandBy);
    // Switching on goes analyzer first (device 0), then detector (device 1), each confirmed with
    // GetDeviceState. Standby goes in the reverse order. Medium Area is mode 0x11, hence 17.
    // Voltages are set in the order Econv, Edet, Epass, Ekin.
    EXPECT_THAT(sl2.newCalls(),
                ElementsAre("Phoibos_SetDeviceState 0 1", "Phoibos_GetDeviceState 0",
                            "Phoibos_SetDeviceState 1 1", "Phoibos_GetDeviceState 1",
                            "Phoibos_SetDeviceMode 0 17", "Phoibos_SetVoltage Econv 90 0",
                            "Phoibos_SetVoltage Edet 1500 0", "Phoibos_SetVoltage Epass 20 1",
                            "Phoibos_SetVoltage Ekin 300 1", "Phoibos_SetVoltage Ekin 301.5 1",
                            "Phoibos_GetVoltage Ekin", "Phoibos_AquireAndGetData 100000 7 0",
                            "Phoibos_SetDeviceState 1 0", "Phoibos_SetDeviceState 0 0"));
    ASSERT_EQ(x.size(), 9u);
    ASSERT_EQ(y.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(y[i], 1000.0 + static_cast<double>(i));
        // Each x is the energy plus the pass energy times the channel offset. For i=0: 301.5 + 20
        // * -0.1 = 299.5. For i=8: 301.5 + 20 * 0.1 = 303.5.
        EXPECT_NEAR(x[i], 301.5 + 20 * (-0.1 + 0.025 * static_cast<double>(i)), 1e-12);
    }

    // close() switches off detector then analyzer, unlocks, and shuts down. It is followed by a
    // parameter call on the closed object.
    phoibos->close();
    EXPECT_FALSE(phoibos->isOpened);
    EXPECT_THAT(sl2.newCalls(), ElementsAre("Phoibos_SetDeviceState 1 -1", "Phoibos_SetDeviceState 0 -1",
                                            "Phoibos_SetLocked 0", "Phoibos_Shutdown"));

    // Without the energy range; no kinetic energy is set then.
    phoibos->setRegionParameters(10, 50, 1400, "High Magnification");
    EXPECT_EQ(phoibos->dwelltime, 50000u);
    EXPECT_THAT(sl2.newCalls(),
                ElementsAre("Phoibos_SetDeviceMode 0 18", "Phoibos_SetVoltage Econv 90 0",
                            "Phoibos_SetVoltage Edet 1400 0", "Phoibos_SetVoltage Epass 10 1"));
}

// Failures while connecting: the message is the fixed text, a line break and the library's text;
// the exception is logged; the object stays usable and a second attempt connects.
TEST_F(PhoibosTest, FailuresWhileOpening) {
    // Each case makes the nth call of one function fail. The call count is restarted by a
    // FakeModule created after the analyzer is constructed.
    struct Case {
        const char* function;
        int call;
        const char* message;
    };
    // ListDevices call 3 is "1 0", the first detector query, so failing it reports the detector
    // rather than the analyzer.
    const Case cases[] = {
        {"Phoibos_ListDevices", 1, "No analyzer device found.\r\nFake failure 13"},
        {"Phoibos_ListDevices", 3, "No detector device found.\r\nFake failure 13"},
        {"Phoibos_Initialize", 1, "Initialization failed.\r\nFake failure 13"},
        {"Phoibos_ListDeviceModes", 1, "No device modes found.\r\nFake failure 13"},
        {"Phoibos_SetDeviceMode", 1, "SetDeviceMode failed.\r\nFake failure 13"},
        {"Phoibos_ListVoltages", 1, "No voltages found.\r\nFake failure 13"},
        {"Phoibos_ListDataChannels", 1, "No data channels found.\r\nFake failure 13"},
        {"Phoibos_SetDeviceState", 1, "Can't switch detector to standby mode.\r\nFake failure 13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        auto phoibos = std::make_unique<TPhoibos>(ORDEXA_FAKE_SL2);
        FakeModule fresh(ORDEXA_FAKE_SL2, "fake_");
        fresh.failAt(c.function, c.call);
        EXPECT_EQ(messageOf([&] { phoibos->open(); }), c.message);
        EXPECT_FALSE(phoibos->isOpened);
        const auto log = scope.logLines();
        // Only the text before the line break is logged with the EXCEPTION prefix. The library's
        // text follows as the last log line.
        const std::string first = std::string(c.message).substr(0, std::string(c.message).find('\r'));
        EXPECT_THAT(log, Contains("EXCEPTION EAnalyzerException: " + first));
        EXPECT_EQ(log.back(), "Fake failure 13");
        // The failure was set for one numbered call that has already passed, so a second open() on
        // the same object connects.
        EXPECT_NO_THROW(phoibos->open());
        EXPECT_TRUE(phoibos->isOpened);
    }
}

// An empty analyzer list fails the connection with the same message as a failed listing call.
TEST_F(PhoibosTest, NoListedAnalyzerFailsTheConnection) {
    sl2.configure("analyzers", "");
    TPhoibos phoibos(ORDEXA_FAKE_SL2);
    EXPECT_EQ(messageOf([&] { phoibos.open(); }), "No analyzer device found.\r\nFake failure 13");
    EXPECT_THAT(scope.logLines(), Contains("EXCEPTION EAnalyzerException: No analyzer device found."));
}

// The configured analyzer and detector names are passed to Phoibos_Initialize instead of the
// listed ones.
TEST_F(PhoibosTest, ConfiguredDeviceNamesAreUsed) {
    setDefault("Analyzer", "Analyzer", "Phoibos 100");
    setDefault("Analyzer", "Detector", "Other MCD");
    TPhoibos phoibos(ORDEXA_FAKE_SL2);
    phoibos.open();
    EXPECT_THAT(sl2.calls(), Contains("Phoibos_Initialize Phoibos 100 Other MCD"));
}

TEST_F(PhoibosTest, DeviceNamesAreBoundedByTheBuffer) {
    // The library fills the whole 60-byte buffer without a terminator.
    sl2.configure("longName", "200");
    TPhoibos phoibos(ORDEXA_FAKE_SL2);
    phoibos.open();
    ASSERT_EQ(phoibos.analList.size(), 1u);
    EXPECT_EQ(phoibos.analList[0], std::string(60, 'A'));
}

// The first two exposures fail and the third succeeds, which makes three library calls. With the
// default retry pause, the two retries take at least 400 ms in total.
TEST_F(PhoibosTest, ExposureRetriesThenSucceeds) {
    auto phoibos = opened();
    phoibos->setRegionParameters(300, 300, 20, 100, 1500, "Medium Area");
    phoibos->setEnergy(300);
    sl2.clearCalls();
    sl2.failAt("Phoibos_AquireAndGetData", 1, 2);
    std::vector<double> x, y;
    const auto start = std::chrono::steady_clock::now();
    phoibos->acquire(x, y);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    EXPECT_EQ(sl2.newCalls().size(), 3u);
    ASSERT_EQ(y.size(), 9u);
    // The counts of the successful attempt, not what the failed ones left in the buffer.
    EXPECT_EQ(y[0], 1000);
    EXPECT_EQ(y[8], 1008);
}

// With the retry pause shortened to 1 ms, every exposure fails. Five attempts are made before the
// error, and the caller's vectors are left as they were.
TEST_F(PhoibosTest, FiveFailedExposuresAreAnErrorAndDeliverNoCounts) {
    auto phoibos = opened();
    phoibos->setRetryPause(std::chrono::milliseconds(1));
    phoibos->setRegionParameters(300, 300, 20, 100, 1500, "Medium Area");
    sl2.clearCalls();
    sl2.failAt("Phoibos_AquireAndGetData", 1, -1);
    std::vector<double> x{1, 2}, y{3, 4};
    EXPECT_EQ(messageOf([&] { phoibos->acquire(x, y); }), "AquireAndGetData failed.\r\nFake failure 13");
    EXPECT_EQ(sl2.newCalls().size(), 5u);
    EXPECT_EQ(x, (std::vector<double>{1, 2}));
    EXPECT_EQ(y, (std::vector<double>{3, 4}));
    EXPECT_THAT(scope.logLines(), Contains("EXCEPTION EAnalyzerException: AquireAndGetData failed."));
}

// Switching and parameter failures: each its own message with the library's text, each logged.
TEST_F(PhoibosTest, FailuresWhileSwitchingAndSetting) {
    struct Case {
        const char* function;
        int call;
        std::function<void(TPhoibos&)> action;
        const char* message;
    };
    const Case cases[] = {
        {"Phoibos_SetDeviceState", 1, [](TPhoibos& p) { p.standBy(); },
         "Can't switch detector to standby mode.\r\nFake failure 13"},
        {"Phoibos_SetDeviceState", 2, [](TPhoibos& p) { p.standBy(); },
         "Can't switch analyzer to standby mode.\r\nFake failure 13"},
        {"Phoibos_SetDeviceState", 1, [](TPhoibos& p) { p.resumeStandBy(); },
         "Can't switch on analyzer.\r\nFake failure 13"},
        {"Phoibos_GetDeviceState", 1, [](TPhoibos& p) { p.resumeStandBy(); },
         "Analyzer is not on.\r\nFake failure 13"},
        {"Phoibos_SetDeviceState", 2, [](TPhoibos& p) { p.resumeStandBy(); },
         "Can't switch on detector.\r\nFake failure 13"},
        {"Phoibos_GetDeviceState", 2, [](TPhoibos& p) { p.resumeStandBy(); },
         "Detector is not on.\r\nFake failure 13"},
        {"Phoibos_SetDeviceState", 1, [](TPhoibos& p) { p.close(); },
         "Can't switch off detector.\r\nFake failure 13"},
        {"Phoibos_SetDeviceState", 2, [](TPhoibos& p) { p.close(); },
         "Can't switch off analyzer.\r\nFake failure 13"},
        {"Phoibos_SetLocked", 1, [](TPhoibos& p) { p.close(); }, "Can't unlock device.\r\nFake failure 13"},
        {"Phoibos_SetDeviceMode", 1,
         [](TPhoibos& p) { p.setRegionParameters(300, 300, 20, 100, 1500, "Medium Area"); },
         "SetDeviceMode failed.\r\nFake failure 13"},
        {"Phoibos_SetVoltage", 1,
         [](TPhoibos& p) { p.setRegionParameters(300, 300, 20, 100, 1500, "Medium Area"); },
         "SetVoltage Econv failed.\r\nFake failure 13"},
        {"Phoibos_SetVoltage", 2,
         [](TPhoibos& p) { p.setRegionParameters(300, 300, 20, 100, 1500, "Medium Area"); },
         "SetVoltage Edet failed.\r\nFake failure 13"},
        {"Phoibos_SetVoltage", 3,
         [](TPhoibos& p) { p.setRegionParameters(300, 300, 20, 100, 1500, "Medium Area"); },
         "SetVoltage Epass failed.\r\nFake failure 13"},
        {"Phoibos_SetVoltage", 4,
         [](TPhoibos& p) { p.setRegionParameters(300, 300, 20, 100, 1500, "Medium Area"); },
         "SetVoltage Ekin failed.\r\nFake failure 13"},
        {"Phoibos_SetVoltage", 1, [](TPhoibos& p) { p.setEnergy(400); },
         "SetVoltage Ekin failed.\r\nFake failure 13"},
        {"Phoibos_GetVoltage", 1, [](TPhoibos& p) { p.getEnergy(); },
         "GetVoltage Ekin failed.\r\nFake failure 13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto phoibos = opened();
        FakeModule counted(ORDEXA_FAKE_SL2, "fake_"); // counts the calls from here on
        counted.failAt(c.function, c.call);
        EXPECT_EQ(messageOf([&] { c.action(*phoibos); }), c.message);
        const std::string first = std::string(c.message).substr(0, std::string(c.message).find('\r'));
        EXPECT_THAT(scope.logLines(), Contains("EXCEPTION EAnalyzerException: " + first));
    }
}

// The fake reports the analyzer still off after switching on. The library's text is then "No
// error", and the object stays in standby.
TEST_F(PhoibosTest, AnalyzerReportedOffAfterSwitchingOn) {
    auto phoibos = opened();
    sl2.configure("stateAfterOn", "0");
    EXPECT_EQ(messageOf([&] { phoibos->resumeStandBy(); }), "Analyzer is not on.\r\nNo error");
    EXPECT_TRUE(phoibos->isStandBy);
}

// Energies below 1 eV are refused without any library call. NaN is refused too, while exactly 1
// passes.
TEST_F(PhoibosTest, EnergyBelowOneVoltIsRefusedBeforeTheDevice) {
    auto phoibos = opened();
    EXPECT_EQ(messageOf([&] { phoibos->setEnergy(0.5); }), "Error: Ekin<1 (=0.5eV)");
    EXPECT_EQ(messageOf([&] { phoibos->setEnergy(std::nan("")); }), "Error: Ekin<1 (=NANeV)");
    EXPECT_TRUE(sl2.newCalls().empty());
    EXPECT_NO_THROW(phoibos->setEnergy(1));
}

// An unknown lens mode, and a dwell that is negative or too large, are each rejected before the
// library is reached.
TEST_F(PhoibosTest, UnknownLensModeAndDwellOutOfRange) {
    auto phoibos = opened();
    EXPECT_EQ(messageOf([&] { phoibos->setRegionParameters(20, 100, 1500, "Wide Angle"); }),
              "Lens Mode not found: Wide Angle");
    EXPECT_THAT(messageOf([&] { phoibos->setRegionParameters(20, 1e10, 1500, "Medium Area"); }),
                StartsWith("Dwell time out of range"));
    EXPECT_THAT(messageOf([&] { phoibos->setRegionParameters(20, -1, 1500, "Medium Area"); }),
                StartsWith("Dwell time out of range"));
    EXPECT_TRUE(sl2.newCalls().empty());
}

// The analyzer is installed as the current one so that AnalyzerLensModeNames reads the connected
// device's modes. It is cleared again afterwards so later tests do not see it.
TEST_F(PhoibosTest, LensModeNamesComeFromTheConnectedDevice) {
    setAnalyzer(opened());
    std::vector<std::string> names;
    AnalyzerLensModeNames(names);
    EXPECT_THAT(names, ElementsAre("Low Angular Dispersion", "Medium Area", "High Magnification"));
    setAnalyzer(nullptr);
}

} // namespace
} // namespace ordexa
