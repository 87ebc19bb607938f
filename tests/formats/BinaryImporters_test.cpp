// The structured formats of other programs: SPE, Igor binary waves and SPECS XML, with their damaged
// forms.
#include "ForeignTestHelpers.h"

#include "formats/ForeignReaders.h"
#include "support/Config.h"
#include "support/DateTime.h"
#include "support/Errors.h"
#include "support/Progress.h"
#include "waves/Double2DWave.h"

#include <cstring>

namespace ordexa::test {
namespace {

using BinaryImportersTest = ForeignReaderTest;

// Returns k + 0.25 for k = 0 … n − 1. For example, plus025(3) is {0.25, 1.25, 2.25}. These are the
// expected Y values of the two regions in unix-32.spe.
std::vector<double> plus025(int n) {
    std::vector<double> v;
    for (int k = 0; k < n; ++k)
        v.push_back(k + 0.25);
    return v;
}

// The message of the error loading `file` raises ("" when it loads).
std::string loadError(const std::filesystem::path& file) {
    // Only EOrdexaError is caught, so any other exception leaves the test as a failure. A
    // successful load is thrown away and gives the empty string.
    try {
        loadFromFile(file);
    } catch (const EOrdexaError& e) {
        return e.message();
    }
    return "";
}

// The two little-endian files differ only in value width and must decode to the same numbers. The
// big-endian file checks that the byte order and the bytes after each region are handled.
TEST_F(BinaryImportersTest, SpeValueWidthAndByteOrderFollowTheFile) {
    struct Case {
        const char* file;
        std::vector<std::vector<double>> ys;
    };
    const Case cases[] = {
        {"spe/le-32.spe", {{1.5, 2.5, 3.5}, {10, 20}}},
        {"spe/le-64.spe", {{1.5, 2.5, 3.5}, {10, 20}}},
        {"spe/unix-32.spe", {plus025(10), plus025(8)}}, // big-endian, 4 bytes skipped after each region
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto doc = loadFromFile(fixture(c.file));
        ASSERT_EQ(doc->kind(), ItemKind::File);
        ASSERT_EQ(doc->childCount(), c.ys.size());
        // Regions are matched to the file's children by index, so a reader that drops or reorders
        // a region fails here.
        for (std::size_t r = 0; r < c.ys.size(); ++r)
            EXPECT_EQ(ys(regionOf(doc->child(r))), c.ys[r]) << "region " << r;
    }
    // The first region of le-32.spe is loaded again to check what comes with it besides Y.
    const auto doc = loadFromFile(fixture("spe/le-32.spe"));
    const TXPSRegion& c1s = regionOf(doc->child(0));
    EXPECT_EQ(c1s.Title, "C1s");
    // X falls by 0.5 over three points, and EEnd equals the last X. The region's definition line
    // is kept word for word in its Notes, and the file description goes to the document's Notes.
    EXPECT_EQ(xs(c1s), (std::vector<double>{290, 289.5, 289}));
    EXPECT_DOUBLE_EQ(c1s.EEnd, 289);
    EXPECT_EQ(c1s.Notes, (StringList{"SpectralRegDef: 1 1 C1s 6 3 -0.5 290 289 0.1 23.5"}));
    EXPECT_EQ(doc->Notes, (StringList{"FileDesc: hand-made test file"}));
}

// Each case writes the bytes to bad.spe and only checks that the raised message contains its
// fragment, so the wording around it may change.
TEST_F(BinaryImportersTest, DamagedSpeFilesGiveOneClearError) {
    const std::string head = "SOFH\nPlatform: WIN\n";
    const std::string body(120, '\0'); // room for the region blocks of one region
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // The huge region and point counts have too few bytes behind them. The test expects a message
    // about the count rather than an allocation of that size or a read past the end.
    const Case cases[] = {
        {"no end of header", head + "NoSpectralReg: 1\n" + body, "EOFH expected at the end of the file"},
        {"region count beyond the file", head + "NoSpectralReg: 2000000000\nEOFH\n", "spectral regions but holds"},
        {"definition of a region not created",
         head + "NoSpectralReg: 1\nSpectralRegDef: 2 2 X 6 3 1 0 2\nEOFH\n" + body, "the file has 1 spectral regions"},
        {"point count beyond the file",
         head + "NoSpectralReg: 1\nSpectralRegDef: 1 1 X 6 900000000000 1 0 2\nEOFH\n" + body, "points for region 1"},
        {"no points", head + "NoSpectralReg: 1\nEOFH\n" + body, "No data found in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // loadError runs a second time only to put the full message in the failure output; it
        // rewrites bad.spe with the same bytes.
        EXPECT_NE(loadError(write("bad.spe", c.bytes)).find(c.message), std::string::npos)
            << loadError(write("bad.spe", c.bytes));
    }
}

// The program's own reading is checked first. The same file is then read by the Python igor
// package, when present, as a cross-check.
TEST_F(BinaryImportersTest, IgorBinaryWaveOpensAsARegionLikeTheIndependentReaderSeesIt) {
    const auto item = loadFromFile(fixture("ibw/binding.ibw"));
    const TXPSRegion& r = regionOf(item.get());
    EXPECT_EQ(r.Title, "Au4f_scan");
    EXPECT_EQ(xs(r), (std::vector<double>{100, 99.5, 99, 98.5}));
    EXPECT_EQ(ys(r), (std::vector<double>{1.5, 2.5, 4, 8}));
    EXPECT_TRUE(r.AxisBind); // X runs downward
    EXPECT_DOUBLE_EQ(r.EExcit, 0);
    EXPECT_EQ(r.Notes, (StringList{"measured at 20 K"}));
    EXPECT_EQ(r.DispData.note, "");

    // The skip comes after the checks above, so their results still count when the Python package
    // is missing.
    if (!std::filesystem::exists("/usr/lib/python3/dist-packages/igor/binarywave.py"))
        GTEST_SKIP() << "python3-igor is not installed";
    // The one-liner prints the name, the note, every value and two header scale fields, joined by
    // '|'. The last two, 100 and -0.5, are the first X and the step seen in xs above.
    const std::string out = commandOutput(
        "/usr/bin/python3 -c 'import igor.binarywave as b, sys; w = b.load(sys.argv[1])[\"wave\"]; "
        "print(w[\"wave_header\"][\"bname\"].decode(), w[\"note\"].decode(), *w[\"wData\"].tolist(), "
        "w[\"wave_header\"][\"sfB\"][0], w[\"wave_header\"][\"sfA\"][0], sep=\"|\")' '" +
        fixture("ibw/binding.ibw").string() + "'");
    // print ends the output with a newline, and the values come out as Python floats such as 4.0.
    EXPECT_EQ(out, "Au4f_scan|measured at 20 K|1.5|2.5|4.0|8.0|100.0|-0.5\n");
}

TEST_F(BinaryImportersTest, IgorBinaryWaveShapesAndRefusals) {
    std::unique_ptr<TWave> w1;
    std::unique_ptr<TDouble2DWave> w2;
    std::string name;
    // loadIBW fills exactly one of the two wave pointers plus the name. A two-dimensional file
    // must leave the one-dimensional pointer empty.
    ASSERT_TRUE(loadIBW(fixture("ibw/image.ibw"), w1, w2, name));
    ASSERT_TRUE(w2);
    EXPECT_FALSE(w1);
    EXPECT_EQ(name, "map");
    EXPECT_EQ(w2->xLen(), 3);
    EXPECT_EQ(w2->yLen(), 2);
    // With xLen 3 and yLen 2, the values 1, 2, 3 are the first row (y index 0) and 4, 5, 6 the
    // second.
    EXPECT_EQ(w2->Data, (std::vector<double>{1, 2, 3, 4, 5, 6})); // the first index varies fastest
    EXPECT_DOUBLE_EQ(w2->DimInfo[1].start, -10);
    EXPECT_DOUBLE_EQ(w2->DimInfo[0].step, 0.5);
    EXPECT_EQ(w2->DimInfo[0].caption, "deg");
    EXPECT_EQ(w2->DimInfo[1].caption, "eV");

    // These files are refused by both entry points. loadIBW returns false and creates no wave,
    // while loadFromFile raises the quoted message.
    for (const char* file : {"ibw/version2.ibw", "ibw/float32.ibw"}) {
        SCOPED_TRACE(file);
        std::unique_ptr<TWave> a;
        std::unique_ptr<TDouble2DWave> b;
        EXPECT_FALSE(loadIBW(fixture(file), a, b, name));
        EXPECT_FALSE(a || b);
        EXPECT_NE(loadError(fixture(file)).find("is not a one-dimensional version 5 wave"), std::string::npos);
    }
    // The open path takes one-dimensional waves only.
    EXPECT_NE(loadError(fixture("ibw/image.ibw")).find("is not a one-dimensional"), std::string::npos);
}

TEST_F(BinaryImportersTest, DamagedIgorBinaryWavesGiveOneClearError) {
    const std::string good = readFileBytes(fixture("ibw/binding.ibw"));
    // Overwrites four bytes at offset 64 + 68 in a copy of the good file with n0, in host byte
    // order. The cases below use this field as the point count.
    const auto withDims = [&](std::int32_t n0) {
        std::string b = good;
        std::memcpy(b.data() + 64 + 68, &n0, 4);
        return b;
    };
    // Overwrites the four bytes at offset 12 with size; the cases use this as the note's length.
    const auto withNoteSize = [&](std::int32_t size) {
        std::string b = good;
        std::memcpy(b.data() + 12, &size, 4);
        return b;
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // The outcome depends on where the damage is. Cutting to 400 bytes or giving an oversized
    // count gives "is damaged". A negative count or cutting to 100 bytes, inside the headers,
    // gives the refusal of the format. A zero count gives "No data found".
    const Case cases[] = {
        {"truncated values", good.substr(0, 400), "is damaged"},
        {"oversized point count", withDims(0x7FFFFFFF), "is damaged"},
        {"negative point count", withDims(-3), "is not a one-dimensional"},
        {"note beyond the file", withNoteSize(1 << 30), "is damaged"},
        {"no data", withDims(0), "No data found in"},
        {"shorter than its headers", good.substr(0, 100), "is not a one-dimensional"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = loadError(write("bad.ibw", c.bytes));
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

// The file holds one group, "Au 4f", and a region that is left out. Y is the summed count divided
// by the dwell time: a sum of 3 over 0.1 s gives 30 counts per second. Dwell is stored as 100, the
// 0.1 s in milliseconds.
TEST_F(BinaryImportersTest, SpecsXmlRegionsSumChannelsAndSweepsIntoCountsPerSecond) {
    const auto doc = loadFromFile(fixture("specs-xml/two-regions.xml"));
    ASSERT_EQ(doc->kind(), ItemKind::File);
    EXPECT_EQ(doc->Title, "two-regions.xml");
    ASSERT_EQ(titles(*doc), (StringList{"Au foil"}));
    const TExperimentItem& group = *doc->child(0);
    EXPECT_EQ(group.Notes, (StringList{"sputtered", "annealed", "", "-----Parameters----", "Temperature = 300 K"}));
    ASSERT_EQ(titles(group), (StringList{"Au 4f"})); // the region without an analysis method is left out
    const TXPSRegion& r = regionOf(group.child(0));
    EXPECT_EQ(xs(r), (std::vector<double>{1400, 1400.5, 1401}));
    EXPECT_EQ(ys(r), (std::vector<double>{30, 70, 110})); // two channels, two sweeps, 0.1 s
    EXPECT_DOUBLE_EQ(r.EEnd, 1401);
    EXPECT_DOUBLE_EQ(r.Dwell, 100);
    EXPECT_DOUBLE_EQ(r.DwellSmart, 100);
    EXPECT_EQ(r.Sweeps, 2);
    EXPECT_EQ(r.NSets, 3);
    EXPECT_EQ(r.Mode, "MediumArea");
    EXPECT_DOUBLE_EQ(r.UDet, 1800);
    EXPECT_EQ(r.color, 255);
    EXPECT_FALSE(r.AxisBind);
    // No acquisition time is expected, so TimeStart is the start of 1970.
    EXPECT_DOUBLE_EQ(r.TimeStart, encodeDateTime({1970, 1, 1, 0, 0, 0, 0}));
    EXPECT_NEAR(r.AreaMult, 1 / 1.5, 1e-12); // (2 + 4) / 2 values / 2 sweeps
    // The first note states the same 1/1.5 as AreaMult, and the region's own comment follows it.
    EXPECT_EQ(r.Notes[0], "Area coeficient set as 1/1.5000");
    EXPECT_EQ(r.Notes[1], "region comment");
    ASSERT_TRUE(r.Acq);
    EXPECT_EQ(r.Acq->FChannelCount, 2);
    EXPECT_EQ(r.Acq->FTotalStepCount, 5);
    // The counts per channel and sweep stay with the region for the saved document.
    ASSERT_TRUE(r.AcqRec);
    // 20 counts = 2 sweeps × 2 channels × 5 steps, matching SweepCount, FChannelCount and
    // FTotalStepCount.
    EXPECT_EQ(r.AcqRec->Counts.size(), 20u);
    EXPECT_EQ(r.AcqRec->SweepCount, 2u);
}

TEST_F(BinaryImportersTest, SpecsXmlConvertsToBindingWhenAsked) {
    // With conversion turned on, X is reversed into binding energy. The last kinetic X, 1401,
    // becomes the first binding X, 1486.6 − 1401 = 85.6.
    setDefault("Ordexa", "ConvertToBinding", true);
    const auto doc = loadFromFile(fixture("specs-xml/two-regions.xml"));
    const TXPSRegion& r = regionOf(doc->child(0)->child(0));
    EXPECT_TRUE(r.AxisBind);
    EXPECT_NEAR(xs(r).front(), 1486.6 - 1401, 1e-9);
}

TEST_F(BinaryImportersTest, DamagedSpecsXmlGivesOneClearError) {
    const std::string good = readFileBytes(fixture("specs-xml/two-regions.xml"));
    // rfind picks the last occurrence, which is in the last sweep's counts. The EXPECT_NE reports
    // a fixture that no longer contains the text.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string b = good;
        const std::size_t at = b.rfind(from); // the last one: the last sweep's counts
        EXPECT_NE(at, std::string::npos) << from;
        return b.replace(at, from.size(), to);
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // Every damage must end in the one error type that loadError catches. The counts of detectors
    // and scans are checked against the file's size before anything of that size is built.
    const Case cases[] = {
        {"malformed", good.substr(0, good.size() / 2), "XML error"},
        {"no group list", "<?xml version=\"1.0\"?><any><sequence type_name=\"Other\"/></any>",
         "Bad XML Structure\r\nRegionGroupSeq not found"},
        {"empty group list", "<?xml version=\"1.0\"?><any><sequence type_name=\"RegionGroupSeq\"/></any>",
         "Bad XML Structure\r\nRegionGroup not found"},
        {"negative count", replaced("0 0 1 2 3 4 5 6 0 0", "0 0 1 -2 3 4 5 6 0 0"), "is not a count"},
        {"more counts than sweeps hold", replaced("0 0 1 2 3 4 5 6 0 0", "0 0 1 2 3 4 5 6 0 0 7"), "run past"},
        {"oversized detector count", replaced("name=\"detectors\" length=\"2\"", "name=\"detectors\" length=\"99999999999\""),
         "detectors"},
        {"oversized scan count", replaced("<ulong name=\"num_scans\">2</ulong>", "<ulong name=\"num_scans\">2000000000</ulong>"),
         "more counts than the file can hold"},
        {"number that is not one", replaced("<double name=\"dwell_time\">0.1</double>", "<double name=\"dwell_time\">fast</double>"),
         "fast"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = loadError(write("bad.xml", c.bytes));
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

class BreakingProgress : public NullProgress {
public:
    // Returns Continue at 0 percent and breaks off at the first report above zero, so the load
    // stops once it has begun reporting progress.
    ProgressAnswer FitEvent(double percent) override {
        return percent > 0 ? ProgressAnswer::UserBreak : ProgressAnswer::Continue;
    }
};

TEST_F(BinaryImportersTest, SpecsXmlStopsWhenTheUserBreaksOff) {
    BreakingProgress progress;
    // With this progress in scope, loading must end with EUserBreak rather than return a document.
    ProgressScope scope(progress);
    EXPECT_THROW(loadFromFile(fixture("specs-xml/two-regions.xml")), EUserBreak);
}

} // namespace
} // namespace ordexa::test
