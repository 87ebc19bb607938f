#include "data/Startup.h"

#include <gtest/gtest.h>

#include "TestHelpers.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/Palettes.h"
#include "fitting/FitEnvironment.h"
#include "support/Config.h"
#include "support/TextLines.h"

namespace ordexa {
namespace {

namespace fs = std::filesystem;

class StartupTest : public testing::Test {
protected:
    void SetUp() override {
        savedFolders_ = appFolders();
        savedSettings_ = settingsFile();
        savedCwd_ = fs::current_path();
        fs::create_directories(root_ / "bin");
        env_ = FolderEnvironment{root_ / "bin", (root_ / "home").string(), (root_ / "cfg").string(),
                                 (root_ / "data").string()};
    }
    void TearDown() override {
        for (int slot = 0; slot < instrumentSlotCount; ++slot)
            registerInstrumentStep(static_cast<InstrumentSlot>(slot), {}, {});
        setAppFolders(savedFolders_);
        setSettingsFile(savedSettings_);
    }
    void registerRecordingSteps() {
        const char* names[] = {"manipulator", "monochromator", "acqTimer", "analyzer"};
        // Registered out of order on purpose: the slot decides the order, not the registration.
        for (int slot : {3, 1, 0, 2}) {
            const std::string name = names[slot];
            registerInstrumentStep(
                static_cast<InstrumentSlot>(slot), [this, name] { events_.push_back("create " + name); },
                [this, name] { events_.push_back("free " + name); });
        }
    }

    test::TempFolder temp_{"startup"};
    const fs::path root_ = temp_.path();
    FolderEnvironment env_;
    AppFolders savedFolders_;
    fs::path savedSettings_;
    fs::path savedCwd_;
    std::vector<std::string> events_;
};

TEST_F(StartupTest, InitAndFinalizeRunInTheFixedOrder) {
    const AppFolders folders = resolveAppFolders(env_);
    // What start-up must clean away, and settings it must read.
    fs::create_directories(folders.commonDir);
    fs::create_directories(folders.configDir);
    writeFileAtomic(folders.commonDir / "temp.url", "x");
    writeFileAtomic(folders.commonDir / "temp.log", "x");
    writeFileAtomic(folders.commonDir / "debug.log", "old run");
    writeFileAtomic(folders.configDir / "defaults.ini", "[ordexa]\r\nlinearbackgroundavgcount=7\r\n");
    writeFileAtomic(folders.configDir / "CustomCurves.ini", "CustomCurve MyGauss\r\na\r\ny = a*exp(-sqr(x))\r\n");
    registerRecordingSteps();

    dataInit(folders);
    EXPECT_EQ(settingsFile(), root_ / "cfg/Brindle/Ordexa/defaults.ini");
    EXPECT_EQ(ConfigDir(), folders.configDir);
    EXPECT_EQ(CommonDir(), folders.commonDir);
    EXPECT_EQ(LogDir(), folders.commonDir);
    EXPECT_EQ(debugLogFile(), root_ / "data/Brindle/Ordexa/debug.log");
    EXPECT_FALSE(fs::exists(folders.commonDir / "temp.url"));
    EXPECT_FALSE(fs::exists(folders.commonDir / "temp.log"));
    EXPECT_FALSE(fs::exists(folders.commonDir / "debug.log"));
    // The catalogue comes from CustomCurves.ini of the settings folder.
    EXPECT_EQ(fitEnvironment().customCurveNames, StringList{"MyGauss"});
    EXPECT_EQ(fitEnvironment().customCurveTexts, StringList{"CustomCurve MyGauss\r\na\r\ny = a*exp(-sqr(x))\r\n"});
    EXPECT_EQ(fitEnvironment().linearBackgroundAvgCount, 7);
    EXPECT_EQ(fs::current_path(), savedCwd_); // the working folder is left alone
    EXPECT_EQ(standardPalettes().size(), 8u);

    writeFileAtomic(tempUrlFile(), "written during the run");
    writeFileAtomic(tempLogFile(), "written during the run");
    dataFinalize();
    EXPECT_TRUE(fitEnvironment().customCurveNames.empty());
    EXPECT_TRUE(fitEnvironment().customCurveTexts.empty());
    EXPECT_FALSE(fs::exists(tempUrlFile()));
    EXPECT_FALSE(fs::exists(tempLogFile()));
    const std::vector<std::string> expected{
        "create manipulator", "create monochromator", "create acqTimer", "create analyzer",
        "free manipulator",   "free monochromator",   "free acqTimer",   "free analyzer"};
    EXPECT_EQ(events_, expected);
}

TEST_F(StartupTest, CreatesMissingFoldersAndUsesDefaultsWithoutASettingsFile) {
    const AppFolders folders = resolveAppFolders(env_);
    dataInit(folders);
    EXPECT_TRUE(fs::is_directory(root_ / "cfg/Brindle/Ordexa"));
    EXPECT_TRUE(fs::is_directory(root_ / "data/Brindle/Ordexa"));
    EXPECT_EQ(fitEnvironment().linearBackgroundAvgCount, 3);
    // Without a catalogue file the demo definitions are written and read.
    EXPECT_TRUE(fs::exists(root_ / "cfg/Brindle/Ordexa/CustomCurves.ini"));
    EXPECT_EQ(fitEnvironment().customCurveNames, (StringList{"gauss", "gauss*sin", "poly3"}));
    dataFinalize();
}

TEST_F(StartupTest, WithoutAUserFolderTheSettingsGoBesideTheExecutable) {
    const AppFolders folders = resolveAppFolders(FolderEnvironment{root_ / "bin", {}, {}, {}});
    dataInit(folders);
    EXPECT_EQ(settingsFile(), root_ / "bin/defaults.ini");
    setDefault("Ordexa", "Analyzer", "Simulation");
    EXPECT_TRUE(fs::exists(root_ / "bin/defaults.ini"));
    EXPECT_EQ(LogDir(), folders.exeDir);
    dataFinalize();
}

TEST_F(StartupTest, ResolvesTheFoldersFromTheProcessEnvironment) {
    const char* names[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME"};
    std::optional<std::string> saved[2];
    for (int i = 0; i < 2; ++i)
        if (const char* value = std::getenv(names[i]))
            saved[i] = value;
    ::setenv("XDG_CONFIG_HOME", (root_ / "xc").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root_ / "xd").c_str(), 1);
    dataInit();
    EXPECT_EQ(ConfigDir().string(), (root_ / "xc/Brindle/Ordexa/").string());
    EXPECT_EQ(CommonDir().string(), (root_ / "xd/Brindle/Ordexa/").string());
    EXPECT_EQ(ExeDir(), withTrailingSeparator(executablePath().parent_path()));
    EXPECT_TRUE(fs::is_directory(ConfigDir()));
    dataFinalize();
    for (int i = 0; i < 2; ++i)
        saved[i] ? ::setenv(names[i], saved[i]->c_str(), 1) : ::unsetenv(names[i]);
}

TEST_F(StartupTest, FinalizeFreesEveryStartedInstrumentEvenIfOneFails) {
    registerRecordingSteps();
    registerInstrumentStep(
        InstrumentSlot::Monochromator, [this] { events_.push_back("create monochromator"); },
        [] { throw std::runtime_error("cannot store the grating position"); });
    registerInstrumentStep(InstrumentSlot::AcqTimer, {}, {}); // not wired in yet
    dataInit(resolveAppFolders(env_));
    EXPECT_THROW(dataFinalize(), std::runtime_error);
    const std::vector<std::string> expected{"create manipulator", "create monochromator", "create analyzer",
                                            "free manipulator", "free analyzer"};
    EXPECT_EQ(events_, expected);
    events_.clear();
    dataFinalize(); // nothing left to free
    EXPECT_TRUE(events_.empty());
}

TEST_F(StartupTest, ManipulatorTypeMsbInAnyCaseSelectsTheManualAxisOne) {
    dataInit(resolveAppFolders(env_));
    struct Case {
        const char* stored; // nullptr: key absent
        bool manualAxis;
    };
    for (const Case& c : {Case{nullptr, true}, Case{"Msb", true}, Case{"MSB", true}, Case{"msb", true},
                          Case{"", false}, Case{"Serial", false}, Case{"msb2", false}}) {
        writeFileAtomic(settingsFile(), c.stored ? "[Manipulator]\r\nType=" + std::string(c.stored) + "\r\n"
                                                 : std::string("[Other]\r\n"));
        const ManipulatorSettings settings = readManipulatorSettings();
        EXPECT_EQ(settings.manualAxis, c.manualAxis) << (c.stored ? c.stored : "(absent)");
        if (!settings.manualAxis) {
            EXPECT_EQ(settings.comPort, "COM1");
            EXPECT_EQ(settings.baudRate, 57600);
        }
        EXPECT_FALSE(settings.simulation);
    }
    writeFileAtomic(settingsFile(),
                    "[manipulator]\r\ntype=x\r\ncom=/dev/ttyUSB0\r\ncombaud=9600\r\nsimulation=T\r\n");
    const ManipulatorSettings serial = readManipulatorSettings();
    EXPECT_FALSE(serial.manualAxis);
    EXPECT_EQ(serial.comPort, "/dev/ttyUSB0");
    EXPECT_EQ(serial.baudRate, 9600);
    EXPECT_TRUE(serial.simulation);

    const MonochromatorSettings mono = readMonochromatorSettings();
    EXPECT_EQ(mono.host, "localhost");
    EXPECT_EQ(mono.port, 20005);
    EXPECT_EQ(mono.baudRate, 9600);
    dataFinalize();
}

} // namespace
} // namespace ordexa
