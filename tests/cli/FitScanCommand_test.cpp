// ordexa-cli fit-scan: one line per point with the column names first, the same text for one thread
// and for several, failing points named and printed as NAN, the fitted document and the scan's
// fit-coefficient file written, and arguments that cannot work refused.
#include "cli/Cli.h"
#include "data/SyntheticScan.h"
#include "fitting/MultiPeakCurve.h"
#include "support/NumberText.h"
#include "support/TextLines.h"

#include <gtest/gtest.h>

#include "cli/CliTestHelpers.h"

#include "TestHelpers.h"

#include <limits>

using namespace ordexa;

namespace {

using test::CliResult;
using test::run;

// Thirteen tab-separated columns: the point's polar and azimuth, the cost, then the ten fit
// coefficients; from column 3 on they line up, index for index, with each saved wave's fitCoefs.
const char* const kHeader = "#polar\tazimuth\tchi2\tofs1\tamp1\tpos2\tamp2\tlwid2\tgwid2\tpos3\tamp3\tlwid3\tgwid3";

// A 2 x 6 map whose point at polar 2 (index 1), azimuth 300 (index 5) holds no numbers.
std::filesystem::path writeScan(const std::filesystem::path& folder) {
    // Two polar rows of six azimuth points each, 40 channels per spectrum: twelve points in all,
    // the count in the expected error line.
    test::SyntheticScan shape;
    shape.rows = 2;
    shape.points = 6;
    shape.channels = 40;
    auto x = shape.make();
    // Arguments are azimuth index, polar index, region index, so this is point 5 of row 1. NaN in
    // every channel gives that point no finite cost, which is the one failure the tests expect.
    TWave& bad = *x->getWaveByIndex(5, 1, 0);
    bad.Y.assign(bad.Y.size(), std::numeric_limits<double>::quiet_NaN());
    const auto file = folder / "map.xpd";
    x->saveToFile(file, TSaveForm::text);
    return file;
}

// Every tab ends a field and the text after the last tab is one more, so empty fields are kept:
// "a\t\tb" gives {"a", "", "b"}, and a line without a tab gives one field.
std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
        fields.push_back(line.substr(from, tab - from));
    fields.push_back(line.substr(from));
    return fields;
}

TEST(CliFitScan, PrintsEveryPointNamesTheFailuresAndWritesTheDocumentAndTheFits) {
    test::TempFolder folder("fit-scan");
    const auto file = writeScan(folder.path());
    const auto out = folder.path() / "fitted.xpd";
    const auto fits = folder.path() / "map.fits";
    const CliResult r = run({"fit-scan", file.string(), "", "--threads", "2", "--start", "neighbour", "--out",
                             out.string(), "--fits", fits.string()});
    // Status 1 even though eleven points were fitted and printed: one failed point makes the whole
    // run fail.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "polar 2, azimuth 300: The fit cannot start: the model or the data give no finite cost\n"
                     "error: 1 of 12 points could not be fitted (NAN above)\n");
    const StringList lines = splitLines(r.out);
    // The header plus one line for each of the 2 x 6 points.
    ASSERT_EQ(lines.size(), 13u) << r.out;
    EXPECT_EQ(lines[0], kHeader);
    // Row by row, then azimuth within the row: skip the header (1), all six points of row 0 (6),
    // then index 5 of row 1, the NaN point.
    EXPECT_EQ(fieldsOf(lines[1 + 6 + 5]), (std::vector<std::string>{"2", "300", "NAN", "NAN", "NAN", "NAN", "NAN",
                                                                     "NAN", "NAN", "NAN", "NAN", "NAN", "NAN"}));
    const std::vector<std::string> first = fieldsOf(lines[1]);
    ASSERT_EQ(first.size(), 13u);
    EXPECT_EQ(first[0], "0");
    EXPECT_EQ(first[1], "0");

    // The saved document and the fit file carry the printed coefficients.
    auto saved = std::make_unique<TXPD>();
    saved->loadFromFile(out);
    const TWave* w = saved->getWaveByIndex(0, 0, 0);
    ASSERT_EQ(w->fitCoefs.size(), 10u);
    for (int g = 0; g < 10; ++g) {
        // The +3 skips the polar, azimuth and chi2 columns.
        const double printed = StrToFloat(first[std::size_t(g) + 3]);
        // The tolerance is relative, so the printed text may differ only in its last digits.
        EXPECT_NEAR(w->fitCoefs[std::size_t(g)], printed, 1e-13 * std::abs(printed)) << g;
    }
    // A point that could not be fitted keeps no coefficients in the saved document.
    EXPECT_TRUE(saved->getWaveByIndex(5, 1, 0)->fitCoefs.empty());

    auto reread = std::make_unique<TXPD>();
    reread->loadFromFile(file);
    // The fit file is read onto the scan as first written, so coefficients that match came from
    // the fit file alone.
    reread->loadFitsFromFile(fits);
    EXPECT_EQ(reread->getWaveByIndex(0, 0, 0)->fitCoefs, w->fitCoefs);
    // Point 4 of row 1 shares its row with the failed point, so that row's fits are written too.
    EXPECT_EQ(reread->getWaveByIndex(4, 1, 0)->fitCoefs, saved->getWaveByIndex(4, 1, 0)->fitCoefs);
}

TEST(CliFitScan, OneThreadAndThreePrintTheSameTextWithEitherStart) {
    test::TempFolder folder("fit-scan");
    const auto file = writeScan(folder.path());
    // The model may come from a fit settings file instead of the region.
    test::SyntheticScan shape;
    // A fresh synthetic scan with default shape; its region's fit curve is what writeScan's scan
    // carries, so the one-thread run (region model) and the three-thread run (this file) must
    // print the same.
    auto x = shape.make();
    const auto model = folder.path() / "start.fit";
    saveFitSettings(model, x->getRegion(0)->fitcurve);
    for (const char* start : {"model", "neighbour"}) {
        const CliResult one = run({"fit-scan", file.string(), "", "--start", start, "--threads", "1"});
        const CliResult three =
            run({"fit-scan", file.string(), "", "--start", start, "--threads", "3", "--model", model.string()});
        // Status 1 in both starts, from the NaN point.
        EXPECT_EQ(one.status, 1);
        EXPECT_EQ(three.out, one.out) << start;
        EXPECT_EQ(three.err, one.err);
    }
}

TEST(CliFitScan, RefusesArgumentsThatCannotWork) {
    test::TempFolder folder("fit-scan");
    const auto file = writeScan(folder.path()).string();
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"fit-scan", file, "", "--threads", "0"}, "error: --threads takes a whole number from 1, not \"0\"\n"},
        {{"fit-scan", file, "", "--start", "left"}, "error: --start takes model or neighbour, not \"left\"\n"},
        {{"fit-scan", file, "", "--method", "newton"}, "error: unknown method \"newton\" (quad, simplex or lm)\n"},
        {{"fit-scan", file, "", "--region", "1"}, "error: The scan \"synthetic map\" has no region 1 (it has 1)\n"},
        {{"fit-scan", file, "", "--polar", "1"}, "error: --polar needs a value; usage: ordexa-cli fit-scan FILE PATH "
                                                 "[--region R] [--model FIT] [--method quad|simplex|lm] [--start "
                                                 "model|neighbour] [--threads N] [--polar FROM TO] [--azimuth FROM "
                                                 "TO] [--out OUT] [--fits FITSFILE]\n"},
        {{"fit-scan", test::fixtures() + "/regions/ag3d-fit.xps", ""}, "error: \"Ag 3d\" is not a scan\n"},
    };
    // Each refusal exits with 1, prints nothing on stdout and only the one error line on stderr.
    for (const auto& c : cases) {
        const CliResult r = run(c.args);
        EXPECT_EQ(r.status, 1) << c.error;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.error);
    }
}

} // namespace
