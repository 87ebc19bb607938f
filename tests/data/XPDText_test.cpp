// The [XPD] text block and text files: hand-written files of every kind load with the values and counts
// the format gives and save back unchanged; reading rules, options and error texts.
#include "XPDTestHelpers.h"

#include "data/ExperimentFolder.h"
#include "data/ItemBinary.h"
#include "data/ItemSections.h"
#include "data/TreeObserver.h"
#include "support/Errors.h"
#include "support/TextLines.h"

#include "SettingsScope.h"
#include "SavedText.h"

#include <algorithm>
#include <cmath>

namespace ordexa {
namespace {

using test::openScan;
using test::scanFixture;

// Parameterised over everyScanKindFile, so each fixture file runs the round-trip test once, under
// a case name built by scanFileCaseName.
class ScanFiles : public ::testing::TestWithParam<const char*> {};

TEST_P(ScanFiles, SaveBackUnchangedExceptTheVersionLines) {
    test::SettingsScope settings;
    test::TempFolder dir("xpd");
    const auto scan = openScan(scanFixture(GetParam()));
    EXPECT_FALSE(scan->modified);
    // Setting modified by hand lets the test show that a successful save clears it and records the
    // new file name.
    scan->modified = true;
    scan->saveToFile(dir / "out.xpd", TSaveForm::text);
    EXPECT_FALSE(scan->modified);
    EXPECT_EQ(scan->fileName, dir / "out.xpd");
    const std::string original = readFileBytes(scanFixture(GetParam()));
    const std::string saved = readFileBytes(dir / "out.xpd");
    // The last two bytes of the saved file must be CR LF.
    ASSERT_EQ(saved.substr(saved.size() - 2), "\r\n");
    // Both sides are version-masked, so the comparison covers everything except the version lines.
    EXPECT_EQ(test::versionMaskedText(saved), test::versionMaskedText(original));
    // The same lines inside a document.
    StringList lines;
    scan->saveToStringList(lines);
    // saveToStringList produces the lines a scan writes inside a document, and they must match the
    // masked fixture in the same way.
    EXPECT_EQ(test::versionMasked(lines), test::versionMaskedText(original));
}

// Case names drop '-' and '.', so map-acq.xpd becomes mapacqxpd.
INSTANTIATE_TEST_SUITE_P(EveryKind, ScanFiles, test::everyScanKindFile(), test::scanFileCaseName);

TEST(ScanText, AngleMapLoadsWithItsGridValuesAndRebuiltPoints) {
    test::SettingsScope settings;
    const auto x = openScan(scanFixture("map-acq.xpd"));
    EXPECT_EQ(x->typ, rtAcq);
    EXPECT_EQ(x->Title, "Au(111) map");
    EXPECT_EQ(x->Notes, (StringList{"diffraction map", "second line"}));
    EXPECT_EQ(x->TimeStart, 45100.25);
    EXPECT_EQ(x->azB, -10);
    EXPECT_EQ(x->polB, -5);
    ASSERT_EQ(x->regionCount(), 1);
    EXPECT_EQ(x->getWaveCount(), 3);
    EXPECT_EQ(x->getWaveCount(0), 3);
    // Form parameters are read along with the grid: frPeak is checked as an integer and frPrm1 as
    // a float.
    EXPECT_EQ(x->getFrmInt(frPeak), 1);
    EXPECT_EQ(x->getFrmFloat(frPrm1), 30);

    const TWave* p00 = x->getWaveByIndex(0, 0, 0);
    ASSERT_TRUE(p00);
    // X runs downward from 90 in steps of 0.5.
    EXPECT_EQ(p00->X, (std::vector<double>{90, 89.5, 89, 88.5}));
    EXPECT_EQ(p00->Y, (std::vector<double>{10, 20, 30, 40}));
    EXPECT_EQ(p00->fitCoefs, (std::vector<double>{89.2, 120, 0.8}));
    EXPECT_EQ(p00->note, "measured");
    const TWave* p21 = x->getWaveByIndex(2, 1, 0);
    ASSERT_TRUE(p21);
    EXPECT_EQ(p21->Az, 20);
    EXPECT_EQ(p21->Pol, 2);

    // Left out on saving, rebuilt halfway between their measured neighbours.
    for (int row : {0, 2}) {
        // Index 1 is absent from rows 0 and 2 of the file. Loading fills it with the mean of
        // indices 0 and 2 at Az 10 and notes it as interpolated.
        const TWave* between = x->getWaveByIndex(1, row, 0);
        ASSERT_TRUE(between) << row;
        EXPECT_EQ(between->note, "interpolated");
        EXPECT_EQ(between->Az, 10);
        const TWave* left = x->getWaveByIndex(0, row, 0);
        const TWave* right = x->getWaveByIndex(2, row, 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(between->Y[i], (left->Y[i] + right->Y[i]) / 2);
    }
    // Calibration spectra take the X of row 0.
    const TWave* calib = x->getCalibWave(1, 0);
    ASSERT_TRUE(calib);
    EXPECT_EQ(calib->X, p00->X);
    EXPECT_EQ(calib->Y, (std::vector<double>{1.2, 1, 1, 0.8}));
    // The region shows the point of the form's cursor (frAz 2, frPol 1).
    EXPECT_EQ(x->getRegion(0)->DispData.Y, p21->Y);
    EXPECT_EQ(x->getRegion(0)->fitcurve.peakCount(), 1);
}

TEST(ScanText, AnInterpolatedPointWithAFitIsReadBackAsStored) {
    test::SettingsScope settings;
    const auto x = openScan(scanFixture("map-acq.xpd"));
    // Row 0's middle point was rebuilt on reading; a fit of it gives it coefficients, and the user
    // changed its values.
    TWave* fitted = x->getWaveByIndex(1, 0, 0);
    ASSERT_TRUE(fitted);
    ASSERT_EQ(fitted->note, "interpolated");
    // New Y and fitCoefs make this point differ from the mean of its neighbours, so only a stored
    // copy in the text can bring these values back.
    fitted->Y = {1, 2, 3, 4};
    fitted->fitCoefs = {89.1, 55, 0.7};
    StringList lines;
    x->saveToStringList(lines);
    int line = 0;
    TXPD back;
    // The scan is reloaded from the saved lines rather than a file. line starts at 0 and is
    // advanced past the block.
    back.loadFromStringList(lines, line);

    const TWave* kept = back.getWaveByIndex(1, 0, 0);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->note, "interpolated");
    EXPECT_EQ(kept->Y, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(kept->fitCoefs, (std::vector<double>{89.1, 55, 0.7}));
    // Row 2's middle point was left out as before: rebuilt between its measured neighbours.
    const TWave* rebuilt = back.getWaveByIndex(1, 2, 0);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->note, "interpolated");
    // The rebuilt point takes the fit coefficients of its index-0 neighbour unchanged, not a mean.
    EXPECT_TRUE(rebuilt->fitCoefs == back.getWaveByIndex(0, 2, 0)->fitCoefs);
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(rebuilt->Y[i],
                         (back.getWaveByIndex(0, 2, 0)->Y[i] + back.getWaveByIndex(2, 2, 0)->Y[i]) / 2);
}

TEST(ScanText, EveryOtherKindLoadsItsAxes) {
    test::SettingsScope settings;
    const auto edac = openScan(scanFixture("edac-map.xpd"));
    EXPECT_EQ(edac->typ, rtEdac);
    EXPECT_EQ(edac->icon, 9);
    EXPECT_EQ(edac->regionCount(), 2);
    EXPECT_EQ(edac->getWaveCount(), 2);
    EXPECT_EQ(edac->getWaveCount(1), 3);
    // The third index selects the region: region 1 holds a one-point spectrum at (1, 1).
    EXPECT_EQ(edac->getWaveByIndex(1, 1, 1)->Y, std::vector<double>{1.5});
    EXPECT_EQ(edac->getWaveByIndex(2, 1, 0)->Az, 90);

    const auto cis = openScan(scanFixture("cis.xpd"));
    EXPECT_EQ(cis->typ, rtCIS);
    EXPECT_EQ(cis->getWaveCount(), 1);
    EXPECT_EQ(cis->getWaveCount(0), 3);
    EXPECT_EQ(cis->getWaveByIndex(1, 0, 0)->Az, 105);
    EXPECT_EQ(cis->getWaveByIndex(1, 0, 0)->X, (std::vector<double>{14.5, 14, 13.5}));
    EXPECT_EQ(cis->icon, 10);

    const auto mc = openScan(scanFixture("mc-map.xpd"));
    EXPECT_EQ(mc->typ, rtMC);
    // For this kind, the polar axis title is read as PG and the azimuth title as PM.
    EXPECT_EQ(mc->PolTitle, "PG");
    EXPECT_EQ(mc->AzTitle, "PM");
    EXPECT_EQ(mc->getWaveCount(), 2);
    EXPECT_EQ(mc->getWaveCount(0), 3);
    const TWave* m12 = mc->getWaveByIndex(2, 1, 0);
    EXPECT_EQ(m12->X, (std::vector<double>{399, 398, 397}));
    EXPECT_EQ(m12->Y, (std::vector<double>{13, 17, 14}));
    EXPECT_EQ(m12->Pol, 1201);
    EXPECT_EQ(m12->Az, 89.5);

    const auto seq = openScan(scanFixture("mc-seq.xpd"));
    EXPECT_EQ(seq->typ, rtMC1D);
    // This sequence lies along az only: pol index 0, with Az numbered 1, 2, 3.
    EXPECT_EQ(seq->AzTitle, "[peak info]");
    EXPECT_EQ(seq->getWaveCount(0), 3);
    EXPECT_EQ(seq->getWaveByIndex(0, 0, 0)->Az, 1);
    EXPECT_EQ(seq->getWaveByIndex(2, 0, 0)->Az, 3);
    EXPECT_EQ(seq->getWaveByIndex(2, 0, 0)->X, (std::vector<double>{401, 400}));

    const auto ts = openScan(scanFixture("time-seq.xpd"));
    EXPECT_EQ(ts->typ, rtTS);
    EXPECT_EQ(ts->icon, 5);
    EXPECT_EQ(ts->regionCount(), 2);
    EXPECT_EQ(ts->getWaveCount(0), 2);
    EXPECT_EQ(ts->getWaveByIndex(1, 0, 1)->note, "t=60");
    EXPECT_EQ(ts->getWaveByIndex(1, 0, 1)->X, (std::vector<double>{290, 289, 288}));
}

// A small block written line by line.
StringList block(const std::string& header, const StringList& tail) {
    // splitLines breaks the header at newlines, and the tail lines are appended unchanged.
    StringList lines = splitLines(header);
    lines.insert(lines.end(), tail.begin(), tail.end());
    return lines;
}

// A one-region header whose X runs 10, 9.5, 9 (Start 10, Step -0.5, Count 3), so each data section
// below carries three Y values.
const char* const kRegion =
    "[Region]\nTitle=R\nStart=10\nEnd=9\nStep=-0.5\nLevel=X\n[EndRegion]\n[XPD XData]\n"
    "#Count 3\n#X Eq 10 -0.5";

// loadFromStringList reads from line and advances it, so callers can check how far the block
// reached.
std::unique_ptr<TXPD> readBlock(const StringList& lines, int& line) {
    auto x = std::make_unique<TXPD>();
    x->loadFromStringList(lines, line);
    return x;
}

TEST(ScanText, NegativePolarStepMirrorsTheRowsAndEndsPositive) {
    test::SettingsScope settings;
    const StringList lines = block(
        std::string("[XPD]\ntype=0\npolStart=4\npolEnd=0\npolStep=-2\nazStart=0\nazEnd=0\nregionCount=1\n") +
            kRegion,
        {"[XPD YData]", "[pol_0_az_0_reg_0]", "1", "2", "3", "[pol_2_az_0_reg_0]", "7", "8", "9",
         "[EndXPD]"});
    int line = 0;
    const auto x = readBlock(lines, line);
    // Every line up to and including [EndXPD] was consumed.
    EXPECT_EQ(line, int(lines.size()));
    // polStart 4, polEnd 0 and step -2 become 0, 4 and 2, covering the same three rows in
    // ascending order.
    EXPECT_EQ(x->polStart, 0);
    EXPECT_EQ(x->polEnd, 4);
    EXPECT_EQ(x->polStep, 2);
    // Section row 0 was measured at 4 degrees: it is row 2 of the positive axis, and says so.
    const TWave* at4 = x->getWaveByIndex(0, 2, 0);
    ASSERT_TRUE(at4);
    EXPECT_EQ(at4->Y, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(at4->Pol, 4);
    EXPECT_EQ(x->getPolAngle(2), 4);
    const TWave* at0 = x->getWaveByIndex(0, 0, 0);
    ASSERT_TRUE(at0);
    EXPECT_EQ(at0->Y, (std::vector<double>{7, 8, 9}));
    EXPECT_EQ(at0->Pol, 0);
}

// The grid has two pol rows (end 2, step 2), one az and one region. Sections pol_7, az_3 and reg_5
// are skipped together with their data lines, while pol_1 is still read.
TEST(ScanText, SectionsBeyondTheGridArePassedOverAndTheDocumentGoesOn) {
    test::SettingsScope settings;
    const StringList doc = splitLines(
        std::string("[Folder]\nTitle=Doc\nItemCount=2\n[XPD]\nTitle=S\ntype=0\npolEnd=2\npolStep=2\nazEnd=0\n"
                    "regionCount=1\n") +
        kRegion +
        "\n[XPD YData]\n[pol_0_az_0_reg_0]\n1\n2\n3\n[pol_7_az_0_reg_0]\n#Note far away\n4\n5\n6\n"
        "[pol_1_az_3_reg_0]\n4\n[pol_0_az_0_reg_5]\n4\n[pol_1_az_0_reg_0]\n7\n8\n9\n[EndXPD]\n"
        "[Item]\nTitle=after the scan\n[EndItem]\n[EndFolder]");
    TExperimentFile root;
    int line = 0;
    root.loadFromStringList(doc, line);
    ASSERT_EQ(root.childCount(), 2u);
    const auto& x = static_cast<const TXPD&>(*root.child(0));
    EXPECT_EQ(x.getWaveByIndex(0, 0, 0)->Y, (std::vector<double>{1, 2, 3}));
    // pol_1 fills row 1, and reading continued past [EndXPD] so that the following [Item] became
    // the document's second child.
    ASSERT_TRUE(x.getWaveByIndex(0, 1, 0));
    EXPECT_EQ(x.getWaveByIndex(0, 1, 0)->Y, (std::vector<double>{7, 8, 9}));
    EXPECT_EQ(root.child(1)->Title, "after the scan");
}

TEST(ScanText, FormDataFollowsTheLoadOptions) {
    test::SettingsScope settings;
    const StringList lines =
        block(std::string("[XPD]\ntype=0\nfrm_16=55\nfrm_200=1\nfrm_x=2\nprm3=7\nregionCount=1\n") + kRegion,
              {"[EndXPD]"});
    test::ScriptedLoadOptions options;
    {
        // LoadOptionsScope supplies the options only for the duration of each block.
        LoadOptionsScope scope(options);
        int line = 0;
        const auto x = readBlock(lines, line);
        // frm_16=55 lands in frRMax and prm3=7 in frPrm3. The out-of-range frm_200 and the
        // non-numeric frm_x do not grow frmData past 70 entries.
        EXPECT_EQ(x->getFrmInt(frRMax), 55);
        EXPECT_EQ(x->getFrmInt(frPrm3), 7);
        EXPECT_EQ(x->frmData.size(), 70u);
    }
    options.loadForm = false;
    {
        LoadOptionsScope scope(options);
        int line = 0;
        const auto x = readBlock(lines, line);
        // With loadForm off, frRMax keeps 100 instead of taking the file's 55, yet prm3 is still
        // read into frPrm3.
        EXPECT_EQ(x->getFrmInt(frRMax), 100);
        EXPECT_EQ(x->getFrmInt(frPrm3), 7);
    }
    // Copying from the scan on display: all parameters, the region clamped to the regions there are.
    TXPD shown;
    shown.setFrmVar(frRMax, TFrmValue(33));
    shown.setFrmVar(frReg, TFrmValue(4));
    options.copyForm = true;
    options.shown = &shown;
    // With copyForm set, the form comes from shown: frRMax copies 33, and frReg 4 is clamped to 0
    // because the loaded scan has one region.
    LoadOptionsScope scope(options);
    int line = 0;
    const auto x = readBlock(lines, line);
    EXPECT_EQ(x->getFrmInt(frRMax), 33);
    EXPECT_EQ(x->getFrmInt(frReg), 0);
}

TEST(ScanText, PhotonEnergyPointsAreNamedByTheirEnergy) {
    test::SettingsScope settings;
    const StringList lines = block(
        std::string("[XPD]\ntype=2\nazStart=100\nazEnd=120\nazStep=10\npolStart=0\npolEnd=2\npolStep=1\n"
                    "polBS=2\nregionCount=1\n") +
            kRegion,
        {"[XPD YData]", "[pol_0_az_1_reg_0]", "1", "2", "3", "[pol_0_az_2_reg_0]", "#Note kept", "1", "2",
         "3", "[EndXPD]"});
    int line = 0;
    const auto x = readBlock(lines, line);
    EXPECT_EQ(x->AzTitle, "Excitation energy (eV)");
    // A section without a #Note gets a note built from its energy: az index 1 gives 100 + 1 × 10 =
    // 110. A #Note line is kept instead.
    EXPECT_EQ(x->getWaveByIndex(1, 0, 0)->note, "#2: E=110, ?PG?=1");
    EXPECT_EQ(x->getWaveByIndex(2, 0, 0)->note, "kept");
}

TEST(ScanText, OlderMonochromatorMapsGetTheirAxesNamedAsMeasured) {
    const StringList lines = {"[XPD]", "type=3", "azTitle=PG", "polTitle=PM", "regionCount=0", "[EndXPD]"};
    int line = 0;
    const auto x = readBlock(lines, line);
    // The file's azTitle and polTitle end up swapped: PolTitle takes PG and AzTitle takes PM.
    EXPECT_EQ(x->PolTitle, "PG");
    EXPECT_EQ(x->AzTitle, "PM");
}

// Returns the message of the EOrdexaError the load throws, or "(loaded)" when nothing is thrown,
// so each case can match on text.
std::string loadError(const StringList& lines) {
    try {
        int line = 0;
        readBlock(lines, line);
    } catch (const EOrdexaError& e) {
        return e.message();
    }
    return "(loaded)";
}

TEST(ScanText, ErrorsNameTheScanAndTheLine) {
    test::SettingsScope settings;
    EXPECT_EQ(loadError({"[Folder]"}), "Error loading xpd \"\" near line 1:\r\nnot XPD file");
    EXPECT_EQ(loadError({"[XPD]", "Title=T", "regionCount=1", "[Item]"}),
              "Error loading xpd \"T\" near line 4:\r\n\"[Region]\" excepted at line 4");
    const std::string region = kRegion;
    EXPECT_NE(
        loadError(block("[XPD]\nTitle=T\nregionCount=1\n" + region, {"[XPD YData]", "[pol_0_x_0_reg_0]"}))
            .find("Invalid section name: [pol_0_x_0_reg_0]"),
        std::string::npos);
    EXPECT_NE(loadError({"[XPD]", "type=7"}).find("Unknown scan type 7"), std::string::npos);
    EXPECT_NE(loadError({"[XPD]", "polStart=x"}).find("near line 2"), std::string::npos);
    // Sizes from the data are checked before anything is allocated.
    EXPECT_NE(loadError(block("[XPD]\npolEnd=1e9\nazEnd=1e9\nregionCount=1\n" + region, {"[XPD YData]"}))
                  .find("too many points"),
              std::string::npos);
    // regionCount is bounded, and 100000 is refused.
    EXPECT_NE(loadError({"[XPD]", "regionCount=100000"}).find("Invalid regionCount"), std::string::npos);
    // A negative SeqN for type 5 is reported by name.
    EXPECT_NE(
        loadError(block("[XPD]\ntype=5\nSeqN=-3\nregionCount=1\n" + region, {"[XPD YData]"})).find("SeqN"),
        std::string::npos);
}

TEST(ScanText, ScansLiveInsideDocuments) {
    test::SettingsScope settings;
    test::TempFolder dir("xpd-doc");
    TExperimentFile doc;
    doc.Title = "Sample";
    auto* folder = doc.addChild(std::make_unique<TExperimentFolder>());
    folder->Title = "Maps";
    folder->addChild(openScan(scanFixture("map-acq.xpd")));
    doc.addChild(openScan(scanFixture("mc-map.xpd")));
    doc.saveToTxtFile(dir / "doc.exp");
    // The same document is written twice, as text and as binary. Both copies are read back and
    // checked alike.
    doc.saveToFile(dir / "doc-binary.exp");

    auto textDoc = std::make_unique<TExperimentFile>();
    textDoc->loadFromTxtFile(dir / "doc.exp");
    // The text copy is read with loadFromTxtFile, and the binary copy is read from its raw bytes
    // with loadBinaryExperiment.
    const ExperimentItemPtr documents[] = {std::move(textDoc),
                                           loadBinaryExperiment(readFileBytes(dir / "doc-binary.exp"))};
    for (const ExperimentItemPtr& loaded : documents) {
        // name only labels failure output, telling which of the two documents the loop is
        // checking.
        const char* name = loaded.get() == documents[0].get() ? "doc.exp" : "doc-binary.exp";
        ASSERT_EQ(loaded->childCount(), 2u) << name;
        // The map sits inside the folder as child 0's first child, while the mc scan is the
        // document's second direct child.
        const auto* map = dynamic_cast<const TXPD*>(loaded->child(0)->children().at(0).get());
        ASSERT_TRUE(map) << name;
        EXPECT_EQ(map->getWaveByIndex(2, 1, 0)->Y, (std::vector<double>{13, 23, 33, 43})) << name;
        EXPECT_EQ(map->getWaveByIndex(2, 1, 0)->X, (std::vector<double>{90, 89.5, 89, 88.5})) << name;
        // The interpolated point at (1, 0) must exist after reading either format.
        ASSERT_TRUE(map->getWaveByIndex(1, 0, 0)) << name;
        const auto* mc = dynamic_cast<const TXPD*>(loaded->child(1));
        ASSERT_TRUE(mc) << name;
        EXPECT_EQ(mc->typ, rtMC);
        EXPECT_EQ(mc->getWaveByIndex(2, 1, 0)->Y, (std::vector<double>{13, 17, 14})) << name;
    }
    // The text document holds the scan's own lines.
    const StringList lines = test::versionMaskedFile(dir / "doc.exp");
    const StringList expected = test::versionMaskedFile(scanFixture("mc-map.xpd"));
    // std::search looks for the fixture's masked lines as one contiguous run inside the masked
    // document.
    EXPECT_NE(std::search(lines.begin(), lines.end(), expected.begin(), expected.end()), lines.end());
}

} // namespace
} // namespace ordexa
