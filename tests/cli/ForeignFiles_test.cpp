// ordexa-cli tree, wave and convert on files of other programs: they open as any document does.
#include "cli/Cli.h"
#include "support/TextLines.h"

#include <gtest/gtest.h>

#include "cli/CliTestHelpers.h"

#include "TestHelpers.h"

using namespace ordexa;

namespace {

using test::CliResult;

CliResult run(const std::vector<std::string>& args) {
    return test::runCliInProcess(args);
}

const std::string kFormats = ORDEXA_FIXTURES "/formats/";

} // namespace

TEST(CliForeignFiles, TreeAndWaveOfASpecsXyFile) {
    const std::string xy = kFormats + "specs-xy/two-groups.xy";
    auto tree = run({"tree", xy});
    ASSERT_EQ(tree.status, 0) << tree.err;
    EXPECT_EQ(tree.out, "ExperimentFile\ttwo-groups.xy\n"
                        "  ExperimentFolder\tSurvey group\n"
                        "    XPSRegion\tC 1s\n"
                        "      XPSRegion\tC 1s (1)\n"
                        "      XPSRegion\tC 1s (2)\n"
                        "      XPSRegion\tC 1s (3)\n"
                        "  ExperimentFolder\tValence\n"
                        "    XPSRegion\tVB\n");
    auto wave = run({"wave", xy, "[two-groups.xy]\\[Survey group]\\C 1s"});
    ASSERT_EQ(wave.status, 0) << wave.err;
    EXPECT_EQ(wave.out, "1200\t20\n1201\t40\n1202\t60\n1203\t80\n");
}

TEST(CliForeignFiles, ConvertedForeignFilesReadBackWithTheSameWaves) {
    test::TempFolder dir("cli-foreign");
    struct Case {
        const char* file;
        const char* path; // of a region in the converted document
    };
    const Case cases[] = {
        {"spe/unix-32.spe", "[unix-32.spe]\\VB"},
        {"ibw/binding.ibw", ""},
        {"spring8/three-sweeps.txt", "[three-sweeps.txt]\\[C 1s (avg)]\\C 1s (sweep 2)"},
        {"specs-xml/two-regions.xml", "[two-regions.xml]\\[Au foil]\\Au 4f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string in = kFormats + c.file;
        const std::string out = (dir / "converted.exp").string();
        const CliResult converted = run({"convert", in, out});
        ASSERT_EQ(converted.status, 0) << converted.err;
        std::vector<std::string> original{"wave", in}, back{"wave", out};
        if (*c.path) {
            original.push_back(c.path);
            back.push_back(c.path);
        } else {
            back.push_back("[Au4f_scan]\\Au4f_scan");
        }
        const CliResult a = run(original), b = run(back);
        ASSERT_EQ(a.status, 0) << a.err;
        ASSERT_EQ(b.status, 0) << b.err;
        EXPECT_FALSE(a.out.empty());
        EXPECT_EQ(a.out, b.out);
    }
}
