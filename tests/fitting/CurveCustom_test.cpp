// Custom curves: definitions read from a hand-written "CustomCurves.ini" (good and failing ones),
// values, calculated parameters, limits, errors with their texts, the demo file, the catalogue and
// its start-up loader.
#include "SettingsScope.h"
#include "TestHelpers.h"
#include "fitting/FitEnvironment.h"
#include "support/AppFolders.h"
#include "fitting/CurveCustom.h"
#include "support/TextLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

namespace ordexa {
namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// An unbounded coefficient carries this value in coefMin or coefMax, so the expected limit vectors
// compare against it directly.
constexpr double inf = std::numeric_limits<double>::infinity();

// The start index 3 and the end indices 15 and 19 used below point into this fixture, so editing
// it means updating those numbers.
const fs::path fixture = fs::path(test::fixtures()) / "custom-curves" / "CustomCurves.ini";

// Restores the global catalogue after a test that fills it.
struct CatalogueScope {
    FitEnvironment environment;
    // Members are built in declaration order, so environment exists before the scope takes it and
    // outlives the scope on destruction; swapping the two lines would hand the scope an unbuilt
    // object.
    FitEnvironmentScope scope{environment};
};

TEST(CurveCustom, CatalogueFromAHandWrittenFileStopsAtTheBrokenDefinition) {
    test::TempFolder dir("curves");
    // The loader runs on a copy in a temporary folder, so the fixture is never touched; the last
    // check compares bytes to prove the copy was not rewritten either.
    fs::copy_file(fixture, dir / "CustomCurves.ini");
    StringList names, texts;
    // The return value is the error text, "" on success, and names and texts are filled as
    // outputs; loading stops at the first bad definition but keeps the good ones before it.
    const std::string error = loadCustomCurves(dir / "CustomCurves.ini", names, texts);
    EXPECT_EQ(names, (StringList{"lorentzian", "line"}));
    // The compile message, " in ", and the header without its comment.
    EXPECT_THAT(error, HasSubstr("nosuchfunction"));
    EXPECT_THAT(error, EndsWith(" in CustomCurve broken"));
    ASSERT_EQ(texts.size(), 2u);
    // Blocks are verbatim, comments and blank lines included, up to the next header.
    const StringList block = splitLines(texts[0]);
    // The lorentzian block starts at index 3 and the next header is at index 15, so it holds 15 -
    // 3 = 12 lines, including the blank one and the trailing comment.
    ASSERT_EQ(block.size(), 12u);
    EXPECT_EQ(block.front(), "CustomCurve lorentzian     ' a Lorentzian that knows its area and width");
    EXPECT_EQ(block[5], "");
    EXPECT_EQ(block.back(), "' between definitions");
    // The second block has exactly its four lines, so a block ends at the last line before the
    // next header and gains no extra blank line.
    EXPECT_EQ(splitLines(texts[1]), (StringList{"customcurve line", "k", "q:1", "y=k*x+q"}));
    // The file was there: nothing was written over it.
    EXPECT_EQ(readFileBytes(dir / "CustomCurves.ini"), readFileBytes(fixture));
}

TEST(CurveCustom, DefinitionValuesLimitsFormulaAndCalculatedParameters) {
    const StringList lines = readTextFileLines(fixture);
    std::size_t line = 3;
    // The constructor parses from index line and advances that same variable, so two constructions
    // in a row walk through consecutive definitions.
    TCurveCustom c(lines, line);
    EXPECT_EQ(line, 15u); // left on the next header
    EXPECT_EQ(c.name, "lorentzian");
    EXPECT_EQ(c.coefNames, (std::vector<std::string>{"pos", "amp", "wid", "shift"}));
    EXPECT_EQ(c.coefs, (std::vector<double>{1.5, 2, 0.5, 0}));
    EXPECT_EQ(c.coefMin, (std::vector<double>{-inf, 0, 0.001, -1}));
    EXPECT_EQ(c.coefMax, (std::vector<double>{inf, inf, inf, inf}));
    EXPECT_EQ(c.yExpr, "amp / (1 + sqr(2*(x-pos)/wid)) + shift*0");

    // At x = pos the fraction is 0 and the denominator 1, so y = amp = 2. At 1.75, 2*(0.25)/0.5 =
    // 1, sqr gives 1 and the denominator 2, so y = 1.
    EXPECT_DOUBLE_EQ(c.getY(1.5), 2);
    EXPECT_DOUBLE_EQ(c.getY(1.75), 1);
    // Coefficients are read at each evaluation, without recompiling.
    c.coefs[1] = 4;
    EXPECT_DOUBLE_EQ(c.getY(1.75), 2);
    // With amp raised to 4 and wid 0.5, the area expression gives 4*0.5*pi/2 = pi. Index 2 is
    // neither area nor fwhm, so it gives 0.
    EXPECT_DOUBLE_EQ(c.getPrm(prmArea), 4 * 0.5 * M_PI / 2);
    EXPECT_DOUBLE_EQ(c.getPrm(prmFwhm), 0.5);
    EXPECT_EQ(c.getPrm(2), 0);
    // Calculated parameter names match regardless of letter case, and an unknown name yields NaN
    // rather than an exception.
    EXPECT_TRUE(c.calcPrmExists("HALF"));
    EXPECT_DOUBLE_EQ(c.evaluateCalcPrm("Half"), 2);
    EXPECT_TRUE(std::isnan(c.evaluateCalcPrm("missing")));
    EXPECT_EQ(c.getYbyIndex(0), 0);
    EXPECT_FALSE(c.isBck());

    // Lower-case header, coefficients without numbers: values 0 and no limits.
    TCurveCustom k(lines, line);
    // The second definition starts at index 15, where the first one stopped, and its four lines
    // leave line at 19.
    EXPECT_EQ(line, 19u);
    EXPECT_EQ(k.name, "line");
    EXPECT_EQ(k.coefs, (std::vector<double>{0, 1}));
    EXPECT_EQ(k.coefMin, (std::vector<double>{-inf, -inf}));
    k.coefs[0] = 2;
    // "q:1" gives q = 1, so with k = 2 the value at 3 is 2*3 + 1 = 7.
    EXPECT_DOUBLE_EQ(k.getY(3), 7);
    // No "area" or "fwhm" parameter: 0.
    EXPECT_EQ(k.getPrm(prmArea), 0);
    EXPECT_EQ(k.getPrm(prmFwhm), 0);
}

TEST(CurveCustom, EvaluationErrorsGiveZero) {
    TCurveCustom c("hyperbola", {"pos", "amp"}, "amp/(x-pos)");
    c.coefs = {1, 3};
    EXPECT_DOUBLE_EQ(c.getY(2), 3);
    // getY returns 0 when evaluation fails, so a pole or a logarithm of a negative number shows up
    // as 0 and not as an exception.
    EXPECT_EQ(c.getY(1), 0); // division by zero
    TCurveCustom l("log", {"a"}, "ln(x)*a");
    l.coefs = {1};
    EXPECT_EQ(l.getY(-1), 0);
    // A calculated parameter named "area" is what getPrm(prmArea) evaluates: a*2 with a = 1 gives
    // 2.
    l.addCalcPrm("area", "a*2");
    EXPECT_DOUBLE_EQ(l.getPrm(prmArea), 2);
    // A compile failure throws EExpressionError and leaves no parameter of that name behind.
    EXPECT_THROW(l.addCalcPrm("fwhm", "a*"), EExpressionError);
    EXPECT_FALSE(l.calcPrmExists("fwhm"));
}

TEST(CurveCustom, DefinitionErrorsAndTheirTexts) {
    struct Row {
        const char* what;
        StringList lines;
        std::string error; // "" for success
        StringList names;
    };
    // Reported line numbers are 0-based indices, and the text after " in " is the offending line
    // with its comment and trailing spaces removed. A blank line before the first header is
    // skipped, but any other text there, or an indented header, is an error.
    const std::vector<Row> rows = {
        {"header on the last line",
         {"CustomCurve a", "x", "y=x", "CustomCurve last"},
         "Error loading CustomCurve at line 3 in CustomCurve last",
         {"a"}},
        {"no name",
         {"CustomCurve     ' only a comment", "y=1"},
         "Bad CustomCurve name at line 0 in CustomCurve",
         {}},
        {"stray text before the first header",
         {"", "hello", "CustomCurve a", "y=1"},
         "Error loading CustomCurve at line 1 in hello",
         {}},
        {"a header indented",
         {"  CustomCurve a", "y=1"},
         "Error loading CustomCurve at line 0 in CustomCurve a",
         {}},
        {"separator of any kind after the keyword", {"CustomCurve:pk", "y=1", "", "' end"}, "", {"pk"}},
        {"PeakType and [ end a definition",
         {"CustomCurve a", "y=1", "PeakType b", "[Next]"},
         "Error loading CustomCurve at line 2 in PeakType b",
         {"a"}},
        {"only comments and blanks", {"' nothing", "", "   "}, "", {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        test::TempFolder dir("curves");
        writeTextFileLines(dir / "CustomCurves.ini", r.lines);
        StringList names, texts;
        EXPECT_EQ(loadCustomCurves(dir / "CustomCurves.ini", names, texts), r.error);
        EXPECT_EQ(names, r.names);
        // texts stays paired with names, one block per loaded name, even when loading fails
        // partway.
        EXPECT_EQ(texts.size(), r.names.size());
    }
    // The constructor itself throws ECustomCurveError with the same messages.
    const StringList last = {"CustomCurve last"};
    std::size_t line = 0;
    // A header on the last line, with no body, makes the constructor throw; the loader reports
    // this as "Error loading CustomCurve".
    EXPECT_THROW(TCurveCustom(last, line), ECustomCurveError);
}

TEST(CurveCustom, DemoFileIsWrittenWhenMissingOrBlankAndItsCurvesWork) {
    test::TempFolder dir("curves");
    const fs::path file = dir / "CustomCurves.ini";
    StringList names, texts;
    // With no file present, the loader writes the demo, loads its three curves and returns "".
    EXPECT_EQ(loadCustomCurves(file, names, texts), "");
    EXPECT_EQ(names, (StringList{"gauss", "gauss*sin", "poly3"}));
    EXPECT_EQ(readTextFileLines(file), demoCustomCurveLines());
    ASSERT_EQ(demoCustomCurveLines().size(), 23u);
    EXPECT_EQ(readFileBytes(file).substr(0, 20), "' This is automatica");

    // A file holding only whitespace counts as empty and is replaced by the demo, while a file
    // with even one comment line is left byte for byte.
    writeFileAtomic(file, "  \r\n\t\r\n");
    makeDemoCustomCurvesIfEmpty(file);
    EXPECT_EQ(readTextFileLines(file), demoCustomCurveLines());
    writeFileAtomic(file, "' mine\r\n");
    makeDemoCustomCurvesIfEmpty(file);
    EXPECT_EQ(readFileBytes(file), "' mine\r\n");

    auto gauss = createCustomCurveFromText(texts[0]);
    // In the demo gauss, amp has a lower limit of 0 and wid a lower limit of 0.001, and the
    // coefficients start at 0, 1 and 1.
    EXPECT_EQ(gauss->coefs, (std::vector<double>{0, 1, 1}));
    EXPECT_EQ(gauss->coefMin, (std::vector<double>{-inf, 0, 0.001}));
    gauss->coefs = {2, 3, 0.5};
    // With pos 2, amp 3 and wid 0.5, y is 3 at pos and exactly 1.5 at pos + wid/2, so wid is the
    // full width at half height. The area and fwhm parameters give 1.5 and 0.5.
    EXPECT_DOUBLE_EQ(gauss->getY(2), 3);
    EXPECT_DOUBLE_EQ(gauss->getY(2.25), 1.5);
    EXPECT_DOUBLE_EQ(gauss->getPrm(prmArea), 1.5);
    EXPECT_DOUBLE_EQ(gauss->getPrm(prmFwhm), 0.5);
    auto poly = createCustomCurveFromText(texts[2]);
    EXPECT_EQ(poly->coefNames, (std::vector<std::string>{"pos", "a", "b", "c", "d"}));
    poly->coefs = {1, 1, 2, 3, 4};
    // x - pos = 2, and the expected 26 is written as 8 + 2*4 + 3*2 + 4 from a to d.
    EXPECT_DOUBLE_EQ(poly->getY(3), 8 + 2 * 4 + 3 * 2 + 4);
    // The mouse sets the first three coefficients as for a Gaussian.
    poly->manualDraw(std::vector<double>{5, 9, 8, 1});
    EXPECT_EQ(poly->coefs, (std::vector<double>{5, 8, 1.5, 3, 4}));
    TCurveCustom two("two", {"a", "b"}, "a+b");
    // A curve with fewer than three coefficients is left unchanged by the gesture.
    two.manualDraw(std::vector<double>{5, 9, 8, 1});
    EXPECT_EQ(two.coefs, (std::vector<double>{0, 0}));
}

TEST(CurveCustom, ReloadFillsTheCurrentCatalogueFromTheConfigFolder) {
    CatalogueScope restore;
    test::SettingsScope settings("curves");
    test::TempFolder dir("curves-fixture");
    fs::copy_file(fixture, dir / "CustomCurves.ini");
    // The error starts as "old", so the check after reload shows that reloadCustomCurves
    // overwrites it.
    std::string error = "old";
    reloadCustomCurves(dir / "CustomCurves.ini", error);
    EXPECT_THAT(error, EndsWith(" in CustomCurve broken"));
    EXPECT_EQ(customCurvesLoadError(), error);
    EXPECT_EQ(fitEnvironment().customCurveNames, (StringList{"lorentzian", "line"}));
    // createCustomCurve looks names up regardless of case and returns a curve with the
    // definition's starting coefficients. A definition that failed to load is absent, so it yields
    // nullptr.
    auto made = createCustomCurve("LORENTZIAN");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, "lorentzian");
    EXPECT_EQ(made->coefs[0], 1.5);
    EXPECT_EQ(createCustomCurve("broken"), nullptr);

    // Without a file name the catalogue is CustomCurves.ini of the settings folder, never the
    // working folder; the demo is written there when it is missing.
    AppFolders folders;
    // All three folders lie inside the settings scope's folder, so the reload without a file name
    // cannot reach a real configuration folder.
    folders.exeDir = withTrailingSeparator(settings.folder() / "bin");
    folders.configDir = withTrailingSeparator(settings.folder() / "cfg");
    folders.commonDir = withTrailingSeparator(settings.folder() / "data");
    const AppFolders saved = appFolders();
    setAppFolders(folders);
    // The config folder is created first, so the demo file has somewhere to be written.
    fs::create_directories(folders.configDir);
    reloadCustomCurves(error);
    EXPECT_EQ(fitEnvironment().customCurveNames, (StringList{"gauss", "gauss*sin", "poly3"}));
    EXPECT_TRUE(fs::exists(folders.configDir / "CustomCurves.ini"));
    EXPECT_EQ(customCurvesLoadError(), "");
    // Replacing the file and reloading both clears the earlier error and leaves only the new
    // definition in the catalogue.
    writeTextFileLines(folders.configDir / "CustomCurves.ini", {"CustomCurve only", "y=2"});
    reloadCustomCurves(error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(fitEnvironment().customCurveNames, (StringList{"only"}));
    // Only EXPECT checks follow setAppFolders, so this restore always runs and later tests see the
    // saved folders.
    setAppFolders(saved);
}

} // namespace
} // namespace ordexa
