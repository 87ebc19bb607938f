// ordexa-cli fit on a region written by the test: a Gaussian on a sloped line, fitted with the region's
// own model and with a fit settings file, by both methods; saving with the fitted model; the errors.
#include "cli/Cli.h"
#include "support/NumberText.h"
#include "support/TextLines.h"

#include <gtest/gtest.h>

#include "cli/CliTestHelpers.h"

#include "TestHelpers.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

using namespace ordexa;

namespace {

using test::CliResult;
using test::run;

void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream f(p, std::ios::binary);
    f << text;
}

const char* const kModel = "PeakType Linear\r\n"
                           "k\t0\tFalse\t-INF\tINF\t\r\n"
                           "q\t40\tFalse\t-INF\tINF\t\r\n"
                           "PeakType Gauss\r\n"
                           "pos\t284.8\tFalse\t280\t290\t\r\n"
                           "amp\t800\tFalse\t0\tINF\t\r\n"
                           "wid\t1.7\tFalse\t0.1\t5\t\r\n";

// A region "C 1s" whose display data are 2 x + 50 + Gauss(285.2, 1000, 1.4) on 280 .. 290 eV, with
// `fit` as its [Fit] text (none when empty).
std::string regionText(const std::string& fit) {
    std::string t = "[Region]\r\nTitle=C 1s\r\nStart=280\r\nEnd=290\r\nStep=0.25\r\nAxisBindingEn=-1\r\n";
    if (!fit.empty())
        t += "[Fit]\r\n" + fit;
    t += "[Data]\r\n#X Eq 280 0.25\r\n";
    for (int i = 0; i <= 40; ++i) {
        const double x = 280 + 0.25 * i;
        const double d = (x - 285.2) / (0.60056 * 1.4);
        t += formatGeneral(0.2 * x - 6 + 1000 * std::exp(-d * d)) + "\r\n";
    }
    return t + "[EndRegion]\r\n";
}

std::map<std::string, double> values(const std::string& out) {
    std::map<std::string, double> v;
    for (const std::string& line : splitLines(out)) {
        const auto tab = line.find('\t');
        if (tab != std::string::npos)
            v[line.substr(0, tab)] = StrToFloat(line.substr(tab + 1));
    }
    return v;
}

void expectTrueValues(const CliResult& r) {
    ASSERT_EQ(r.status, 0) << r.err;
    // One line per coefficient in model order, then the cost.
    const StringList lines = splitLines(r.out);
    ASSERT_EQ(lines.size(), 6u) << r.out;
    const char* names[] = {"k1", "q1", "pos2", "amp2", "wid2", "chi2"};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(lines[i].substr(0, lines[i].find('\t')), names[i]);
    auto v = values(r.out);
    // Slope and intercept trade off along a long valley far from x = 0; the line at the peak is fixed.
    EXPECT_NEAR(v["k1"] * 285 + v["q1"], 51, 0.5);
    EXPECT_NEAR(v["pos2"], 285.2, 0.002);
    EXPECT_NEAR(v["amp2"], 1000, 2);
    EXPECT_NEAR(v["wid2"], 1.4, 0.005);
    EXPECT_LT(v["chi2"], 5);
}

StringList tabFields(const std::string& line) {
    StringList fields;
    std::size_t from = 0;
    while (true) {
        const std::size_t tab = line.find('\t', from);
        fields.push_back(line.substr(from, tab - from));
        if (tab == std::string::npos)
            return fields;
        from = tab + 1;
    }
}

} // namespace

TEST(CliFit, FitsTheRegionsOwnModelOrOneFromAFitSettingsFile) {
    test::TempFolder dir("cli-fit");
    const auto withModel = dir / "with.xps";
    const auto without = dir / "without.xps";
    const auto settings = dir / "gauss.fit";
    writeFile(withModel, regionText(kModel));
    writeFile(without, regionText(""));
    writeFile(settings, std::string("[Ordexa Fit settings]\r\n") + kModel);

    const CliResult own = run({"fit", withModel.string(), "C 1s"});
    expectTrueValues(own);
    // The same model from a file gives the same fit, digit for digit.
    EXPECT_EQ(run({"fit", without.string(), "C 1s", "--model", settings.string()}).out, own.out);

    // The simplex gets near from the same start in one run.
    const CliResult simplex = run({"fit", withModel.string(), "C 1s", "--method", "simplex"});
    ASSERT_EQ(simplex.status, 0) << simplex.err;
    EXPECT_NEAR(values(simplex.out)["pos2"], 285.2, 0.05);
    EXPECT_NE(simplex.out, own.out);
    EXPECT_EQ(run({"fit", without.string(), "C 1s", "--method", "simplex", "--model", settings.string()}).out,
              simplex.out);
}

TEST(CliFit, SavesTheDocumentWithTheFittedModel) {
    test::TempFolder dir("cli-fit-out");
    const auto in = dir / "in.xps";
    const auto out = dir / "out.xps";
    const auto doc = dir / "out.exp";
    writeFile(in, regionText(kModel));
    const CliResult first = run({"fit", in.string(), "C 1s", "--out", out.string()});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_TRUE(std::filesystem::exists(out));
    const std::string saved = readFileBytes(out);
    EXPECT_NE(saved.find("[Fit]\r\nPeakType Linear\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\npos\t285.2"), std::string::npos) << saved;

    // Fitting the saved region again starts where the first fit ended: never a higher cost.
    const CliResult again = run({"fit", out.string(), "C 1s"});
    expectTrueValues(again);
    EXPECT_LE(values(again.out)["chi2"], values(first.out)["chi2"]);

    // A document keeps the region under its own title.
    ASSERT_EQ(run({"fit", in.string(), "C 1s", "--out", doc.string()}).status, 0);
    const CliResult inDoc = run({"fit", doc.string(), "[C 1s]\\C 1s"});
    ASSERT_EQ(inDoc.status, 0) << inDoc.err;
}

TEST(CliFit, ErrorsNameTheProblemAndWriteNothing) {
    test::TempFolder dir("cli-fit-err");
    const auto without = dir / "without.xps";
    const auto notFit = dir / "notfit.fit";
    const auto out = dir / "out.xps";
    writeFile(without, regionText(""));
    writeFile(notFit, "[Something else]\r\nPeakType Gauss\r\n");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"fit", without.string(), "C 1s", "--out", out.string()},
         "error: The region \"C 1s\" has no fit model\n"},
        {{"fit", without.string(), "C 1s", "--model", notFit.string(), "--out", out.string()},
         "error: \"" + notFit.string() + "\" is not a fit settings file\n"},
        {{"fit", without.string(), "C 1s", "--method", "newton"},
         "error: unknown method \"newton\" (quad, simplex or lm)\n"},
        {{"fit", without.string(), "[C 1s]\\O 1s"}, "error: No item at path [C 1s]\\O 1s\n"},
        {{"fit", without.string()},
         "error: usage: ordexa-cli fit FILE PATH [--model FIT] [--method quad|simplex|lm] [--out OUT]\n"},
    };
    for (const Case& c : cases) {
        const CliResult r = run(c.args);
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(CliFit, LevenbergMarquardtPrintsEachCoefficientWithItsStandardError) {
    test::TempFolder dir("cli-fit-lm");
    const auto in = dir / "in.xps";
    const auto out = dir / "out.xps";
    // The Gaussian's width is fixed at its true value; the line's slope is tied to nothing and free.
    std::string model = kModel;
    model.replace(model.find("wid\t1.7\tFalse"), 13, "wid\t1.4\tTrue");
    writeFile(in, regionText(model));
    const CliResult r = run({"fit", in.string(), "C 1s", "--method", "lm", "--out", out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const StringList lines = splitLines(r.out);
    ASSERT_EQ(lines.size(), 7u) << r.out;
    const char* names[] = {"k1", "q1", "pos2", "amp2", "wid2", "chi2", "reduced chi2"};
    std::vector<StringList> fields;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        fields.push_back(tabFields(lines[i]));
        EXPECT_EQ(fields[i][0], names[i]);
    }
    // Noiseless data: the free coefficients land on the generating values, with tiny errors.
    for (std::size_t i = 0; i < 4; ++i) {
        ASSERT_EQ(fields[i].size(), 3u) << lines[i];
        const double error = StrToFloat(fields[i][2]);
        EXPECT_GE(error, 0) << lines[i];
        EXPECT_LT(error, 1e-3) << lines[i];
    }
    EXPECT_NEAR(StrToFloat(fields[2][1]), 285.2, 1e-6);
    EXPECT_NEAR(StrToFloat(fields[3][1]), 1000, 1e-4);
    // The fixed width has no error, and says why.
    EXPECT_EQ(lines[4], "wid2\t1.4\tNAN\tfixed");
    EXPECT_LT(StrToFloat(fields[5][1]), 1e-12);
    // 41 points, 4 free coefficients.
    EXPECT_NEAR(StrToFloat(fields[6][1]), StrToFloat(fields[5][1]) / 37, 1e-20);

    // The saved model carries values in the usual six fields, no errors.
    const std::string saved = readFileBytes(out);
    EXPECT_NE(saved.find("\r\nwid\t1.4\tTrue\t0.1\t5\t\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\r\npos\t285.2"), std::string::npos) << saved;
}
