// EDAC simulation output, opened as the Open command opens it: the grid, the regions per energy,
// the questions asked, and bad files.
#include "formats/Edac.h"

#include "data/XPDTestHelpers.h"
#include "formats/FormatRegistry.h"

#include "data/TreeObserver.h"
#include "fitting/CurveShapes.h"
#include "support/Errors.h"
#include "support/TextLines.h"

#include "SettingsScope.h"

#include <cmath>
#include <random>

namespace ordexa {
namespace {

using test::scanFixture;

// An EDAC file opened through the format registry.
std::unique_ptr<TXPD> openScan(const std::filesystem::path& file) {
    // Anything that opens as another kind of item, or fails to open at all, throws here, so the
    // downcast below only ever sees an item whose kind is XPD.
    ExperimentItemPtr item = loadFromFile(file);
    if (!item || item->kind() != ItemKind::XPD)
        throw std::runtime_error(file.string() + " did not open as a scan");
    // release() takes ownership out of the generic pointer before the downcast, so the returned
    // pointer alone frees the scan.
    return std::unique_ptr<TXPD>(static_cast<TXPD*>(item.release()));
}

// Installs a prompter for the questions of one import.
class PrompterScope {
public:
    // The installed prompter is saved before the new one replaces it, so the destructor can put it
    // back and one test's answers never reach the next; passing nullptr leaves the import with no
    // prompter for the scope.
    explicit PrompterScope(IPrompter* prompter) : previous_(treeHooks().prompter) {
        treeHooks().prompter = prompter;
    }
    ~PrompterScope() { treeHooks().prompter = previous_; }

private:
    // The prompter that was installed before this scope, possibly null; restored on destruction.
    IPrompter* previous_;
};

// The prompter's answers are left as constructed: the first listed order is taken and the values
// are not normalised.
TEST(EdacImport, AnglesWithoutEnergyGiveOneRegionAndTheFirstOrder) {
    test::SettingsScope settings;
    test::ScriptedPrompter ask;
    PrompterScope scope(&ask);
    const auto x = openScan(scanFixture("cu-angles.pd"));
    EXPECT_EQ(x->typ, rtEdac);
    EXPECT_EQ(x->icon, 9);
    EXPECT_EQ(x->Title, "cu-angles.pd (order 1)");
    ASSERT_EQ(x->regionCount(), 1);
    EXPECT_EQ(x->getRegion(0)->Title, "EDAC");
    EXPECT_EQ(x->polStart, 0);
    EXPECT_EQ(x->polEnd, 6);
    EXPECT_EQ(x->polStep, 2);
    // Polar 0 to 6 in steps of 2 gives four rows (0, 2, 4, 6), and an azimuth every 90 degrees
    // gives four per row.
    EXPECT_EQ(x->getWaveCount(), 4);
    EXPECT_EQ(x->azStep, 90);
    EXPECT_EQ(x->getWaveCount(3), 4);
    // The first index picks the azimuth (3 × 90 = 270) and the second the polar row (2 × 2 = 4),
    // as the Az and Pol checks below confirm; the last picks the region.
    const TWave* w = x->getWaveByIndex(3, 2, 0);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Y, std::vector<double>{3.75});
    // With a single point per wave, the area equals that point's Y.
    EXPECT_EQ(w->area, 3.75);
    EXPECT_EQ(w->Pol, 4);
    EXPECT_EQ(w->Az, 270);
    EXPECT_EQ(x->PizzaMin, 1);
    EXPECT_EQ(x->PizzaMax, 4.75);
    EXPECT_EQ(x->Notes, StringList{"order 1"});
    // The grid is mirrored into the form, with the polar projection chosen.
    EXPECT_EQ(x->getFrmFloat(frPolStep), 2);
    EXPECT_EQ(x->getFrmInt(frPlot), 1);
    EXPECT_EQ(x->getFrmInt(frExpand), 5);
    // Exactly two questions are asked, in this order: the order, with the choices "1,  2" between
    // the bars, then whether to normalise.
    ASSERT_EQ(ask.questions.size(), 2u);
    EXPECT_EQ(ask.questions[0], "Select order of diffraction from list|1,  2|1");
    EXPECT_EQ(ask.questions[1], "Normalize?");
}

TEST(EdacImport, TheSecondOrderNormalised) {
    test::SettingsScope settings;
    test::ScriptedPrompter ask;
    ask.text = "2";
    // Answering "2" picks the second order, and answering yes normalises, which puts "Normalized"
    // before the order in the notes.
    ask.yesNo = true;
    PrompterScope scope(&ask);
    const auto x = openScan(scanFixture("cu-angles.pd"));
    EXPECT_EQ(x->Title, "cu-angles.pd (order 2)");
    EXPECT_EQ(x->Notes, (StringList{"Normalized", "order 2"}));
    // Solid-angle weights: row 0 a quarter, row p p itself, over rows 0 .. polEnd.
    double sum = 0, weights = 0;
    for (int p = 0; p < 4; ++p)
        for (int a = 0; a < 4; ++a) {
            const double weight = p == 0 ? 0.25 : p;
            sum += weight * (10 * (p + 1) + a);
            weights += weight;
        }
    // The expected values assume the fixture's order-2 value at polar row p, azimuth a is
    // 10(p+1)+a. The weights total 4×0.25 + 4×(1+2+3) = 25 and the weighted sum is 847.5, so the
    // integral is 33.9. Azimuth 1, polar row 2 holds 10×3+1 = 31 and must read 31/33.9.
    const double integral = sum / weights;
    EXPECT_DOUBLE_EQ(x->getWaveByIndex(1, 2, 0)->Y[0], 31 / integral);
    EXPECT_DOUBLE_EQ(x->getWaveByIndex(1, 2, 0)->area, 31 / integral);
}

TEST(EdacImport, EnergiesBecomeRegionsAndHyphenatedOrdersAreRead) {
    test::SettingsScope settings;
    test::ScriptedPrompter ask;
    // This answer matches no listed order; the title below shows that the first order, 0, is then
    // used.
    ask.text = "nothing of the list";
    PrompterScope scope(&ask);
    const auto x = openScan(scanFixture("cu-energy.pd"));
    ASSERT_EQ(x->regionCount(), 2);
    EXPECT_EQ(x->getRegion(0)->Title, "EDAC 100 eV");
    EXPECT_EQ(x->getRegion(1)->Title, "EDAC 200 eV");
    EXPECT_EQ(x->Title, "cu-energy.pd (order 0)"); // an answer off the list takes the first order
    EXPECT_EQ(x->getWaveCount(), 2);
    EXPECT_EQ(x->getWaveCount(0), 2);
    EXPECT_EQ(x->polStep, 10);
    EXPECT_EQ(x->azStep, 180);
    // The third index selects the energy region, so these two reads come from the 200 eV and the
    // 100 eV regions.
    EXPECT_EQ(x->getWaveByIndex(1, 1, 1)->Y, std::vector<double>{4});
    EXPECT_EQ(x->getWaveByIndex(0, 1, 0)->Y, std::vector<double>{2});
}

// With no prompter nothing can be asked, so the first order is used and the raw values are kept,
// as the unnormalised value 1 at the origin shows.
TEST(EdacImport, WithoutAPrompterTheFirstOrderIsTakenUnnormalised) {
    test::SettingsScope settings;
    PrompterScope scope(nullptr);
    const auto x = openScan(scanFixture("cu-angles.pd"));
    EXPECT_EQ(x->getWaveByIndex(0, 0, 0)->Y, std::vector<double>{1});
    EXPECT_EQ(x->Notes, StringList{"order 1"});
}

// Reads the lines straight into a fresh scan, bypassing the registry's content check, and returns
// the error's message, or "(loaded)" when reading succeeded. Exceptions of other types escape and
// fail the test.
std::string edacError(const StringList& lines) {
    try {
        TXPD x;
        loadScanFromEdacLines(x, lines, "bad.pd");
    } catch (const EOrdexaError& e) {
        return e.message();
    }
    return "(loaded)";
}

TEST(EdacImport, BadFilesFailWithAMessage) {
    test::SettingsScope settings;
    PrompterScope scope(nullptr);
    // Each case keeps the header and breaks one thing: a column line without an order, a
    // non-numeric value, a short data row, no data rows at all.
    EXPECT_NE(edacError({"--- scan PD", "theta phi"}).find("names no order"), std::string::npos);
    EXPECT_NE(edacError({"--- scan PD", "theta phi order 1", "0 0 x"}).find("'x' is not a valid"),
              std::string::npos);
    EXPECT_NE(edacError({"--- scan PD", "theta phi order 1", "0 0"}).find("column 3 is missing"),
              std::string::npos);
    EXPECT_NE(edacError({"--- scan PD", "theta phi order 1"}).find("no data lines"), std::string::npos);
    // Axis values whose mean increase asks for a grid far beyond any scan.
    EXPECT_NE(
        edacError({"--- scan PD", "theta phi order 1", "1000 0 1", "0 0 1", "1e-6 0 1", "0 0 1", "1e-6 0 1"})
            .find("too many points"),
        std::string::npos);
}

// Each fixture is damaged 300 times. The reader must either load or throw EOrdexaError; any other
// exception or a crash fails the test. The fixed seed makes the damage the same on every run.
TEST(EdacImport, RandomByteFlipsNeverCrash) {
    test::SettingsScope settings;
    PrompterScope scope(nullptr);
    std::mt19937 rng(77);
    for (const char* name : {"cu-angles.pd", "cu-energy.pd"}) {
        const std::string original = readFileBytes(scanFixture(name));
        for (int round = 0; round < 300; ++round) {
            std::string bytes = original;
            // At least one byte changes; the bound is drawn again each time the condition is
            // tested.
            for (int f = 0; f < 1 + int(rng() % 6); ++f)
                bytes[rng() % bytes.size()] = char(rng());
            try {
                TXPD x;
                // The damaged bytes go straight to the reader, so the registry cannot turn the
                // file away before the reader sees it.
                loadScanFromEdacLines(x, splitLines(bytes), name);
            } catch (const EOrdexaError&) {
            }
        }
    }
}

} // namespace
} // namespace ordexa
