// The [Region] text section: hand-written files in the stored form load to their values and save
// back unchanged but for the version line; older forms, key rules and bad input.
#include "data/XPSRegion.h"
#include "fitting/CurveShapes.h"

#include <gtest/gtest.h>

#include "SettingsScope.h"
#include "SavedText.h"
#include "data/DocumentFile.h"
#include "data/LensModes.h"
#include "support/Version.h"
#include "support/Errors.h"
#include "support/TextLines.h"
#include "TestPaths.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

namespace ordexa {
namespace {

const std::filesystem::path fixtures = std::filesystem::path(test::fixtures()) / "regions";

// Reads one section starting at the first line; the caller does not see where the line counter
// ends.
std::unique_ptr<TXPSRegion> loadSection(const StringList& lines) {
    auto region = std::make_unique<TXPSRegion>();
    int line = 0;
    region->loadFromStringList(lines, line);
    return region;
}

// Returns the load error's text, or "(no error)" so that a case which loads shows a readable
// mismatch.
std::string loadError(const StringList& lines) {
    try {
        loadSection(lines);
    } catch (const EOrdexaError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(RegionSection, StoredFileLoadsToItsValues) {
    test::SettingsScope settings;
    TXPSRegion region;
    region.loadFromTxtFile(fixtures / "c1s.xps");

    EXPECT_EQ(region.Title, "C 1s");
    EXPECT_EQ(region.Notes, (StringList{"first line", "second # line"}));
    EXPECT_DOUBLE_EQ(region.TimeStart, 45000.5);
    EXPECT_DOUBLE_EQ(region.TimeEnd, 45000.625);
    EXPECT_EQ(region.color, 255);
    EXPECT_EQ(region.EStart, 295);
    EXPECT_EQ(region.EEnd, 280);
    EXPECT_EQ(region.Dwell, 50);
    EXPECT_EQ(region.DwellSmart, 200);
    EXPECT_EQ(region.EPass, 20);
    EXPECT_DOUBLE_EQ(region.EExcit, 1486.6);
    // Start 295 lies above End 280, and the stored step of -0.5 carries that falling direction.
    EXPECT_EQ(region.EStep, -0.5);
    EXPECT_EQ(region.Sweeps, 3);
    EXPECT_EQ(region.NSets, 5);
    EXPECT_TRUE(region.AxisBind);
    EXPECT_FALSE(region.Smart);
    EXPECT_EQ(region.WF, 4.5);
    EXPECT_FALSE(region.AxisConvUsesWF);
    EXPECT_EQ(region.UDet, 1850);
    EXPECT_EQ(region.Mode, "MediumArea:1.5kV");
    EXPECT_FALSE(region.UseMono);
    EXPECT_EQ(region.Level, "C1s");
    EXPECT_EQ(region.Shift, 0.25);
    ASSERT_EQ(region.fitcurve.peakCount(), 1);
    EXPECT_EQ(region.fitcurve.getPeak(0)->name, "Gauss");
    StringList fitText;
    region.fitcurve.saveToStringList(fitText);
    EXPECT_EQ(fitText, (StringList{"PeakType Gauss", "pos\t285\tFalse\t280\t290\t",
                                   "amp\t1500\tFalse\t0\tINF\t", "wid\t1.2\tTrue\t0.1\t5\t"}));

    // "#X Eq": the point lines carry Y alone.
    ASSERT_EQ(region.DispData.N(), 5);
    EXPECT_EQ(region.DispData.X, (std::vector<double>{283, 283.5, 284, 284.5, 285}));
    EXPECT_EQ(region.DispData.Y, (std::vector<double>{10, 20.5, 40, 20.25, 1e-5}));
    EXPECT_EQ(region.DispData.note, "C 1s spectrum");
    EXPECT_EQ(region.DispData.fitCoefs, (std::vector<double>{1, 2.5}));

    // The acquisition record keeps raw counts: 4 total steps × 2 sweeps × 3 channels = 24 counts.
    // It holds one shift per channel, and the region holds one calibration factor per channel.
    ASSERT_TRUE(region.AcqRec);
    const TAcqRecord& acq = *region.AcqRec;
    EXPECT_DOUBLE_EQ(acq.EStart, 1201.6);
    EXPECT_DOUBLE_EQ(acq.EHeadStart, 1200.6);
    EXPECT_EQ(acq.EStep, 0.5);
    EXPECT_EQ(acq.dwell, 0.05);
    EXPECT_EQ(acq.TotalStepCount, 4u);
    EXPECT_EQ(acq.StepCount, 2u);
    EXPECT_EQ(acq.SweepCount, 2u);
    EXPECT_EQ(acq.ChannelCount, 3u);
    EXPECT_EQ(acq.ChannelShifts, (std::vector<double>{-0.05, 0, 0.05}));
    EXPECT_EQ(region.ChannelCalib, (std::vector<double>{1, 1.25, 0.8}));
    ASSERT_EQ(acq.Counts.size(), 24u);
    EXPECT_EQ(acq.Counts[acq.countIndex(2, 3, 1)], 24u);
    EXPECT_EQ(acq.Counts[acq.countIndex(1, 0, 1)], 14u);

    ASSERT_EQ(region.childCount(), 1u);
    EXPECT_EQ(region.child(0)->Title, "Sputtering");
    EXPECT_EQ(region.child(0)->icon, 6);
}

// Only the version lines may differ. The second line of the output must carry the running
// program's version.
TEST(RegionSection, SavingReproducesTheFileButForTheVersionLines) {
    test::SettingsScope settings;
    for (const char* name : {"c1s.xps"}) {
        SCOPED_TRACE(name);
        TXPSRegion region;
        region.loadFromTxtFile(fixtures / name);
        const auto out = settings.folder() / "out.xps";
        region.saveToTxtFile(out);
        const std::string written = readFileBytes(out);
        EXPECT_EQ(test::versionMaskedText(written), test::versionMaskedFile(fixtures / name));
        EXPECT_EQ(splitLines(written)[1], "Ordexaversion=" + programVersion());
    }
}

// Every field gets a distinct value, so a key read into the wrong field would show. Saving the
// region that was read back must give the same lines again.
TEST(RegionSection, EveryKeyWrittenIsReadBack) {
    test::SettingsScope settings;
    TXPSRegion written;
    written.Title = "O 1s";
    written.Notes = {"a", "b"};
    written.TimeStart = 1.5;
    written.TimeEnd = 2.5;
    written.color = 77;
    written.EStart = 1;
    written.EEnd = 2;
    written.Dwell = 3;
    written.DwellSmart = 4;
    written.EPass = 5;
    written.EExcit = 6;
    written.EStep = 7;
    written.Sweeps = 8;
    written.NSets = 9;
    written.AxisBind = false;
    written.Smart = true;
    written.WF = 10;
    written.AxisConvUsesWF = true;
    written.UDet = 11;
    written.Mode = "Wide";
    written.UseMono = true;
    written.Level = "O1s";
    written.Cross = 12;
    written.Asym = 13;
    written.Shift = 14;
    written.AreaMult = 15;
    StringList lines;
    written.saveToStringList(lines, false);
    const auto read = loadSection(lines);
    StringList again;
    read->saveToStringList(again, false);
    EXPECT_EQ(again, lines);
    EXPECT_EQ(read->Notes, written.Notes);
    EXPECT_EQ(read->color, 77);
    EXPECT_EQ(read->DwellSmart, 4);
    EXPECT_EQ(read->Mode, "Wide");
    EXPECT_EQ(read->Cross, 12);
    EXPECT_EQ(read->Asym, 13);
    EXPECT_EQ(read->AreaMult, 15);
}

TEST(RegionSection, OlderFileFormsAreUnderstood) {
    test::SettingsScope settings;
    TXPSRegion region;
    region.loadFromTxtFile(fixtures / "si2p-old.xps");
    // The lens line of the notes wins over the stored mode and leaves the notes.
    EXPECT_EQ(region.Mode, "Medium");
    EXPECT_EQ(region.Notes, (StringList{"keep me"}));
    // No DwellSmart line: the Dwell value serves for both.
    EXPECT_EQ(region.DwellSmart, 80);
    EXPECT_TRUE(region.UseMono);
    EXPECT_FALSE(region.AxisBind);
    // X read from the lines.
    EXPECT_EQ(region.DispData.X, (std::vector<double>{99, 100, 101}));
    EXPECT_EQ(region.DispData.Y, (std::vector<double>{5, 6, 7}));
    // 1 sweep x 5 steps x 2 channels, 3 written: the rest are 0.
    ASSERT_TRUE(region.AcqRec);
    EXPECT_EQ(region.AcqRec->Counts, (std::vector<std::uint32_t>{4, 5, 6, 0, 0, 0, 0, 0, 0, 0}));
    // No table in the (empty) cross-section folder: the level is derived, the values stay.
    EXPECT_EQ(region.Level, "Si2p");
    EXPECT_EQ(region.Cross, 1);
}

// Each case wraps its keys in an upper-case header and a lower-case end marker, so those markers
// are matched without regard to case, while the keys inside are case-sensitive.
TEST(RegionSection, KeyRules) {
    test::SettingsScope settings;
    struct Case {
        const char* name;
        StringList keys;
        std::function<void(const TXPSRegion&)> check;
    };
    // A lens mode number inside the table gives its name; one beyond the table stays as text.
    // Dwell alone also sets DwellSmart, but a DwellSmart read earlier is kept. Among booleans,
    // "true", "t" and "2" give true while "yes" gives false.
    const std::vector<Case> cases = {
        {"lens mode index",
         {"LensMode=13"},
         [](const TXPSRegion& r) { EXPECT_EQ(r.Mode, "LargeArea:400V"); }},
        {"lens mode out of the table", {"LensMode=24"}, [](const TXPSRegion& r) { EXPECT_EQ(r.Mode, "24"); }},
        {"DwellSmart before Dwell stays",
         {"DwellSmart=7", "Dwell=9"},
         [](const TXPSRegion& r) {
             EXPECT_EQ(r.Dwell, 9);
             EXPECT_EQ(r.DwellSmart, 7);
         }},
        {"Dwell alone sets both", {"Dwell=9"}, [](const TXPSRegion& r) { EXPECT_EQ(r.DwellSmart, 9); }},
        {"keys are case-sensitive",
         {"start=1", "Start=2"},
         [](const TXPSRegion& r) { EXPECT_EQ(r.EStart, 2); }},
        {"unknown keys ignored", {"Whatever=1", "End=3"}, [](const TXPSRegion& r) { EXPECT_EQ(r.EEnd, 3); }},
        {"booleans",
         {"AxisBindingEn=true", "Smart=t", "UseMonochromator=yes", "AxisConvUsesWF=2"},
         [](const TXPSRegion& r) {
             EXPECT_TRUE(r.AxisBind);
             EXPECT_TRUE(r.Smart);
             EXPECT_FALSE(r.UseMono);
             EXPECT_TRUE(r.AxisConvUsesWF);
         }},
        {"real up to the first blank",
         {"ExcitEn=1486.6 eV"},
         [](const TXPSRegion& r) { EXPECT_DOUBLE_EQ(r.EExcit, 1486.6); }},
        {"level kept when given",
         {"Title=Si 2p", "Level=Si2p3/2"},
         [](const TXPSRegion& r) { EXPECT_EQ(r.Level, "Si2p3/2"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StringList lines = {"[REGION]"};
        lines.insert(lines.end(), c.keys.begin(), c.keys.end());
        lines.push_back("[endregion]");
        int line = 0;
        TXPSRegion region;
        region.loadFromStringList(lines, line);
        // After loading, the line counter points just past the end marker.
        EXPECT_EQ(line, int(lines.size()));
        c.check(region);
    }
}

TEST(RegionSection, LevelAndCrossSectionFromTheTitle) {
    test::SettingsScope settings;
    const auto tables = settings.folder() / "cross";
    std::filesystem::create_directories(tables);
    // ExcitEn 1250 lies halfway between the rows at 1000 and 1500. Interpolating the second column
    // gives 0.5 + 0.5 × 0.2 = 0.6 for Cross, and the fifth column gives 1.0 + 0.5 × 0.5 = 1.25 for
    // Asym.
    writeTextFileLines(tables / "Si2p.txt", {"1000 0.5 0 0 1.0", "1500 0.7 0 0 1.5"});
    // The folder setting ends in a slash.
    setDefault("Quant", "CrossPath", tables.string() + "/");

    const auto region = loadSection({"[Region]", "Title=Si 2p", "ExcitEn=1250", "[EndRegion]"});
    EXPECT_EQ(region->Level, "Si2p");
    EXPECT_DOUBLE_EQ(region->Cross, 0.6);
    EXPECT_DOUBLE_EQ(region->Asym, 1.25);
}

// A level is an element symbol, a shell digit and one of s, p, d or f. Case is normalized, blanks
// or a hyphen between the parts are dropped, and a suffix such as 7/2 or a trailing word is cut
// off. Shell 0 or 8, a fraction, a missing or extra letter, or a missing element gives "".
TEST(RegionSection, CoreLevelFromTitle) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"C 1s", "C1s"},
        {"Au4f7/2", "Au4f"},
        {"  si 2P  ", "Si2p"},
        {"O1s survey", "O1s"},
        {"Fe-2p", "Fe2p"},
        {"Cu 2p3/2", "Cu2p"},
        {"Survey", ""},
        {"C 8s", ""},
        {"C 0s", ""},
        {"C 1.5s", ""},
        {"C 1", ""},
        {"C 1sp", ""},
        {"1s", ""},
        {"", ""},
        {"Ce 3d", "Ce3d"},
        {"N 1 s", "N1s"},
    };
    for (const auto& [title, level] : cases)
        EXPECT_EQ(StrToLevel(title), level) << title;
}

// The table has 24 names, indices 0..23. Text that is an index inside the table becomes the name;
// other text is kept as it is.
TEST(RegionSection, LensModeTable) {
    EXPECT_EQ(lensModeName(0), "MediumArea:3.5kV");
    EXPECT_EQ(lensModeName(11), "MediumPointTransmission:1.5kV");
    EXPECT_EQ(lensModeName(23), "MediumPointTransmission:40V");
    EXPECT_EQ(lensModeName(24), "");
    EXPECT_EQ(lensModeFromText("5"), "MediumPointTransmission:3.5kV");
    EXPECT_EQ(lensModeFromText("-1"), "-1");
    EXPECT_EQ(lensModeFromText("HighMagnification:400V"), "HighMagnification:400V");
}

// A region without fit components writes no [Fit] block and no #FitCoefs line, even though its
// data carry fit coefficients.
TEST(RegionSection, FitSectionOnlyWithAModelAndNoStaleCoefficients) {
    test::SettingsScope settings;
    TXPSRegion region;
    region.DispData.add(1, 2);
    region.DispData.add(3, 4);
    region.DispData.fitCoefs = {1, 2};
    StringList lines;
    region.saveToStringList(lines, true);
    for (const std::string& line : lines) {
        EXPECT_NE(line, "[Fit]");
        EXPECT_NE(line.rfind("#FitCoefs", 0), 0u) << line;
    }
    // With one component the [Fit] block appears once. With the second argument false no [Data]
    // line is written, even though the region has points.
    region.fitcurve.addPeak(std::make_unique<TCurveGauss>());
    lines.clear();
    region.saveToStringList(lines, false);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[Fit]"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[Data]"), 0);
}

// A title holding a line break and an end marker, and notes and a mode that look like section
// headers, must load back unchanged. The saved form must therefore stop them from ending or
// opening sections.
TEST(RegionSection, TitleAndNotesCannotBreakTheSection) {
    test::SettingsScope settings;
    TXPSRegion region;
    region.Title = "two\r\n[EndRegion]";
    region.Notes = {"[Data]", "x"};
    region.Mode = "[Fit]";
    StringList lines;
    region.saveToStringList(lines, true);
    const auto back = loadSection(lines);
    EXPECT_EQ(back->Title, region.Title);
    EXPECT_EQ(back->Notes, region.Notes);
    EXPECT_EQ(back->Mode, "[Fit]");
}

// Every message reads: Error loading region "<title>" near line N, then CR LF, then the reason.
// The title is whatever was read before the failure, so it is empty when the header itself is
// wrong.
TEST(RegionSection, BadInputGivesTheRegionError) {
    test::SettingsScope settings;
    struct Case {
        const char* name;
        StringList lines;
        const char* expected;
    };
    // The oversized case declares 100000 × 100000 × 9 = 90000000000 counts against the three
    // given. A ChannelCount of 4000000000 fits in 32 bits but is refused as too large, while
    // 4294967296 does not fit and is refused as an invalid count.
    const std::vector<Case> cases = {
        {"wrong header", {"[Folder]"}, "Error loading region \"\" near line 1:\r\nnot Region section"},
        {"bad real",
         {"[Region]", "Title=C 1s", "Start=abc"},
         "Error loading region \"C 1s\" near line 3:\r\n'abc' is not a valid floating point value"},
        {"bad integer",
         {"[Region]", "Title=X", "Sweeps=1.5"},
         "Error loading region \"X\" near line 3:\r\n'1.5' is not a valid integer value"},
        {"bad data point",
         {"[Region]", "Title=X", "[Data]", "1\t2", "3\tx"},
         "Error loading region \"X\" near line 4:\r\n'x' is not a valid floating point value"},
        {"negative count",
         {"[Region]", "Title=X", "[Data]", "[AcqData]", "TotalStepCount=1", "SweepCount=1", "ChannelCount=2",
          "Counts=1 -2"},
         "Error loading region \"X\" near line 9:\r\nNegative count -2 in the acquisition data"},
        {"bad count",
         {"[Region]", "Title=X", "[AcqData]", "TotalStepCount=1", "SweepCount=1", "ChannelCount=1",
          "Counts=1x"},
         "Error loading region \"X\" near line 8:\r\n'1x' is not a valid count"},
        {"bad shift",
         {"[Region]", "Title=X", "[AcqData]", "ChannelCount=2", "ChannelShifts=0 zero"},
         "Error loading region \"X\" near line 6:\r\n'zero' is not a valid floating point value"},
        {"oversized counts",
         {"[Region]", "Title=X", "[AcqData]", "TotalStepCount=100000", "SweepCount=100000", "ChannelCount=9",
          "Counts=1 2 3"},
         "Error loading region \"X\" near line 8:\r\nThe acquisition data declare 90000000000 counts, far "
         "more "
         "than they hold"},
        {"oversized channel count",
         {"[Region]", "Title=X", "[AcqData]", "ChannelCount=4000000000"},
         "Error loading region \"X\" near line 5:\r\nChannelCount 4000000000 is too large"},
        {"count beyond 32 bits",
         {"[Region]", "Title=X", "[AcqData]", "ChannelCount=4294967296"},
         "Error loading region \"X\" near line 4:\r\n'4294967296' is not a valid count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loadError(c.lines), c.expected);
    }
}

TEST(RegionSection, TruncatedSectionsFail) {
    test::SettingsScope settings;
    // A child announced but cut off.
    const std::string missingChild = loadError({"[Region]", "Title=X", "ItemCount=1"});
    // The reader of the lines says that they end early; the file's reader adds the file.
    EXPECT_EQ(missingChild, "The text ends early: [X] expects more items");
    // The fixture cut in the middle of its data.
    StringList lines;
    // Keeps [Data] and the six lines after it, then turns the last line into "20.2E", an
    // unfinished exponent. The error must still carry the region prefix.
    LoadStringList(lines, fixtures / "c1s.xps");
    const auto data = std::find(lines.begin(), lines.end(), "[Data]");
    ASSERT_NE(data, lines.end());
    lines.erase(data + 7, lines.end());
    lines.back() = "20.2E";
    const std::string cut = loadError(lines);
    EXPECT_EQ(cut.rfind("Error loading region \"C 1s\"", 0), 0u) << cut;
}

} // namespace
} // namespace ordexa
