// ordexa-cli copy, paste and move on the hand-written nested document: where the items land, the
// drag's note, and the refusals (nothing to paste, a folder dropped into itself, a first item moved
// up), which write nothing.
#include "support/TextLines.h"

#include <gtest/gtest.h>

#include "cli/CliTestHelpers.h"

#include "TestHelpers.h"

using namespace ordexa;

namespace {

using test::CliResult;
using test::TempFolder;

const std::string kDocument = test::fixtures() + "/documents/nested.exp";
const std::string kDoc = "[Sample 12b - Au foil]";

using test::run;

// Prints the tree command's listing. The tests search it for "kind<TAB>title" lines, indented two
// spaces for each level of depth.
std::string treeOf(const std::string& file) {
    return run({"tree", file}).out;
}

} // namespace

TEST(CliTreeEdits, CopiedItemsPasteIntoAndAfterTheTarget) {
    TempFolder folder("cli-paste");
    // Annealing is named before Sputtering on purpose, to show that the copy does not follow the
    // order of its arguments.
    const CliResult copied = run({"copy", kDocument, kDoc + "\\Annealing", kDoc + "\\Sputtering"});
    ASSERT_EQ(copied.status, 0) << copied.err;
    // Tree order, whatever the order of the paths.
    const std::size_t sputtering = copied.out.find("Title=Sputtering");
    ASSERT_NE(sputtering, std::string::npos);
    EXPECT_LT(sputtering, copied.out.find("Title=Annealing"));
    const std::string clip = (folder / "clip.txt").string();
    // The clip is written to a file because paste reads it from a path.
    writeFileAtomic(clip, copied.out);

    const std::string into = (folder / "into.exp").string();
    // The target is a folder, so the items go into it. The printed paths show the folder segments
    // in brackets, even where the input gave them without.
    CliResult r = run({"paste", kDocument, kDoc + "\\[Folder]\\Inner [1] folder", clip, "--out", into});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kDoc + "\\[Folder]\\[Inner [1] folder]\\Sputtering\n" + kDoc +
                         "\\[Folder]\\[Inner [1] folder]\\Annealing\n");
    // Six spaces of indentation put both items one level under the inner folder, in the order they
    // had in the clip.
    EXPECT_NE(treeOf(into).find("    ExperimentFolder\tInner [1] folder\n"
                                "      ExperimentItem\tSputtering\n"
                                "      ExperimentItem\tAnnealing\n"),
              std::string::npos)
        << treeOf(into);

    // After an item that takes no children: right behind it, the items in reverse order.
    const std::string after = (folder / "after.exp").string();
    // The same clip with --after on an item. The expected listing shows the pasted items between
    // two items titled T, with Annealing before Sputtering.
    r = run({"paste", kDocument, kDoc + "\\[Folder]\\T[1]", clip, "--after", "--out", after});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(treeOf(after).find("    ExperimentItem\tT\n"
                                 "    ExperimentItem\tAnnealing\n"
                                 "    ExperimentItem\tSputtering\n"
                                 "    ExperimentItem\tT\n"),
              std::string::npos)
        << treeOf(after);
}

TEST(CliTreeEdits, MoveDropsOnATargetOrStepsAmongSiblings) {
    TempFolder folder("cli-move");
    const std::string moved = (folder / "moved.exp").string();
    // --to drops Sputtering into Folder. The printed line is the item's new path.
    CliResult r = run({"move", kDocument, kDoc + "\\Sputtering", "--to", kDoc + "\\Folder", "--out", moved});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kDoc + "\\[Folder]\\Sputtering\n");
    // The drag's note says where it came from ([Ordexa] LogMoveIntoNotes is on by default).
    const std::string movedText = readFileBytes(moved);
    // The added note is followed by the item's earlier note "Ar+ 1 keV, 20 min", so the earlier
    // notes are kept.
    EXPECT_NE(movedText.find("Notes=Moved from " + kDoc + "\\Sputtering#0D#0AAr+ 1 keV, 20 min"), std::string::npos)
        << movedText;

    const std::string plain = (folder / "plain.exp").string();
    // --no-notes leaves the text "Moved from" nowhere in the written file.
    r = run({"move", kDocument, kDoc + "\\Sputtering", "--to", kDoc + "\\Folder", "--no-notes", "--out", plain});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFileBytes(plain).find("Moved from"), std::string::npos);

    const std::string copied = (folder / "copied.exp").string();
    // --copy leaves the original in place and notes "Copied from" on the new item.
    r = run({"move", kDocument, kDoc + "\\Sputtering", "--to", kDoc + "\\Folder", "--copy", "--out", copied});
    ASSERT_EQ(r.status, 0) << r.err;
    // The first root-level Sputtering line sits at the same offset in both listings, so the
    // original neither moved nor changed its neighbours above.
    EXPECT_EQ(treeOf(copied).find("  ExperimentItem\tSputtering\n"), treeOf(kDocument).find("  ExperimentItem\tSputtering\n"));
    EXPECT_NE(readFileBytes(copied).find("Notes=Copied from " + kDoc + "\\Sputtering"), std::string::npos);

    const std::string down = (folder / "down.exp").string();
    // Two paths with --down step both items together, and both new paths are printed.
    r = run({"move", kDocument, kDoc + "\\Sputtering", kDoc + "\\Folder", "--down", "--out", down});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kDoc + "\\Sputtering\n" + kDoc + "\\Folder\n");
    // Both one place down: the chart that was below them now leads.
    EXPECT_NE(treeOf(down).find("  ExperimentChart\tAu 4f overview\n"
                                "  ExperimentItem\tSputtering\n"
                                "  ExperimentFolder\tFolder\n"),
              std::string::npos)
        << treeOf(down);
}

TEST(CliTreeEdits, RefusalsSayWhyAndWriteNothing) {
    TempFolder folder("cli-tree-refusals");
    const std::string out = (folder / "out.exp").string();
    const std::string noSections = (folder / "table.txt").string();
    // Plain rows of numbers with no sections, so paste finds no items in the clip.
    writeFileAtomic(noSections, "1\t2\n3\t4\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string error;
    };
    // Only the "move" cases and the paste case name --out. The last two cases fail before any
    // write, so the out check after them only confirms the file is still absent.
    const Case cases[] = {
        {"a clip without items", {"paste", kDocument, "", noSections, "--out", out}, "Nothing to paste"},
        {"a folder into its own child",
         {"move", kDocument, kDoc + "\\Folder", "--to", kDoc + "\\[Folder]\\Inner [1] folder", "--out", out},
         "\"Folder\" cannot be moved to \"Inner [1] folder\""},
        {"the first item up", {"move", kDocument, kDoc + "\\Sputtering", "--up", "--out", out}, "Nothing moves up"},
        {"items of different parents",
         {"move", kDocument, kDoc + "\\Sputtering", kDoc + "\\[Folder]\\T[1]", "--down", "--out", out},
         "Nothing moves down"},
        {"both a target and a step", {"move", kDocument, kDoc + "\\Sputtering", "--to", kDoc, "--up"}, "usage:"},
        {"a path that leads nowhere", {"copy", kDocument, kDoc + "\\Nowhere"}, "No item at path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult r = run(c.args);
        // Here the status must be exactly 1, not just any non-zero value.
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}
