// The core context: what starting and finishing it does to folders, settings, side files, the
// custom-curve catalogue, the analyzer and the file readers, and that it puts everything back.
#include "context/CoreContext.h"

#include <gtest/gtest.h>

#include "TestHelpers.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "acquisition/Analyzer.h"
#include "acquisition/Instruments.h"
#include "acquisition/Manipulator.h"
#include "acquisition/Monochromator.h"
#include "data/Palettes.h"
#include "fitting/CurveCustom.h"
#include "support/Errors.h"
#include "support/TextLines.h"

namespace ordexa {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary root. folders() resolves the program folders from a made-up
// environment, with the executable folder at root/bin and the home, config and data folders under
// the same root, so no test touches the real user folders.
class CoreContextTest : public testing::Test {
protected:
    // The executable folder must exist, because the test without user folders writes its settings
    // file there.
    void SetUp() override { fs::create_directories(root_ / "bin"); }
    AppFolders folders() const {
        return resolveAppFolders(FolderEnvironment{root_ / "bin", (root_ / "home").string(),
                                                   (root_ / "cfg").string(), (root_ / "data").string()});
    }

    // temp_ is declared before root_, and members are initialized in declaration order, so root_
    // can be built from temp_'s path.
    test::TempFolder temp_{"core"};
    const fs::path root_ = temp_.path();
};

TEST_F(CoreContextTest, StartingBuildsTheRunsStateFromTheSettingsFolder) {
    const AppFolders f = folders();
    fs::create_directories(f.commonDir);
    fs::create_directories(f.configDir);
    // What start-up must clean away, and what it must read.
    writeFileAtomic(f.commonDir / "temp.url", "x");
    writeFileAtomic(f.commonDir / "temp.log", "x");
    writeFileAtomic(f.commonDir / "debug.log", "old run");
    writeFileAtomic(f.configDir / "defaults.ini", "[ordexa]\r\nlinearbackgroundavgcount=7\r\n");
    writeFileAtomic(f.configDir / "CustomCurves.ini", "CustomCurve MyGauss\r\na\r\ny = a*exp(-sqr(x))\r\n");
    const fs::path cwd = fs::current_path();
    // Saved so the last checks can show the destructor put the previous settings file back.
    const fs::path settingsBefore = settingsFile();
    {
        CoreContext core(f);
        // The settings file lives in nested vendor and program folders under the config folder
        // given to resolveAppFolders.
        EXPECT_EQ(settingsFile(), root_ / "cfg/Brindle/Ordexa/defaults.ini");
        // The global accessors return the context's own parts, not copies; the same pattern is
        // checked for the fit environment, formats and tree hooks below.
        EXPECT_EQ(&settingsStore(), &core.settings());
        EXPECT_EQ(ConfigDir(), f.configDir);
        EXPECT_EQ(CommonDir(), f.commonDir);
        EXPECT_EQ(LogDir(), f.commonDir);
        EXPECT_EQ(debugLogFile(), root_ / "data/Brindle/Ordexa/debug.log");
        EXPECT_FALSE(fs::exists(f.commonDir / "temp.url"));
        EXPECT_FALSE(fs::exists(f.commonDir / "temp.log"));
        // The debug log of an earlier run is removed at start-up.
        EXPECT_FALSE(fs::exists(f.commonDir / "debug.log"));
        // The catalogue comes from CustomCurves.ini of the settings folder, into the context's part.
        EXPECT_EQ(&fitEnvironment(), &core.fit());
        EXPECT_EQ(core.fit().customCurveNames, StringList{"MyGauss"});
        // The curve is found by "mygauss" although the catalogue names it MyGauss.
        ASSERT_TRUE(createCustomCurve("mygauss"));
        // The 7 comes from defaults.ini; without that file the value is 3, as the test of missing
        // files shows.
        EXPECT_EQ(core.fit().linearBackgroundAvgCount, 7);
        EXPECT_EQ(fs::current_path(), cwd); // the working folder is left alone
        EXPECT_EQ(standardPalettes().size(), 8u);
        // The instruments: the simulated analyzer, regions see it too.
        ASSERT_NE(analyzer(), nullptr);
        EXPECT_EQ(&formatRegistry(), &core.formats());
        EXPECT_EQ(&treeHooks(), &core.treeHooks());

        // Side files written during the run are deleted by finish.
        writeFileAtomic(tempUrlFile(), "written during the run");
        writeFileAtomic(tempLogFile(), "written during the run");
        core.finish();
        EXPECT_TRUE(core.fit().customCurveNames.empty());
        EXPECT_FALSE(fs::exists(tempUrlFile()));
        EXPECT_FALSE(fs::exists(tempLogFile()));
        EXPECT_EQ(analyzer(), nullptr);
        // The analyzer wrote its channel count back when it went.
        EXPECT_EQ(getDefault("Analyzer", "LastChannelCount", -1), 9);
        // A second finish must not fail; the destructor then runs on an already finished context
        // as well.
        core.finish(); // once is enough
    }
    // Everything current before is current again.
    EXPECT_EQ(settingsFile(), settingsBefore);
    // The config folder no longer points into this test's root, and the catalogue lookup finds
    // nothing.
    EXPECT_NE(ConfigDir(), f.configDir);
    EXPECT_EQ(createCustomCurve("mygauss"), nullptr);
}

TEST_F(CoreContextTest, ABatchRunLeavesTheWindowsSideFilesAlone) {
    const AppFolders f = folders();
    fs::create_directories(f.commonDir);
    for (const char* name : {"temp.url", "temp.log", "debug.log"})
        writeFileAtomic(f.commonDir / name, "the window's");
    {
        // In the batch role the folders and settings are resolved the same way. The three curves
        // are the demo catalogue written when none exists.
        CoreContext core(f, CoreRole::Batch);
        EXPECT_EQ(settingsFile(), root_ / "cfg/Brindle/Ordexa/defaults.ini");
        EXPECT_EQ(core.fit().customCurveNames.size(), 3u); // the same start otherwise
        core.finish();
    }
    // All three side files are still there after a batch run.
    for (const char* name : {"temp.url", "temp.log", "debug.log"})
        EXPECT_TRUE(fs::exists(f.commonDir / name)) << name;
}

TEST_F(CoreContextTest, TheInstrumentsStartFromTheSettingsAndAnUnreadMonochromatorKeepsItsValues) {
    const AppFolders f = folders();
    fs::create_directories(f.configDir);
    // Settings for the manipulator and the monochromator, which the instruments must pick up at
    // start-up.
    writeFileAtomic(f.configDir / "defaults.ini",
                    "[Manipulator]\r\nType=COM\r\nCOM=ttyUSB3\r\nCOMBAUD=9600\r\nSimulation=1\r\n"
                    "[Monochromator]\r\nhost=mono.lab\r\nport=20007\r\nenergy=400.5\r\npm=1000\r\npg=2000\r\n"
                    "cff=2.25\r\n");
    {
        CoreContext core(f, CoreRole::Batch);
        TManipulator* m = manipulator();
        ASSERT_NE(m, nullptr);
        EXPECT_FALSE(m->manualAxis());
        EXPECT_EQ(m->comport, "ttyUSB3");
        EXPECT_EQ(m->combaud, 9600);
        EXPECT_TRUE(m->simulation.load());
        // One azimuth move must already be in the log, read straight from disk before finish.
        m->MoveAz(12.5);
        // The move log is on disk at once, in the settings folder.
        const StringList log = readTextFileLines(ConfigDir() / "manipulator.log");
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find("(Pol=0,Az=12.5) >"), std::string::npos) << log[0];

        TMonochromator* mono = monochromator();
        ASSERT_NE(mono, nullptr);
        EXPECT_EQ(mono->host, "mono.lab");
        EXPECT_EQ(mono->port, 20007);
        EXPECT_DOUBLE_EQ(mono->energy.load(), 400.5);
        EXPECT_EQ(polarNotifier(), nullptr); // a batch run leaves the socket to the window
        core.finish();
        EXPECT_EQ(manipulator(), nullptr);
        EXPECT_EQ(monochromator(), nullptr);
        // Nothing was read from the monochromator in this run: the values of the last run stay.
        EXPECT_EQ(getDefault("Monochromator", "energy", 0.0), 400.5);
        EXPECT_EQ(getDefault("Monochromator", "pm", 0.0), 1000);
        EXPECT_EQ(getDefault("Monochromator", "pg", 0.0), 2000);
        EXPECT_EQ(getDefault("Monochromator", "cff", 0.0), 2.25);
    }
}

TEST_F(CoreContextTest, CreatesMissingFoldersAndWritesTheDemoCurvesWithoutFiles) {
    // Nothing is prepared here. The start creates both folders, writes a catalogue with three demo
    // curves, and reports no load error.
    CoreContext core(folders());
    EXPECT_TRUE(fs::is_directory(root_ / "cfg/Brindle/Ordexa"));
    EXPECT_TRUE(fs::is_directory(root_ / "data/Brindle/Ordexa"));
    EXPECT_EQ(core.fit().linearBackgroundAvgCount, 3);
    EXPECT_TRUE(fs::exists(root_ / "cfg/Brindle/Ordexa/CustomCurves.ini"));
    EXPECT_EQ(core.fit().customCurveNames, (StringList{"gauss", "gauss*sin", "poly3"}));
    EXPECT_EQ(core.fit().customCurvesLoadError, "");
}

TEST_F(CoreContextTest, WithoutAUserFolderTheSettingsGoBesideTheExecutable) {
    // With empty home, config and data values, the settings file and the log folder fall back to
    // the executable folder. The first setDefault creates the file there.
    const AppFolders f = resolveAppFolders(FolderEnvironment{root_ / "bin", {}, {}, {}});
    CoreContext core(f);
    EXPECT_EQ(settingsFile(), root_ / "bin/defaults.ini");
    setDefault("Ordexa", "Analyzer", "Simulation");
    EXPECT_TRUE(fs::exists(root_ / "bin/defaults.ini"));
    EXPECT_EQ(LogDir(), f.exeDir);
}

TEST_F(CoreContextTest, ResolvesTheFoldersFromTheProcessEnvironment) {
    // The real values of both variables are saved so they can be restored, or unset if they were
    // absent, once the test ends.
    const char* names[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME"};
    std::optional<std::string> saved[2];
    for (int i = 0; i < 2; ++i)
        if (const char* value = std::getenv(names[i]))
            saved[i] = value;
    ::setenv("XDG_CONFIG_HOME", (root_ / "xc").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root_ / "xd").c_str(), 1);
    {
        // The default constructor resolves the folders from the process environment. The resolved
        // folders carry a trailing separator.
        CoreContext core;
        EXPECT_EQ(ConfigDir().string(), (root_ / "xc/Brindle/Ordexa/").string());
        EXPECT_EQ(CommonDir().string(), (root_ / "xd/Brindle/Ordexa/").string());
        EXPECT_EQ(ExeDir(), withTrailingSeparator(executablePath().parent_path()));
        EXPECT_TRUE(fs::is_directory(ConfigDir()));
    }
    for (int i = 0; i < 2; ++i)
        saved[i] ? ::setenv(names[i], saved[i]->c_str(), 1) : ::unsetenv(names[i]);
}

TEST_F(CoreContextTest, AnUnreadableCatalogueStopsTheStartAndLeavesNothingInstalled) {
    const AppFolders f = folders();
    // A folder at the catalogue's path makes reading it fail. The constructor throws and leaves
    // the previous settings, config folder and analyzer untouched.
    fs::create_directories(f.configDir / "CustomCurves.ini"); // a folder where the file should be
    const fs::path settingsBefore = settingsFile();
    EXPECT_THROW(CoreContext core(f), EOrdexaError);
    EXPECT_EQ(settingsFile(), settingsBefore);
    EXPECT_NE(ConfigDir(), f.configDir);
    EXPECT_EQ(analyzer(), nullptr);
}

} // namespace
} // namespace ordexa
