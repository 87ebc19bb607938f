/*
 * Tests the monochromator client against MonoProgram, a fake monochromator program served over TCP
 * by TSocketPeer, and once against a pseudo-terminal serial peer. The fixture widens the E, PM and
 * PG limits to plus and minus a million and uses a virtual clock, so the pauses between retries
 * and settle polls are recorded rather than waited out. The tests pin the exact command texts and
 * when a target is refused. They also cover how bad or missing replies and retries are handled,
 * the settling rules of a move, that only one move runs at a time, and what the protocol log
 * holds.
 */
#include "acquisition/Monochromator.h"
#include "acquisition/TcpCmdClient.h"
#include "PtyPeer.h"
#include "SocketPeer.h"
#include "InstrumentPeers.h"
#include "VirtualClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <future>
#include <map>

#include "SettingsScope.h"
#include "support/Config.h"
#include "support/NumberText.h"
#include "support/TextLines.h"

namespace ordexa {
namespace {

using namespace std::chrono_literals;
using test::MonoProgram;
using test::chomp;
using peers::TPiece;
using peers::TSocketPeer;

struct MonoFixture : ::testing::Test {
    test::SettingsScope settings{"mono"};
    test::TVirtualClock clock;
    MonoProgram program;
    TSocketPeer peer{TSocketPeer::lineFramer, [this](const std::string& r) { return program.answer(r); }};
    TMonochromator mono;

    MonoFixture() {
        mono.host = "127.0.0.1";
        // peer.port() is where the peer accepts connections, so mono talks to the fake program
        // through it.
        mono.port = peer.port();
        mono.setClock(clock);
        for (const char* axis : {"E", "PM", "PG"}) {
            setDefault("Monochromator", std::string(axis) + "_Min", -1e6);
            setDefault("Monochromator", std::string(axis) + "_Max", 1e6);
        }
    }
    std::vector<std::string> sent() const {
        std::vector<std::string> out;
        for (const auto& r : peer.requests())
            out.push_back(r);
        return out;
    }
};

// In these cases a serial host is COM followed by one or two digits, in any case, or a /dev/ path;
// COM123, a bare COM or COM1a go over TCP.
TEST(MonochromatorTest, HostChoosesTheTransport) {
    for (const char* serial : {"COM3", "com12", "COM1", "/dev/ttyUSB0"})
        EXPECT_TRUE(TMonochromator::isSerialHost(serial)) << serial;
    for (const char* tcp : {"COMX", "COM123", "COM", "localhost", "beamline-pc", "COM1a"})
        EXPECT_FALSE(TMonochromator::isSerialHost(tcp)) << tcp;
}

// With no E_Min or E_Max set, both limits default to 0, so 0 is the only accepted energy; the
// message names the settings and the file to change.
TEST(MonochromatorTest, WithoutLimitsEveryEnergyButZeroIsOutOfRange) {
    test::SettingsScope settings;
    TMonochromator mono;
    mono.simulation = true;
    try {
        mono.SetEnergy(TMonoAxis::axisE, 1486.7);
        FAIL();
    } catch (const EMonochromatorException& e) {
        EXPECT_STREQ(e.what(), "Monochromator error: E out of range: 1486.7 (allowed 0 to 0; set by E_Min and "
                               "E_Max in [Monochromator] of defaults.ini)");
    }
    EXPECT_FALSE(mono.moving.load());
    EXPECT_NO_THROW(mono.SetEnergy(TMonoAxis::axisE, 0)); // reads only
}

TEST_F(MonoFixture, MovesSendTheCommandTextsByteForByte) {
    // The energy is sent rounded to four decimals (400.123456789 as 400.1235) and stored as that
    // rounded value. PM keeps twelve significant digits, and -0.5 is sent as written.
    mono.SetEnergy(TMonoAxis::axisE, 400.123456789);
    mono.SetEnergy(TMonoAxis::axisPM, 1234.56789012345);
    mono.SetEnergy(TMonoAxis::axisPG, -0.5);
    const auto requests = sent();
    std::vector<std::string> moves;
    for (const auto& r : requests)
        if (r.rfind("set", 0) == 0)
            moves.push_back(r);
    EXPECT_EQ(moves, (std::vector<std::string>{"setEnergy 400.1235\r\n", "setPM 1234.56789012\r\n",
                                               "setPG -0.5\r\n"}));
    EXPECT_DOUBLE_EQ(mono.energy.load(), 400.1235);
    EXPECT_DOUBLE_EQ(mono.pg.load(), -0.5);
    // status reports the energy even though PG was the last axis moved.
    EXPECT_EQ(mono.status(), "E = 400.1235 eV");
    EXPECT_EQ(mono.lastAxis.load(), TMonoAxis::axisPG);
    // One connection served them all.
    EXPECT_EQ(peer.connections(), 1);
}

TEST_F(MonoFixture, ATargetOutsideTheLimitsOrNotANumberIsRefusedBeforeAnythingIsSent) {
    setDefault("Monochromator", "PM_Max", 250.0);
    struct Case {
        TMonoAxis axis;
        double target;
    };
    for (const Case& c : {Case{TMonoAxis::axisPM, 300}, Case{TMonoAxis::axisPM, std::nan("")},
                          Case{TMonoAxis::axisPG, std::numeric_limits<double>::infinity()},
                          Case{TMonoAxis::axisE, std::nan("")}}) {
        SCOPED_TRACE(c.target);
        EXPECT_THROW(mono.SetEnergy(c.axis, c.target), EMonochromatorException);
        EXPECT_FALSE(mono.moving.load());
    }
    // None of the refused targets, NaN and infinity among them, ever reached the program.
    EXPECT_TRUE(sent().empty());
    // The PM limit is inclusive, so the target 250, exactly at PM_Max, goes through.
    EXPECT_NO_THROW(mono.SetEnergy(TMonoAxis::axisPM, 250));
    EXPECT_EQ(sent().front(), "setPM 250\r\n");
}

// Each reading is parsed on its own. Replies missing their unit ("energy: 5", "pm: 7"), an ERROR
// line and a value that is not a number are all rejected, and each keeps the value from the first
// reload.
TEST_F(MonoFixture, MalformedOrFailedReadingsKeepTheValuesReadBefore) {
    mono.reload(false);
    EXPECT_DOUBLE_EQ(mono.pm.load(), 1000);
    program.set("getEnergy", [] { return std::vector<TPiece>{{0ms, "energy: 5\r\n"}}; });
    program.set("getPM", [] { return std::vector<TPiece>{{0ms, "pm: 7\r\n"}}; });
    program.set("getPG", [] { return std::vector<TPiece>{{0ms, "ERROR busy\r\n"}}; });
    program.set("getCff", [] { return std::vector<TPiece>{{0ms, "cff: x\r\n"}}; });
    mono.reload(false);
    EXPECT_DOUBLE_EQ(mono.energy.load(), 400);
    EXPECT_DOUBLE_EQ(mono.pm.load(), 1000);
    EXPECT_DOUBLE_EQ(mono.pg.load(), 2000);
    EXPECT_DOUBLE_EQ(mono.cff.load(), 2.25);
    // What is written at exit is what was read, never a 0 from the failure.
    mono.saveState();
    EXPECT_EQ(getDefault("Monochromator", "pg", 0.0), 2000);
}

// An ERROR reply counts as a failure. The command is sent four times, each time on a new
// connection, and the last reply is returned with result -1.
TEST_F(MonoFixture, ErrorRepliesAreRetriedOnAFreshConnection) {
    program.set("getPG", [] { return std::vector<TPiece>{{0ms, "ERROR not ready\r\n"}}; });
    int result = 0;
    EXPECT_EQ(mono.sendCommand("getPG", result), "ERROR not ready");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(sent().size(), 4u);
    EXPECT_EQ(peer.connections(), 4);
    EXPECT_EQ(clock.slept(), 3 * 250ms + 3 * 100ms); // the pause between attempts, the reconnect wait
    EXPECT_FALSE(mono.log.empty());
}

// A silent peer costs each of the four attempts its read deadline and yields an empty reply with
// -1. A 5000-byte line with no end is thrown at once as a link error.
TEST_F(MonoFixture, SilenceAndOverlongLinesFailTheCommand) {
    program.set("getPG", [] { return std::vector<TPiece>{}; });
    int result = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(mono.sendCommand("getPG", result), "");
    EXPECT_EQ(result, -1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 4 * 900ms); // four read deadlines
    program.set("getPG", [] { return std::vector<TPiece>{{0ms, std::string(5000, 'x')}}; });
    EXPECT_THROW(mono.sendCommand("getPG", result), ETcpLinkError);
}

// MoveTimeout, in seconds, bounds the settle polling. After it, status no longer claims a position
// and moving is cleared.
TEST_F(MonoFixture, AMoveThatNeverSettlesTimesOut) {
    setDefault("Monochromator", "MoveTimeout", 2.0);
    program.set("GetState", [] { return std::vector<TPiece>{{0ms, "state: moving\r\n"}}; });
    try {
        mono.SetEnergy(TMonoAxis::axisPG, 10);
        FAIL() << "a move that never settled was reported as done";
    } catch (const EMonochromatorException& e) {
        EXPECT_NE(std::string(e.what()).find("did not settle"), std::string::npos) << e.what();
    }
    EXPECT_EQ(mono.status(), "Unknown status");
    EXPECT_FALSE(mono.moving.load());
}

TEST_F(MonoFixture, EnergyWithinTheToleranceForTwentyPollsCountsAsSettled) {
    // The program never says "state: ok" but reports an energy 0.04 eV off: inside the 0.05 eV
    // tolerance, so a 1 eV step of a photon-energy scan does move and settle.
    program.set("GetState", [] { return std::vector<TPiece>{{0ms, "state: moving\r\n"}}; });
    program.set("setEnergy", [] { return std::vector<TPiece>{{0ms, "ok\r\n"}}; });
    {
        std::lock_guard lock(program.mutex);
        program.energy = 101.04;
    }
    mono.reload(true);
    mono.SetEnergy(TMonoAxis::axisE, 101);
    EXPECT_DOUBLE_EQ(mono.energy.load(), 101.04);
    int polls = 0;
    for (const auto& r : sent())
        polls += r == "GetState\r\n";
    // Twenty polls within tolerance end the wait, and the energy kept is the one read back,
    // 101.04, not the target of 101.
    EXPECT_EQ(polls, 20);
}

// stop() during the third poll ends the settle wait with an error, so no fourth poll is ever sent.
TEST_F(MonoFixture, AStopWhileSettlingIsAnErrorNotADoneMove) {
    std::atomic<int> polls{0};
    program.set("GetState", [&] {
        if (++polls == 3)
            mono.stop();
        return std::vector<TPiece>{{0ms, "state: moving\r\n"}};
    });
    EXPECT_THROW(mono.SetEnergy(TMonoAxis::axisPM, 5), EMonochromatorException);
    EXPECT_EQ(mono.status(), "Unknown status");
    EXPECT_EQ(polls.load(), 3);
}

// Each refused move is followed by a stop and a retry. The fourth refusal is raised with both the
// reply and the command in its message, and the log counts the tunes.
TEST_F(MonoFixture, ARefusedMoveCommandIsTunedFourTimesThenRaised) {
    program.set("setPG", [] { return std::vector<TPiece>{{0ms, "error: locked\r\n"}}; });
    try {
        mono.SetEnergy(TMonoAxis::axisPG, 3);
        FAIL();
    } catch (const EMonochromatorException& e) {
        EXPECT_STREQ(e.what(), "Monochromator bad respond (\"error: locked\") after command \"setPG 3\"");
    }
    int stops = 0;
    for (const auto& r : sent())
        stops += r == "stop\r\n";
    EXPECT_EQ(stops, 4);
    const auto lines = mono.log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "% err tune #4"), lines.end());
}

// In simulation the move's only sleep is the settle pause, which onSleep holds open. A second move
// meanwhile is refused and pm stays untouched, which shows the busy check comes before any
// connection is made.
TEST_F(MonoFixture, ASecondMoveMeanwhileIsBusyAndTheLockComesBeforeConnecting) {
    std::promise<void> inside, release;
    auto released = release.get_future().share();
    std::atomic<bool> blocked{false};
    clock.onSleep = [&](std::chrono::milliseconds) {
        if (!blocked.exchange(true)) {
            inside.set_value();
            released.wait();
        }
    };
    mono.simulation = true;
    auto first = std::async(std::launch::async, [&] { mono.SetEnergy(TMonoAxis::axisPG, 10); });
    inside.get_future().wait();
    EXPECT_THROW(mono.SetEnergy(TMonoAxis::axisPM, 1), EMonochromatorException);
    release.set_value();
    first.get();
    EXPECT_DOUBLE_EQ(mono.pg.load(), 10);
    EXPECT_DOUBLE_EQ(mono.pm.load(), 0);
    EXPECT_EQ(clock.slept(), 100ms); // a simulated move settles in [Monochromator] SimulationSettle, 100 ms unless set

    // Two threads sending on a fresh client: one connection, not two.
    TMonochromator fresh;
    fresh.host = "127.0.0.1";
    fresh.port = peer.port();
    const int before = peer.connections();
    auto a = std::async(std::launch::async, [&] { int r; return fresh.sendCommand("getPM", r); });
    auto b = std::async(std::launch::async, [&] { int r; return fresh.sendCommand("getPG", r); });
    EXPECT_EQ(a.get(), "pm: 1000 st");
    EXPECT_EQ(b.get(), "pg: 2000 st");
    EXPECT_EQ(peer.connections() - before, 1);
}

// The log file is written as each line is logged, so right after the command both the request and
// the reply, with its time in ms, are on disk.
TEST_F(MonoFixture, TheProtocolLogIsOnDiskAsSoonAsALineIsWritten) {
    const auto file = settings.folder() / "monochromator.log";
    mono.log.setFile(file);
    int result = 0;
    mono.sendCommand("getCff", result);
    const StringList lines = readTextFileLines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("# > \"getCff\" ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("# < \"cff: 2.25\" ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[1].substr(lines[1].size() - 3), " ms");
}

// With the peer's slave path as host, reload picks the serial connection. An upper-case "ENERGY:"
// reply still gives 512.5, and the log keeps the request and reply without their line endings.
TEST(MonochromatorSerialTest, TalksOverASerialLineAndLowersTheReply) {
    test::SettingsScope settings;
    peers::TPtyPeer peer([](const std::string& request) -> std::vector<TPiece> {
        if (request == "getEnergy\r\n")
            return {{5ms, "ENERGY: 512.5 eV\r\n"}};
        if (request == "GetMC\r\n")
            return {{5ms, "MC: 0.5\r\n"}};
        return {};
    });
    TMonochromator mono;
    mono.host = peer.slavePath();
    mono.reload(true);
    EXPECT_EQ(mono.connectionType(), TMonoCon::mcSerial);
    EXPECT_DOUBLE_EQ(mono.energy.load(), 512.5);
    mono.logMesh();
    EXPECT_DOUBLE_EQ(mono.mesh.load(), 0.5);
    const auto lines = mono.log.lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "# > \"getEnergy\"");
    EXPECT_EQ(lines[1], "# < \"ENERGY: 512.5 eV\"");

    // Connect on a device path that does not exist fails with the serial port error text.
    TMonochromator missing;
    missing.host = "/dev/ttyOrdexaMissing3";
    try {
        missing.Connect();
        FAIL();
    } catch (const EMonochromatorException& e) {
        EXPECT_STREQ(e.what(), "Error on serial port /dev/ttyOrdexaMissing3 (used or missing)");
    }
}

} // namespace
} // namespace ordexa
