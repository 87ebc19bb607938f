/*
 * Tests the two manipulator kinds and the polar-angle notifier. TManipulator drives two motor
 * controllers over a serial line, here a pseudo terminal run by ControllerLine, with a virtual
 * clock so retry pauses cost no time. TMSBManipulator sends its moves to a motor program over a
 * Unix socket, run by MotorProgram, and falls back to asking the user through a prompter on the
 * GUI thread. Both kinds keep AzPos and PolPos, fire onMoved and log each move. A TPolarNotifier
 * passes each polar move on to one subscriber over its own socket.
 */
#include "acquisition/GuiThread.h"
#include "acquisition/LocalSocket.h"
#include "acquisition/MSBManipulator.h"
#include "acquisition/PolarNotifier.h"
#include "acquisition/VokCOM.h"
#include "PtyPeer.h"
#include "SocketPeer.h"
#include "InstrumentPeers.h"
#include "VirtualClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "SettingsScope.h"
#include "support/Config.h"
#include "support/Progress.h"

namespace ordexa {
namespace {

using namespace std::chrono_literals;
using test::ControllerLine;
using test::MotorProgram;
using peers::TPiece;

// Azimuth counts scale by 25700 per 90 degrees, times the factor. 45 degrees gives 12850, and 100
// gives 28555.56, which rounds to 28556; a factor of 2.0 doubles 45 degrees to 25700.
TEST(ManipulatorTest, MotorCountsRoundTiesToEven) {
    struct Case {
        double angle;
        long long counts;
    };
    for (const Case c : {Case{45, 12850}, Case{100, 28556}, Case{-45, -12850}})
        EXPECT_EQ(TManipulator::azimuthCounts(c.angle, 1.0), c.counts) << c.angle;
    for (const Case c : {Case{65, 70000}, Case{-10, -10769}, Case{90, 96923}})
        EXPECT_EQ(TManipulator::polarCounts(c.angle), c.counts) << c.angle;
    EXPECT_EQ(TManipulator::azimuthCounts(45, 2.0), 25700);
    // Exact halves: 2.5 goes to 2, 3.5 to 4.
    const double half = 225.0 / 25700, threeHalves = 315.0 / 25700;
    // These asserts make sure both angles land exactly on 2.5 and 3.5 in double arithmetic, so the
    // next checks test the tie rule and not a rounding error in the input.
    ASSERT_EQ(half * 25700 / 90, 2.5);
    ASSERT_EQ(threeHalves * 25700 / 90, 3.5);
    EXPECT_EQ(TManipulator::azimuthCounts(half, 1.0), 2);
    EXPECT_EQ(TManipulator::azimuthCounts(threeHalves, 1.0), 4);
    // The command carries the controller address after "@" and the counts as its third field; the
    // remaining fields are pinned byte for byte per axis.
    EXPECT_EQ(TManipulator::azimuthCommand(45, 1.0), "@17 134 12850 200000 45000000 0 0");
    EXPECT_EQ(TManipulator::polarCommand(-10), "@16 134 -10769 200000 153687100 0 0");
}

// Each test gets its own settings folder, a virtual clock that records sleeps instead of waiting,
// and a fresh controller line; moved counts the onMoved calls.
struct SerialManipulatorTest : ::testing::Test {
    test::SettingsScope settings{"manip"};
    test::TVirtualClock clock;
    ControllerLine line;
    TManipulator manipulator;
    int moved = 0;

    SerialManipulatorTest() {
        // comport is the pseudo terminal's slave path, so the manipulator's serial port opens the
        // peer's far end.
        manipulator.comport = line.peer.slavePath();
        manipulator.setClock(clock);
        manipulator.onMoved.set([this] { ++moved; });
    }
};

TEST_F(SerialManipulatorTest, SendsTheControllerCommandsExactlyAndClosesThePortAfterEachMove) {
    // The peer answers with "#" followed by the address from the request, so the returned text
    // shows which controller replied.
    EXPECT_EQ(manipulator.MoveAz(45), "#17 134 OK");
    EXPECT_EQ(manipulator.MovePol(-10), "#16 134 OK");
    EXPECT_EQ(line.peer.requests(), (std::vector<std::string>{"@17 134 12850 200000 45000000 0 0",
                                                              "@16 134 -10769 200000 153687100 0 0"}));
    EXPECT_DOUBLE_EQ(manipulator.AzPos.load(), 45);
    EXPECT_DOUBLE_EQ(manipulator.PolPos.load(), -10);
    EXPECT_EQ(moved, 2);
    // Both moves succeeded and connected is false, so the port is opened and closed within each
    // move.
    EXPECT_FALSE(manipulator.connected.load());
    const std::string last = manipulator.log.lastLine();
    // The log line holds both positions after the move, followed by the controller's reply.
    EXPECT_NE(last.find(" (Pol=-10,Az=45) > #16 134 OK"), std::string::npos) << last;
}

// MoveAz(100) passes because the limit is inclusive. 100.01, -60.5 and NaN are refused before
// sending, so the controller saw a single request and AzPos stays 100.
TEST_F(SerialManipulatorTest, LimitsAreInclusiveAndCheckedBeforeAnythingIsSent) {
    EXPECT_NO_THROW(manipulator.MoveAz(100));
    try {
        manipulator.MoveAz(100.01);
        FAIL();
    } catch (const EManipulatorException& e) {
        EXPECT_STREQ(e.what(), "Az angle =100.01 is out of range -100.00 to 100.00");
    }
    EXPECT_THROW(manipulator.MovePol(-60.5), EManipulatorException);
    EXPECT_THROW(manipulator.MovePol(std::nan("")), EManipulatorException);
    EXPECT_EQ(line.peer.requests().size(), 1u);
    EXPECT_DOUBLE_EQ(manipulator.AzPos.load(), 100);
}

// A move with an empty reply is sent again, up to three times in all; only an answered move
// updates the position and calls onMoved.
TEST_F(SerialManipulatorTest, AControllerThatStaysSilentIsAnErrorNotAMove) {
    line.silentFor = 2; // the third attempt is answered
    EXPECT_EQ(manipulator.MoveAz(10), "#17 134 OK");
    EXPECT_EQ(line.peer.requests().size(), 3u);
    EXPECT_EQ(clock.slept(), 200ms); // 100 ms after each empty azimuth reply

    line.silentFor = 3;
    try {
        manipulator.MoveAz(20);
        FAIL() << "a move nobody confirmed was recorded as done";
    } catch (const EManipulatorException& e) {
        EXPECT_NE(std::string(e.what()).find("did not answer 3 times"), std::string::npos) << e.what();
    }
    // The unconfirmed move leaves AzPos at the earlier 10 and moved at 1, and the port is closed
    // again after the error.
    EXPECT_DOUBLE_EQ(manipulator.AzPos.load(), 10);
    EXPECT_EQ(moved, 1);
    EXPECT_FALSE(manipulator.connected.load());

    line.silentFor = 3;
    EXPECT_THROW(manipulator.MovePol(5), EManipulatorException);
    // The polar axis behaves the same way: three silent requests leave PolPos at its start value
    // of 0.
    EXPECT_DOUBLE_EQ(manipulator.PolPos.load(), 0);
}

// A port that cannot be opened fails before anything is recorded, so neither the position nor
// onMoved changes.
TEST_F(SerialManipulatorTest, APortThatDoesNotOpenIsAnError) {
    manipulator.comport = "/dev/ttyOrdexaMissing9";
    try {
        manipulator.MoveAz(1);
        FAIL();
    } catch (const EManipulatorException& e) {
        EXPECT_STREQ(e.what(), "Error on /dev/ttyOrdexaMissing9 (used or missing)");
    }
    EXPECT_DOUBLE_EQ(manipulator.AzPos.load(), 0);
    EXPECT_EQ(moved, 0);
}

// Both kinds share the simulated path. A port factory that fails the test if called shows that no
// port is opened, while position, log and onMoved still change with every move.
TEST(ManipulatorSimulationTest, RecordsLogsAndReportsMovesWithoutAPortInBothKinds) {
    test::SettingsScope settings;
    TManipulator serial;
    TMSBManipulator motorProgram; // never looks for the motor program while simulating
    TManipulator* const kinds[] = {&serial, &motorProgram};
    for (TManipulator* manipulator : kinds) {
        SCOPED_TRACE(manipulator->manualAxis() ? "motor program" : "serial");
        manipulator->simulation = true;
        manipulator->setPortFactory([]() -> std::unique_ptr<TVokCustomPort> {
            ADD_FAILURE() << "a simulated manipulator opened a port";
            return std::make_unique<TVokCOM>();
        });
        int moved = 0;
        manipulator->onMoved.set([&] { ++moved; });
        // A simulated move has no controller reply, so it returns an empty string.
        EXPECT_EQ(manipulator->MoveAz(12.5), "");
        EXPECT_DOUBLE_EQ(manipulator->AzPos.load(), 12.5);
        EXPECT_EQ(moved, 1);
        ASSERT_EQ(manipulator->log.count(), 1u);
        EXPECT_NE(manipulator->log.lastLine().find(" (Pol=0,Az=12.5) > "), std::string::npos)
            << manipulator->log.lastLine();
        manipulator->MovePol(-3);
        // GoHome adds two moves, two onMoved calls and two log lines, and brings AzPos back to 0.
        manipulator->GoHome();
        EXPECT_EQ(moved, 4);
        EXPECT_EQ(manipulator->log.count(), 4u);
        EXPECT_DOUBLE_EQ(manipulator->AzPos.load(), 0);
        // onMoved is cleared because its lambda captures this iteration's local moved, which goes
        // out of scope before the next kind runs.
        manipulator->onMoved.clear();
    }
}

// The notifier's socket file is readable and writable by its owner only. A client subscribes by
// sending a line ending in its id and unsubscribes by sending 0.
TEST(PolarNotificationTest, ASubscriberReceivesThePolarAngleInThousandths) {
    test::SettingsScope settings;
    const auto path = settings.folder() / "polar.sock";
    TPolarNotifier notifier(path);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    auto client = TLocalSocket::connectTo(path);
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->writeLine("32891 1 4242"));
    // The notifier reads the registration on its own thread, so the test polls for up to 200 times
    // 5 ms.
    for (int i = 0; i < 200 && notifier.subscriber() == 0; ++i)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(notifier.subscriber(), 4242);

    TManipulator manipulator;
    manipulator.simulation = true;
    manipulator.setPolarNotifier(&notifier);
    // 12.3456 degrees is 12345.6 thousandths, which is sent as 12346.
    manipulator.MovePol(12.3456);
    EXPECT_EQ(client->readLine(2s).value_or("none"), "32891 1 12346");
    manipulator.MoveAz(5); // azimuth moves say nothing
    manipulator.MovePol(-0.0005);
    EXPECT_EQ(client->readLine(2s).value_or("none"), "32891 1 0"); // -0.5 rounds to even

    ASSERT_TRUE(client->writeLine("32891 1 0"));
    for (int i = 0; i < 200 && notifier.subscriber() != 0; ++i)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(notifier.subscriber(), 0);
}

// A second notifier on a path that is already served throws ELocalSocketError and leaves the first
// one serving. Once the first is gone, a socket file left bound without a listener is taken over
// by a new notifier.
TEST(PolarNotificationTest, ALiveSocketIsNeverTakenOverAndAStaleOneIsReplaced) {
    test::SettingsScope settings;
    const auto path = settings.folder() / "polar.sock";
    {
        TPolarNotifier first(path);
        EXPECT_THROW(TPolarNotifier second(path), ELocalSocketError);
        // The first still serves its socket: a subscriber reaches it.
        auto client = TLocalSocket::connectTo(path);
        ASSERT_TRUE(client);
        ASSERT_TRUE(client->writeLine("32891 1 7"));
        for (int i = 0; i < 200 && first.subscriber() == 0; ++i)
            std::this_thread::sleep_for(5ms);
        EXPECT_EQ(first.subscriber(), 7);
    }
    // A socket file left behind by a program that ended without removing it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    // Binding creates the socket file; closing the descriptor leaves the file on disk with nobody
    // listening on it.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(std::filesystem::exists(path));
    TPolarNotifier replacing(path);
    EXPECT_TRUE(TLocalSocket::connectTo(path));
}

TEST(PolarNotificationTest, OtherUsersCannotSubscribe) {
    // Root is needed so that the forked child can switch to another user and group id.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    test::SettingsScope settings;
    ::chmod(settings.folder().c_str(), 0755);
    const auto path = settings.folder() / "polar.sock";
    TPolarNotifier notifier(path);
    // Even with the socket opened up to everyone, the registration of another user is refused.
    ::chmod(path.c_str(), 0666);
    // The child reports through its exit status: 2 if it could not change user, 3 if it could not
    // connect, and 0 after writing its registration and giving the notifier 300 ms to read it.
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        auto client = TLocalSocket::connectTo(path);
        if (!client)
            ::_exit(3);
        // The program may hang up on a stranger before the line is even written.
        (void)client->writeLine("32891 1 77");
        std::this_thread::sleep_for(300ms);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // Exit status 0 shows the child connected and wrote its line, so an empty subscriber means the
    // notifier refused it.
    EXPECT_EQ(notifier.subscriber(), 0);
}

// Answers every prompt with answer, and records each OK/Cancel confirmation as "title|text" so the
// tests can compare them.
class ScriptedPrompter : public IPrompter {
public:
    bool answer = true;
    std::vector<std::string> asked;
    bool askYesNo(const std::string&, PromptKind) override { return answer; }
    void showMessage(const std::string&, PromptKind) override {}
    bool confirmOkCancel(const std::string& title, const std::string& text) override {
        asked.push_back(title + "|" + text);
        return answer;
    }
};

// Runs each job directly on the calling thread and counts it, so the tests can see which steps
// went through the GUI thread.
class CountingGui : public TDirectGuiThread {
public:
    std::atomic<int> jobs{0};
    void runSync(const std::function<void()>& job) override {
        ++jobs;
        job();
    }
};

// The MotorSocket default points into the test's own settings folder. The motor program listens
// there only after startProgram, so tests that never call it exercise the manual fallback.
struct MSBTest : ::testing::Test {
    test::SettingsScope settings{"msb"};
    std::string socketPath = (settings.folder() / "motors.sock").string();
    MotorProgram program;
    TMSBManipulator manipulator;
    ScriptedPrompter prompter;
    CountingGui gui;

    MSBTest() {
        setDefault("Manipulator", "MotorSocket", socketPath);
        manipulator.setPrompter(&prompter, &gui);
    }
    std::unique_ptr<peers::TSocketPeer> startProgram() {
        return std::make_unique<peers::TSocketPeer>(socketPath, peers::TSocketPeer::lineFramer,
                                                    [this](const std::string& r) { return program.answer(r); });
    }
};

// MotorProgram adds offBy to each target and answers with the reached value. With -20, the azimuth
// move to 12.5 (12500 thousandths) reaches 12480, giving AzPos 12.48. The polar target -30.0004 is
// sent as -30000 and reaches -30020. wParam 65538 has low 16 bits equal to 2, which the program
// treats as azimuth, while 1 marks polar.
TEST_F(MSBTest, MovesThroughTheMotorProgramAndTakesTheReachedAngle) {
    auto peer = startProgram();
    program.offBy = -20;
    manipulator.forceAzSlow = true;
    manipulator.MoveAz(12.5);
    manipulator.MovePol(-30.0004);
    EXPECT_DOUBLE_EQ(manipulator.AzPos.load(), 12.48);
    EXPECT_DOUBLE_EQ(manipulator.PolPos.load(), -30.02);
    EXPECT_EQ(peer->requests(), (std::vector<std::string>{"32771 65538 12500\n", "32771 1 -30000\n"}));
    EXPECT_EQ(manipulator.CallBackResult.load(), -30020);
    EXPECT_FALSE(manipulator.waitForCallBack.load());
    // The program answered, so no prompt was needed and no job ran on the GUI thread.
    EXPECT_EQ(gui.jobs.load(), 0);

    // readPosition takes whatever positions the program holds at that moment, as the later changes
    // to pol and az show.
    manipulator.readPosition();
    EXPECT_DOUBLE_EQ(manipulator.PolPos.load(), -30.02);
    program.pol = 45000;
    program.az = -1000;
    manipulator.readPosition();
    EXPECT_DOUBLE_EQ(manipulator.PolPos.load(), 45);
    EXPECT_DOUBLE_EQ(manipulator.AzPos.load(), -1);
    EXPECT_THROW(manipulator.MoveAz(90.5), EManipulatorException); // its own limits: -90 .. 90
}

// MotorTimeout, in seconds, bounds the wait for an answer. After it the move fails, the position
// is unchanged, and no wait stays flagged.
TEST_F(MSBTest, AMotorProgramThatNeverAnswersIsAnErrorAfterTheConfiguredWait) {
    auto peer = startProgram();
    setDefault("Manipulator", "MotorTimeout", 0.3);
    program.silent = true;
    const auto start = std::chrono::steady_clock::now();
    try {
        manipulator.MovePol(10);
        FAIL();
    } catch (const EManipulatorException& e) {
        EXPECT_NE(std::string(e.what()).find("did not answer within 0.3 s"), std::string::npos) << e.what();
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, 290ms);
    EXPECT_DOUBLE_EQ(manipulator.PolPos.load(), 0);
    EXPECT_FALSE(manipulator.waitingForMotors());
}

// While the first move waits on the silent program, a second move is refused at once instead of
// being queued behind it.
TEST_F(MSBTest, ASecondMoveWhileTheFirstWaitsIsBusy) {
    auto peer = startProgram();
    setDefault("Manipulator", "MotorTimeout", 2.0);
    program.silent = true;
    auto first = std::async(std::launch::async, [&] { EXPECT_THROW(manipulator.MovePol(10), EManipulatorException); });
    for (int i = 0; i < 400 && !manipulator.waitingForMotors(); ++i)
        std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(manipulator.waitingForMotors());
    try {
        manipulator.MoveAz(1);
        FAIL();
    } catch (const EManipulatorException& e) {
        EXPECT_STREQ(e.what(), "Manipulator is busy: another move is under way");
    }
    // The first move still ends in its own timeout error after the 2 s wait.
    first.get();
}

// With no program listening, the user is asked to move the axis by hand. The prompt shows the
// target to two decimals (33.333 as 33.33), AzPos takes the full value, and the question runs once
// on the GUI thread.
TEST_F(MSBTest, WithoutTheMotorProgramTheUserMovesByHandOnTheGuiThread) {
    manipulator.MoveAz(33.333);
    EXPECT_EQ(prompter.asked, (std::vector<std::string>{"Motors not found|Move Azimuthal axis manually to position 33.33"}));
    EXPECT_EQ(gui.jobs.load(), 1);
    EXPECT_DOUBLE_EQ(manipulator.AzPos.load(), 33.333);

    prompter.answer = false; // cancelled: not moved
    EXPECT_THROW(manipulator.MovePol(7), EManipulatorException);
    EXPECT_DOUBLE_EQ(manipulator.PolPos.load(), 0);

    // A manipulator with no prompter cannot ask anyone, so it refuses the move.
    TMSBManipulator headless; // nobody to ask: not moved
    EXPECT_THROW(headless.MoveAz(1), EManipulatorException);
    EXPECT_DOUBLE_EQ(headless.AzPos.load(), 0);
}

} // namespace
} // namespace ordexa
