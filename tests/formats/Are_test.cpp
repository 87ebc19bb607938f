// ARE experiments: the file read and written again, the sequence arithmetic, damaged and truncated
// files, and the three conversions of the import (folder, sequence scan, angle-resolved scan) with the
// dialog's rules (grid rows, groups, the checks that enable the scans, selection and delete).
#include "ForeignTestHelpers.h"

#include <gmock/gmock.h>

#include "data/XPD.h"
#include "formats/AreImport.h"
#include "formats/ITXImport.h"
#include "support/Errors.h"

#include <cmath>

namespace ordexa::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The tests reach the "are" sample files through fixture() and write scratch output under dir_;
// the helpers below turn a sample name or inline text into a loaded experiment or import.
class AreTest : public ForeignReaderTest {
protected:
    // Reads a sample file from disk with loadFromARE and returns the experiment by value, so each
    // test starts from its own copy.
    static TExperiment read(const std::string& name) {
        TExperiment e;
        e.loadFromARE(fixture("are/" + name));
        return e;
    }
    // Runs the same reader over text held in memory, split into lines, so a test can state a small
    // or broken file inline without writing it first.
    static TExperiment parse(std::string_view text) {
        TExperiment e;
        e.loadFromLines(splitLines(text));
        return e;
    }
    // Loads through TAREImport, the model behind the import dialog, which keeps the experiment
    // together with its grid rows, groups and selection.
    TAREImport importOf(const std::string& name) {
        TAREImport import;
        import.load(fixture("are/" + name));
        return import;
    }
};

// Spectrum samples are stored as float; this copies them into doubles for the matchers.
std::vector<double> floats(const std::vector<float>& v) {
    return {v.begin(), v.end()};
}

// The sequence sample holds six spectra over two regions; the checks cover header, region table,
// axis records and one spectrum in detail.
TEST_F(AreTest, ReadsHeaderRegionsAxesAndSpectra) {
    const TExperiment e = read("sequence.are");
    EXPECT_TRUE(e.valid);
    EXPECT_EQ(e.note, "Au(111) after anneal");
    EXPECT_DOUBLE_EQ(e.timeCreate, 45000.5423611);
    EXPECT_DOUBLE_EQ(e.timeStart, 45000.55);
    EXPECT_EQ(e.timeEnd, 0);
    EXPECT_THAT(e.loopOrder, ElementsAre(PolM, AzM, PolA));
    EXPECT_EQ(e.regNames[0], "C 1s");
    EXPECT_EQ(e.regNames[1], "O 1s");
    // Region slots the file leaves empty read with an empty name.
    EXPECT_EQ(e.regNames[2], "");
    EXPECT_EQ(e.regList[0].EStart, 290.0f);
    EXPECT_EQ(e.regList[0].EStep, -0.5f);
    EXPECT_EQ(e.regList[1].EPass, -4.0f);
    // The point count follows from the range: (288 - 290) / -0.5 + 1 = 5.
    EXPECT_EQ(e.regList[0].pointCount(), 5);
    // TAxisRec reads as start, end, step, count, mode: PolM scans 0 to 4 by 2, which gives 3
    // positions (0, 2, 4), while AzM is held fixed at 123.5.
    EXPECT_EQ(e.axis[PolA], (TAxisRec{0, 0, 0, 1, 0}));
    EXPECT_EQ(e.axis[PolM], (TAxisRec{0, 4, 2, 3, 2}));
    EXPECT_EQ(e.axis[AzM], (TAxisRec{123.5f, 0, 0, 1, 1}));

    // Spectrum 2 is the C 1s region at sequence step 1, so its PolM angle is start 0 plus 1 step
    // of 2.
    ASSERT_EQ(e.spectra.size(), 6u);
    const TSpectrum& s = e.spectra[2];
    EXPECT_EQ(s.regIndex, 1);
    EXPECT_EQ(s.seqIndex, 1);
    EXPECT_EQ(s.expIndex, 1);
    EXPECT_EQ(s.regName, "C 1s");
    EXPECT_EQ(s.regRec, e.regList[0]);
    // An axis the loop does not use gives no angle, which reads as NaN.
    EXPECT_TRUE(std::isnan(s.angle[PolA]));
    EXPECT_EQ(s.angle[PolM], 2.0f);
    EXPECT_EQ(s.angle[AzM], 123.5f);
    EXPECT_EQ(s.PolE, 2.0f);
    EXPECT_DOUBLE_EQ(s.time, 45000.562);
    EXPECT_EQ(s.note, "step 1");
    EXPECT_THAT(floats(s.data), ElementsAre(20, 21, 22, 23, 24));
    // energy(i) counts from the region start: 290 + 3 * -0.5 = 288.5.
    EXPECT_DOUBLE_EQ(s.energy(3), 288.5);
    // A measurement broken off keeps what it reached.
    EXPECT_THAT(floats(e.spectra[5].data), ElementsAre(120, 121));
}

// Writes the experiment to a scratch file and reads it back, then compares every field the reader
// fills.
TEST_F(AreTest, SavedAndReadAgainIsEqual) {
    const TExperiment e = read("sequence.are");
    const auto file = dir_ / "again.are";
    e.saveToARE(file);
    TExperiment again;
    again.loadFromARE(file);

    EXPECT_EQ(again.note, e.note);
    EXPECT_EQ(again.regList, e.regList);
    EXPECT_EQ(again.regNames, e.regNames);
    EXPECT_EQ(again.axis, e.axis);
    EXPECT_EQ(again.loopOrder, e.loopOrder);
    // The day number keeps its digits (six of them would have cut the time to tenths of a day).
    EXPECT_EQ(again.timeCreate, e.timeCreate);
    EXPECT_EQ(again.timeStart, e.timeStart);
    ASSERT_EQ(again.spectra.size(), e.spectra.size());
    for (std::size_t k = 0; k < e.spectra.size(); ++k) {
        SCOPED_TRACE(k);
        const TSpectrum& a = again.spectra[k];
        const TSpectrum& b = e.spectra[k];
        EXPECT_EQ(a.regIndex, b.regIndex);
        EXPECT_EQ(a.seqIndex, b.seqIndex);
        EXPECT_EQ(a.expIndex, b.expIndex);
        EXPECT_EQ(a.regRec, b.regRec);
        EXPECT_EQ(a.regName, b.regName);
        EXPECT_EQ(a.data, b.data);
        EXPECT_EQ(a.time, b.time);
        // An angle of 123.5 stays 123.5 (three digits would have made it 124).
        EXPECT_EQ(a.angle[AzM], b.angle[AzM]);
        EXPECT_EQ(a.angle[PolM], b.angle[PolM]);
        EXPECT_TRUE(std::isnan(a.angle[PolA]));
        EXPECT_EQ(a.PolE, b.PolE);
        EXPECT_EQ(a.note, b.note);
    }
    // Writing it once more gives the same bytes.
    EXPECT_EQ(again.saveToStringList(), e.saveToStringList());
}

// Checks the written text at fixed line positions, so any change to the header, region or axis
// layout shows up here.
TEST_F(AreTest, WritesTheFileLayout) {
    const StringList lines = read("sequence.are").saveToStringList();
    ASSERT_GE(lines.size(), 40u);
    EXPECT_EQ(lines[0], "[ARE]");
    EXPECT_EQ(lines[1], "TimeCreate=45000.5423611 (2023-03-15 13:00:59)");
    EXPECT_EQ(lines[3], "LoopOrder=PolM AzM PolA");
    EXPECT_EQ(lines[4], "DataCount=6");
    EXPECT_EQ(lines[6], "[Regions]");
    EXPECT_EQ(lines[7], "290 288 -0.5 3 0.1 0 20 0 0 0 C 1s");
    // An empty region slot is still written, as ten zeros followed by a separator and an empty
    // name.
    EXPECT_EQ(lines[9], "0 0 0 0 0 0 0 0 0 0 ");
    // Each axis section writes only what its mode needs: the unused PolA only its mode, the fixed
    // AzM its start, the scanned PolM start, end and step.
    EXPECT_THAT(StringList(lines.begin() + 17, lines.begin() + 28),
                ElementsAre("[PolA]", "Mode=0", "[PolM]", "Mode=2", "Start=0", "End=4", "Step=2", "[AzM]", "Mode=1",
                            "Start=123.5", "[Data]"));
    // Each spectrum block repeats its indexes, the full region line and its angles before the
    // samples, which follow one per line.
    EXPECT_THAT(StringList(lines.begin() + 28, lines.begin() + 38),
                ElementsAre("RegionIndex=1", "SequenceIndex=0", "ExperimentIndex=1",
                            "Region=290 288 -0.5 3 0.1 0 20 0 0 0  C 1s", "PolM=0", "AzM=123.5", "PolE=0",
                            "Time=45000.56 (2023-03-15 13:26:24)", "Note=step 0", "10"));
    EXPECT_EQ(lines.back(), "[EndARE]");
}

// calcSeqIndicies returns one index per axis in the order PolA, PolM, AzM, with -1 for an axis the
// loop does not use.
TEST_F(AreTest, SequenceIndexesAndAngles) {
    TExperiment e = read("sequence.are");
    // Loop order PolM (3 positions), AzM (fixed), PolA (not used).
    EXPECT_THAT(e.calcSeqIndicies(0), ElementsAre(-1, 0, 0));
    EXPECT_THAT(e.calcSeqIndicies(2), ElementsAre(-1, 2, 0));
    // Sequence numbers past the last position, or below zero, are held to the range 0 to 2 of the
    // three PolM positions.
    EXPECT_THAT(e.calcSeqIndicies(7), ElementsAre(-1, 2, 0)); // clamped
    EXPECT_THAT(e.calcSeqIndicies(-3), ElementsAre(-1, 0, 0));
    // Sequence step 1 gives PolM 0 + 1 * 2 = 2; the fixed AzM keeps 123.5 whatever the step.
    const auto angles = e.calcSeqAngles(1);
    EXPECT_TRUE(std::isnan(angles[PolA]));
    EXPECT_EQ(angles[PolM], 2);
    EXPECT_EQ(angles[AzM], 123.5);

    // Two scanned axes: the outermost counts slowest.
    e.axis[PolA] = {10, 12, 1, 3, 2};
    e.axis[AzM] = {0, 90, 45, 3, 2};
    e.loopOrder = {PolA, AzM, PolM};
    EXPECT_THAT(e.calcSeqIndicies(0), ElementsAre(0, 0, 0));
    EXPECT_THAT(e.calcSeqIndicies(5), ElementsAre(0, 2, 1));  // PolA 5 div 9, AzM (5 mod 9) div 3, PolM 5 mod 3
    EXPECT_THAT(e.calcSeqIndicies(22), ElementsAre(2, 1, 1)); // 22 = 2·9 + 1·3 + 1
    // Angles for step 22 follow from the indexes (2, 1, 1): PolA 10 + 2 * 1 = 12, PolM 0 + 1 * 2 =
    // 2, AzM 0 + 1 * 45 = 45.
    EXPECT_THAT(e.calcSeqAngles(22), ElementsAre(12, 2, 45));

    // An axis scanned by a step of 0 ends unused, with no points, and divides nothing by zero.
    const TExperiment zero = parse("[ARE]\n[Regions]\n[PolA]\nMode=2\nStart=1\nEnd=5\nStep=0\n[EndARE]\n");
    EXPECT_EQ(zero.axis[PolA].Mode, 0);
    EXPECT_EQ(zero.axis[PolA].Count, 0);
    EXPECT_THAT(zero.calcSeqIndicies(3), ElementsAre(-1, -1, -1));
}

// Each case is read into an experiment whose note was set beforehand; after the throw the note and
// the empty spectrum list show the reader changes the object only once a read succeeds.
TEST_F(AreTest, DamagedAndTruncatedFilesFailCleanly) {
    const std::string whole = readFileBytes(fixture("are/sequence.are"));
    const std::string spectrumHead = "[Data]\r\nRegionIndex=1\r\n";
    // Cutting just before the last "121" leaves spectrum 6 with 1 of its 3 values and no [EndARE]:
    // a short spectrum closed by [EndARE] is kept, while a file that simply stops inside one
    // fails.
    const std::size_t lastValue = whole.rfind("121\r\n");
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"empty", "", "Not ARE file"},
        {"another file", "[XPD]\nTitle=x\n", "Not ARE file"},
        {"ends before [Regions]", "[ARE]\r\nNote=x\r\n", "ends before its \"[Regions]\" line: it is truncated"},
        {"no [Regions]", "[ARE]\r\nNote=x\r\n[PolA]\r\n", "\"[Regions]\" excepted at line 3"},
        {"ends inside a spectrum", whole.substr(0, whole.find("12\r\n13\r\n")),
         "ends inside spectrum 1 after 2 of its 5 values"},
        {"ends inside the last, short spectrum", whole.substr(0, lastValue),
         "ends inside spectrum 6 after 1 of its 3 values"},
        {"region index 11", "[ARE]\n[Regions]\n[Data]\nRegionIndex=11\n5\n[EndARE]\n",
         "names region 11, outside 1..10"},
        {"region index 0", "[ARE]\n[Regions]\n" + spectrumHead + "[Data]\nRegionIndex=0\n[EndARE]\n",
         "spectrum at line 5 names region 0"},
        {"unknown axis mode", "[ARE]\n[Regions]\n[AzM]\nMode=7\n[EndARE]\n", "Axis AzM at line 3: mode 7"},
        {"axis running against its step", "[ARE]\n[Regions]\n[PolM]\nMode=2\nStart=10\nEnd=0\nStep=1\n",
         "does not have 1 to 1000000 points"},
        {"axis of too many steps", "[ARE]\n[Regions]\n[PolM]\nMode=2\nStart=0\nEnd=1E9\nStep=1\n",
         "does not have 1 to 1000000 points"},
    };
    // Every case must throw an EOrdexaError whose message contains the expected part; a read
    // without error counts as a failure of its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TExperiment e;
        e.note = "kept";
        try {
            e.loadFromLines(splitLines(c.text));
            ADD_FAILURE() << "read without error";
        } catch (const EOrdexaError& error) {
            EXPECT_THAT(error.message(), HasSubstr(c.message));
        }
        // Nothing half-read is left behind.
        EXPECT_EQ(e.note, "kept");
        EXPECT_TRUE(e.spectra.empty());
    }
    // The same files through the Open command leave no item either.
    const auto file = write("cut.are", whole.substr(0, lastValue));
    // The same cut file through loadFromFile must throw as well rather than return a partial item.
    EXPECT_THROW(loadFromFile(file), EOrdexaError);
}

// Shows what the reader accepts without error: missing sections, files ending after a whole
// spectrum, unreadable numbers and overlong names.
TEST_F(AreTest, WhatAFileMayOmitOrCutShort) {
    // Only the two required lines: no spectra.
    EXPECT_TRUE(parse("[ARE]\n[Regions]\n").spectra.empty());
    // A file that stops after a whole spectrum keeps it; a spectrum directly followed by [EndARE]
    // ends the list.
    const TExperiment e = parse("[ARE]\n[Regions]\n1 3 1 1 1 0 5 0 0 0 A\n"
                                "[Data]\nRegionIndex=1\n7\n8\n9\n[Data]\nRegionIndex=1\n4\n5\n6");
    // Region A runs from 1 to 3 by 1, so 3 values make each block whole even though the file has
    // no [EndARE].
    ASSERT_EQ(e.spectra.size(), 2u);
    // Blocks without their own "Region=" line take the definition of their slot.
    EXPECT_EQ(e.spectra[1].regName, "A");
    EXPECT_EQ(e.spectra[1].regRec.EEnd, 3.0f);
    // Lines after [EndARE] are not read, so the second block is ignored and one spectrum remains.
    EXPECT_EQ(parse("[ARE]\n[Regions]\n[Data]\n1\n[EndARE]\n[Data]\n2\n").spectra.size(), 1u);
    // Numbers that cannot be read are 0; short region lines use up their slot; names are cut to 80
    // characters.
    const std::string longName(90, 'x');
    // "1 2 3" is too short and leaves slot 1 at its defaults; in the second line "x" reads as 0
    // for EEnd, the tenth number 10 becomes Res3, and the 90-character name is cut to 80.
    const TExperiment r = parse("[ARE]\nTimeStart=soon\n[Regions]\n1 2 3\n1 x 3 4 5 6 7 8 9 10 " + longName + "\n");
    EXPECT_EQ(r.timeStart, 0);
    EXPECT_EQ(r.regList[0], TRegRec{});
    EXPECT_EQ(r.regList[1].EEnd, 0.0f);
    EXPECT_EQ(r.regList[1].Res3, 10.0f);
    EXPECT_EQ(r.regNames[1], std::string(80, 'x'));
}

// The import derives the dialog's grid rows, group captions and angle labels from the loaded
// spectra.
TEST_F(AreTest, ImportGridGroupsAndTheScanChecks) {
    TAREImport seq = importOf("sequence.are");
    EXPECT_EQ(seq.counterText(), "Number of recorded spectra = 6");
    EXPECT_THAT(seq.rowTexts(1), ElementsAre("1", "0", "2", "O 1s", "", "0", "123.5", "0", "535", "533", "-1", "2",
                                             "0.2", "CRR 4", "2023-03-15 13:27:50"));
    // A positive pass energy shows as "CAE 20", while the O 1s row's -4 shows as "CRR 4".
    EXPECT_EQ(seq.rowTexts(0)[13], "CAE 20");
    ASSERT_EQ(seq.experimentGroups().size(), 1u);
    EXPECT_EQ(seq.experimentGroups()[0].caption, "1 (6 spectra)");
    ASSERT_EQ(seq.regionGroups().size(), 2u);
    // A region group caption gives start..end/step and, in brackets, the number of spectra in the
    // group.
    EXPECT_EQ(seq.regionGroups()[0].caption, "C 1s [290..288/-0.5] (3)");
    EXPECT_EQ(seq.regionGroups()[1].caption, "O 1s [535..533/-1] (3)");
    EXPECT_TRUE(seq.sequenceEnabled());
    EXPECT_EQ(seq.polE().label, "PolE = 0..4/2");
    EXPECT_EQ(seq.azM().label, "AzM = 123.5");
    EXPECT_TRUE(seq.anglesEnabled());

    // PolE 0, 2, 2.006, 4, 8: the step 2, found at k = 4; 2.006 lies 0.003 steps off.
    const TAREImport ang = importOf("angles.are");
    EXPECT_EQ(ang.polE().label, "PolE = 0..8/2");
    EXPECT_EQ(ang.azM().label, "AzM = 0..10/10");
    EXPECT_TRUE(ang.anglesEnabled());
    // One region group of six spectra is a sequence of six.
    EXPECT_TRUE(ang.sequenceEnabled());
}

// Each case gives spectra in one region that differ only in PolE, so the label depends on the step
// search alone.
TEST_F(AreTest, AngleGridStepSearch) {
    struct Case {
        std::vector<float> pole;
        const char* label;
    };
    const Case cases[] = {
        {{0, 2, 4, 8}, "PolE = 0..8/2"},
        {{0, 1, 3}, "PolE = 0..3/1"},
        {{5, 5}, "PolE = 5"},
        {{0, 1, 3.5f, 7.3f}, "PolE error, step not found!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TExperiment e;
        for (const float p : c.pole) {
            TSpectrum s;
            s.PolE = p;
            s.regIndex = 1;
            e.spectra.push_back(s);
        }
        TAREImport import;
        import.assign(std::move(e), "x.are");
        EXPECT_EQ(import.polE().label, c.label);
    }
}

// With no spectra the folder conversion still yields an empty folder, while the sequence
// conversion is refused with a reason.
TEST_F(AreTest, ConversionsTheDialogWouldDisable) {
    TAREImport none;
    none.assign(parse("[ARE]\n[Regions]\n"), dir_ / "none.are");
    EXPECT_FALSE(none.sequenceEnabled());
    EXPECT_FALSE(none.anglesEnabled());
    const ExperimentItemPtr empty = none.convert(TAreConversion::folder);
    EXPECT_EQ(empty->kind(), ItemKind::Folder);
    EXPECT_EQ(empty->childCount(), 0u);
    EXPECT_THAT(none.refusal(TAreConversion::sequence), HasSubstr("the file holds no spectra"));

    // Unequal groups: after one spectrum of the sequence file is deleted.
    TAREImport seq = importOf("sequence.are");
    // Deleting spectrum 5, the last O 1s, leaves region groups of 3 and 2 spectra, which cannot
    // form one sequence.
    seq.selectNone();
    seq.setSelected(5, true);
    seq.deleteSelected();
    EXPECT_FALSE(seq.sequenceEnabled());
    try {
        (void)seq.convert(TAreConversion::sequence);
        ADD_FAILURE() << "converted";
    } catch (const EOrdexaError& e) {
        EXPECT_EQ(e.message(),
                  "Import as Sequence is not possible: its region groups hold different numbers of spectra (3, 2)");
    }
    // Every spectrum at one angle: no angle grid.
    TAREImport flat;
    // Two spectra with equal PolE and AzM give no angle grid, so the angle-resolved conversion is
    // refused.
    flat.assign(parse("[ARE]\n[Regions]\n[Data]\nPolE=3\n1\n[Data]\nPolE=3\n2\n[EndARE]\n"), "flat.are");
    EXPECT_EQ(flat.refusal(TAreConversion::angles),
              "Import as angle resolved experiment is not possible: every spectrum has the same PolE and AzM");
}

// All six spectra start selected; the region groups interleave, C 1s at 0, 2, 4 and O 1s at 1, 3,
// 5.
TEST_F(AreTest, SelectionAndDelete) {
    TAREImport seq = importOf("sequence.are");
    EXPECT_EQ(seq.selectionText(), "Selected spectra: (6)");
    seq.toggleAll();
    EXPECT_TRUE(seq.selection().empty());
    seq.applyToGroup(seq.regionGroups()[1], TAreGroupAction::select);
    EXPECT_THAT(seq.selection(), ElementsAre(1, 3, 5));
    // Toggling the C 1s group while only O 1s is selected adds its three spectra, giving all six.
    seq.applyToGroup(seq.regionGroups()[0], TAreGroupAction::toggle);
    EXPECT_EQ(seq.selection().size(), 6u);
    seq.applyToGroup(seq.regionGroups()[0], TAreGroupAction::deselect);
    EXPECT_THAT(seq.selection(), ElementsAre(1, 3, 5));
    // "only" selects the group and clears every spectrum outside it.
    seq.applyToGroup(seq.regionGroups()[0], TAreGroupAction::only);
    EXPECT_THAT(seq.selection(), ElementsAre(0, 2, 4));
    EXPECT_EQ(TAREImport::seriesTitle(seq.experiment.spectra[2]), "C 1s_1_1_1");
    EXPECT_EQ(seq.chartTitle(), "<B>C 1s</B> (2023-03-15 13:26:24)");
    // The subtitle equals the note of spectrum 0, the first of the selection.
    EXPECT_EQ(seq.chartSubtitle(), "step 0");

    // Deleting the three C 1s spectra empties the selection and drops their region group.
    seq.deleteSelected();
    EXPECT_EQ(seq.counterText(), "Number of recorded spectra = 3");
    EXPECT_TRUE(seq.selection().empty());
    ASSERT_EQ(seq.regionGroups().size(), 1u);
    EXPECT_EQ(seq.regionGroups()[0].caption, "O 1s [535..533/-1] (3)");
}

// The folder conversion makes one region per spectrum in file order, titled by region name, with
// the source path as the folder's note.
TEST_F(AreTest, ImportAsFolder) {
    const TAREImport seq = importOf("sequence.are");
    const ExperimentItemPtr folder = seq.convert(TAreConversion::folder);
    EXPECT_EQ(folder->kind(), ItemKind::Folder);
    EXPECT_EQ(folder->Title, "sequence.are");
    EXPECT_THAT(folder->Notes, ElementsAre(fixture("are/sequence.are").string()));
    EXPECT_THAT(titles(*folder), ElementsAre("C 1s", "O 1s", "C 1s", "O 1s", "C 1s", "O 1s"));

    const TXPSRegion& c = regionOf(folder->child(2));
    EXPECT_EQ(c.EStart, 290);
    EXPECT_EQ(c.EEnd, 288);
    EXPECT_EQ(c.EStep, -0.5);
    EXPECT_EQ(c.EPass, 20);
    EXPECT_EQ(c.Sweeps, 3);
    EXPECT_EQ(c.Dwell, 100);
    EXPECT_EQ(c.EExcit, 0);
    EXPECT_FALSE(c.AxisBind);
    // X runs from EStart down to EEnd by EStep: 290, 289.5, 289, 288.5, 288.
    EXPECT_THAT(xs(c), ElementsAre(290, 289.5, 289, 288.5, 288));
    EXPECT_THAT(ys(c), ElementsAre(20, 21, 22, 23, 24));
    // The region's notes echo the header lines of its spectrum block in the file.
    EXPECT_THAT(c.Notes, ElementsAre("RegionIndex=1", "SequenceIndex=1", "ExperimentIndex=1", "PolM=2", "AzM=123.5",
                                     "PolE=2", "Time=45000.562 (2023-03-15 13:29:16)", "Note=step 1"));
    // A retard ratio is kept as the file gives it; the broken-off spectrum keeps its two points.
    const TXPSRegion& o = regionOf(folder->child(5));
    EXPECT_EQ(o.EPass, -4);
    EXPECT_EQ(o.Dwell, 200);
    EXPECT_THAT(ys(o), ElementsAre(120, 121));
}

// The sequence conversion puts each sequence step on the azimuth axis and each region in its own
// child, with one polar row.
TEST_F(AreTest, ImportAsSequence) {
    const TAREImport seq = importOf("sequence.are");
    const ExperimentItemPtr item = seq.convert(TAreConversion::sequence);
    ASSERT_EQ(item->kind(), ItemKind::XPD);
    const TXPD& scan = static_cast<const TXPD&>(*item);
    EXPECT_EQ(scan.typ, rtTS);
    EXPECT_EQ(scan.AzTitle, "Sequence position");
    EXPECT_EQ(scan.Title, "sequence.are");
    EXPECT_EQ(scan.polB, 3);
    EXPECT_EQ(scan.getFrmFloat(frPolB), 3);
    EXPECT_EQ(scan.polCount(), 1);
    EXPECT_EQ(scan.azCount(), 3);
    EXPECT_THAT(titles(scan), ElementsAre("C 1s", "O 1s"));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TWave* c = scan.getWaveByIndex(i, 0, 0);
        const TWave* o = scan.getWaveByIndex(i, 0, 1);
        ASSERT_TRUE(c && o);
        // Sequence positions are numbered from 1 on the azimuth axis, while getWaveByIndex takes
        // the index from 0.
        EXPECT_EQ(c->Az, i + 1);
        EXPECT_EQ(c->Y[0], 10 + 10 * i);
        EXPECT_EQ(c->X, regionOf(scan.child(0)).DispData.X);
        EXPECT_EQ(o->X, regionOf(scan.child(1)).DispData.X);
        EXPECT_EQ(o->Y[1], 101 + 10 * i);
    }
    // The broken-off spectrum has no value where it stopped, and still the region's X.
    EXPECT_TRUE(std::isnan(scan.getWaveByIndex(2, 0, 1)->Y[2]));
    // getWave looks the wave up by its azimuth value 1, getWaveByIndex by index 0; both reach the
    // same wave.
    EXPECT_EQ(scan.getWave(1, 0, 0), scan.getWaveByIndex(0, 0, 0));
    EXPECT_TRUE(scan.getCalibWave(0, 0) == nullptr);
}

// PolE 0 to 8 by 2 gives 5 polar rows and AzM 0 to 10 by 10 gives 2 azimuth columns; grid points
// with no spectrum hold no wave.
TEST_F(AreTest, ImportAsAngleResolvedScan) {
    const TAREImport ang = importOf("angles.are");
    const ExperimentItemPtr item = ang.convert(TAreConversion::angles);
    ASSERT_EQ(item->kind(), ItemKind::XPD);
    const TXPD& scan = static_cast<const TXPD&>(*item);
    EXPECT_EQ(scan.typ, rtAcq);
    EXPECT_EQ(scan.polStart, 0);
    EXPECT_EQ(scan.polEnd, 8);
    EXPECT_EQ(scan.polStep, 2);
    EXPECT_EQ(scan.azStart, 0);
    EXPECT_EQ(scan.azEnd, 10);
    EXPECT_EQ(scan.azStep, 10);
    EXPECT_EQ(scan.getFrmFloat(frPolTo), 8);
    EXPECT_EQ(scan.getFrmFloat(frAzStep), 10);
    ASSERT_EQ(scan.regionCount(), 1);
    EXPECT_EQ(scan.getRegion(0)->Title, "Au 4f");
    // [polar][azimuth]: which spectrum's first value is where (0: nothing).
    const double expected[5][2] = {{1, 0}, {6, 21}, {0, 16}, {0, 0}, {11, 0}};
    for (int p = 0; p < 5; ++p)
        for (int a = 0; a < 2; ++a) {
            SCOPED_TRACE(testing::Message() << "polar " << p << " azimuth " << a);
            const TWave* w = scan.getWaveByIndex(a, p, 0);
            if (expected[p][a] == 0) {
                EXPECT_EQ(w, nullptr);
                continue;
            }
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->Y[0], expected[p][a]);
            EXPECT_EQ(w->Az, a * 10);
        }
    // The spectrum 0.003 steps off its grid point keeps its own angle.
    EXPECT_DOUBLE_EQ(scan.getWaveByIndex(0, 1, 0)->Pol, 2.006);
}

// loadFromFile picks the ARE conversion from the hooks in scope: none gives a folder, a set
// conversion is used directly, and a dialog overrides it.
TEST_F(AreTest, OpenCommandTakesTheConversionOfItsHooks) {
    // Without a dialog: a folder of regions.
    ExperimentItemPtr item = loadFromFile(fixture("are/sequence.are"));
    EXPECT_EQ(item->kind(), ItemKind::Folder);
    EXPECT_EQ(item->childCount(), 6u);

    TAreImportHooks hooks;
    hooks.conversion = TAreConversion::sequence;
    {
        // The scope installs the hooks only until the closing brace.
        AreImportHooksScope scope(hooks);
        EXPECT_EQ(loadFromFile(fixture("are/sequence.are"))->kind(), ItemKind::XPD);
    }

    // A dialog decides, and Cancel yields nothing.
    struct Dialog : IAreImportDialog {
        std::optional<TAreConversion> answer;
        int spectra = -1;
        // Records the spectrum count it was shown and returns the preset answer; an empty answer
        // stands for Cancel.
        std::optional<TAreConversion> execute(TAREImport& import) override {
            spectra = import.spectrumCount();
            return answer;
        }
    } dialog;
    hooks.dialog = &dialog;
    AreImportHooksScope scope(hooks);
    dialog.answer = TAreConversion::angles;
    // The hooks still name the sequence conversion, yet the dialog's angle answer decides.
    EXPECT_EQ(static_cast<const TXPD&>(*loadFromFile(fixture("are/angles.are"))).typ, rtAcq);
    EXPECT_EQ(dialog.spectra, 6);
    dialog.answer.reset();
    EXPECT_THROW(loadFromFile(fixture("are/angles.are")), EImportCancelled);
}

// The XY list writes energy and value separated by a tab for each sample, with an empty line
// between spectra; energies follow each block's Region= line (1 by 0.5, 10 by -1).
TEST_F(AreTest, XYList) {
    const TExperiment e = parse("[ARE]\n[Regions]\n[Data]\nRegion=1 2 0.5 1 1 0 5 0 0 0 A\n3\n4\n5\n"
                                "[Data]\nRegion=10 9 -1 1 1 0 5 0 0 0 B\n6\n7\n[EndARE]\n");
    const auto file = dir_ / "list.txt";
    e.saveToXYList(file);
    EXPECT_THAT(readTextFileLines(file), ElementsAre("1\t3", "1.5\t4", "2\t5", "", "10\t6", "9\t7"));
}

} // namespace
} // namespace ordexa::test
