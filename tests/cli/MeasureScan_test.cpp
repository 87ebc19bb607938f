// ordexa-cli measure-scan run as a script runs it: an angle map and a photon-energy scan measured
// with the simulated instruments, arguments refused before anything is written, a run stopped by a
// signal, and kill -9 at several moments: the output always opens and holds every point finished
// before the kill.
#include "formats/FormatRegistry.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/IniFile.h"
#include "support/TextLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/CliTestHelpers.h"

#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

#include "TestHelpers.h"

using namespace ordexa;
using namespace std::chrono_literals;

namespace {

// Settings of a fast simulated run: no settling waits; `extra` lines are added to the file.
void writeSettings(const test::TempFolder& home, const std::string& extra = {}) {
    // Running sets XDG_CONFIG_HOME to this home, so the program reads its defaults.ini from here;
    // writeSettings starts a [Manipulator] section, so the first extra lines belong to it.
    const auto folder = home.path() / "Brindle" / "Ordexa";
    std::filesystem::create_directories(folder);
    writeFileAtomic(folder / "defaults.ini", "[Manipulator]\r\nSimulationWait=0\r\n" + extra);
}

// A region of 11 kinetic energies, 1 ms each.
const std::string kRegion = "--region-set Start=100 --region-set End=101 --region-set Step=0.1 "
                            "--region-set AxisBindingEn=0 --region-set Dwell=1 ";

// The whole argument text is one string, run with the temporary folder as its home.
test::CliResult run(const test::TempFolder& home, const std::string& args) {
    return test::runExecutableIn(home.path(), "measure-scan " + args);
}

std::unique_ptr<TExperimentItem> open(const std::filesystem::path& file) {
    return loadFromFile(file);
}

// The measured document must hold exactly one child, a scan; a throw ends the test instead of
// dereferencing a null pointer.
TXPD& scanOf(TExperimentItem& doc) {
    EXPECT_EQ(doc.childCount(), 1u);
    auto* scan = dynamic_cast<TXPD*>(doc.child(0));
    if (!scan)
        throw std::runtime_error("no scan in the document");
    return *scan;
}

// A grid cell counts when it holds a first-region wave; an empty cell or a null first wave is a
// point not yet measured. Example: 3 rows of 4 cells with 5 stored gives 5.
int points(const TXPD& scan) {
    int n = 0;
    for (const auto& row : scan.Waves)
        for (const auto& point : row)
            n += !point.empty() && point[0] != nullptr;
    return n;
}

TEST(CliMeasureScan, AnAngleMapIsMeasuredWithTheMotorProgramManipulatorAndSaved) {
    test::TempFolder home("measure-scan");
    writeSettings(home);
    const auto out = home / "map.exp";
    // Polar 0 to 10 in steps of 5 gives 3 rows, azimuth 0 to 30 in steps of 10 gives 4 points, and
    // kRegion gives 11 channels.
    const auto r = run(home, test::quoted(out.string()) + " " + kRegion +
                                 "--set polStart=0 --set polEnd=10 --set polStep=5 --set polBS=-5 "
                                 "--set azStart=0 --set azEnd=30 --set azStep=10 --set azBS=-10");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // Progress goes to stderr; stdout stays empty.
    EXPECT_THAT(r.err, testing::StartsWith("Switching analyzer on\nAnalyzer on\nStarting\nPreparing data space\n"));
    EXPECT_THAT(r.err, testing::HasSubstr("Pol scan done\n"));
    EXPECT_THAT(r.err, testing::EndsWith("Finished, going stand by\nFinished\n"));

    auto doc = open(out);
    EXPECT_EQ(doc->Title, "Untitled Experiment");
    TXPD& scan = scanOf(*doc);
    EXPECT_EQ(scan.typ, rtAcq);
    EXPECT_TRUE(scan.valid);
    ASSERT_EQ(scan.getWaveCount(), 3);
    ASSERT_EQ(scan.getWaveCount(0), 4);
    for (int p = 0; p < 3; ++p)
        for (int a = 0; a < 4; ++a) {
            const TWave* w = scan.getWaveByIndex(a, p, 0);
            ASSERT_NE(w, nullptr) << p << "," << a;
            EXPECT_EQ(w->N(), 11);
            // Y[5] is the middle of the 11 channels.
            EXPECT_GT(w->Y[5], 0);
        }
    EXPECT_EQ(scan.getRegion(0)->Dwell, 1);
}

TEST(CliMeasureScan, TheSerialManipulatorRunsTheAdaptiveStepAndAPhotonEnergyScanItsLabels) {
    test::TempFolder home("measure-scan");
    // Type=Serial lands in the [Manipulator] section that writeSettings opens.
    writeSettings(home, "Type=Serial\r\n");
    const auto map = home / "adaptive.exp";
    // Reference polar 30 at row 10: every third azimuth point is measured (frm_54 the adaptive step,
    // frm_51 the reference polar angle, frm_53 the maximum step).
    auto r = run(home, test::quoted(map.string()) + " --quiet " + kRegion +
                           "--set polStart=10 --set polEnd=10 --set polStep=1 --set polBS=5 --set azStart=0 "
                           "--set azEnd=9 --set azStep=1 --set azBS=-10 --set frm_54=True --set frm_51=30 "
                           "--set frm_53=10");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    auto doc = open(map);
    TXPD& scan = scanOf(*doc);
    ASSERT_EQ(scan.getWaveCount(0), 10);
    for (int a = 0; a < 10; ++a) {
        const TWave* w = scan.getWaveByIndex(a, 0, 0);
        ASSERT_NE(w, nullptr) << a;
        // Azimuths 0, 3, 6 and 9 are measured; the others are filled in.
        EXPECT_EQ(w->note, a % 3 == 0 ? "measured" : "interpolated") << a;
    }

    const auto cis = home / "cis.exp";
    // For cis the az keys give the photon energies: 400 to 404 in steps of 2, three spectra.
    r = run(home, test::quoted(cis.string()) + " --quiet --kind cis " + kRegion +
                      "--set azStart=400 --set azEnd=404 --set azStep=2");
    ASSERT_EQ(r.status, 0) << r.err;
    auto cisDoc = open(cis);
    TXPD& energies = scanOf(*cisDoc);
    EXPECT_EQ(energies.typ, rtCIS);
    ASSERT_EQ(energies.getWaveCount(0), 3);
    for (int a = 0; a < 3; ++a)
        EXPECT_THAT(energies.getWaveByIndex(a, 0, 0)->note, testing::StartsWith("#" + std::to_string(a + 1) + ": E="));
}

TEST(CliMeasureScan, ATimeSequenceOfSeqNPointsAndTheMonochromatorMapAndSequence) {
    test::TempFolder home("measure-scan");
    // These lines open a [Monochromator] section after the [Manipulator] one.
    writeSettings(home, "[Monochromator]\r\nSimulationSettle=0\r\nMoveWait=0\r\nE_Min=0\r\nE_Max=2000\r\n"
                        "PM_Min=-1000\r\nPM_Max=1000\r\nPG_Min=-1000\r\nPG_Max=1000\r\n");
    const auto ts = home / "ts.exp";
    // With the peak search switched on (its other factors are a new sequence's).
    auto r = run(home, test::quoted(ts.string()) + " --quiet --kind ts --set SeqN=5 --set prm2=0.5 " + kRegion);
    ASSERT_EQ(r.status, 0) << r.err;
    auto doc = open(ts);
    TXPD& sequence = scanOf(*doc);
    EXPECT_EQ(sequence.typ, rtTS);
    ASSERT_EQ(sequence.getWaveCount(0), 5);
    EXPECT_EQ(points(sequence), 5);
    for (int a = 0; a < 5; ++a)
        EXPECT_THAT(sequence.getWaveByIndex(a, 0, 0)->note, testing::StartsWith("#" + std::to_string(a + 1) + ": t="));

    // PG 0 and 1, PM 0, 1 and 2; the search on (the set-up's default).
    const auto mc = home / "mc.exp";
    // Polar keys step PG over 2 values and azimuth keys step PM over 3 values: 6 points.
    r = run(home, test::quoted(mc.string()) + " --quiet --kind mc " + kRegion +
                      "--set polStart=0 --set polEnd=1 --set polStep=1 --set azStart=0 --set azEnd=2 --set azStep=1 "
                      "--set azBS=-1");
    ASSERT_EQ(r.status, 0) << r.err;
    auto mcDoc = open(mc);
    TXPD& map = scanOf(*mcDoc);
    EXPECT_EQ(map.typ, rtMC);
    ASSERT_EQ(map.getWaveCount(), 2);
    EXPECT_EQ(points(map), 6);
    // Point 2 of row 1 holds PM in Az and PG in Pol.
    EXPECT_EQ(map.getWaveByIndex(2, 1, 0)->Az, 2);
    EXPECT_EQ(map.getWaveByIndex(2, 1, 0)->Pol, 1);

    const auto mc1d = home / "mc1d.exp";
    // The 1-D monochromator scan takes its count from SeqN; its notes read "#i/N".
    r = run(home, test::quoted(mc1d.string()) + " --quiet --kind mc1d --set SeqN=3 --set azStart=400 --set azStep=2 "
                      "--set azEnd=0 " + kRegion);
    ASSERT_EQ(r.status, 0) << r.err;
    auto mc1dDoc = open(mc1d);
    TXPD& steps = scanOf(*mc1dDoc);
    ASSERT_EQ(steps.getWaveCount(0), 3);
    EXPECT_THAT(steps.getWaveByIndex(2, 0, 0)->note, testing::StartsWith("#3/3: PM="));
}

TEST(CliMeasureScan, WhatCannotBeSetUpIsRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* args;
        const char* error;
    };
    const Case cases[] = {
        {"--set colour=1", "error: \"colour\" is not a key of the [XPD] section\n"},
        {"--set type=2", "error: \"type\" of the [XPD] section is not a key to set\n"},
        {"--region-set Colour=1", "error: \"Colour\" is not a key of the [Region] section\n"},
        {"--kind map", "error: --kind takes angle, cis, mc, mc1d or ts, not \"map\"\n"},
        // Without limits set, the monochromator may move nowhere: a PM map is refused before it starts.
        {"--kind mc --set polEnd=0 --set azStart=10 --set azEnd=20 --set azStep=10",
         "error: The scan's PM 10 is above [Monochromator] PM_Max = 0\n"},
        // The set-up takes polar angles up to 100, the motor program's manipulator reaches 90.
        {"--set polEnd=95", "error: The scan's polar angle 94 is above [Manipulator] Pol_Max = 90\n"},
        {"--set azStep", "error: --set takes KEY=VALUE, not \"azStep\"\n"},
    };
    // A fresh home for each case, so a file left by an earlier case cannot satisfy the check that
    // nothing is written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        test::TempFolder home("measure-scan");
        writeSettings(home);
        const auto out = home / "x.exp";
        const auto r = run(home, test::quoted(out.string()) + " " + c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_THAT(r.err, testing::EndsWith(c.error));
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// A process of ordexa-cli measure-scan, not waited for.
class Running {
public:
    // The child runs the program through sh, with config and data folders in home and stderr sent
    // to home/stderr.txt; _exit(127) is reached only if execl returns. The parent only keeps the
    // pid.
    Running(const test::TempFolder& home, const std::string& args) {
        pid_ = ::fork();
        if (pid_ == 0) {
            const std::string line = "exec env XDG_CONFIG_HOME='" + home.path().string() + "' XDG_DATA_HOME='" +
                                     home.path().string() + "' " + test::cliProgram() + " measure-scan " + args +
                                     " 2>'" + (home / "stderr.txt").string() + "'";
            ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    // A test that stops early still leaves no running process: it is killed and reaped here.
    ~Running() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            finish();
        }
    }
    void signal(int sig) { ::kill(pid_, sig); }
    // The exit status (or 128 + the signal).
    int finish() {
        // waitpid blocks until the child ends; pid_ -1 then stops the destructor from killing
        // again. Example: SIGKILL (9) gives 137.
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid_ = -1;
};

// The points of the file, read while the process writes it; -1 while there is no file.
int pointsInFile(const std::filesystem::path& file) {
    // -1 before the first save, below any real count, so the waiting loops treat it as no
    // progress.
    if (!std::filesystem::exists(file))
        return -1;
    // The file is opened while the program may be writing it; scanOf and points must work on
    // whatever is there.
    auto doc = open(file);
    return points(scanOf(*doc));
}

// The motor-program map fills azimuth by azimuth, every polar row at each: the points stored are
// always the first ones of that order.
bool isPrefixOfTheMeasuringOrder(const TXPD& scan, int count) {
    // Order: azimuth outer, polar inner. With 3 rows and count 4, azimuth 0's three points and
    // azimuth 1, row 0 must be stored, and azimuth 1, row 1 on must not.
    int n = 0;
    for (int a = 0; a < scan.getWaveCount(0); ++a)
        for (int p = 0; p < scan.getWaveCount(); ++p) {
            const bool stored = scan.getWaveByIndex(a, p, 0) != nullptr;
            if (stored != (n < count))
                return false;
            ++n;
        }
    return true;
}

// The same 3 x 4 map as the first test, passed after kRegion with Dwell=15 as well.
const std::string kSlowMap = "--region-set Dwell=15 --set polStart=0 --set polEnd=10 --set polStep=5 "
                             "--set azStart=0 --set azEnd=30 --set azStep=10";

TEST(CliMeasureScan, KilledAtAnyMomentTheOutputOpensAndHoldsEveryPointFinishedBefore) {
    // Kill once the file shows at least 0, 3 or 7 points: right after the first save, and twice
    // during the map.
    for (const int seen : {0, 3, 7}) {
        SCOPED_TRACE(seen);
        test::TempFolder home("measure-scan");
        writeSettings(home);
        const auto out = home / "killed.exp";
        Running cli(home, test::quoted(out.string()) + " " + kRegion + kSlowMap);
        // -1 matches pointsInFile's answer while there is no file.
        int last = -1;
        const auto limit = std::chrono::steady_clock::now() + 60s;
        // Every read in between finds a whole document, never fewer points than the read before.
        while (last < seen && std::chrono::steady_clock::now() < limit) {
            const int now = pointsInFile(out);
            ASSERT_GE(now, last);
            last = now;
            std::this_thread::sleep_for(5ms);
        }
        // Fails if 60 s pass before the file shows enough points.
        ASSERT_GE(last, seen);
        cli.signal(SIGKILL);
        // SIGKILL cannot be caught, so the status is 128 + SIGKILL.
        EXPECT_EQ(cli.finish(), 128 + SIGKILL);
        auto doc = open(out);
        const TXPD& scan = scanOf(*doc);
        const int kept = points(scan);
        // Points seen before the kill cannot be missing after it.
        EXPECT_GE(kept, last);
        EXPECT_TRUE(isPrefixOfTheMeasuringOrder(scan, kept)) << kept;
    }
}

TEST(CliMeasureScan, SigtermStopsTheRunKeepsWhatWasMeasuredAndFails) {
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        test::TempFolder home("measure-scan");
        writeSettings(home);
        const auto out = home / "stopped.exp";
        Running cli(home, test::quoted(out.string()) + " --quiet " + kRegion + kSlowMap);
        const auto limit = std::chrono::steady_clock::now() + 60s;
        while (pointsInFile(out) < 2 && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(5ms);
        cli.signal(sig);
        // Both signals end with status 1 and a message, not with 128 + the signal.
        EXPECT_EQ(cli.finish(), 1);
        EXPECT_EQ(readFileBytes(home / "stderr.txt"), "error: Aborted by user\n");
        auto doc = open(out);
        const TXPD& scan = scanOf(*doc);
        const int kept = points(scan);
        EXPECT_GE(kept, 2);
        // Fewer than all 12 points: the run stopped before the map was done.
        EXPECT_LT(kept, 12);
        EXPECT_TRUE(isPrefixOfTheMeasuringOrder(scan, kept));
    }
}

} // namespace
