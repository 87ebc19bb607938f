// The binary container: a BINEXP file built byte by byte, damaged files.
#include "TestHelpers.h"
#include "data/ExperimentFolder.h"
#include "data/ItemBinary.h"
#include "support/BinaryStream.h"
#include "support/Errors.h"
#include "support/TextLines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace ordexa {

namespace {

// Writes a length-prefixed string: a 32-bit count, then the bytes with no terminator, so "Root"
// takes 4 + 4 = 8 bytes.
void str(BinaryWriter& w, std::string_view s) {
    w.writeInt32(std::int32_t(s.size()));
    w.writeBytes(s);
}

// Writes the item block that follows the magic and every tag: title, notes, the two times as
// doubles, the icon, a one byte, then the count of child items whose tagged blocks come next.
void block(BinaryWriter& w, std::string_view title, std::string_view notes, double t0, double t1, int icon,
           int children) {
    str(w, title);
    str(w, notes);
    w.writeDouble(t0);
    w.writeDouble(t1);
    w.writeInt32(icon);
    w.writeUInt8(1);
    w.writeInt32(children);
}

// Root "Root" with a folder "F" (holding item "x") and an item "y".
std::string sampleBinexp() {
    // Layout is the magic "BINEXP", the root's block with no tag, then each child as a three-byte
    // tag and its block, depth first, so "x" under "F" comes before "y".
    BinaryWriter w;
    w.writeBytes("BINEXP");
    block(w, "Root", "line 1\r\nline 2", 45000.25, 45000.5, 0, 2);
    w.writeBytes("fol");
    block(w, "F", "", 1, 2, 4, 1);
    w.writeBytes("itm");
    block(w, "x \xE9t\xE9", "", 3, 4, 6, 0); // Windows-1252 text of an old file
    w.writeBytes("itm");
    block(w, "y", "", 5, 6, 7, 0);
    return w.take();
}

void writeBytes(const std::filesystem::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// Returns the EOrdexaError message, or "(no error)" when loading succeeds, so a test can check
// both that a load fails and why; other exception types pass through.
std::string loadError(std::string_view bytes) {
    try {
        loadBinaryExperiment(bytes);
    } catch (const EOrdexaError& e) {
        return e.message();
    }
    return "(no error)";
}

} // namespace

TEST(ItemBinary, BinaryExperimentBuiltByteByByteLoads) {
    test::TempFolder dir("bin");
    const auto p = dir / "old.bin";
    writeBytes(p, sampleBinexp());
    auto item = loadBinaryExperiment(readFileBytes(p));
    ASSERT_EQ(item->kind(), ItemKind::File);
    EXPECT_EQ(item->Title, "Root");
    EXPECT_EQ(item->Notes, (StringList{"line 1", "line 2"}));
    EXPECT_DOUBLE_EQ(item->TimeStart, 45000.25);
    EXPECT_DOUBLE_EQ(item->TimeEnd, 45000.5);
    ASSERT_EQ(item->childCount(), 2u);
    const auto& folder = *item->child(0);
    EXPECT_EQ(folder.kind(), ItemKind::Folder);
    EXPECT_EQ(folder.icon, 4);
    ASSERT_EQ(folder.childCount(), 1u);
    // The old file's E9 bytes come back as the UTF-8 pair C3 A9.
    EXPECT_EQ(folder.child(0)->Title, "x \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(folder.child(0)->icon, 6);
    EXPECT_EQ(item->child(1)->Title, "y");
    EXPECT_DOUBLE_EQ(item->child(1)->TimeEnd, 6);

    // Written back, the container reads to the same tree (text as UTF-8 now).
    const auto again = dir / "again.bin";
    // The root's kind was asserted to be File above, which is what makes this downcast hold.
    static_cast<TExperimentFile&>(*item).saveToFile(again);
    auto reread = loadBinaryExperiment(readFileBytes(again));
    EXPECT_EQ(reread->children().at(0)->children().at(0)->Title, "x \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(reread->Notes, item->Notes);
}

TEST(ItemBinary, DamagedFilesFailWithoutATree) {
    // Truncation starts at 6, the magic alone, and goes up to one byte short of the whole file.
    const std::string good = sampleBinexp();
    // Cut anywhere: always an error, never a crash or a partial tree.
    for (std::size_t n = 6; n < good.size(); ++n)
        EXPECT_THROW(loadBinaryExperiment(std::string_view(good).substr(0, n)), EOrdexaError) << n;

    auto withRootChildCount = [&](std::int32_t count) {
        std::string bytes = good;
        const std::size_t at = 6 + 4 + 4 + 4 + 14 + 8 + 8 + 4 + 1;
        std::memcpy(bytes.data() + at, &count, 4);
        return bytes;
    };
    EXPECT_NE(loadError(withRootChildCount(0x7FFFFFFF)).find("child items"), std::string::npos);
    EXPECT_NE(loadError(withRootChildCount(-1)), "(no error)");

    // A title length near 2 GiB with no bytes after it.
    BinaryWriter hugeString;
    hugeString.writeBytes("BINEXP");
    hugeString.writeInt32(0x7FFFFFF0);
    EXPECT_NE(loadError(hugeString.data()), "(no error)");

    BinaryWriter badTag;
    badTag.writeBytes("BINEXP");
    block(badTag, "Root", "", 0, 0, 0, 1);
    badTag.writeBytes("abc");
    block(badTag, "c", "", 0, 0, 0, 0);
    // Offset 43 is where the bad tag begins: 6 magic + the root block 4 + 4 + 4 + 0 + 8 + 8 + 4 +
    // 1 + 4 = 37.
    EXPECT_EQ(loadError(badTag.data()), "unknown item tag \"abc\" at offset 43");

    BinaryWriter scan;
    scan.writeBytes("BINEXP");
    block(scan, "Root", "", 0, 0, 0, 1);
    scan.writeBytes("xpd");
    block(scan, "scan", "", 0, 0, 3, 0);
    // A scan block that stops after its item block.
    EXPECT_NE(loadError(scan.data()).find("scan grid"), std::string::npos);

    BinaryWriter deep;
    deep.writeBytes("BINEXP");
    // Each round opens a block with one child and tags it as a folder, so the nesting runs ten
    // levels past maxBinaryItemDepth before the leaf.
    for (int i = 0; i < maxBinaryItemDepth + 10; ++i) {
        block(deep, "d", "", 0, 0, 0, 1);
        deep.writeBytes("fol");
    }
    block(deep, "leaf", "", 0, 0, 0, 0);
    EXPECT_NE(loadError(deep.data()).find("nested more than"), std::string::npos);

    test::TempFolder dir("bin");
    const auto p = dir / "damaged.bin";
    // The same file cut by 5 bytes, written to disk and read back through readFileBytes.
    writeBytes(p, good.substr(0, good.size() - 5));
    EXPECT_THROW(loadBinaryExperiment(readFileBytes(p)), EOrdexaError);
}

} // namespace ordexa
