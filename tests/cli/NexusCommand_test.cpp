// ordexa-cli export to NeXus and convert back: the same documents come back, and an independent
// reader (h5py) finds what NXmpes requires and the numbers of `ordexa-cli wave`.
#include "formats/Hdf5.h"
#include "support/TextLines.h"
#include "support/NumberText.h"

#include <gtest/gtest.h>

#include "cli/CliTestHelpers.h"

#include "TestHelpers.h"
#include "SavedText.h"

using namespace ordexa;

namespace {

using test::CliResult;
using test::run;

// Joins `relative` onto test::fixtures(), so callers name the subfolder themselves, e.g.
// "regions/c1s.xps".
std::string fixture(const std::string& relative) {
    return std::string(test::fixtures()) + "/" + relative;
}

// Runs the system python3 with only an import of h5py; stderr is discarded, so a missing module
// just gives a non-zero status and nothing printed.
bool h5pyAvailable() {
    return test::runCommandLine("/usr/bin/python3 -c 'import h5py' 2>/dev/null").status == 0;
}

// Each fixture goes to NeXus and back to its own extension, with and without --compress, and is
// compared with what `convert` writes for the original directly, not with the fixture file.
TEST(CliNexus, ExportThenConvertGivesTheSameDocument) {
    struct Case {
        const char* file;
        const char* extension;
        bool canonical; // the fixture is as this program writes it
    };
    const Case cases[] = {
        {"regions/c1s.xps", ".xps", false},
        {"regions/ag3d-fit.xps", ".xps", false},
        {"formats/nexus/prepared.exp", ".exp", true},
        {"scans/map-acq.xpd", ".xpd", false},
        {"scans/cis.xpd", ".xpd", true},
    };
    // One folder serves every case: out.nxs, back.* and direct.* are overwritten on each pass, so
    // no case depends on files left by another.
    test::TempFolder dir("cli-nexus");
    for (const Case& c : cases)
        for (const bool compress : {false, true}) {
            SCOPED_TRACE(std::string(c.file) + (compress ? " --compress" : ""));
            const std::string nxs = (dir / "out.nxs").string();
            std::vector<std::string> args{"export", fixture(c.file), "", nxs};
            if (compress)
                args.push_back("--compress");
            const CliResult exported = run(args);
            ASSERT_EQ(exported.status, 0) << exported.err;
            // On success `export` prints only the written file's path and a newline.
            EXPECT_EQ(exported.out, nxs + "\n");
            const std::string back = (dir / ("back" + std::string(c.extension))).string();
            const CliResult converted = run({"convert", nxs, back});
            ASSERT_EQ(converted.status, 0) << converted.err;
            // The native writer's own form of the original is the reference, byte for byte.
            const std::string direct = (dir / ("direct" + std::string(c.extension))).string();
            ASSERT_EQ(run({"convert", fixture(c.file), direct}).status, 0);
            // Equal bytes mean the NeXus detour loses nothing the native writer keeps, whether the
            // arrays were compressed or not.
            EXPECT_EQ(readFileBytes(back), readFileBytes(direct));
            if (c.canonical) {
                // Only canonical fixtures are also held against the fixture itself, because the
                // others are not in the form this program writes.
                EXPECT_EQ(test::versionMaskedFile(back), test::versionMaskedFile(fixture(c.file)));
            }
        }
}

TEST(CliNexus, H5pyFindsTheRequiredFieldsAndTheNumbersOfWave) {
    // The whole test is skipped, not failed, where the checking script cannot run.
    if (!h5pyAvailable())
        GTEST_SKIP() << "/usr/bin/python3 with h5py is not installed (python3-h5py)";
    test::TempFolder dir("cli-nexus-h5py");
    // A region measured with the simulated analyzer (raw counts per channel and sweep), one fitted with
    // Levenberg-Marquardt, a document with its preparation log and a scan.
    const std::string measured = (dir / "measured.exp").string();
    // The same region settings as the measure test: 2 sweeps of 5 steps over 290 to 288, here
    // without status lines.
    ASSERT_EQ(run({"measure", "--quiet", measured, "--set", "Start=290", "--set", "End=288", "--set", "Step=-0.5",
                   "--set", "Dwell=2", "--sweeps", "2"})
                  .status,
              0);
    const std::string fitted = (dir / "fitted.xps").string();
    const CliResult fit = run({"fit", fixture("regions/c1s.xps"), "", "--method", "lm", "--out", fitted});
    ASSERT_EQ(fit.status, 0) << fit.err;
    struct Case {
        std::string file, path, entry;
    };
    // Each case gives the file to export, the path `wave` takes to its region, and the entry the
    // script compares with that wave; an empty entry sends only the NeXus file to the script.
    const Case cases[] = {
        {measured, "[Untitled Experiment]\\Untitled Region", "entry1"},
        {fitted, "", "entry1"},
        {fixture("formats/nexus/prepared.exp"), "[Pt(111) crystal]\\Ag 3d", "entry2"},
        {fixture("scans/map-acq.xpd"), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string nxs = (dir / "check.nxs").string();
        const CliResult exported = run({"export", c.file, "", nxs});
        ASSERT_EQ(exported.status, 0) << exported.err;
        // The script lives in a formats folder beside the fixtures and gets the quoted NeXus path
        // first.
        std::string command = "/usr/bin/python3 " + test::fixtures() + "/../formats/nexus_check.py " + test::quoted(nxs);
        if (!c.entry.empty()) {
            const CliResult wave = run({"wave", c.file, c.path});
            ASSERT_EQ(wave.status, 0) << wave.err;
            const std::string waveFile = (dir / "wave.txt").string();
            // The wave output goes to a file because the script takes a file name, not standard
            // input.
            writeFileAtomic(waveFile, wave.out);
            command += " " + c.entry + " " + test::quoted(waveFile);
        }
        // Standard error is merged into the captured output so that the script's complaints appear
        // in the failure message; a passing check prints exactly "ok".
        const CliResult check = test::runCommandLine(command + " 2>&1");
        EXPECT_EQ(check.status, 0) << check.out;
        EXPECT_EQ(check.out, "ok\n");
    }
}

TEST(CliNexus, TheFitGroupHoldsTheStandardErrorsAndChi2OfTheLmFit) {
    test::TempFolder dir("cli-nexus-fit");
    const std::string fitted = (dir / "fitted.xps").string();
    const CliResult fit = run({"fit", fixture("regions/c1s.xps"), "", "--method", "lm", "--out", fitted});
    ASSERT_EQ(fit.status, 0) << fit.err;
    const std::string nxs = (dir / "fitted.nxs").string();
    ASSERT_EQ(run({"export", fitted, "", nxs}).status, 0);

    // Held until the test ends, around every HDF5 read below.
    hdf5::ErrorsOff quiet;
    hdf5::File f = hdf5::openFile(nxs);
    // Reads the whole dataset at `path` and returns its first value; `at(0)` throws if the dataset
    // is empty, and the filled dims are not looked at.
    auto real = [&](const std::string& path) {
        hdf5::Dataset set = hdf5::openDataset(f.id(), path);
        std::vector<hsize_t> dims;
        return hdf5::readReals(set.id(), dims).at(0);
    };
    // `fit` prints name, value and standard error per coefficient, then chi2. The file holds the same
    // values; the region keeps neither errors nor chi2, so the file's are worked out again at the
    // coefficients as the saved region holds them, and agree to the last digit or two.
    int checked = 0;
    // Each line of `fit` is tab-separated: name, value and, for coefficients, the standard error.
    for (const std::string& line : splitLines(fit.out)) {
        const std::size_t tab = line.find('\t');
        const std::string name = line.substr(0, tab);
        const std::string rest = line.substr(tab + 1);
        const std::string value = rest.substr(0, rest.find('\t'));
        // The chi2 line has no second tab, so its error stays empty and is never parsed.
        const std::string error = rest.find('\t') == std::string::npos ? "" : rest.substr(rest.find('\t') + 1);
        const std::string params = "entry1/fit/peak_1/function/fit_parameters/";
        if (name == "chi2") {
            const double printed = StrToFloatEx(value);
            // The tolerance is relative: a printed chi2 of 2.5 allows 2.5e-12.
            EXPECT_NEAR(real("entry1/fit/figure_of_merit_chi2"), printed, 1e-12 * printed);
            ++checked;
        } else if (name == "pos1" || name == "amp1") {
            // "pos1" becomes "pos": the datasets carry no peak number because they sit under the
            // peak_1 group.
            const std::string coef = name.substr(0, 3);
            // Compared as text, so the stored double must format exactly as `fit` printed it.
            EXPECT_EQ(formatGeneral(real(params + coef)), value) << name;
            const double printed = StrToFloatEx(error);
            EXPECT_NEAR(real(params + coef + "_errors"), printed, 1e-12 * printed) << name;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 3) << fit.out;
}

TEST(CliNexus, CompressOnlyForNexusAndGzipOnTheLargeArrays) {
    test::TempFolder dir("cli-nexus-gzip");
    // A .itx target with --compress must fail with the NeXus-only message.
    const CliResult refused = run({"export", fixture("regions/c1s.xps"), "", (dir / "c1s.itx").string(), "--compress"});
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.err.find("Compression is for NeXus files only"), std::string::npos) << refused.err;

    const std::string nxs = (dir / "map.nxs").string();
    ASSERT_EQ(run({"export", fixture("scans/map-acq.xpd"), "", nxs, "--compress"}).status, 0);
    hdf5::ErrorsOff quiet;
    hdf5::File f = hdf5::openFile(nxs);
    hdf5::Dataset cube = hdf5::openDataset(f.id(), "entry1/data/data");
    hdf5::PropertyList create(H5Dget_create_plist(cube.id()));
    // The data cube must carry exactly one filter.
    ASSERT_EQ(H5Pget_nfilters(create.id()), 1);
    unsigned flags = 0, values[4] = {};
    std::size_t count = 4;
    // Filter 0 must be deflate; `count` says four client values fit, and the first is the gzip
    // level.
    EXPECT_EQ(H5Pget_filter2(create.id(), 0, &flags, &count, values, 0, nullptr, nullptr), H5Z_FILTER_DEFLATE);
    EXPECT_EQ(values[0], 4u) << "gzip level";
}

} // namespace
