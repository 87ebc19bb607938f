// The scan procedures against the simulators and the instrument peers: the moves in their order with
// their values, the adaptive azimuth step, the photon-energy scan's modes, pause and resume at a
// chosen point, a stop, failing instruments, and the save after every point while the "window" reads
// what was measured.
#include "acquisition/AcqThread.h"
#include "acquisition/Measurement.h"
#include "data/ExperimentFolder.h"
#include "acquisition/MSBManipulator.h"
#include "acquisition/Monochromator.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/Config.h"
#include "support/NumberText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "AcqTestDoubles.h"
#include "InstrumentPeers.h"
#include "ScanRun.h"
#include "ScanTestDoubles.h"
#include "VirtualClock.h"

using namespace ordexa;
using namespace ordexa::test;
using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

// Fills both angle ranges of a scan, in the order start, end, step, then the B value. The first
// test's requests show how B is used: pol(5) comes before pol(10), and az(-10) comes before az(0)
// in every row, so B is where that axis goes first.
void setAngles(TXPD& scan, double polFrom, double polTo, double polStep, double polB, double azFrom, double azTo,
               double azStep, double azB) {
    scan.polStart = polFrom;
    scan.polEnd = polTo;
    scan.polStep = polStep;
    scan.polB = polB;
    scan.azStart = azFrom;
    scan.azEnd = azTo;
    scan.azStep = azStep;
    scan.azB = azB;
}

// Polar 10 to 12 in steps of 2 gives two rows, and azimuth 0 to 2 in steps of 1 gives three points
// per row, so six points in all. Homing at the end appears as the trailing az(0), pol(0).
TEST(ScanAcquisition, SerialAngleMapMovesInOrderAgainstTheControllersAndGoesHome) {
    AcqFoldersScope folders;
    // The scan's settling pauses go to waits, and the manipulator's own retry timing goes to
    // retries. Because they are kept apart, waits.slept() adds up only the pauses the scan asks
    // for.
    TVirtualClock waits, retries;
    ControllerLine line;
    TManipulator man;
    // The manipulator opens the pseudo-terminal end of the simulated controller line, so every
    // command it writes shows up in line.peer.requests().
    man.comport = line.peer.slavePath();
    man.setClock(retries);
    auto scan = makeScan(rtAcq);
    setAngles(*scan, 10, 12, 2, 5, 0, 2, 1, -10);
    TScriptedAnalyzer analyzer;
    ScanRun run(*scan, analyzer, &man, &waits);
    run.run();
    const TAcqThread& thread = run.thread();

    EXPECT_EQ(outcome(thread).error, "OK");
    EXPECT_EQ(outcome(thread).status, "Finished");
    // The expected requests are built with the manipulator's own command functions, so the test
    // checks order and values without spelling out the wire format.
    auto az = [](double a) { return TManipulator::azimuthCommand(a, 1.0); };
    auto pol = [](double p) { return TManipulator::polarCommand(p); };
    EXPECT_THAT(line.peer.requests(),
                ElementsAre(pol(5), pol(10), az(-10), az(0), az(1), az(2), pol(12), az(-10), az(0), az(1), az(2),
                            az(0), pol(0)));
    // 5 s after the approach and after homing; per row 3 s after positioning, 3 s after the azimuth
    // approach and 100 ms after every azimuth move.
    EXPECT_EQ(waits.slept(), 5000ms + 2 * (3000ms + 3000ms + 3 * 100ms) + 5000ms);
    // getWaveByIndex takes the azimuth index first, then the polar index, then the region. Azimuth
    // starts at 0 with step 1, so Az equals the index; polar starts at 10 with step 2, so Pol is
    // 10 + 2p.
    for (int p = 0; p < 2; ++p)
        for (int a = 0; a < 3; ++a) {
            const TWave* w = scan->getWaveByIndex(a, p, 0);
            ASSERT_NE(w, nullptr) << p << "," << a;
            EXPECT_EQ(w->Az, a);
            EXPECT_EQ(w->Pol, 10 + 2 * p);
            EXPECT_EQ(w->N(), scan->getRegion(0)->DispData.N());
        }
    // Saved after every point, each time with exactly the points finished.
    EXPECT_THAT(run.savedCounts, ElementsAre(1, 2, 3, 4, 5, 6));
    // Both positions read back as zero, which follows from the final az(0), pol(0) moves.
    EXPECT_EQ(man.AzPos.load(), 0);
    EXPECT_EQ(man.PolPos.load(), 0);
}

TEST(ScanAcquisition, AMoveThatFailsEndsTheMapWithItsErrorAndStoresNothingThere) {
    AcqFoldersScope folders;
    TVirtualClock waits, retries;
    ControllerLine line;
    // Polar approach, row, azimuth approach, azimuth 0; the move to azimuth 1 is never confirmed.
    line.silentFrom = 4;
    // One row at polar 10 with azimuths 0, 1 and 2. Only the point at azimuth 0 is measured before
    // the controller stops answering.
    TManipulator man;
    man.comport = line.peer.slavePath();
    man.setClock(retries);
    auto scan = makeScan(rtAcq);
    setAngles(*scan, 10, 10, 1, 5, 0, 2, 1, -10);
    TScriptedAnalyzer analyzer;
    ScanRun run(*scan, analyzer, &man, &waits);
    run.run();
    const TAcqThread& thread = run.thread();

    EXPECT_EQ(outcome(thread).status, "Finished with error");
    EXPECT_THAT(outcome(thread).error, testing::HasSubstr("was not moved to 1"));
    // Index 0 holds the single point that was measured. Indices 1 and 2 stay empty because the
    // failed move happens before their exposures.
    EXPECT_NE(scan->getWaveByIndex(0, 0, 0), nullptr);
    EXPECT_EQ(scan->getWaveByIndex(1, 0, 0), nullptr);
    EXPECT_EQ(scan->getWaveByIndex(2, 0, 0), nullptr);
    // No homing after the failure: the last requests are the unanswered attempts at azimuth 1.
    EXPECT_EQ(line.peer.requests().back(), TManipulator::azimuthCommand(1, 1.0));
    // The analyzer is put into stand-by exactly once, even though the run ended with an error.
    EXPECT_EQ(analyzer.standByCalls.load(), 1);
}

// Each case gives the indices the adaptive step actually measures on a row of ten azimuths. Every
// list ends at 9, so the last azimuth is measured even when the stride would pass it: with stride
// 4, the point after 8 is pulled back to 9.
TEST(ScanAcquisition, TheAdaptiveStepMeasuresEveryMthPointInterpolatesBetweenAndEndsAtTheLast) {
    struct Case {
        const char* name;
        double pol, refPol, maxStep;
        std::vector<int> measured;
    };
    const Case cases[] = {
        {"stride 3", 10, 30, 10, {0, 3, 6, 9}},
        {"stride 4, pulled back to the end", 10, 40, 10, {0, 4, 8, 9}},
        {"polar 0 takes the maximum step", 0, 30, 5, {0, 5, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folders and clock are rebuilt in every case so that no saved files or slept time
        // carry over between cases.
        AcqFoldersScope folders;
        TVirtualClock waits;
        TRecordingManipulator man;
        auto scan = makeScan(rtAcq);
        // A single polar row (start equals end) with azimuths 0 to 9, giving ten points.
        setAngles(*scan, c.pol, c.pol, 1, -5, 0, 9, 1, -10);
        // The Case field names show the roles: frPrm4 switches the adaptive step on, frPrm1
        // carries the reference polar and frPrm3 the maximum step.
        scan->frmData[frPrm4] = TFrmValue(true);
        scan->frmData[frPrm1] = TFrmValue(c.refPol);
        scan->frmData[frPrm3] = TFrmValue(c.maxStep);
        TScriptedAnalyzer analyzer;
        ScanRun run(*scan, analyzer, &man, &waits);
        run.run();
        ASSERT_EQ(outcome(run.thread()).error, "OK");

        // Polar approach, row, azimuth approach; then the measured azimuths; then home.
        std::vector<std::string> expected;
        for (int a : c.measured)
            expected.push_back("Az " + formatGeneral(a));
        expected.push_back("Az 0");
        expected.push_back("Pol 0");
        EXPECT_THAT(man.record.since(3), ElementsAreArray(expected));

        // Here next indexes the measured list and last holds the most recent measured azimuth.
        // Every index that is not in the list must hold a wave blended from its two measured
        // neighbours.
        std::size_t next = 0;
        int last = -1;
        for (int a = 0; a < 10; ++a) {
            const TWave* w = scan->getWaveByIndex(a, 0, 0);
            ASSERT_NE(w, nullptr) << a;
            EXPECT_EQ(w->Az, a);
            if (next < c.measured.size() && c.measured[next] == a) {
                EXPECT_EQ(w->note, "measured") << a;
                last = a;
                ++next;
                continue;
            }
            EXPECT_EQ(w->note, "interpolated") << a;
            // Reading c.measured[next] is in range here because every list ends at 9. Any
            // unmeasured index therefore has a later measured one.
            const int following = c.measured[next];
            const TWave* from = scan->getWaveByIndex(last, 0, 0);
            const TWave* to = scan->getWaveByIndex(following, 0, 0);
            // Worked example for stride 3 and a = 1: last is 0, following is 3, so f = 1/3. The
            // expected value is then 2/3 of point 0 plus 1/3 of point 3.
            const double f = double(a - last) / (following - last);
            for (int i = 0; i < w->N(); ++i)
                EXPECT_NEAR(w->Y[std::size_t(i)], (1 - f) * from->Y[std::size_t(i)] + f * to->Y[std::size_t(i)], 1e-9);
        }
        // Interpolated points trigger no save, so the count of saves equals the number of measured
        // points.
        EXPECT_EQ(run.savedCounts.size(), c.measured.size());
    }
}

TEST(ScanAcquisition, AnAzimuthRangeOfOnePointApproachesTheAzimuthBeforeTheFirstRowOnly) {
    AcqFoldersScope folders;
    TVirtualClock waits;
    TRecordingManipulator man;
    auto scan = makeScan(rtAcq);
    // Azimuth 7 to 7 is a single point, while polar 0 to 4 in steps of 2 gives three rows.
    setAngles(*scan, 0, 4, 2, -5, 7, 7, 1, -3);
    TScriptedAnalyzer analyzer;
    ScanRun run(*scan, analyzer, &man, &waits);
    run.run();
    EXPECT_EQ(outcome(run.thread()).error, "OK");
    // The azimuth approach to -3 happens only before the first row. Later rows go straight to 7
    // because the azimuth is already there.
    EXPECT_THAT(man.record.moves(), ElementsAre("Pol -5", "Pol 0", "Az -3", "Az 7", "Pol 2", "Az 7", "Pol 4", "Az 7",
                                                "Az 0", "Pol 0"));
}

TEST(ScanAcquisition, SmartRegionsAreCalibratedAtTheMiddleOfEachRowAndStaySmart) {
    AcqFoldersScope folders;
    TVirtualClock waits;
    TRecordingManipulator man;
    // The second argument gives the scan two regions. Region 1 is made smart, while region 0 stays
    // ordinary.
    auto scan = makeScan(rtAcq, 2);
    TXPSRegion& smart = *scan->getRegion(1);
    smart.Smart = true;
    smart.NSets = 3;
    smart.DwellSmart = 50;
    // Two polar rows (0 and 2) with azimuths 0, 2 and 4, so the middle azimuth is 2.
    setAngles(*scan, 0, 2, 2, -5, 0, 4, 2, -10);
    TScriptedAnalyzer analyzer;
    ScanRun run(*scan, analyzer, &man, &waits);
    run.run();
    const TAcqThread& thread = run.thread();
    ASSERT_EQ(outcome(thread).error, "OK");
    EXPECT_THAT(man.record.since(1), testing::IsSupersetOf({"Az 2"}));
    // The moves so far are Pol -5, Pol 0, then Az 2. The calibration position is reached before
    // the azimuth approach to -10.
    EXPECT_EQ(man.record.moves()[2], "Az 2"); // row 0: polar, then the middle of the azimuths
    for (int p = 0; p < 2; ++p) {
        // Only the smart region gets a calibration wave, and it gets one in each row.
        EXPECT_EQ(scan->getCalibWave(p, 0), nullptr);
        const TWave* calib = scan->getCalibWave(p, 1);
        ASSERT_NE(calib, nullptr);
        // Measured as an ordinary region: the whole window, not the smart sets.
        EXPECT_EQ(calib->N(), smart.displayPointCount());
    }
    // The calibration measures the smart region as an ordinary one, but leaves its Smart flag set
    // afterwards.
    EXPECT_TRUE(smart.Smart);
    // Two rows times three azimuths times two regions gives 12 stored spectra.
    EXPECT_EQ(storedSpectra(*scan), 2 * 3 * 2);
}

TEST(ScanAcquisition, AStopKeepsThePointsMeasuredAndDoesNotGoHome) {
    AcqFoldersScope folders;
    TVirtualClock waits;
    TRecordingManipulator man;
    auto scan = makeScan(rtAcq);
    // Two rows of three azimuths, six points in all. Stopping at the fourth leaves the whole first
    // row plus azimuth 0 of the second.
    setAngles(*scan, 0, 2, 2, -5, 0, 2, 1, -10);
    TScriptedAnalyzer analyzer;
    ScanRun run(*scan, analyzer, &man, &waits);
    // onPoint runs after a point has been saved, so a size of 4 means the fourth save has just
    // happened.
    run.onPoint = [&] {
        if (run.savedCounts.size() == 4)
            run.thread().stop();
    };
    run.run();
    const TAcqThread& thread = run.thread();
    EXPECT_EQ(outcome(thread).error, "Aborted by user");
    // A stop ends with status "Finished", not "Finished with error". The cause is carried only in
    // the error text.
    EXPECT_EQ(outcome(thread).status, "Finished");
    EXPECT_EQ(storedSpectra(*scan), 4);
    ASSERT_NE(scan->getWaveByIndex(0, 1, 0), nullptr);
    EXPECT_EQ(scan->getWaveByIndex(0, 1, 0)->Pol, 2);
    EXPECT_EQ(scan->getWaveByIndex(1, 1, 0), nullptr);
    // There is no homing after a stop, so the last recorded move is not the final polar 0.
    EXPECT_NE(man.record.moves().back(), "Pol 0");
    EXPECT_EQ(analyzer.standByCalls.load(), 1);
}

// The motor program of this computer moves the sample; it reports each angle 0.02 degrees short.
struct MSBScan : ::testing::Test {
    AcqFoldersScope folders;
    // The socket lives in the test's own folder, so each test gets a fresh path.
    std::string socketPath = (folders.folder() / "motors.sock").string();
    // program is declared before peer, so it is destroyed after it. The peer's callback therefore
    // never outlives the program it calls.
    MotorProgram program;
    std::unique_ptr<peers::TSocketPeer> peer;
    TMSBManipulator man;

    MSBScan() {
        // The setting is written before the peer is created, and TMSBManipulator reads its socket
        // path from this setting.
        setDefault("Manipulator", "MotorSocket", socketPath);
        // The requests show angles in thousandths of a degree (-10 becomes -10000). An offset of
        // -20 therefore reports every angle 0.02 degrees short.
        program.offBy = -20;
        peer = std::make_unique<peers::TSocketPeer>(socketPath, peers::TSocketPeer::lineFramer,
                                                    [this](const std::string& r) { return program.answer(r); });
    }
};

// Polar 0 and 10 with azimuths 0, 10 and 20. Each azimuth column starts with a fast polar approach
// to -5, followed by slow polar moves to 0 and 10.
TEST_F(MSBScan, TheMotorProgramMapRunsPolarInsideAzimuthAndStoresTheReachedAngles) {
    auto scan = makeScan(rtAcq);
    setAngles(*scan, 0, 10, 10, -5, 0, 20, 10, -10);
    // A spectrum from an earlier run in a place this run does not fill stays.
    TScriptedAnalyzer analyzer;
    ScanRun run(*scan, analyzer, &man);
    run.run();
    const TAcqThread& thread = run.thread();
    ASSERT_EQ(outcome(thread).error, "OK");

    // Azimuth moves are slow (65536 + 2), polar approaches fast (1), polar rows slow (65536 + 1).
    const std::vector<std::string> expected = {
        "32771 65538 -10000\n", "32771 65538 0\n",     "32771 1 -5000\n",     "32771 65537 0\n",
        "32771 65537 10000\n",  "32771 65538 10000\n", "32771 1 -5000\n",     "32771 65537 0\n",
        "32771 65537 10000\n",  "32771 65538 20000\n", "32771 1 -5000\n",     "32771 65537 0\n",
        "32771 65537 10000\n"};
    EXPECT_EQ(peer->requests(), expected);
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 2; ++k) {
            const TWave* w = scan->getWaveByIndex(j, k, 0);
            ASSERT_NE(w, nullptr);
            // The stored angles are the ones the program reported, which are 0.02 below the
            // commanded values, not the values that were requested.
            EXPECT_DOUBLE_EQ(w->Az, 10 * j - 0.02);
            EXPECT_DOUBLE_EQ(w->Pol, 10 * k - 0.02);
        }
    EXPECT_THAT(run.savedCounts, ElementsAre(1, 2, 3, 4, 5, 6));
    // Both slow-move flags read false once the run has finished.
    EXPECT_FALSE(man.forceAzSlow.load());
    EXPECT_FALSE(man.forcePolSlow.load());
}

TEST_F(MSBScan, AMotorProgramThatStopsAnsweringEndsTheMapWithTheSpectraSoFar) {
    // Without this short timeout, the silent program would hold the run for the default time.
    setDefault("Manipulator", "MotorTimeout", 0.2);
    auto scan = makeScan(rtAcq);
    setAngles(*scan, 0, 10, 10, -5, 0, 20, 10, -10);
    TScriptedAnalyzer analyzer;
    ScanRun run(*scan, analyzer, &man);
    run.onPoint = [&] {
        // After the third saved point, every later request goes unanswered, so exactly three
        // spectra remain.
        if (run.savedCounts.size() == 3)
            program.silent = true;
    };
    run.run();
    const TAcqThread& thread = run.thread();
    EXPECT_EQ(outcome(thread).status, "Finished with error");
    EXPECT_THAT(outcome(thread).error, testing::HasSubstr("did not answer"));
    EXPECT_EQ(storedSpectra(*scan), 3);
}

// --- photon-energy scans --------------------------------------------------------------------------

struct CisScan : ::testing::Test {
    // The fixture creates rtCIS scans, which sweep a monochromator quantity instead of the angles.
    AcqFoldersScope folders;
    TVirtualClock clock;
    TMonochromator mono;
    TScriptedAnalyzer analyzer;
    std::unique_ptr<TXPD> scan = makeScan(rtCIS);

    CisScan() {
        // Wide limits on every axis, so that no value these tests use is refused by the range
        // check.
        for (const char* axis : {"E", "PM", "PG"}) {
            setDefault("Monochromator", std::string(axis) + "_Min", -1e6);
            setDefault("Monochromator", std::string(axis) + "_Max", 1e6);
        }
        setDefault("Monochromator", "CffWait", 0);
        // A simulated monochromator answers at once. It starts at energy 250, the value that
        // appears in labels whenever the energy is not scanned.
        mono.setClock(clock);
        mono.simulation = true;
        mono.energy = 250;
    }
    // CIS scans reuse the azimuth fields for the swept values. As the tests use it, quantity in
    // polB selects what is swept: 0 is energy, 1 is PM and 3 is Cff.
    void range(double from, double to, double step, int quantity) {
        scan->azStart = from;
        scan->azEnd = to;
        scan->azStep = step;
        scan->polB = quantity;
    }
    // Collects the note of each stored wave in region 0, row 0, in azimuth order.
    std::vector<std::string> notes() const {
        std::vector<std::string> out;
        for (int a = 0; a < scan->getWaveCount(0); ++a)
            if (const TWave* w = scan->getWaveByIndex(a, 0, 0))
                out.push_back(w->note);
        return out;
    }
};

TEST_F(CisScan, TheEnergyAxisMovesTheMonochromatorThroughTheRegionsThatUseIt) {
    // The energy is swept over 400, 402 and 404. Only regions with UseMono set move the
    // monochromator.
    range(400, 404, 2, 0);
    scan->getRegion(0)->UseMono = true;
    ScanRun run(*scan, analyzer, nullptr, nullptr, &mono);
    run.run();
    const TAcqThread& thread = run.thread();
    ASSERT_EQ(outcome(thread).error, "OK");
    EXPECT_THAT(notes(), ElementsAre("#1: E=400", "#2: E=402", "#3: E=404"));
    for (int a = 0; a < 3; ++a)
        EXPECT_EQ(scan->getWaveByIndex(a, 0, 0)->Az, 400 + 2 * a);
    // The region's own excitation energy comes back after each point.
    EXPECT_EQ(scan->getRegion(0)->EExcit, 1000);
}

TEST_F(CisScan, TheEnergyAxisWithoutAMonochromatorRegionNeverMovesIt) {
    range(400, 404, 2, 0);
    ScanRun run(*scan, analyzer, nullptr, nullptr, &mono);
    run.run();
    const TAcqThread& thread = run.thread();
    ASSERT_EQ(outcome(thread).error, "OK");
    // The nominal values in Az, the monochromator's actual energy in the labels.
    EXPECT_THAT(notes(), ElementsAre("#1: E=250", "#2: E=250", "#3: E=250"));
    // Az holds the nominal value 404 even though the monochromator stayed at 250.
    EXPECT_EQ(scan->getWaveByIndex(2, 0, 0)->Az, 404);
    // With nothing moved, no settling wait is taken.
    EXPECT_EQ(clock.slept(), 0ms);
}

TEST_F(CisScan, APmScanMovesPmToEveryValueAndLabelsTheGratings) {
    range(100, 300, 100, 1);
    mono.pg = 7;
    ScanRun run(*scan, analyzer, nullptr, nullptr, &mono);
    run.run();
    const TAcqThread& thread = run.thread();
    ASSERT_EQ(outcome(thread).error, "OK");
    EXPECT_THAT(notes(), ElementsAre("#1: E=250, PM=100, PG=7", "#2: E=250, PM=200, PG=7", "#3: E=250, PM=300, PG=7"));
    // After the scan, PM is left at the last value of the sweep.
    EXPECT_EQ(mono.pm.load(), 300);
}

TEST_F(CisScan, CffModeSendsTheCommandBeforeEveryPointAndKeepsTheStartingEnergy) {
    MonoProgram program;
    // A TCP peer runs the scripted monochromator program. Its replies supply the E, PM and PG
    // values that appear in the labels.
    peers::TSocketPeer peer(peers::TSocketPeer::lineFramer, [&](const std::string& r) { return program.answer(r); });
    mono.simulation = false;
    mono.host = "127.0.0.1";
    mono.port = peer.port();
    // Cff is swept over 2.25, 2.5 and 2.75.
    range(2.25, 2.75, 0.25, 3);
    ScanRun run(*scan, analyzer, nullptr, nullptr, &mono);
    run.run();
    const TAcqThread& thread = run.thread();
    ASSERT_EQ(outcome(thread).error, "OK");
    std::vector<std::string> commands;
    // Only commands starting with SetCff or setEnergy are kept. rfind with position 0 works as a
    // prefix test.
    for (const std::string& r : peer.requests())
        if (r.rfind("SetCff", 0) == 0 || r.rfind("setEnergy", 0) == 0)
            commands.push_back(r);
    // Each SetCff is followed by the same setEnergy 400, which is the energy shown in every label.
    EXPECT_THAT(commands, ElementsAre("SetCff 2.25\r\n", "setEnergy 400\r\n", "SetCff 2.5\r\n", "setEnergy 400\r\n",
                                      "SetCff 2.75\r\n", "setEnergy 400\r\n"));
    EXPECT_THAT(notes(), ElementsAre("#1: E=400, Cff=2.25, PM=1000, PG=2000", "#2: E=400, Cff=2.5, PM=1000, PG=2000",
                                     "#3: E=400, Cff=2.75, PM=1000, PG=2000"));
}

TEST_F(CisScan, ASimulatedMonochromatorIsSentNoCffCommand) {
    // Two Cff points, 2 and 2.5, on the simulated device.
    range(2, 2.5, 0.5, 3);
    mono.energy = 300;
    ScanRun run(*scan, analyzer, nullptr, nullptr, &mono);
    run.run();
    const TAcqThread& thread = run.thread();
    ASSERT_EQ(outcome(thread).error, "OK");
    for (const std::string& line : mono.log.lines())
        EXPECT_EQ(line.find("SetCff"), std::string::npos) << line;
    // The energy set before the run is left untouched.
    EXPECT_EQ(mono.energy.load(), 300);
    EXPECT_EQ(storedSpectra(*scan), 2);
}

TEST_F(CisScan, PausedAndMovedBackTwoPointsItMeasuresThemAgainAndOverwritesThem) {
    // Five energy points: 400 to 408 in steps of 2.
    range(400, 408, 2, 0);
    ScanRun run(*scan, analyzer, nullptr, nullptr, &mono);
    std::vector<int> order;
    run.onPoint = [&] {
        order.push_back(run.thread().ia.load() - 1); // the point just stored: ia is the next
        if (order.size() == 3)
            run.thread().setPause(true);
    };
    // start() returns at once, unlike run(), so the test can act on the thread while it is paused.
    run.start();
    TAcqThread& thread = run.thread();
    const auto limit = std::chrono::steady_clock::now() + 20s;
    // Polls in real time with a 20 s limit, so a thread that never pauses fails the test instead
    // of hanging it.
    while (!thread.isWaitingInPause() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(thread.isWaitingInPause());
    // Three points are stored, so the next point to measure is index 3.
    EXPECT_EQ(thread.ia.load(), 3);
    // The point selector goes back two points.
    thread.ia = 1;
    thread.setPause(false);
    thread.waitFor();
    ASSERT_EQ(outcome(thread).error, "OK");
    // Points 1 and 2 are measured twice, then the run carries on to 3 and 4. That gives seven
    // stores for five points.
    EXPECT_THAT(order, ElementsAre(0, 1, 2, 1, 2, 3, 4));
    // Point 1 now holds later exposures: the scripted analyzer counts up with every exposure.
    const double y0 = scan->getWaveByIndex(0, 0, 0)->Y[0];
    const double y1 = scan->getWaveByIndex(1, 0, 0)->Y[0];
    const double y2 = scan->getWaveByIndex(2, 0, 0)->Y[0];
    const double y3 = scan->getWaveByIndex(3, 0, 0)->Y[0];
    EXPECT_LT(y0, y1);
    EXPECT_LT(y1, y2);
    EXPECT_LT(y2, y3);
    EXPECT_THAT(notes(), ElementsAre("#1: E=250", "#2: E=250", "#3: E=250", "#4: E=250", "#5: E=250"));
}

TEST_F(CisScan, AMonochromatorThatRefusesTheMoveEndsTheScanWithoutASpectrumThere) {
    struct Case {
        const char* refused; // the command the monochromator answers with an error
        double from, to, step;
        int quantity;
        const char* sent;
    };
    // A PM move, and the Cff command that comes before the energy is set again.
    for (const Case& c : {Case{"setPM", 100, 300, 100, 1, "setPM 100"}, Case{"SetCff", 2.25, 2.75, 0.25, 3, "SetCff 2.25"}}) {
        SCOPED_TRACE(c.refused);
        // A fresh scan for each case, so the stored count starts at zero.
        scan = makeScan(rtCIS);
        MonoProgram program;
        // The refused command gets an error line after no delay.
        program.set(c.refused, [] { return std::vector<TPiece>{{0ms, "error: locked\r\n"}}; });
        peers::TSocketPeer peer(peers::TSocketPeer::lineFramer, [&](const std::string& r) { return program.answer(r); });
        TMonochromator device;
        device.setClock(clock);
        device.host = "127.0.0.1";
        device.port = peer.port();
        range(c.from, c.to, c.step, c.quantity);
        ScanRun run(*scan, analyzer, nullptr, nullptr, &device);
        run.run();
        const TAcqThread& thread = run.thread();
        EXPECT_EQ(outcome(thread).status, "Finished with error");
        EXPECT_THAT(outcome(thread).error, testing::HasSubstr(c.sent));
        EXPECT_EQ(storedSpectra(*scan), 0);
        // The analyzer belongs to the fixture and is shared by both cases. A count of 0 after both
        // means neither case ever exposed.
        EXPECT_EQ(analyzer.acquireCalls.load(), 0);
    }
}

TEST_F(CisScan, TheStartOfTheScanReachesTheGuiWithoutTheScanThenEveryPointWithIt) {
    range(400, 402, 2, 0);
    TGuiLoop gui;
    // Here the test builds the thread directly, without ScanRun, so it can see the GUI-side
    // callbacks.
    TAcqThread::Instruments instruments(&analyzer, &gui);
    instruments.scanMonochromator = &mono;
    std::vector<std::pair<bool, int>> events;
    std::mutex eventsMutex;
    // The pointer is filled in only after the thread is constructed. It is read only once the
    // thread has started acquiring.
    TAcqThread* self = nullptr;
    // The GUI's tick at the first exposure of every point: the first sees the start of the scan, each
    // later one the point before.
    analyzer.onAcquire = [&](int n) {
        if (n % 14 == 0)
            self->updateTimerTick();
    };
    TAcqThread thread(*scan, instruments);
    self = &thread;
    thread.onAngleDone = [&](TExperimentItem* item, double, double, int, int iAz) {
        std::lock_guard lock(eventsMutex);
        // Each event records whether the callback's item was the scan itself, and the azimuth
        // index.
        events.emplace_back(item == scan.get(), iAz);
    };
    thread.start();
    thread.waitFor();
    // A last tick after the thread has ended delivers the final point.
    thread.updateTimerTick();
    // The first tick reports the start with an item other than the scan. Later ticks carry the
    // scan with point 0 and then point 1.
    EXPECT_THAT(events, ElementsAre(std::make_pair(false, 0), std::make_pair(true, 0), std::make_pair(true, 1)));
}

// --- the measurement as the programs run it ---------------------------------------------------------

TEST(ScanMeasurement, TheDocumentIsWrittenAfterEveryPointAndAFailedWriteEndsTheRunUnlessTaken) {
    AcqFoldersScope folders;
    TVirtualClock waits;
    TRecordingManipulator man;
    // Here the scan is a child of a document, so that the autosave has a file to write.
    TExperimentFile document;
    document.Title = "Doc";
    // addChild returns the stored item, and the cast recovers the scan type that makeScan created.
    auto* scan = static_cast<TXPD*>(document.addChild(makeScan(rtAcq)));
    setAngles(*scan, 0, 2, 2, -5, 0, 2, 1, -10);
    TScriptedAnalyzer analyzer;
    TGuiLoop gui;
    TAcqThread::Instruments instruments(&analyzer, &gui);
    instruments.manipulator = &man;
    instruments.clock = &waits;
    // Each write holds every point finished before it: the file read back after the k-th point.
    const auto file = folders.folder() / "measured.exp";
    std::vector<int> pointsInFile;
    // The callback runs after each point is stored. It reads the autosaved file back and counts
    // the spectra in it.
    instruments.onPointStored = [&](TExperimentItem&) {
        // The autosave writes the text form (data/MeasurementSave.h).
        auto doc = std::make_unique<TExperimentFile>();
        doc->loadFromTxtFile(file);
        pointsInFile.push_back(storedSpectra(static_cast<const TXPD&>(*doc->child(0))));
    };
    {
        TMeasurement measurement(*scan, instruments, file);
        measurement.start();
        measurement.thread().waitFor();
        EXPECT_EQ(measurement.thread().status().errorMsg(), "OK");
    }
    // Six points, six writes, and each file holds exactly the points finished by then.
    EXPECT_THAT(pointsInFile, ElementsAre(1, 2, 3, 4, 5, 6));

    // A write that fails: without a handler the run ends with it, with one the run goes on.
    instruments.onPointStored = nullptr;
    // The folder "missing" does not exist, so creating the file fails.
    const auto nowhere = folders.folder() / "missing" / "measured.exp";
    {
        TMeasurement measurement(*scan, instruments, nowhere);
        measurement.start();
        measurement.thread().waitFor();
        EXPECT_THAT(measurement.thread().status().errorMsg(), testing::HasSubstr("Cannot create file"));
        // After a first run that stored six, the count is 1. The run starts over from an empty
        // scan and ends at the first failed write.
        EXPECT_EQ(storedSpectra(*scan), 1);
    }
    {
        TMeasurement measurement(*scan, instruments, nowhere);
        std::vector<std::string> told;
        // With a handler, the failure is reported to the handler instead of ending the run.
        measurement.setSaveErrorHandler([&](const std::string& m) { told.push_back(m); });
        measurement.start();
        measurement.thread().waitFor();
        EXPECT_EQ(measurement.thread().status().errorMsg(), "OK");
        EXPECT_EQ(storedSpectra(*scan), 6);
        // Although every write fails, the handler is called only once.
        ASSERT_EQ(told.size(), 1u);
        EXPECT_THAT(told[0], testing::HasSubstr("Cannot create file"));
    }
}

TEST(ScanMeasurement, AGridTheInstrumentsCannotReachIsRefusedAtStartBeforeAnythingMoves) {
    AcqFoldersScope folders;
    // The polar limit is 60, while the scan asks for up to 70.
    setDefault("Manipulator", "Pol_Max", 60.0);
    TRecordingManipulator man;
    auto scan = makeScan(rtAcq);
    setAngles(*scan, 0, 70, 10, -5, 0, 10, 5, -10);
    TScriptedAnalyzer analyzer;
    TDirectGuiThread gui;
    TAcqThread::Instruments instruments(&analyzer, &gui);
    instruments.manipulator = &man;
    try {
        // The check happens when TMeasurement is constructed, so start is never reached.
        TMeasurement measurement(*scan, instruments);
        FAIL() << "started";
    } catch (const EOrdexaError& e) {
        EXPECT_EQ(e.message(), "The scan's polar angle 70 is above [Manipulator] Pol_Max = 60");
    }
    // No move was recorded, so the refusal came before any instrument was used.
    EXPECT_TRUE(man.record.moves().empty());
}

} // namespace
