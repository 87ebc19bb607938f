// ordexa-cli plugins: the installed filter plug-in and the user's plug-ins, a broken one as an
// error line; nothing from the working folder.
#include <gtest/gtest.h>

#include "CliTestHelpers.h"
#include "FakeVendorLibraries.h"
#include "TestHelpers.h"

#include <filesystem>

namespace ordexa {
namespace {

// The home folder gets a user plug-in folder with a good and a broken fake, and a working folder
// holding plug-ins that must not be listed.
TEST(CliPlugins, ListsInstalledAndUserPluginsLineByLine) {
    test::TempFolder home("cli-plugins");
    const auto userFolder = home / "data" / "Brindle" / "Ordexa" / "plugins";
    std::filesystem::create_directories(userFolder);
    std::filesystem::create_directories(home / "work" / "plugins");
    const std::string fakes = ORDEXA_FAKE_PLUGIN_DIR;
    std::filesystem::copy_file(fakes + "/fake_plugin.so", userFolder / "fake_plugin.so");
    std::filesystem::copy_file(fakes + "/fake_plugin_no_id.so", userFolder / "fake_plugin_no_id.so");
    // Where the working folder is, plug-ins are not looked for.
    std::filesystem::copy_file(fakes + "/fake_plugin.so", home / "work" / "plugins" / "waves_2D.so");
    std::filesystem::copy_file(fakes + "/fake_plugin.so", home / "work" / "fake_here.so");

    // `cd` makes work the current folder, XDG_DATA_HOME points the user folder into home, and 2>&1
    // puts any errors into r.out.
    const auto r = test::runCommandLine("cd '" + (home / "work").string() + "' && XDG_DATA_HOME='" +
                                        (home / "data").string() + "' '" + test::cliProgram() + "' plugins 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string installed = std::filesystem::canonical(ORDEXA_WAVES_2D_PLUGIN).string();
    const std::string& out = r.out;
    EXPECT_NE(out.find("\twaves_2D\t2-D wave filters\t"), std::string::npos) << out;
    EXPECT_NE(out.find("function\tOperation\tSmooth2D\t"), std::string::npos);
    // Parameter lines are tab-separated: kind, function type, function, name, type, direction,
    // default, description.
    EXPECT_NE(out.find("parameter\tOperation\tSmooth2D\tsource\tWave2d\tIN\t\tThe 2-D wave to filter\n"),
              std::string::npos);
    EXPECT_NE(out.find("parameter\tOperation\tLocalEqualization2D\thow\tInteger\tIN\t0\t"), std::string::npos);
    EXPECT_NE(out.find("plugin\t" + (userFolder / "fake_plugin.so").string() + "\tfake\tFake plug-in\t\n"),
              std::string::npos);
    EXPECT_NE(out.find("parameter\tOperation\tMissing\ttext\tString\tIN+OUT\tseven\t\n"), std::string::npos);
    // A library without an id becomes an error line with its path, and the command still exits 0.
    EXPECT_NE(out.find("error\t" + (userFolder / "fake_plugin_no_id.so").string() + "\tNot Ordexa Plugin Library\n"),
              std::string::npos);
    EXPECT_EQ(out.find("fake_here"), std::string::npos);
    // No path under the working folder appears at all.
    EXPECT_EQ(out.find((home / "work").string()), std::string::npos);
    // The installed folder comes first.
    EXPECT_LT(out.find("waves_2D"), out.find("fake_plugin.so"));
}

} // namespace
} // namespace ordexa
