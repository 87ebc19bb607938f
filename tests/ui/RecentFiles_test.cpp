// The recent-file list and its file recent.ini.
#include "support/StringListFile.h"
#include "support/Errors.h"
#include "ui/logic/RecentFiles.h"

#include <gtest/gtest.h>

#include "TestHelpers.h"

using namespace ordexa;

namespace ordexa {
// Lets gtest print a RecentFile in failure messages, in the same "#index path" shape the file
// uses.
void PrintTo(const RecentFile& f, std::ostream* os) {
    *os << "#" << f.filterIndex << " " << f.path;
}
} // namespace ordexa

TEST(RecentFiles, StoresFilterIndexesAndKeepsSixteenNewestFirst) {
    test::TempFolder folder("recent");
    const auto file = folder / "recent.ini";
    RecentFiles recent(file);
    recent.add("/data/a.exp", 1);
    recent.add("/data/b.spe", 12);
    recent.add("/data/c.xps", 0);
    StringList lines;
    LoadStringList_UTF8(lines, file);
    // The file lists the newest first; indexes 1 and 0 are written as the bare path, and any other
    // index as "#n " before the path.
    EXPECT_EQ(lines, (StringList{"/data/c.xps", "#12 /data/b.spe", "/data/a.exp"}));

    // Opening a listed file again moves it to the top with its new index.
    recent.add("/data/a.exp", 4);
    EXPECT_EQ(recent.entries().front(), (RecentFile{"/data/a.exp", 4}));
    EXPECT_EQ(recent.entries().size(), 3u);

    // 3 entries plus 13 more reach the limit of 16.
    for (int i = 0; i < 13; ++i)
        recent.add("/data/f" + std::to_string(i), 1);
    ASSERT_EQ(recent.entries().size(), 16u);
    // The seventeenth pushes out the oldest, b.spe, which leaves c.xps last.
    recent.add("/data/seventeenth", 1);
    ASSERT_EQ(recent.entries().size(), 16u);
    EXPECT_EQ(recent.entries().front().path, "/data/seventeenth");
    EXPECT_EQ(recent.entries().back().path, "/data/c.xps"); // b.spe, the oldest, went

    RecentFiles reread(file);
    reread.load();
    // Index 0 was stored as a bare path and reads back as 1.
    std::vector<RecentFile> expected = recent.entries();
    // c.xps went in with index 0 and was stored bare, so reading it back gives 1.
    expected.back().filterIndex = 1;
    EXPECT_EQ(reread.entries(), expected);

    recent.remove("/data/f3");
    EXPECT_EQ(recent.entries().size(), 15u);
}

TEST(RecentFiles, ReadsHandWrittenLines) {
    // Blanks around the path are trimmed but blanks inside it are kept; the empty line, the
    // non-numeric "#x" and "#3" with no path are all dropped.
    const auto entries = RecentFiles::fromLines(
        {"  /plain/path.exp  ", "#12   /spe/file with blanks.spe ", "", "#x /damaged/index", "#3"});
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], (RecentFile{"/plain/path.exp", 1}));
    EXPECT_EQ(entries[1], (RecentFile{"/spe/file with blanks.spe", 12}));
}

TEST(RecentFiles, AMissingFileIsAnEmptyListAndAFailedWriteSaysSo) {
    test::TempFolder folder("recent");
    // Loading a file that is not there gives an empty list rather than an error.
    RecentFiles missing(folder / "none.ini");
    missing.load();
    EXPECT_TRUE(missing.entries().empty());

    // add writes the file at once, so a missing folder throws EFileError from add itself.
    RecentFiles unwritable(folder / "no-such-folder" / "recent.ini");
    EXPECT_THROW(unwritable.add("/a", 1), EFileError);
}
