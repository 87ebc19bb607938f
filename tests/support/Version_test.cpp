/*
 * Checks the version helpers against the build's ORDEXA_VERSION_STRING, and checks the round trip
 * of a UTF-8 string-list file. versionWithBuild rewrites only a four-part version, moving the
 * fourth number into "(build N)"; versions with three or five parts come back as given.
 */
#include "support/Version.h"

#include <gtest/gtest.h>

#include "TestHelpers.h"

#include <cstdlib>
#include <filesystem>

#include "support/AppFolders.h"
#include "support/StringListFile.h"
#include "support/Errors.h"

namespace ordexa {
namespace {

namespace fs = std::filesystem;

TEST(VersionTest, ReportsTheBuildsFourNumbers) {
    EXPECT_EQ(programVersion(), ORDEXA_VERSION_STRING);
    EXPECT_EQ(getApplicationVersion(), programVersion());
    // The executable's own path gives the same answer as no path.
    EXPECT_EQ(getApplicationVersion(executablePath()), programVersion());
    EXPECT_EQ(versionWithBuild("0.1.0.1"), "0.1.0 (build 1)");
    EXPECT_EQ(versionWithBuild("12.3.45.678"), "12.3.45 (build 678)");
    EXPECT_EQ(versionWithBuild("1.2.3"), "1.2.3");
    EXPECT_EQ(versionWithBuild("1.2.3.4.5"), "1.2.3.4.5");
    // An empty path means this program, and true asks for the build-number form.
    EXPECT_EQ(getApplicationVersion({}, true), versionWithBuild(ORDEXA_VERSION_STRING));
    // Other files carry no version resource here.
    EXPECT_EQ(getApplicationVersion("/bin/sh", true), "");
    EXPECT_EQ(getApplicationVersion("/no/such/file"), "");
}

TEST(StringListFileTest, SavesUtf8LinesAndAppendsWhatItLoads) {
    const test::TempFolder temp("list");
    const fs::path& dir = temp.path();
    const fs::path file = dir / "history.txt";
    // Saving ends each line with CRLF and writes the UTF-8 bytes as they are, the empty line
    // included.
    SaveStringList_UTF8({"first", "", "\xC3\xA9t\xC3\xA9"}, file);
    EXPECT_EQ(readFileBytes(file), "first\r\n\r\n\xC3\xA9t\xC3\xA9\r\n");
    StringList lines{"kept"};
    // Loading appends to the list rather than replacing it. A failed load throws EFileError and
    // leaves the four lines untouched, and saving into a folder that does not exist throws too.
    LoadStringList_UTF8(lines, file);
    EXPECT_EQ(lines, (StringList{"kept", "first", "", "\xC3\xA9t\xC3\xA9"}));
    EXPECT_THROW(LoadStringList_UTF8(lines, dir / "missing.txt"), EFileError);
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_THROW(SaveStringList_UTF8({"x"}, dir / "missing-folder" / "a.txt"), EFileError);
}

} // namespace
} // namespace ordexa
