// The text formats of other programs: Eclipse, Spring8 text, Omicron DAT, Spectra data and lab books.
#include "ForeignTestHelpers.h"

#include "support/Config.h"
#include "support/DateTime.h"
#include "support/Errors.h"

#include <algorithm>
#include <cmath>

namespace ordexa::test {
namespace {

using TextImportersTest = ForeignReaderTest;

// True when any note of the item contains `part` anywhere in it, so a test can find a note without
// its exact wording or its place in the list; an item with no notes gives false.
bool hasNote(const TExperimentItem& item, const std::string& part) {
    return std::any_of(item.Notes.begin(), item.Notes.end(),
                       [&](const std::string& n) { return n.find(part) != std::string::npos; });
}

// True when every Y value of the region's displayed data is finite, so no NaN or infinity came
// from a division by zero; a region with no points gives true.
bool allFinite(const TXPSRegion& r) {
    return std::all_of(r.DispData.Y.begin(), r.DispData.Y.end(), [](double y) { return std::isfinite(y); });
}

// The two spectra of the file become children of a File item in file order; the second has a dwell
// of 0 and so takes the path where counts are not divided.
TEST_F(TextImportersTest, EclipseSpectraAreNormalisedByDwellAndScans) {
    const auto doc = loadFromFile(fixture("eclipse/two-spectra.txt"));
    ASSERT_EQ(doc->kind(), ItemKind::File);
    EXPECT_EQ(doc->Title, "two-spectra.txt");
    ASSERT_EQ(titles(*doc), (StringList{"Au 4f", "empty time"}));
    const TXPSRegion& au = regionOf(doc->child(0));
    // X runs from 100 in steps of 0.5, so the two points end at 100.5, which is also the region's
    // EEnd below.
    EXPECT_EQ(xs(au), (std::vector<double>{100, 100.5}));
    EXPECT_EQ(ys(au), (std::vector<double>{10, 10})); // 8 / 0.2 s / 4 scans
    EXPECT_DOUBLE_EQ(au.Dwell, 200);                    // kept in milliseconds
    EXPECT_EQ(au.Sweeps, 4);
    EXPECT_DOUBLE_EQ(au.WF, 4.4);
    EXPECT_DOUBLE_EQ(au.EExcit, 1486.6);
    EXPECT_DOUBLE_EQ(au.EEnd, 100.5);
    EXPECT_FALSE(au.AxisBind);
    // The spectrum number is always the first note; other header lines such as the source are
    // checked only as parts of some note.
    EXPECT_EQ(au.Notes.front(), "Spectrum: 1");
    EXPECT_TRUE(hasNote(au, "Source: monochromatic"));
    // A dwell of 0 leaves the counts as they are, and says so.
    const TXPSRegion& empty = regionOf(doc->child(1));
    EXPECT_EQ(ys(empty), (std::vector<double>{3, 4, 5}));
    EXPECT_EQ(xs(empty), (std::vector<double>{10, 11, 12}));
    EXPECT_TRUE(hasNote(empty, "Counts not normalised"));
}

TEST_F(TextImportersTest, Spring8RegionIsNormalisedByIoAndTimePerChannel) {
    const auto item = loadFromFile(fixture("spring8/one-region.txt"));
    const TXPSRegion& r = regionOf(item.get()); // one region: the region itself, no document
    EXPECT_EQ(r.Title, "<Au foil> Au 4f");
    EXPECT_TRUE(r.AxisBind);
    EXPECT_EQ(xs(r), (std::vector<double>{90, 89.5, 89}));
    // Io mean 4 per line over 2 sweeps gives 2; then 1 / 0.5 s per channel.
    EXPECT_EQ(ys(r), (std::vector<double>{100, 200, 300}));
    // The notes are checked by index, so their order is part of what is tested: first the time
    // normalisation, then the Io division, then the time per channel read from the file. A raw
    // first count of 100 divided by Io 2 gives 50, and 50 / 0.5 s gives 100.
    EXPECT_EQ(r.Notes[0], "Counts normalized by 1/0.5");
    EXPECT_EQ(r.Notes[1], "Counts divided by Io signal 2");
    EXPECT_EQ(r.Notes[2], "Time per Spectrum Channel = 0.5");
    EXPECT_DOUBLE_EQ(r.AreaMult, 1);
    EXPECT_DOUBLE_EQ(r.EPass, 50);
    EXPECT_DOUBLE_EQ(r.Dwell, 100);
    EXPECT_EQ(r.Mode, "Angular");
    // Compared exactly with the encoded date of the fixture, so the date and time are read to the
    // second.
    EXPECT_DOUBLE_EQ(r.TimeStart, encodeDateTime({2023, 5, 17, 13, 45, 30, 0}));
}

TEST_F(TextImportersTest, Spring8SweepsSideBySideBecomeChildrenAndBadFieldsAreBounded) {
    const auto doc = loadFromFile(fixture("spring8/three-sweeps.txt"));
    ASSERT_EQ(doc->kind(), ItemKind::File);
    ASSERT_EQ(doc->childCount(), 2u);
    const TXPSRegion& c1s = regionOf(doc->child(0));
    EXPECT_EQ(c1s.Title, "C 1s (avg)");
    EXPECT_EQ(c1s.Sweeps, 3);
    EXPECT_EQ(titles(c1s), (StringList{"C 1s (sweep 1)", "C 1s (sweep 2)", "C 1s (sweep 3)"}));
    // The line with 5 numbers is not data; the Io sums per sweep are 1, 2 and 4 per line.
    EXPECT_EQ(ys(regionOf(c1s.child(0))), (std::vector<double>{1, 4, 7}));
    EXPECT_EQ(ys(regionOf(c1s.child(1))), (std::vector<double>{1, 2.5, 4}));
    EXPECT_EQ(ys(regionOf(c1s.child(2))), (std::vector<double>{0.75, 1.5, 2.25}));
    // Each child's Y times its own Io sum (1, 2, 4) gives raw first counts 1, 2 and 3, which add
    // up to 6; the average divides that sum by the mean Io 7/3 and by the 3 sweeps.
    const double mean = 7.0 / 3;
    EXPECT_NEAR(ys(c1s)[0], 6 / mean / 3, 1e-12);
    EXPECT_EQ(c1s.Notes[0], "Average of sweeps");
    // The note gives the mean Io shortened to four decimals, so only that prefix of 2.3333… is
    // matched.
    EXPECT_TRUE(hasNote(c1s, "Average Io signal = 2.3333"));
    EXPECT_DOUBLE_EQ(c1s.TimeStart, encodeDateTime({2023, 5, 17, 13, 45, 30, 0}));
    // Region 2: a sweep count beyond its columns, no Io signal and no date: read, with notes.
    const TXPSRegion& o1s = regionOf(doc->child(1));
    // The header declares 7 sweeps, but only 2 columns hold data, so 2 children are made and a
    // note records the size that was read.
    EXPECT_EQ(o1s.childCount(), 2u);
    EXPECT_EQ(ys(regionOf(o1s.child(1))), (std::vector<double>{20, 40}));
    EXPECT_TRUE(hasNote(o1s, "Dimension 2 size 7 read as 2"));
    EXPECT_TRUE(hasNote(o1s, "no signal is called Io"));
    EXPECT_TRUE(hasNote(o1s, "Start time not read"));
    // With no Io signal there is nothing to divide by; all Y must still be finite.
    EXPECT_TRUE(allFinite(o1s));
}

// Each damaged file must fail with an EOrdexaError whose message contains the given text; a
// missing section names the section it looked for.
TEST_F(TextImportersTest, Spring8DamagedFilesGiveOneClearError) {
    struct Case {
        const char* name;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"missing info", "[Info]\nNumber of Regions=2\n[Info 1]\nRegion Name=a\n", "Section \"info 2\" not found!"},
        {"missing signal", "[Info]\nNumber of Regions=1\n[Info 1]\n[Region 1]\nSignal names=Io\n[Data 1]\n1 2\n",
         "Section \"Signal 1\" not found!"},
        {"missing sweep signals",
         "[Info]\nNumber of Regions=1\n[Info 1]\n[Region 1]\nDimension 2 size=2\nSignal names=Io Ie\n[Data 1]\n1 2 3\n",
         "Section \"Signal 1:*\" not found!"},
        {"no regions", "[Info]\nNumber of Regions=0\n", "No item could be read"},
    };
    // The same file name is written again for each case, so each case reads only its own text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = write("s8.txt", c.text);
        try {
            loadFromFile(file);
            // ADD_FAILURE records the failure and the loop goes on, so one case that loads does
            // not hide the others.
            ADD_FAILURE() << "no error";
        } catch (const EOrdexaError& e) {
            // Matched as a substring, because the full message may carry more text around it, such
            // as the file name.
            EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
        }
    }
}

TEST_F(TextImportersTest, Spring8TimePerChannelIsRecalculatedWhenAsked) {
    // Only with this setting is the time per channel worked out from pass energy, coefficient and
    // step instead of the value in the file.
    setDefault("Spring8TxtImport", "CalculateTimePerSpectrumChannel", true);
    const auto item = loadFromFile(fixture("spring8/one-region.txt"));
    const TXPSRegion& r = regionOf(item.get());
    // ceil(50 * 0.08625 / -0.5) * (2 / 1 * 100 / 1000) = -8 * 0.2
    EXPECT_EQ(r.Notes[0], "Counts normalized by 1/-1.6");
    EXPECT_EQ(r.Notes[1], "EPassCoeficient=0.08625");
    // 50 is the first count after dividing by Io 2 (100 / 2, as in the test above); the negative
    // time per channel from the negative step carries its sign into Y.
    EXPECT_NEAR(ys(r)[0], 50 / -1.6, 1e-12);
}

TEST_F(TextImportersTest, OmicronDatScalesByDwellAndScans) {
    const auto item = loadFromFile(fixture("omicron/au4f.dat"));
    const TXPSRegion& r = regionOf(item.get());
    EXPECT_EQ(r.Title, "Au 4f survey");
    // Each count is divided by the 0.1 s dwell and the 2 scans, so raw counts of 10, 20 and 30
    // give 50, 100 and 150.
    EXPECT_EQ(ys(r), (std::vector<double>{50, 100, 150})); // 1 / 0.1 s / 2 scans
    EXPECT_TRUE(r.AxisBind);
    EXPECT_DOUBLE_EQ(r.EExcit, 1486.6);
    EXPECT_DOUBLE_EQ(r.WF, 4.3);
    EXPECT_EQ(r.Mode, "");
    EXPECT_DOUBLE_EQ(r.TimeStart, encodeDateTime({2023, 5, 17, 13, 45, 30, 0}));
    // The header line is kept verbatim as the first note, its quotes included.
    EXPECT_EQ(r.Notes.front(), "MEASUREMENT_NAME=\"Au 4f survey\"");
    // A DAT file without data must fail with an error rather than give an empty region.
    EXPECT_THROW(loadFromFile(fixture("omicron/no-data.dat")), EOrdexaError);
}

TEST_F(TextImportersTest, SpectraDataMatchesTheIndependentReader) {
    const auto item = loadFromFile(fixture("spectra/two-spectra.dat"));
    ASSERT_EQ(item->kind(), ItemKind::Folder);
    // The first note of the folder names the full path the spectra came from.
    EXPECT_EQ(item->Notes.front(), "Loaded from file " + fixture("spectra/two-spectra.dat").string());
    EXPECT_EQ(titles(*item), (StringList{"C 1s", "O 1s"}));
    const TXPSRegion& c1s = regionOf(item->child(0));
    EXPECT_DOUBLE_EQ(c1s.EStart, 400);
    EXPECT_DOUBLE_EQ(c1s.EStep, -0.1);
    EXPECT_EQ(c1s.Sweeps, 2);
    EXPECT_DOUBLE_EQ(c1s.Dwell, 500); // 0.5 s in milliseconds
    EXPECT_DOUBLE_EQ(c1s.EPass, 20);
    EXPECT_DOUBLE_EQ(c1s.EExcit, 1486.6);
    EXPECT_TRUE(c1s.AxisBind);
    EXPECT_EQ(ys(c1s), (std::vector<double>{100, 200, 300}));
    EXPECT_NEAR(c1s.EEnd, 399.8, 1e-12); // the last point: the window holds the data's 3 points
    // The window from 400 to 399.8 in steps of −0.1 holds exactly the 3 points of the data.
    EXPECT_EQ(c1s.displayPointCount(), c1s.DispData.N());
    const TXPSRegion& o1s = regionOf(item->child(1));
    EXPECT_FALSE(o1s.AxisBind);
    EXPECT_EQ(ys(o1s), (std::vector<double>{50, 70}));

    // The skip comes after the reader's own checks, so those still run where xyconv is not
    // installed.
    const auto blocks = xyconvBlocks("spectra", fixture("spectra/two-spectra.dat"));
    if (blocks.empty())
        GTEST_SKIP() << "xyconv (libxy-bin) is not installed";
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(ys(c1s), blocks[0]);
    EXPECT_EQ(ys(o1s), blocks[1]);
}

TEST_F(TextImportersTest, LabBookReadsItsDataFilesFromItsOwnFolderWithEscapedNotes) {
    // The data file is copied beside the book, because the book's data names are looked up in the
    // book's own folder.
    const auto book = copyFixture("spectra/book.lbk", "book.lbk");
    copyFixture("spectra/two-spectra.dat", "two-spectra.dat");
    const auto doc = loadFromFile(book);
    ASSERT_EQ(doc->kind(), ItemKind::File);
    // The notes are HTML, so the <, > and & of the sample name are escaped as &lt;, &gt; and &amp;
    // in the notes, while the child's Title below keeps the plain characters.
    EXPECT_TRUE(doc->NotesHTML);
    EXPECT_EQ(doc->Title, "My samples");
    EXPECT_EQ(doc->Notes[0], "<P><BIG><B>My samples</B></BIG></P>");
    EXPECT_TRUE(hasNote(*doc, "<p><font color=grey size=-1>Linked to unused &lt;data&gt;</font></p>"));
    EXPECT_TRUE(hasNote(*doc, "<p><b>&bull; Au &lt;foil&gt; &amp; more</b></p>"));
    EXPECT_TRUE(hasNote(*doc, "<p>cleaned</p>"));
    ASSERT_EQ(doc->childCount(), 1u);
    EXPECT_EQ(doc->child(0)->Title, "Au <foil> & more");
    EXPECT_EQ(titles(*doc->child(0)), (StringList{"C 1s", "O 1s"}));
}

TEST_F(TextImportersTest, LabBookNamesOutsideItsFolderAreRefused) {
    // A file beside the lab book's folder that a crafted name would reach.
    const auto inner = dir_ / "inner";
    std::filesystem::create_directories(inner);
    copyFixture("spectra/two-spectra.dat", "outside.dat");
    // Relative names, bare dot names, a drive name and a backslash form are each tried; every one
    // must give an EFileError rather than a read.
    for (const char* name : {"../outside.dat", "..", ".", "C:", "sub\\..\\"}) {
        SCOPED_TRACE(name);
        // Only the name after the fixed start of the book changes from case to case; the book is
        // written again each time.
        writeFileAtomic(inner / "book.lbk", std::string("  Labbook=x\r\n\x87") + name + "\r\n");
        EXPECT_THROW(loadFromFile(inner / "book.lbk"), EFileError);
    }
}

} // namespace
} // namespace ordexa::test
