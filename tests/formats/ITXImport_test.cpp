// The import of Igor Text and tables driven without a display: the candidate lists, the pairing
// and naming rules, the result items and batches with "OK to all".
#include "formats/ITXImport.h"

#include <gtest/gtest.h>

#include "TestHelpers.h"

#include "data/ExperimentFolder.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/TextLines.h"

#include <functional>

namespace ordexa {
namespace {

namespace fs = std::filesystem;

// The dialog as a script: what the user does with the import before pressing OK (true) or Cancel.
class ScriptedDialog : public IImportDialog {
public:
    // Each test sets the script before calling run; returning true accepts the import and
    // returning false cancels it.
    std::function<bool(TITXImport&)> script;
    std::optional<std::string> clipboard;
    // Counts calls to execute, so a test can check that a plain table skipped the dialog (0) or
    // that a whole batch showed it only once.
    int shown = 0;
    bool execute(TITXImport& import) override {
        ++shown;
        // accept runs only after the script returns true; on false the import is left unaccepted,
        // and the cancel test expects run to throw EImportCancelled.
        if (!script(import))
            return false;
        import.accept();
        return true;
    }
    // A run with an empty path reads this; while it is unset, that run returns nullptr instead of
    // an item.
    std::optional<std::string> clipboardText() override { return clipboard; }
};

class ImportTest : public testing::Test {
protected:
    // Every test starts with the scripted dialog attached; the no-dialog test swaps in nullptr
    // before its run.
    ImportTest() { import_.setDialog(&dialog_); }
    fs::path write(const std::string& name, const std::string& text) {
        writeFileAtomic(dir_ / name, text);
        return dir_ / name;
    }
    // Turns the indices from yList or xList into column captions, so expectations name columns
    // instead of relying on their order.
    StringList captions(const std::vector<int>& list) const {
        StringList out;
        for (int c : list)
            out.push_back(import_.columnCaption(c));
        return out;
    }

    test::TempFolder dir_{"import"};
    TITXImport import_;
    ScriptedDialog dialog_;
};

// Uses EXPECT rather than ASSERT, so a wrong kind is reported but the test goes on to read the
// cast region.
const TXPSRegion& asRegion(const ExperimentItemPtr& item) {
    EXPECT_EQ(item->kind(), ItemKind::Region);
    return static_cast<const TXPSRegion&>(*item);
}

TEST_F(ImportTest, AnEnergyAndCountsTableIsTakenWithoutTheDialog) {
    dialog_.script = [](TITXImport&) -> bool { ADD_FAILURE() << "no dialog for a plain spectrum"; return false; };
    // Two columns whose first one rises are paired as X and Y directly, giving one region and no
    // folder.
    const ExperimentItemPtr item = import_.run(write("spectrum.txt", "E I\n280 5\n280.5 9\n281 4\n"), "txt");
    const TXPSRegion& r = asRegion(item);
    EXPECT_EQ(r.DispData.X, (std::vector<double>{280, 280.5, 281}));
    EXPECT_EQ(r.DispData.Y, (std::vector<double>{5, 9, 4}));
    EXPECT_EQ(dialog_.shown, 0);
}

// Tables whose first column is X are one spectrum, however their counts run and whichever decimal
// mark a line cut by ";" or tabs uses; a line without either is cut at its commas.
TEST_F(ImportTest, TablesOfXAndYAreOneSpectrumWithoutTheDialog) {
    dialog_.script = [](TITXImport&) -> bool { ADD_FAILURE() << "no dialog for a plain spectrum"; return false; };
    std::string rising = "E\tI\n";
    std::vector<double> risingX, risingY;
    // Twenty rows: for example, i = 3 gives X 281.5 and Y 130. X runs 280 to 289.5 in steps of
    // 0.5, and Y runs 100 to 290 in steps of 10.
    for (int i = 0; i < 20; ++i) {
        risingX.push_back(280 + 0.5 * i);
        risingY.push_back(100 + 10 * i);
        rising += formatGeneral(risingX.back()) + "\t" + formatGeneral(risingY.back()) + "\n";
    }
    // In the ";" and tab cases a comma is the decimal mark, so "529,75" reads as 529.75. Under a
    // ";" heading, a line with neither separator is cut at its commas instead.
    struct Case {
        const char* name;
        std::string text;
        std::vector<double> x, y;
    } cases[] = {
        {"rising", rising, risingX, risingY},
        {"semicolons", "Energy;Counts\r\n530,00;1200\r\n529,75;1350,5\r\n529,50;1500\r\n", {530, 529.75, 529.5},
         {1200, 1350.5, 1500}},
        {"tabs", "530,5\t12\n531,5\t14\n532,5\t13\n", {530.5, 531.5, 532.5}, {12, 14, 13}},
        {"commas under a ; heading", "Energy;Counts\n290,1200\n289,1350\n288,1500\n", {290, 289, 288},
         {1200, 1350, 1500}},
    };
    for (const Case& c : cases) {
        // Every case rewrites the same file and reuses the same import object, so nothing from the
        // previous case may leak into the next.
        const ExperimentItemPtr item = import_.run(write("table.csv", c.text), "txt");
        ASSERT_EQ(item->kind(), ItemKind::Region) << c.name;
        const auto& r = static_cast<const TXPSRegion&>(*item);
        EXPECT_EQ(r.DispData.X, c.x) << c.name;
        EXPECT_EQ(r.DispData.Y, c.y) << c.name;
    }
    EXPECT_EQ(dialog_.shown, 0);
}

TEST_F(ImportTest, ThreeColumnsOpenTheDialogWithEveryYSelected) {
    dialog_.script = [this](TITXImport& im) {
        // The energy column runs 10, 11, 12 and is equidistant, so it is offered only as X; a and
        // b are general and both start selected.
        EXPECT_EQ(captions(im.yList()), (StringList{"a", "b"})) << "the equidistant column is an X candidate only";
        EXPECT_EQ(im.ySelection(), (std::vector<int>{0, 1}));
        EXPECT_EQ(im.xChoice(), XChoice::Default);
        EXPECT_EQ(captions(im.xList()), StringList{"energy"});
        // Pair both with the energy column, named "Y vs X".
        im.setNamesYvsX(true);
        // Index 0 of xList is "energy". With Y-vs-X naming on, each selected Y is named "<y> vs
        // energy".
        im.selectX(0);
        EXPECT_EQ(im.selNames(), (StringList{"a vs energy", "b vs energy"}));
        EXPECT_EQ(im.add(), 0);
        // Renames only the second entry, so the first keeps its generated name "a vs energy".
        im.renameEntry(1, "second");
        im.reverseX = true;
        return true;
    };
    const ExperimentItemPtr item =
        import_.run(write("three.dat", "energy\ta\tb\n10\t5\t1\n11\t3\t7\n12\t4\t2\n"), "txt");
    ASSERT_EQ(dialog_.shown, 1);
    ASSERT_EQ(item->kind(), ItemKind::Folder);
    EXPECT_EQ(item->Title, "three.dat");
    ASSERT_EQ(item->childCount(), 2u);
    const auto& second = static_cast<const TXPSRegion&>(*item->child(1));
    EXPECT_EQ(item->child(0)->Title, "a vs energy");
    EXPECT_EQ(second.Title, "second");
    EXPECT_EQ(second.DispData.X, (std::vector<double>{10, 11, 12}));
    EXPECT_EQ(second.DispData.Y, (std::vector<double>{1, 7, 2}));
    // With X 10, 11, 12 the region spans 10 to 12 in steps of 1.
    EXPECT_EQ(second.EStart, 10);
    EXPECT_EQ(second.EEnd, 12);
    EXPECT_EQ(second.EStep, 1);
    EXPECT_TRUE(second.AxisBind);
    EXPECT_EQ(item->Notes, StringList{"Loaded from " + (dir_ / "three.dat").string()});
}

TEST_F(ImportTest, CandidatesPreviewAndTheImportList) {
    dialog_.script = [this](TITXImport& im) {
        // Y columns of different lengths: no X candidates.
        EXPECT_TRUE(im.xList().empty());
        // Y columns are y and short (short has one point fewer). Selecting y (index 0) makes the
        // 4-point columns x (equidistant) and m (monotonic) the X candidates.
        im.selectY({0}, 0);
        EXPECT_EQ(captions(im.xList()), (StringList{"x", "m"})) << "filters show monotonic and equidistant columns";
        im.setXChoice(XChoice::Constrained);
        im.setFrom("100");
        im.setStep("0.5");
        // Constrained X builds as many points as the Y has: from 100 in steps of 0.5 gives 100,
        // 100.5, 101, 101.5.
        EXPECT_EQ(im.selWaves()[0]->X, (std::vector<double>{100, 100.5, 101, 101.5}));
        im.setStep("not a number");
        // A step that does not parse falls back to 1, giving 100 to 103.
        EXPECT_EQ(im.selWaves()[0]->X, (std::vector<double>{100, 101, 102, 103}));
        // Entry 0 is y with constrained X; entry 1 is short with the default X.
        im.add();
        im.selectY({1}, 1);
        im.setXChoice(XChoice::Default);
        im.add();
        EXPECT_EQ(im.entries().size(), 2u);
        // A newly added entry becomes the selected one.
        EXPECT_EQ(im.entrySelection(), std::vector<int>{1});
        im.selectEntries({0});
        // Deletes y's entry, so short is the only entry left and the result is a single region
        // named "short", not a folder.
        im.deleteSelected();
        EXPECT_EQ(im.entries().size(), 1u);
        EXPECT_EQ(im.entrySelection(), std::vector<int>{0}) << "the last one left is selected";
        // importInfo shrinks together with the entry list.
        EXPECT_EQ(im.importInfo.size(), 1u);
        return true;
    };
    // Columns: x (equidistant), y (general), short (general, one point less), m (monotonic).
    const ExperimentItemPtr item = import_.run(
        write("mixed.dat", "x\ty\tshort\tm\n1\t5\t1\t1\n2\t3\t5\t2\n3\t4\t2\t4\n4\t6\t\t8\n"), "txt");
    ASSERT_EQ(dialog_.shown, 1);
    const TXPSRegion& r = asRegion(item);
    EXPECT_EQ(r.Title, "short");
    EXPECT_EQ(r.Notes, StringList{"Loaded from " + (dir_ / "mixed.dat").string()});
}

TEST_F(ImportTest, OkToAllImportsTheRestOfTheBatchWithTheSameColumns) {
    dialog_.script = [](TITXImport& im) {
        // In each file, e runs f, f+1, f+2 and is the X candidate. Of the Y columns c1 and c2,
        // index 1 is c2.
        im.selectY({1}, 1);
        im.selectX(0);
        im.add();
        // With okToAll set, the rest of the batch reuses these columns without opening the dialog,
        // which is why shown stays 1.
        im.okToAll = true;
        return true;
    };
    // Announces a batch of three files; counter reaches 3 after the last run.
    import_.reset(3);
    for (int f = 0; f < 3; ++f) {
        // For f = 1 the rows are "1 1 2", "2 3 15" and "3 2 1", so c2 reads 2, 15, 1.
        const std::string text = "IGOR\nWAVES/D e c1 c2\nBEGIN\n" + std::to_string(f) + " 1 2\n" +
                                 std::to_string(f + 1) + " 3 " + std::to_string(10 * f + 5) + "\n" +
                                 std::to_string(f + 2) + " 2 1\nEND\n";
        const ExperimentItemPtr item = import_.run(write("f" + std::to_string(f) + ".itx", text), "itx");
        const TXPSRegion& r = asRegion(item);
        EXPECT_EQ(r.Title, "c2");
        EXPECT_EQ(r.DispData.X, (std::vector<double>{double(f), double(f + 1), double(f + 2)}));
        EXPECT_EQ(r.DispData.Y, (std::vector<double>{2, double(10 * f + 5), 1}));
    }
    EXPECT_EQ(dialog_.shown, 1);
    EXPECT_EQ(import_.counter, 3);
}

TEST_F(ImportTest, CancelEmptyFilesAndTheClipboard) {
    dialog_.script = [](TITXImport&) { return false; };
    // The first column (1, 4, 7) is equidistant, the second general and the third monotonic, so
    // the dialog opens and the script cancels it.
    const fs::path three = write("t.dat", "1 2 3\n4 6 5\n7 1 9\n");
    EXPECT_THROW(import_.run(three, "txt"), EImportCancelled);

    struct Case {
        std::string text, how, message;
    } cases[] = {
        {"no numbers at all\n", "txt", "No numeric columns found"},
        {"IGOR\nX Note 'x', \"\"\n", "itx", "Wave \"x\" not found at line 2"},
        {"IGOR\n", "itx", "No numeric columns found"},
        {"\xEF\xBB\xBFIGOR\rWAVES a\rBEGIN\r1\r", "itx", "END expected after BEGIN at line 3"},
    };
    // Each case must throw EOrdexaError with exactly this message; a run that returns normally
    // adds a failure.
    for (const Case& c : cases) {
        try {
            import_.run(write("bad." + c.how, c.text), c.how);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const EOrdexaError& e) {
            EXPECT_EQ(e.message(), c.message) << c.text;
        }
    }

    // The clipboard: nothing without text, its columns with the dialog otherwise.
    EXPECT_EQ(import_.run({}, "txt"), nullptr);
    // Columns 9,3,5 and 9,1,8 are general, while 2,4,7 is monotonic and so becomes an X candidate
    // only.
    dialog_.clipboard = "9\t2\t9\n3\t4\t1\n5\t7\t8\n";
    dialog_.script = [](TITXImport& im) {
        // Adding with the default selection imports both general columns, producing a folder with
        // two children.
        im.add();
        return true;
    };
    const ExperimentItemPtr pasted = import_.run({}, "txt");
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->Title, "Pasted from clipboard");
    EXPECT_EQ(pasted->childCount(), 2u) << "the general columns, not the monotonic one";
}

TEST_F(ImportTest, WithoutADialogEveryColumnIsARegion) {
    // Without a dialog, each column offered as Y becomes its own region, with no pairing and no
    // naming choices.
    import_.setDialog(nullptr);
    const ExperimentItemPtr item = import_.run(write("cli.dat", "a b c\n1 5 2\n2 3 8\n3 4 1\n"), "txt");
    ASSERT_EQ(item->kind(), ItemKind::Folder);
    StringList titles;
    for (const auto& child : item->children())
        titles.push_back(child->Title);
    EXPECT_EQ(titles, (StringList{"b", "c"})) << "the equidistant column is not offered as Y";
}

} // namespace
} // namespace ordexa
