/*
 * Tests how the program's folders are derived from a FolderEnvironment holding the program folder,
 * the home folder and the two XDG variables, each of which may be absent. A table of environments
 * fixes the precedence: an absolute XDG value wins, and an empty or relative one is ignored in
 * favour of the home-based default. When no usable value is left, the folder falls back to the
 * program folder, and the resolved flags tell that case apart. Further checks cover the trailing
 * separators that every folder must keep, creation with missing parents, and the process-wide
 * folders that are swapped in for a test and restored afterwards.
 */
#include "support/AppFolders.h"

#include <gtest/gtest.h>

#include "TestHelpers.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace ordexa {
namespace {

namespace fs = std::filesystem;

// Checks the string form, so an empty path counts as having no separator.
bool endsWithSeparator(const fs::path& path) {
    const std::string text = path.string();
    return !text.empty() && text.back() == '/';
}

// Config and common are resolved independently: "xdg without home" takes the config folder from
// XDG but sends common back to the program folder, and a relative or empty home counts as no home.
TEST(AppFoldersTest, ResolvesFromTheEnvironment) {
    struct Case {
        const char* name;
        std::optional<std::string> home, xdgConfig, xdgData;
        const char* config;
        const char* common;
    };
    const Case cases[] = {
        {"xdg both", "/home/u", "/cfg", "/data/", "/cfg/Brindle/Ordexa/", "/data/Brindle/Ordexa/"},
        {"home only", "/home/u", std::nullopt, std::nullopt, "/home/u/.config/Brindle/Ordexa/",
         "/home/u/.local/share/Brindle/Ordexa/"},
        {"home with separator", "/home/u/", std::nullopt, std::nullopt, "/home/u/.config/Brindle/Ordexa/",
         "/home/u/.local/share/Brindle/Ordexa/"},
        {"empty xdg", "/home/u", "", "", "/home/u/.config/Brindle/Ordexa/",
         "/home/u/.local/share/Brindle/Ordexa/"},
        {"relative xdg ignored", "/home/u", "rel/cfg", "rel/data", "/home/u/.config/Brindle/Ordexa/",
         "/home/u/.local/share/Brindle/Ordexa/"},
        {"xdg without home", std::nullopt, "/cfg", std::nullopt, "/cfg/Brindle/Ordexa/", "/opt/ordexa/bin/"},
        {"nothing", std::nullopt, std::nullopt, std::nullopt, "/opt/ordexa/bin/", "/opt/ordexa/bin/"},
        {"empty home", "", std::nullopt, std::nullopt, "/opt/ordexa/bin/", "/opt/ordexa/bin/"},
        {"relative home", "home/u", std::nullopt, std::nullopt, "/opt/ordexa/bin/", "/opt/ordexa/bin/"},
    };
    for (const Case& c : cases) {
        // The program folder is given without a trailing '/' but must come back with one.
        FolderEnvironment env{"/opt/ordexa/bin", c.home, c.xdgConfig, c.xdgData};
        const AppFolders folders = resolveAppFolders(env);
        EXPECT_EQ(folders.exeDir.string(), "/opt/ordexa/bin/") << c.name;
        EXPECT_EQ(folders.configDir.string(), c.config) << c.name;
        EXPECT_EQ(folders.commonDir.string(), c.common) << c.name;
        // A resolved flag is expected exactly when the folder differs from the program folder,
        // i.e. when no fallback happened.
        EXPECT_EQ(folders.configResolved, folders.configDir != folders.exeDir) << c.name;
        EXPECT_EQ(folders.commonResolved, folders.commonDir != folders.exeDir) << c.name;
        // Appending a file name gives config + name only because the folder keeps its trailing
        // '/'.
        EXPECT_EQ((folders.configDir / "defaults.ini").string(), std::string(c.config) + "defaults.ini");
    }
}

TEST(AppFoldersTest, TheProcessFoldersEndWithASeparator) {
    const FolderEnvironment env = currentFolderEnvironment();
    EXPECT_TRUE(endsWithSeparator(env.exeDir)) << env.exeDir;
    // The program folder plus the executable's file name must rebuild the executable's full path.
    EXPECT_EQ(fs::path(env.exeDir.string() + executablePath().filename().string()), executablePath());
    const AppFolders folders = resolveAppFolders(env);
    EXPECT_TRUE(endsWithSeparator(folders.configDir));
    EXPECT_TRUE(endsWithSeparator(folders.commonDir));
    EXPECT_TRUE(endsWithSeparator(ExeDir()));
    EXPECT_EQ(withTrailingSeparator("/a/b").string(), "/a/b/");
    EXPECT_EQ(withTrailingSeparator("/a/b/").string(), "/a/b/");
    // An empty path stays empty rather than becoming "/".
    EXPECT_EQ(withTrailingSeparator("").string(), "");
}

TEST(AppFoldersTest, CreatesTheFoldersWithMissingParents) {
    const test::TempFolder temp("folders");
    const fs::path& root = temp.path();
    FolderEnvironment env{root / "bin", std::nullopt, (root / "a/b").string(), (root / "c/d").string()};
    const AppFolders folders = resolveAppFolders(env);
    // The second call must not throw, even though both folders now exist.
    createAppFolders(folders);
    EXPECT_TRUE(fs::is_directory(root / "a/b/Brindle/Ordexa"));
    EXPECT_TRUE(fs::is_directory(root / "c/d/Brindle/Ordexa"));
    createAppFolders(folders); // existing folders are fine

    // Process-wide folders are saved and restored so that later tests see the folders they started
    // with; in between, configFile and commonFile join names to the installed folders, and LogDir
    // is the common folder.
    const AppFolders saved = appFolders();
    setAppFolders(folders);
    EXPECT_EQ(configFile("recent.ini"), root / "a/b/Brindle/Ordexa/recent.ini");
    EXPECT_EQ(commonFile("temp.url"), root / "c/d/Brindle/Ordexa/temp.url");
    EXPECT_EQ(LogDir(), folders.commonDir);
    setAppFolders(saved);
}

} // namespace
} // namespace ordexa
