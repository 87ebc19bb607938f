// The rules behind the custom controls, without widgets: choice lines, spin edit steps and
// characters, the image cell's zoom and pan limits, and the entries of history boxes.
#include "support/TextLines.h"
#include "ui/logic/ChoiceLine.h"
#include "ui/logic/HistoryList.h"
#include "ui/logic/ImageCellGeometry.h"
#include "ui/logic/SpinEditRules.h"

#include <gtest/gtest.h>

#include "TestHelpers.h"

#include <cmath>

using namespace ordexa;

// Checks the widget-free rules behind the custom controls against fixed cases: how choice lines
// split on semicolons, spin edit steps, typed characters, text values and limits, the image cell's
// zoom and pan limits with its keys and drags, and history entries per INI section. Each test
// builds its object, drives it through calls, and compares exact values. The history test reuses
// one temporary file across several HistoryList objects, so its later checks depend on the saves
// before them.
TEST(ChoiceLine, FieldsAreCutFromTheLeft) {
    struct Case {
        const char* line;
        ChoiceLine expected;
    };
    // Only the first three fields are cut off, so "2;A;B;C;D" keeps "C;D" as its last field; a
    // line whose first field is not an index gets -1.
    const Case cases[] = {
        {"36;Simulation;Simulation of analyzer", {36, "Simulation", "Simulation of analyzer", ""}},
        {"Phoibos;SPECS analyzer", {-1, "Phoibos", "SPECS analyzer", ""}},
        {"2;Load;Load images;Load ...", {2, "Load", "Load images", "Load ..."}},
        {"2;A;B;C;D", {2, "A", "B", "C;D"}},
        {"9x;Caption;Hint", {-1, "Caption", "Hint", ""}}, // a leading digit makes an index field
        {"Caption only", {-1, "Caption only", "", ""}},
        {"", {-1, "", "", ""}},
        {"7", {7, "", "", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseChoiceLine(c.line), c.expected) << c.line;
}

TEST(SpinEditRules, StepsWithModifiers) {
    // The first flag multiplies the step by ten and the second divides it by ten, so with both set
    // the step is back to 0.5.
    EXPECT_DOUBLE_EQ(spinStep(0.5, false, false), 0.5);
    EXPECT_DOUBLE_EQ(spinStep(0.5, false, true), 0.05);
    EXPECT_DOUBLE_EQ(spinStep(0.5, true, false), 5);
    EXPECT_DOUBLE_EQ(spinStep(0.5, true, true), 0.5);
}

TEST(SpinEditRules, TypedCharactersValuesAndLimits) {
    struct Case {
        char typed;
        bool editorEnabled;
        char result;
    };
    // A comma is turned into a point and unusable keys give 0; with the editor disabled, only
    // character 3 still passes, backspace included among those refused.
    const Case cases[] = {
        {'5', true, '5'},   {',', true, '.'},  {'.', true, '.'}, {'e', true, 'e'}, {'E', true, 'E'},
        {'-', true, '-'},   {'+', true, '+'},  {'x', true, 0},   {' ', true, 0},   {'\r', true, 0},
        {'\b', true, '\b'}, {'\x03', true, 3}, {'5', false, 0},  {'\b', false, 0}, {'\x03', false, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filterSpinChar(c.typed, c.editorEnabled), c.result)
            << int(c.typed) << " " << c.editorEnabled;

    // Text that does not parse gives back the second argument, and so does empty text.
    EXPECT_EQ(spinTextValue("1.5e2", -3), 150);
    EXPECT_EQ(spinTextValue("1,5", -3), -3); // not a number: the minimum
    EXPECT_EQ(spinTextValue("", 2), 2);
    EXPECT_EQ(clampSpinValue(12, 0, 10), 10);
    EXPECT_EQ(clampSpinValue(-1, 0, 10), 0);
    EXPECT_EQ(clampSpinValue(-1e9, 0, 0), -1e9); // equal limits: none
    // The sum 0.1 + 0.2 is not exactly 0.3 as a double, yet the text shows 0.3.
    EXPECT_EQ(spinValueText(0.1 + 0.2), "0.3");
}

TEST(ImageCellGeometry, PanLimitsFollowTheVisiblePart) {
    ImageCellGeometry g;
    g.setDestination(200, 100);
    g.setPicture(400, 400);
    g.setZoom(100);
    // Offsets are counted from the centred view: (400 - 200) / 2 = 100 across and (400 - 100) / 2
    // = 150 down, so 500 and -500 are clamped to 100 and -150.
    EXPECT_EQ(g.maxDX(), 100);
    g.setOffsets(500, -500);
    EXPECT_EQ(g.dX(), 100);
    EXPECT_EQ(g.dY(), -150);
    // Source x is 100 + 100 = 200 and y is 150 - 150 = 0; after offsets (-100, 0) they become 0
    // and 150.
    EXPECT_EQ(g.sourceRect(), (CellRect{200, 0, 200, 100}));
    g.setOffsets(-100, 0);
    EXPECT_EQ(g.sourceRect(), (CellRect{0, 150, 200, 100}));

    // Zoomed out to the whole picture: nothing to pan.
    g.setZoom(1);
    // The fit zoom is the smaller of 200/400 and 100/400, that is 25 %.
    EXPECT_EQ(g.zoom(), 25); // the fit-inside zoom is the least
    EXPECT_EQ(g.dX(), 0);
    EXPECT_EQ(g.dY(), 0);
    g.setZoom(5000);
    EXPECT_EQ(g.zoom(), ImageCellGeometry::maxZoom);
}

TEST(ImageCellGeometry, ZoomFitTogglesBetweenWholePictureAndFilledCell) {
    ImageCellGeometry g;
    g.setDestination(200, 100);
    g.setPicture(400, 400);
    g.setOffsets(0, 0);
    // The pan by the right arrow is reset when the star key fits the picture; the next press fills
    // the cell at 200/400 = 50 %.
    g.applyKey(CellKey::Right, false, false);
    g.applyKey(CellKey::PadStar, false, false);
    EXPECT_EQ(g.zoom(), 25);
    EXPECT_EQ(g.dX(), 0);
    g.applyKey(CellKey::PadStar, false, false);
    EXPECT_EQ(g.zoom(), 50);
    g.applyKey(CellKey::PadStar, false, false);
    EXPECT_EQ(g.zoom(), 25);
}

TEST(ImageCellGeometry, KeysMoveAndZoomInTheirSteps) {
    ImageCellGeometry g;
    g.setDestination(100, 100);
    g.setPicture(10000, 10000);
    g.setZoom(100);
    // The base step is 10 at 100 %, times ten with the first flag and a tenth with the second; at
    // 1600 % it is 10 / 16 = 0.625.
    EXPECT_EQ(g.keyStep(false, false), 10);
    EXPECT_EQ(g.keyStep(true, false), 100);
    EXPECT_EQ(g.keyStep(false, true), 1);
    EXPECT_EQ(g.keyStep(true, true), 10);
    g.setZoom(1600);
    EXPECT_EQ(g.keyStep(false, false), 1); // round(0.625) and at least 1
    EXPECT_EQ(g.keyStep(false, true), 1);

    g.setZoom(100);
    g.applyKey(CellKey::Left, false, false);
    g.applyKey(CellKey::Down, true, false);
    EXPECT_EQ(g.dX(), -10);
    EXPECT_EQ(g.dY(), 100);
    // Plus doubles the zoom, minus with the second flag divides it by 2^0.1, and slash returns to
    // 100 %.
    g.applyKey(CellKey::PadPlus, false, false);
    EXPECT_EQ(g.zoom(), 200);
    g.applyKey(CellKey::PadMinus, false, true);
    EXPECT_NEAR(g.zoom(), 200 / std::pow(2.0, 0.1), 1e-9);
    g.applyKey(CellKey::PadSlash, false, false);
    EXPECT_EQ(g.zoom(), 100);
    // Keys that neither move nor zoom are reported as not handled.
    EXPECT_FALSE(g.applyKey(CellKey::C, false, false));
    EXPECT_FALSE(g.applyKey(CellKey::Other, false, false));
    EXPECT_TRUE(ImageCellGeometry::isMoveOrZoomKey(CellKey::PadSlash));
    EXPECT_FALSE(ImageCellGeometry::isMoveOrZoomKey(CellKey::C));

    g.dragTo(0, 0, 30, -7); // at 100 %: a pixel of mouse is a pixel of picture
    EXPECT_EQ(g.dX(), -30);
    EXPECT_EQ(g.dY(), 7);
}

TEST(HistoryList, EntriesNewestFirstUnderTheirSectionOnly) {
    test::TempFolder folder("history");
    const auto file = folder / "history.ini";
    writeTextFileLines(file, {"[Other]", "keep me", "[NLCorrection]", "old.txt", "", "[Tail]", "x"});
    HistoryList history(file, "nlcorrection"); // the section's name in any case
    history.load();
    EXPECT_EQ(history.entries(), (std::vector<std::string>{"old.txt"}));
    // Adding an entry already present moves it to the front, and blank text is ignored.
    history.add("new.txt");
    history.add("old.txt");
    history.add("  ");
    EXPECT_EQ(history.entries(), (std::vector<std::string>{"old.txt", "new.txt"}));
    // Thirty more entries push past the limit, so the oldest are dropped and the last added leads.
    for (int i = 0; i < 30; ++i)
        history.add("f" + std::to_string(i));
    EXPECT_EQ(history.entries().size(), HistoryList::maxEntries);
    EXPECT_EQ(history.entries().front(), "f29");
    history.save();
    const std::vector<std::string> saved = history.entries();
    history.load();
    EXPECT_EQ(history.entries(), saved);
    // Saving one section leaves the entries of the other sections in the file.
    for (const auto& [section, expected] : {std::pair<const char*, const char*>{"Other", "keep me"}, {"Tail", "x"}}) {
        HistoryList other(file, section);
        other.load();
        EXPECT_EQ(other.entries(), std::vector<std::string>{expected}) << section;
    }

    // Entries that would end the section early are not written.
    HistoryList added(file, "New");
    for (const char* entry : {"c\nd", "[b", "a"})
        added.add(entry);
    added.save();
    added.load();
    EXPECT_EQ(added.entries(), std::vector<std::string>{"a"});
    // A file that does not exist loads as an empty list.
    HistoryList none(folder / "none.ini", "X");
    none.load();
    EXPECT_TRUE(none.entries().empty());
}
