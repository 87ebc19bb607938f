// The files behind a drop: folder order, the file limit and a symbolic link that loops.
#include "ui/logic/DropWalk.h"

#include <gtest/gtest.h>

#include "TestHelpers.h"

#include <fstream>

using namespace ordexa;
namespace fs = std::filesystem;

namespace {
void touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
}
} // namespace

TEST(DropWalk, FilesOfAFolderComeBeforeItsSubfoldersAndLoopsEndTheWalk) {
    test::TempFolder root("drop");
    const fs::path top = root / "data";
    touch(top / "b.xps");
    touch(top / "a.exp");
    touch(top / "sub1" / "c.xps");
    touch(top / "sub1" / "deeper" / "d.xps");
    touch(top / "sub2" / "e.xps");
    // A link back to the top: walking into it again would never end.
    fs::create_directory_symlink(top, top / "sub2" / "loop");
    touch(root / "single.exp");

    const DroppedFiles dropped = collectDroppedFiles({root / "single.exp", top, root / "missing.exp"});
    const std::vector<fs::path> expected = {root / "single.exp",
                                            top / "a.exp",
                                            top / "b.xps",
                                            top / "sub1" / "c.xps",
                                            top / "sub1" / "deeper" / "d.xps",
                                            top / "sub2" / "e.xps"};
    EXPECT_EQ(dropped.files, expected);
    EXPECT_FALSE(dropped.truncated);

    // The same folder dropped twice is walked once.
    EXPECT_EQ(collectDroppedFiles({top, top}).files.size(), 5u);
}

TEST(DropWalk, TheLimitCutsTheWalkShort) {
    test::TempFolder root("drop");
    for (int i = 0; i < 6; ++i)
        touch(root / ("sub" + std::to_string(i % 2)) / ("f" + std::to_string(i)));
    const DroppedFiles dropped = collectDroppedFiles({root.path()}, 4);
    EXPECT_EQ(dropped.files.size(), 4u);
    EXPECT_TRUE(dropped.truncated);
    EXPECT_FALSE(collectDroppedFiles({root.path()}, 6).truncated);
}
