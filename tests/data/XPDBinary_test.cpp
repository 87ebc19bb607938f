// The binary body and BINXPD files: what the binary form holds survives text -> binary -> text; damaged,
// truncated and hostile data fail with an error and never give a half-read scan.
#include "XPDTestHelpers.h"

#include "support/BinaryStream.h"
#include "support/Errors.h"
#include "support/TextLines.h"

#include "SettingsScope.h"

#include <cmath>
#include <random>

namespace ordexa {
namespace {

using test::openScan;
using test::scanFixture;

// A BINXPD file is the six-byte magic followed by the body that saveToStream writes, built here in
// memory without a disk file.
std::string binaryOf(const TXPD& x) {
    BinaryWriter w;
    w.writeBytes("BINXPD");
    x.saveToStream(w);
    return w.take();
}

// NaN never equals itself, so two NaNs count as the same stored value for the cached and optional
// numbers compared below.
bool sameNumber(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Everything the binary form stores: grid, kind, parameters, regions' settings and X, every spectrum's
// X, Y and header values. The binary form stores point spectra with their region's X; kinds whose
// points have an energy window of their own lose it there (`ownX` false).
void expectSameBinaryContent(const TXPD& a, const TXPD& b, const std::string& what, bool ownX = true) {
    SCOPED_TRACE(what);
    EXPECT_EQ(a.Title, b.Title);
    EXPECT_EQ(a.Notes, b.Notes);
    EXPECT_EQ(a.typ, b.typ);
    for (auto [x, y] : {std::pair{a.polStart, b.polStart},
                        {a.polEnd, b.polEnd},
                        {a.polStep, b.polStep},
                        {a.polB, b.polB},
                        {a.azStart, b.azStart},
                        {a.azEnd, b.azEnd},
                        {a.azStep, b.azStep},
                        {a.azB, b.azB},
                        {a.TimeStart, b.TimeStart}})
        EXPECT_EQ(x, y);
    // Parameters are compared through their text, one by one, after the counts match.
    ASSERT_EQ(a.frmData.size(), b.frmData.size());
    for (std::size_t i = 0; i < a.frmData.size(); ++i)
        EXPECT_EQ(a.frmData[i].toText(), b.frmData[i].toText()) << "parameter " << i;
    ASSERT_EQ(a.regionCount(), b.regionCount());
    for (int r = 0; r < a.regionCount(); ++r) {
        const TXPSRegion& ra = *a.getRegion(r);
        const TXPSRegion& rb = *b.getRegion(r);
        EXPECT_EQ(ra.Title, rb.Title);
        EXPECT_EQ(ra.EStart, rb.EStart);
        EXPECT_EQ(ra.EEnd, rb.EEnd);
        EXPECT_EQ(ra.EStep, rb.EStep);
        EXPECT_EQ(ra.EExcit, rb.EExcit);
        EXPECT_EQ(ra.AxisBind, rb.AxisBind);
        EXPECT_EQ(ra.DispData.X, rb.DispData.X);
    }
    ASSERT_EQ(a.getWaveCount(), b.getWaveCount());
    for (int p = 0; p < a.getWaveCount(); ++p) {
        ASSERT_EQ(a.getWaveCount(p), b.getWaveCount(p));
        for (int az = 0; az < a.getWaveCount(p); ++az)
            for (int r = 0; r < a.regionCount(); ++r) {
                const TWave* wa = a.getWaveByIndex(az, p, r);
                const TWave* wb = b.getWaveByIndex(az, p, r);
                ASSERT_EQ(wa == nullptr, wb == nullptr) << p << "," << az << "," << r;
                if (!wa)
                    continue;
                // With ownX false, the loaded point must carry its region's X, not the X the
                // original point had.
                EXPECT_EQ(ownX ? wa->X : b.getRegion(r)->DispData.X, wb->X);
                EXPECT_EQ(wa->Y, wb->Y);
                EXPECT_TRUE(sameNumber(wa->area, wb->area));
                EXPECT_EQ(wa->Az, wb->Az);
                EXPECT_EQ(wa->Pol, wb->Pol);
                EXPECT_TRUE(sameNumber(wa->x1, wb->x1) && sameNumber(wa->x2, wb->x2));
            }
        for (int r = 0; r < a.regionCount(); ++r) {
            // Calibration spectra are kept per polar row and region. Both sides must agree on
            // which exist before their data is compared.
            const TWave* ca = a.getCalibWave(p, r);
            const TWave* cb = b.getCalibWave(p, r);
            ASSERT_EQ(ca == nullptr, cb == nullptr);
            if (ca) {
                EXPECT_EQ(ca->X, cb->X);
                EXPECT_EQ(ca->Y, cb->Y);
            }
        }
    }
}

// Parameterised over one fixture file per scan kind, named by everyScanKindFile.
class ScanBinary : public ::testing::TestWithParam<const char*> {};

TEST_P(ScanBinary, TextToBinaryToTextKeepsWhatTheBinaryFormHolds) {
    test::SettingsScope settings;
    test::TempFolder dir("xpd-bin");
    const auto text = openScan(scanFixture(GetParam()));
    // Cached values travel in the binary form: give every point one.
    for (auto& row : text->Waves)
        for (auto& point : row)
            for (auto& w : point)
                if (w)
                    w->area = w->Y.front() * 2;
    // Pizza and its limits are set by hand so that the round trip covers them too.
    text->Pizza = {{1, 2, 3}, {4, 5, 6}};
    text->PizzaMin = -1;
    text->PizzaMax = 7;
    text->saveToFile(dir / "scan.xpd", TSaveForm::binary);
    // The first six bytes show that the binary form was really written.
    EXPECT_EQ(readFileBytes(dir / "scan.xpd").substr(0, 6), "BINXPD");

    const auto binary = openScan(dir / "scan.xpd");
    // MC, MC1D and TS points have energy windows of their own, which the binary form drops, so
    // their points are expected to come back with their region's X.
    const bool ownX = text->typ != rtMC && text->typ != rtMC1D && text->typ != rtTS;
    expectSameBinaryContent(*text, *binary, "binary", ownX);
    EXPECT_EQ(binary->Pizza, text->Pizza);
    EXPECT_EQ(binary->PizzaMax, 7);
    // And back to text, which reads the same again.
    binary->saveToFile(dir / "again.xpd", TSaveForm::text);
    const auto again = openScan(dir / "again.xpd");
    // The text form writes no areas, so the binary copy's areas are set to NaN before it is
    // compared with what text reads back.
    for (auto& row : binary->Waves)
        for (auto& point : row)
            for (auto& w : point)
                if (w)
                    w->area = TWave::NaN; // the text form keeps no cached values
    expectSameBinaryContent(*binary, *again, "text again");
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ScanBinary, test::everyScanKindFile(), test::scanFileCaseName);

TEST(ScanBinaryFile, EveryTruncationFailsCleanly) {
    test::SettingsScope settings;
    const std::string bytes = binaryOf(*openScan(scanFixture("map-acq.xpd")));
    TXPD whole;
    // The uncut buffer loads first, so any failure below comes from the cut alone.
    whole.loadFromBinaryBytes(bytes);
    // Every prefix, from 0 bytes up to one byte short, must throw an error whose message starts
    // with the binary-loading text; a prefix that loads is a failure.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        TXPD x;
        try {
            x.loadFromBinaryBytes(std::string_view(bytes).substr(0, n));
            ADD_FAILURE() << "a file cut at " << n << " of " << bytes.size() << " bytes loaded";
        } catch (const EOrdexaError& e) {
            ASSERT_EQ(e.message().rfind("Error during loading from binary", 0), 0u) << n;
        }
    }
}

TEST(ScanBinaryFile, ADamagedFileOpensAsNoItem) {
    test::SettingsScope settings;
    test::TempFolder dir("xpd-damaged");
    std::string bytes = binaryOf(*openScan(scanFixture("map-acq.xpd")));
    // Dropping the last 30 bytes damages the tail, and openScan must throw rather than return a
    // partly read scan.
    bytes.resize(bytes.size() - 30);
    writeFileAtomic(dir / "cut.xpd", bytes);
    try {
        openScan(dir / "cut.xpd");
        FAIL() << "a cut file opened";
    } catch (const EOrdexaError& e) {
        EXPECT_NE(e.message().find("Error during loading from binary"), std::string::npos);
    }
}

// The header of a body with nothing in it, up to the parameter array.
BinaryWriter emptyBodyHead(std::uint8_t kind) {
    // The item header is copied from an empty TXPD's own save, so the layout follows saveToStream.
    // Eight grid doubles follow, 1 at indices 2 and 6 and 0 elsewhere, then the kind byte.
    BinaryWriter w;
    w.writeBytes("BINXPD");
    TXPD empty;
    BinaryWriter item;
    empty.saveToStream(item);
    // The item block of an item without children: title, notes, two times, icon, valid, count.
    const std::size_t itemBlock = 4 + 4 + 8 + 8 + 4 + 1 + 4;
    w.writeBytes(item.data().substr(0, itemBlock));
    for (int i = 0; i < 8; ++i)
        w.writeDouble(i == 2 || i == 6 ? 1 : 0);
    w.writeUInt8(kind);
    return w;
}

void writeEmptyTail(BinaryWriter& w) {
    // Closes a body after its parameters: five zero int32s, two zero doubles, two zero int32s. The
    // grid test writes the fourth to sixth int32 as rows, points and regions, and the image test
    // replaces the last two.
    for (int i = 0; i < 2 + 3; ++i)
        w.writeInt32(0);
    w.writeDouble(0);
    w.writeDouble(0);
    w.writeInt32(0);
    w.writeInt32(0);
}

// Returns the error message, or (loaded) when nothing threw, so a test's find fails on a load that
// succeeds.
std::string loadBinaryError(const std::string& bytes) {
    try {
        TXPD x;
        x.loadFromBinaryBytes(bytes);
    } catch (const EOrdexaError& e) {
        return e.message();
    }
    return "(loaded)";
}

TEST(ScanBinaryFile, FewerParametersKeepTheirDefaultsAndListsArePerRegion) {
    // Only three parameters are written, each as -1, 1 and its text. Loading keeps the defaults
    // for the rest: 70 parameters in all, with frRMax 100 and frWF 5.22.
    BinaryWriter w = emptyBodyHead(rtAcq);
    w.writeInt32(3);
    for (const char* v : {"1", "0", "0"}) {
        w.writeInt32(-1);
        w.writeInt32(1);
        w.writeBytes(v);
    }
    writeEmptyTail(w);
    TXPD x;
    x.loadFromBinaryBytes(w.data());
    EXPECT_EQ(x.frmData.size(), 70u);
    EXPECT_EQ(x.getFrmInt(frReg), 1);
    EXPECT_EQ(x.getFrmInt(frRMax), 100);
    EXPECT_EQ(x.getFrmVar(frWF).toText(), "5.22");

    // A per-region list: selector parameter 0, default 7, values for regions 0 and 1.
    BinaryWriter l = emptyBodyHead(rtAcq);
    // Sixteen plain zeros, then the list at index 16, which the text form later writes as frm_16.
    l.writeInt32(17);
    for (int i = 0; i < 16; ++i) {
        l.writeInt32(-1);
        l.writeInt32(1);
        l.writeBytes("0");
    }
    const TFrmValue list =
        TFrmValue::makeList({TFrmValue("0"), TFrmValue("7"), TFrmValue("50"), TFrmValue("60")});
    list.saveToStream(l);
    writeEmptyTail(l);
    TXPD y;
    y.loadFromBinaryBytes(l.data());
    ASSERT_TRUE(y.frmData[frRMax].isList());
    // With reg 1 the list yields 60: the element after the selector, the default 7 and region 0's
    // 50.
    y.reg = 1;
    EXPECT_EQ(y.getFrmInt(frRMax), 60);
    // The text form writes the element of the current region.
    StringList lines;
    y.saveToStringList(lines);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "frm_16=60"), lines.end());
    // Lists survive the binary form.
    BinaryWriter again;
    y.saveToStream(again);
    TXPD z;
    BinaryReader reader(again.data());
    z.loadFromStream(reader);
    // The binary round trip must keep the whole list, not just the current region's element.
    EXPECT_TRUE(z.frmData[frRMax] == y.frmData[frRMax]);
}

TEST(ScanBinaryFile, HostileSizesAreRefusedBeforeAnythingIsAllocated) {
    // A kind beyond the known ones.
    BinaryWriter kind = emptyBodyHead(9);
    writeEmptyTail(kind);
    EXPECT_NE(loadBinaryError(kind.data()).find("Unknown scan type 9"), std::string::npos);

    // Parameter lists nested without end, and a list claiming millions of elements.
    BinaryWriter deep = emptyBodyHead(rtAcq);
    // A count of one, then fifty 1s read as nested lists, must be stopped by a depth limit.
    deep.writeInt32(1);
    for (int i = 0; i < 50; ++i)
        deep.writeInt32(1);
    EXPECT_NE(loadBinaryError(deep.data()).find("nested deeper"), std::string::npos);
    BinaryWriter wide = emptyBodyHead(rtAcq);
    wide.writeInt32(1);
    // The size must be refused from the count alone, before elements are read or space is
    // reserved.
    wide.writeInt32(5'000'000);
    EXPECT_NE(loadBinaryError(wide.data()).find("a list of 5000000 elements"), std::string::npos);
    BinaryWriter many = emptyBodyHead(rtAcq);
    // A parameter count of 2e9 is refused outright.
    many.writeInt32(2'000'000'000);
    EXPECT_NE(loadBinaryError(many.data()).find("Invalid form parameter count"), std::string::npos);

    // Grids far beyond the data that follows.
    for (auto [rows, points, regions] :
         {std::tuple{100000, 100000, 1}, {1, 1, 2'000'000'000}, {3'000'000, 0, 0}, {-1, 1, 1}}) {
        BinaryWriter grid = emptyBodyHead(rtAcq);
        grid.writeInt32(0);
        grid.writeInt32(0);
        grid.writeInt32(0);
        grid.writeInt32(rows);
        grid.writeInt32(points);
        grid.writeInt32(regions);
        const std::string error = loadBinaryError(grid.data());
        EXPECT_EQ(error.rfind("Error during loading from binary", 0), 0u)
            << rows << " " << points << " " << regions;
    }
    BinaryWriter image = emptyBodyHead(rtAcq);
    image.writeInt32(0);
    writeEmptyTail(image);
    std::string bytes = image.take();
    // The last 8 bytes are replaced by 2e9 and 0, a size that must be refused as an image buffer.
    bytes.resize(bytes.size() - 8);
    BinaryWriter huge;
    huge.writeInt32(2'000'000'000);
    huge.writeInt32(0);
    bytes += huge.data();
    EXPECT_NE(loadBinaryError(bytes).find("image buffer"), std::string::npos);
}

// Random byte flips over every fixture, in both forms: a file may load or fail, never crash or hang.
TEST(ScanFuzz, RandomByteFlipsNeverCrash) {
    test::SettingsScope settings;
    // The fixed seed makes the flips repeatable, so a failing run happens again the same way.
    std::mt19937 rng(20240611);
    int loaded = 0, failed = 0;
    for (const char* name :
         {"map-acq.xpd", "edac-map.xpd", "cis.xpd", "mc-map.xpd", "mc-seq.xpd", "time-seq.xpd"}) {
        const std::string text = readFileBytes(scanFixture(name));
        const std::string binary = binaryOf(*openScan(scanFixture(name)));
        for (int round = 0; round < 300; ++round) {
            for (const std::string* original : {&text, &binary}) {
                std::string bytes = *original;
                // Each copy gets 1 to 8 changes. About a third write a random byte, the rest flip
                // one bit of the byte in place.
                const int flips = 1 + int(rng() % 8);
                for (int f = 0; f < flips; ++f) {
                    const std::size_t at = rng() % bytes.size();
                    bytes[at] = rng() % 3 == 0 ? char(rng()) : char(bytes[at] ^ (1 << (rng() % 8)));
                }
                try {
                    TXPD x;
                    if (original == &text)
                        x.loadFromText(bytes);
                    else
                        x.loadFromBinaryBytes(bytes);
                    // What loaded must also save.
                    StringList lines;
                    // Whatever loads must also save in both forms, so a scan that loads but cannot
                    // be saved is caught as well.
                    x.saveToStringList(lines);
                    BinaryWriter w;
                    x.saveToStream(w);
                    ++loaded;
                } catch (const EOrdexaError&) {
                    ++failed;
                }
            }
        }
    }
    // Both counters above zero show that the changes reach both the loading path and the error
    // path.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(failed, 0);
}

} // namespace
} // namespace ordexa
