// The binary region block and the binary XPS set, built byte by byte.
#include "data/XPS.h"
#include "data/XPSRegion.h"

#include <gtest/gtest.h>

#include "SettingsScope.h"
#include "WaveTestHelpers.h"
#include "support/BinaryStream.h"
#include "support/Errors.h"

#include <cstring>
#include <string>

namespace ordexa {
namespace {

using test::makeWave;

// Writes the value in 4 bytes, lowest byte first. The cast to uint32 makes negatives wrap, so -1
// becomes four 0xFF bytes, as the negative region count below needs.
void putInt32(std::string& b, std::int32_t v) {
    for (int i = 0; i < 4; ++i)
        b += char((std::uint32_t(v) >> (8 * i)) & 0xFF);
}
// Copies the double's 8 bytes into an integer without converting the value, then writes them
// lowest byte first, like putInt32.
void putDouble(std::string& b, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i)
        b += char((bits >> (8 * i)) & 0xFF);
}
// A string is a 4-byte length followed by its raw characters, with no terminator, so an empty
// string is just four zero bytes.
void putString(std::string& b, const std::string& s) {
    putInt32(b, std::int32_t(s.size()));
    b += s;
}

// "reg", an item block without children, and the 67-byte record.
std::string regionBytes(const std::string& title, double start, bool bind) {
    // The block opens with the three-character tag "reg"; the damaged-block test swaps it for
    // "xps" to get "not a region block".
    std::string b = "reg";
    putString(b, title);
    // The notes are kept as one string with CRLF between lines; reading splits it into the two
    // lines the first test expects.
    putString(b, "line 1\r\nline 2");
    putDouble(b, 45000.25); // TimeStart
    putDouble(b, 45000.5);  // TimeEnd
    putInt32(b, 2);         // icon
    b += char(1);           // valid
    putInt32(b, 0);         // children
    // Marks where the fixed record begins, so the check below can measure it: 7 doubles (56) + 2
    // int32 (8) + 3 flag bytes = 67.
    const std::size_t record = b.size();
    // In the order the reader assigns them: EStart, EEnd, Dwell, DwellSmart, EPass, EExcit, EStep.
    for (double v : {start, 280.0, 50.0, 200.0, 20.0, 1486.6, -0.5})
        putDouble(b, v);
    putInt32(b, 3); // Sweeps
    putInt32(b, 7); // NSets
    // The three flag bytes are read back as AxisBind, AxisConvUsesWF and Smart.
    b += char(bind ? 1 : 0);
    b += char(0);
    b += char(1);
    EXPECT_EQ(b.size() - record, 67u);
    return b;
}

TEST(RegionBinary, BlockReadsAndWritesTheRecord) {
    test::SettingsScope settings;
    const std::string bytes = regionBytes("C 1s", 295, true);
    BinaryReader r(bytes);
    const auto region = TXPSRegion::CreateFromStream(r);
    // The region block must be consumed to its last byte; anything left over would mean a misread
    // length.
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(region->Title, "C 1s");
    EXPECT_EQ(region->Notes, (StringList{"line 1", "line 2"}));
    EXPECT_EQ(region->TimeStart, 45000.25);
    EXPECT_EQ(region->EStart, 295);
    EXPECT_EQ(region->EEnd, 280);
    EXPECT_EQ(region->Dwell, 50);
    EXPECT_EQ(region->DwellSmart, 200);
    EXPECT_EQ(region->EPass, 20);
    EXPECT_EQ(region->EExcit, 1486.6);
    EXPECT_EQ(region->EStep, -0.5);
    EXPECT_EQ(region->Sweeps, 3);
    EXPECT_EQ(region->NSets, 7);
    EXPECT_TRUE(region->AxisBind);
    EXPECT_FALSE(region->AxisConvUsesWF);
    EXPECT_TRUE(region->Smart);

    BinaryWriter w;
    region->saveToStream(w);
    // Byte equality shows that writing is the exact inverse of reading, including the notes joined
    // back with CRLF.
    EXPECT_EQ(w.data(), bytes);
}

TEST(RegionBinary, DamagedBlocksFail) {
    test::SettingsScope settings;
    TXPSRegion region;
    const std::string notRegion = "xps" + regionBytes("x", 1, false).substr(3);
    BinaryReader r1(notRegion);
    try {
        region.loadFromStream(r1);
        FAIL();
    } catch (const EStreamError& e) {
        EXPECT_STREQ(e.what(), "not a region block");
    }
    // Cut inside the record.
    const std::string bytes = regionBytes("x", 1, false);
    // Dropping 5 bytes removes the three flags and half of NSets, so the read fails inside the
    // record.
    const std::string cut = bytes.substr(0, bytes.size() - 5);
    BinaryReader r2(cut);
    EXPECT_THROW(region.loadFromStream(r2), EStreamError);
    // A title longer than the block.
    std::string huge = "reg";
    // A title length of 2^30 with no bytes after it must raise EStreamError rather than be read.
    putInt32(huge, 1 << 30);
    BinaryReader r3(huge);
    EXPECT_THROW(region.loadFromStream(r3), EStreamError);
}

TEST(RegionBinary, BinaryXPSFile) {
    test::SettingsScope settings;
    // The file signature "BINXPS" is followed by the "xps" item block, laid out like a region's
    // item block, then the region count.
    std::string b = "BINXPS";
    b += "xps";
    putString(b, "Set");
    putString(b, "");
    putDouble(b, 1);
    putDouble(b, 2);
    putInt32(b, 1);
    b += char(1);
    putInt32(b, 0);
    // The region blocks come first; one wave block per region follows them, in the same order, and
    // becomes that region's DispData.
    putInt32(b, 2); // regions
    b += regionBytes("A", 10, false);
    b += regionBytes("B", 20, true);
    BinaryWriter waves;
    makeWave({1, 2}, {3, 4}).saveToStream(waves, true, true);
    makeWave({5}, {6}).saveToStream(waves, true, true);
    b += waves.data();

    TXPS xps;
    xps.loadFromBinaryBytes(b);
    EXPECT_EQ(xps.Title, "Set");
    ASSERT_EQ(xps.Regions.size(), 2u);
    EXPECT_EQ(xps.Regions[0]->Title, "A");
    EXPECT_EQ(xps.Regions[1]->EStart, 20);
    EXPECT_EQ(xps.Regions[0]->DispData.Y, (std::vector<double>{3, 4}));
    EXPECT_EQ(xps.Regions[1]->DispData.X, (std::vector<double>{5}));

    test::TempFolder folder("xps");
    xps.saveToFile(folder / "set.xps");
    // Saving reproduces the loaded bytes exactly, signature included.
    EXPECT_EQ(readFileBytes(folder / "set.xps"), b);

    // Text form: two key lines only.
    StringList lines;
    xps.Notes = {"a", "b"};
    xps.saveToStringList(lines);
    // Only Title and Notes are written, with the line break escaped as #0D#0A.
    EXPECT_EQ(lines, (StringList{"Title=Set", "Notes=a#0D#0Ab"}));
    TXPS back;
    int line = 0;
    // The "[Region]" line ends the set's keys; the reader stops there, leaving the line index at
    // 2.
    lines.push_back("[Region]");
    back.loadFromStringList(lines, line);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(back.Notes, xps.Notes);
}

TEST(RegionBinary, DamagedXPSFilesFail) {
    test::SettingsScope settings;
    std::string b = "BINXPS";
    b += "xps";
    putString(b, "Set");
    putString(b, "");
    putDouble(b, 1);
    putDouble(b, 2);
    putInt32(b, 1);
    b += char(1);
    putInt32(b, 0);
    std::string oversized = b;
    // A count of a million with only one region present must fail rather than read on.
    putInt32(oversized, 1000000);
    oversized += regionBytes("A", 10, false);
    TXPS xps;
    EXPECT_THROW(xps.loadFromBinaryBytes(oversized), EStreamError);
    std::string negative = b;
    putInt32(negative, -1);
    EXPECT_THROW(xps.loadFromBinaryBytes(negative), EStreamError);
    try {
        // A region tag where the set's tag belongs is rejected before anything else is read.
        xps.loadFromBinaryBytes("BINXPSreg");
        FAIL();
    } catch (const EStreamError& e) {
        EXPECT_STREQ(e.what(), "not a xps block");
    }
    // The wave blocks missing.
    std::string noWaves = b;
    // One region is announced and supplied, but its wave block is absent, so loading must fail.
    putInt32(noWaves, 1);
    noWaves += regionBytes("A", 10, false);
    EXPECT_THROW(xps.loadFromBinaryBytes(noWaves), EStreamError);
}

} // namespace
} // namespace ordexa
