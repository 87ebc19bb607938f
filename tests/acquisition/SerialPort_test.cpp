/*
 * Tests the serial line framing of the port base class against a scripted line in virtual time,
 * and then the native port against a pseudo-terminal peer. In the framing tests each case
 * schedules its arrivals from `onSend`, so the times count from the moment the command goes out.
 * The query then reads the line only through the scripted source, which lets the elapsed virtual
 * time be compared exactly. The native tests use real time and check only bounds.
 */
#include "acquisition/VokCOM.h"
#include "acquisition/VokComD2XX.h"
#include "ScriptedSource.h"
#include "PtyPeer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestHelpers.h"

namespace ordexa {
namespace {

using namespace std::chrono_literals;
using test::TScriptedPort;
using test::TScriptedSource;
using ms = std::chrono::milliseconds;

// One scripted piece of the reply, arriving `atMs` milliseconds after the command is sent.
struct Arrival {
    int atMs;
    std::string bytes;
};

struct FramingCase {
    const char* name;
    std::vector<Arrival> arrivals; // after the command is sent
    int timeoutFirst, timeoutNext, lines;
    bool localEcho;
    std::string expected;
    // For example, "pause longer than the limit" ends at 60: the first byte arrives at 10, and the
    // follow-up time of 50 runs out before the piece at 100.
    int elapsedMs; // virtual time the query took
};

TEST(SerialFramingTest, QueriesCutTheReplyAsTheLineDelivers) {
    const FramingCase cases[] = {
        {"one line, CR LF", {{20, "OK\r\n"}}, 500, 50, 1, false, "OK", 20},
        {"no reply", {}, 500, 50, 1, false, "", 500},
        {"pieces within the follow-up time", {{10, "12"}, {40, "34"}, {80, "5\r"}}, 500, 50, 1, false, "12345", 80},
        // Without a line end the limit is the follow-up time: a longer pause ends the reply early.
        {"pause longer than the limit", {{10, "12"}, {100, "34\r"}}, 500, 50, 1, false, "12", 60},
        {"two lines at once for one", {{5, "A\rB\r"}}, 500, 50, 1, false, "A\rB", 5},
        // After a line end, the next line may take the first-byte time again.
        {"second line waited for", {{5, "A\r"}, {300, "B\r"}}, 500, 50, 2, false, "A\rB", 300},
        {"leading LF dropped", {{5, "\nX\r"}}, 500, 50, 1, false, "X", 5},
        {"echo removed", {{5, "get\rval\r"}}, 500, 50, 1, true, "val", 5},
    };
    for (const auto& c : cases) {
        TScriptedPort port;
        // Emptied so that no ignored characters take part in the table's cases.
        port.ignoreInRespond.clear();
        port.onSend = [&](const std::string&, TScriptedSource& line) {
            for (const auto& a : c.arrivals)
                line.arriveAfter(ms(a.atMs), a.bytes);
        };
        // With local echo the command comes back first, and the expected reply is what follows it.
        const std::string command = c.localEcho ? "get\r" : "q";
        const std::string reply = port.Query(command, c.timeoutFirst, c.timeoutNext, c.lines, c.localEcho);
        EXPECT_EQ(reply, c.expected) << c.name;
        EXPECT_EQ(port.line.elapsed(), ms(c.elapsedMs)) << c.name;
        // The port also keeps the cut reply as its last received text.
        EXPECT_EQ(port.lastRec(), c.expected) << c.name;
    }
}

TEST(SerialFramingTest, IgnoredCharactersLeaveTheReplyAndStaleInputIsDiscarded) {
    TScriptedPort port; // the constructor's ignoreInRespond is a single LF
    // Already in the buffer before the query; the reply "ab" shows it was dropped at the send.
    port.line.arriveAfter(0ms, "stale\r");
    port.onSend = [](const std::string&, TScriptedSource& line) { line.arriveAfter(3ms, "a\nb\r\n"); };
    // The LF inside and after the line is removed, giving "ab".
    EXPECT_EQ(port.Query("x", 100, 10, 1, false), "ab");
    ASSERT_EQ(port.sent.size(), 1u);
    EXPECT_EQ(port.sent[0], "x");
}

TEST(SerialFramingTest, EndOfTextFramingKeepsTheRest) {
    TScriptedPort port;
    port.useETXchar = true;
    port.onSend = [](const std::string&, TScriptedSource& line) {
        line.arriveAfter(5ms, "ab");
        line.arriveAfter(20ms, "c\x03rest");
    };
    // The frame ends at the end-of-text byte, which is kept, and the bytes after it stay in the
    // port's buffer.
    EXPECT_EQ(port.QueryBinary("q", 100, 30, false), "abc\x03");
    EXPECT_EQ(port.Received(), "rest");

    TScriptedPort silent;
    silent.useETXchar = true;
    silent.onSend = [](const std::string&, TScriptedSource& line) {
        line.arriveAfter(5ms, "ab");
        line.arriveAfter(100ms, "c\x03");
    };
    // Nothing changed for longer than the follow-up time: no end-of-text, no reply.
    EXPECT_EQ(silent.QueryBinary("q", 100, 30, false), "");
    // Gives up 30 ms after the first piece at 5, long before the piece at 100 arrives.
    EXPECT_LT(silent.line.elapsed(), 100ms);
}

TEST(NativeSerialPortTest, QueriesADeviceOverAPseudoTerminal) {
    // The peer answers "ping" in two pieces 5 and 10 ms apart and leaves any other request
    // unanswered.
    peers::TPtyPeer peer([](const std::string& request) -> std::vector<peers::TPiece> {
        if (request == "ping")
            return {{5ms, "po"}, {10ms, "ng\r\n"}};
        return {};
    });
    TVokCOM port;
    port.Setup(peer.slavePath(), 57600, TParity::None, TDataBits::Eight, TStopBits::One);
    port.Connect();
    ASSERT_TRUE(port.isConnected());
    EXPECT_EQ(port.Query("ping", 1000, 100, 1, false), "pong");
    const auto start = std::chrono::steady_clock::now();
    // Unanswered, so the query takes about the first-byte time of 200 ms; the bounds allow for
    // scheduling.
    EXPECT_EQ(port.Query("other", 200, 50, 1, false), "");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 190ms);
    EXPECT_LT(took, 2s);
    port.Disconnect();
    EXPECT_FALSE(port.isConnected());
    // A port may be connected again.
    port.Connect();
    EXPECT_EQ(port.Query("ping", 1000, 100, 1, false), "pong");
    // The peer saw every request once, including those sent after reconnecting.
    EXPECT_EQ(peer.requests(), (std::vector<std::string>{"ping", "other", "ping"}));
}

TEST(NativeSerialPortTest, OpeningAMissingDeviceRaisesAndNamesIt) {
    TVokCOM port;
    port.Setup("/dev/ttyOrdexaMissing7", 9600, TParity::None, TDataBits::Eight, TStopBits::One);
    try {
        port.Connect();
        FAIL() << "no exception";
    } catch (const EVokComError& e) {
        // The error message carries the device path.
        EXPECT_NE(std::string(e.what()).find("/dev/ttyOrdexaMissing7"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(port.isConnected());
    EXPECT_THROW(port.Send("x"), EVokComError);
}

TEST(NativeSerialPortTest, NamesAndEnumeration) {
    // COM numbers count from 1 and devices from 0, case-insensitively, so COM1 is ttyS0 and com12
    // is ttyS11.
    EXPECT_EQ(TVokCOM::devicePath("COM1"), "/dev/ttyS0");
    EXPECT_EQ(TVokCOM::devicePath("com12"), "/dev/ttyS11");
    // Full paths pass unchanged, and bare names get the /dev/ prefix.
    EXPECT_EQ(TVokCOM::devicePath("/dev/ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(TVokCOM::devicePath("ttyACM1"), "/dev/ttyACM1");

    // A sysfs class folder: USB and ACM lines have a device; console and pty entries do not.
    const test::TempFolder folder("tty");
    const auto root = folder.path();
    for (const char* name : {"ttyUSB1", "ttyUSB0", "ttyACM0"})
        std::filesystem::create_directories(root / name / "device");
    for (const char* name : {"tty0", "console", "ptmx"})
        std::filesystem::create_directories(root / name);
    // The old content is replaced, and the result is sorted by name.
    std::vector<std::string> ports{"old"};
    EXPECT_EQ(TVokCOM::EnumeratePorts(ports, root), 3);
    EXPECT_EQ(ports, (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyUSB1"}));
    // A folder that does not exist gives -1.
    EXPECT_EQ(TVokCOM::EnumeratePorts(ports, root / "missing"), -1);
}

} // namespace
} // namespace ordexa
