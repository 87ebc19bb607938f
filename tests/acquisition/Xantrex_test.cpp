/*
 * Tests the Xantrex heating client and its frame link against a socket peer that plays the heating
 * driver. A frame is a type byte, a 16-bit request number, a 16-bit payload length (both high byte
 * first) and the payload. The fixture connects the client and sets the first request number, so
 * each test can predict the numbers on the wire. The driver's answers can be replaced per test to
 * produce missing, short, late, garbled or dropped answers.
 */
#include "acquisition/Xantrex.h"
#include "acquisition/XcServer.h"
#include "SocketPeer.h"

#include <gtest/gtest.h>

#include <atomic>

namespace ordexa {
namespace {

using namespace std::chrono_literals;
using peers::TPiece;
using peers::TSocketPeer;

// Builds a byte string from the low byte of each value, e.g. {0x53, 0x12} gives "\x53\x12".
std::string byteString(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

// A request is a whole frame; a byte that cannot start one is a request of its own (and ignored).
std::size_t frameFramer(const std::string& received) {
    // Returning 0 means waiting for more bytes; otherwise the value is the length of the next
    // request.
    if (received.empty())
        return 0;
    if (!isFrameType(static_cast<unsigned char>(received[0])))
        return 1;
    // The header is 5 bytes, and the payload length is read from it.
    if (received.size() < 5)
        return 0;
    const std::size_t length = 5 + framePayloadLength(received);
    return received.size() >= length ? length : 0;
}

// The heating driver: answers every "S" frame with an "A" frame of the same number whose payload is
// a leading byte and the result; a test may change the answer per command byte.
struct HeatingDriver {
    // Atomic because the peer's thread reads it while the test thread changes it.
    std::atomic<int> result{1};
    std::function<std::vector<TPiece>(const TRequest&)> custom;
    TSocketPeer peer{frameFramer, [this](const std::string& request) -> std::vector<TPiece> {
                         const TRequest frame = decodeFrame(request);
                         if (!frame.valid)
                             return {};
                         if (custom)
                             return custom(frame);
                         // With result 1 the answer payload is 01 01; the frame echoes the request
                         // number so the client can match it.
                         return {{0ms, encodeFrame(
                                           makeRequest('A', frame.rq, byteString({0x01, result.load()})))}};
                     }};
    std::vector<TRequest> frames() const {
        std::vector<TRequest> out;
        for (const auto& r : peer.requests())
            out.push_back(decodeFrame(r));
        return out;
    }
};

TEST(XcFrameTest, EncodesAndDecodesTheWireFormat) {
    const TRequest heat = makeRequest('S', 0x1234, byteString({0x01, 0xB1}));
    EXPECT_EQ(encodeFrame(heat), byteString({0x53, 0x12, 0x34, 0x00, 0x02, 0x01, 0xB1}));
    EXPECT_EQ(decodeFrame(encodeFrame(heat)), heat);
    for (const std::string& bad :
         {std::string(), byteString({0x61, 0, 1, 0, 0}), byteString({0x41, 0, 1, 0, 2, 9}),
          byteString({0x41, 0, 1, 0, 0, 9}), byteString({0x35, 0, 1, 0, 0})})
        EXPECT_FALSE(decodeFrame(bad).valid);
    EXPECT_FALSE(makeRequest('s', 1, "").valid);
}

struct XantrexTest : ::testing::Test {
    HeatingDriver driver;
    TXantrex client;

    void connect(std::uint16_t firstId = 0x1233) {
        ASSERT_TRUE(client.Connect("127.0.0.1", driver.peer.port(), 300));
        // The id is set before the reconnect so that the next request, with the default id 0x1233,
        // is numbered 0x1234.
        client.link()->setFirstRequestId(firstId);
        // The number takes effect at the next connection to the driver.
        client.link()->Connect("127.0.0.1", driver.peer.port(), 2000ms);
        // Waits up to about 500 ms for the link to report the new connection.
        for (int i = 0; i < 500 && !client.link()->isConnected(); ++i)
            std::this_thread::sleep_for(1ms);
    }
};

TEST_F(XantrexTest, AHeatRequestIsTheDocumentedByteSequenceAndResultsComeBack) {
    connect();
    EXPECT_EQ(client.HeatStart(), 1);
    EXPECT_EQ(client.rqHeat.load(), 0x1234); // the start number + 1
    // Only one frame was sent, so the end of heating is read from the same answer.
    EXPECT_EQ(client.HeatWaitEnd(), 1);
    ASSERT_EQ(driver.peer.requests().size(), 1u);
    EXPECT_EQ(driver.peer.requests()[0], byteString({0x53, 0x12, 0x34, 0x00, 0x02, 0x01, 0xB1}));

    driver.result = 0x0B;
    // The client returns the payload's second byte, here 0x0B.
    EXPECT_EQ(client.StartMan(), 11);
    driver.custom = [](const TRequest& f) {
        // A payload without a result byte makes the call fail with -1.
        return std::vector<TPiece>{{0ms, encodeFrame(makeRequest('A', f.rq, byteString({0x01})))}};
    };
    EXPECT_EQ(client.StartAuto(), -1);
    EXPECT_EQ(client.QueryWaitAnswer(-1), "");
}

TEST_F(XantrexTest, RequestNumbersWrapWithinSixteenBits) {
    connect(0xFFFE);
    EXPECT_EQ(client.StartMan(), 1);
    EXPECT_EQ(client.StartMan(), 1);
    const auto frames = driver.frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].rq, 0xFFFF);
    // The number after 0xFFFF is 0x0000.
    EXPECT_EQ(frames[1].rq, 0x0000);
}

TEST_F(XantrexTest, AHeatPulseIsNeverRepeatedButModeChangesAre) {
    connect();
    // The driver stays silent, so every request goes unanswered.
    driver.custom = [](const TRequest&) { return std::vector<TPiece>{}; };
    EXPECT_EQ(client.Heat(), -1);
    EXPECT_EQ(driver.frames().size(), 1u);
    EXPECT_EQ(client.StartMan(), -1);
    // The mode change was sent four times in all, the heat pulse only once.
    EXPECT_EQ(driver.frames().size(), 5u);
}

TEST_F(XantrexTest, GarbageIsDiscardedWithEverythingReceivedWithIt) {
    connect();
    std::atomic<int> answered{0};
    driver.custom = [&](const TRequest& f) {
        const std::string good = encodeFrame(makeRequest('A', f.rq, byteString({0x01, 0x01})));
        // The first answer comes behind a byte that cannot start a frame: both are thrown away.
        return std::vector<TPiece>{{0ms, (answered++ == 0 ? "x" : "") + good}};
    };
    EXPECT_EQ(client.Heat(), -1);
    EXPECT_EQ(client.Heat(), 1);
}

TEST_F(XantrexTest, ATruncatedFrameTimesOutAndTheReaderFindsTheNextOne) {
    connect();
    client.link()->frameTimeout = 100ms;
    std::atomic<int> answered{0};
    driver.custom = [&](const TRequest& f) {
        if (answered++ == 0)
            return std::vector<TPiece>{{0ms, byteString({'A', f.rq >> 8, f.rq & 0xFF, 0x00, 0x0A, 0x01})}};
        return std::vector<TPiece>{{0ms, encodeFrame(makeRequest('A', f.rq, byteString({0x01, 0x01})))}};
    };
    EXPECT_EQ(client.Heat(), -1); // its answer was cut short
    // Longer than the 100 ms frame timeout, so the cut frame has been dropped before the next
    // request.
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(client.Heat(), 1);
}

TEST_F(XantrexTest, AnswersNobodyTakesArePurged) {
    connect();
    client.link()->answerLifetime = 50ms;
    driver.custom = [](const TRequest& f) {
        // The answer arrives at 400 ms, after the client has given up.
        return std::vector<TPiece>{{400ms, encodeFrame(makeRequest('A', f.rq, byteString({0x01, 0x01})))}};
    };
    EXPECT_EQ(client.Heat(), -1); // gave up after 300 ms; the answer comes later
    std::this_thread::sleep_for(200ms);
    // By now the late answer has arrived and is held without a taker.
    EXPECT_EQ(client.link()->pendingAnswers(), 1u);
    // It is then purged after `answerLifetime`; the loop waits up to about 3 s.
    for (int i = 0; i < 300 && client.link()->pendingAnswers() > 0; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(client.link()->pendingAnswers(), 0u);
}

TEST_F(XantrexTest, ADroppedConnectionIsReportedAndTheNextQueryReconnects) {
    connect();
    std::atomic<int> calls{0};
    driver.custom = [&](const TRequest& f) {
        if (calls++ == 0)
            return std::vector<TPiece>{{0ms, "", true}};
        return std::vector<TPiece>{{0ms, encodeFrame(makeRequest('A', f.rq, byteString({0x01, 0x01})))}};
    };
    EXPECT_EQ(client.Heat(), -1);
    for (int i = 0; i < 500 && client.connected; ++i)
        std::this_thread::sleep_for(2ms);
    EXPECT_FALSE(client.connected.load());
    EXPECT_EQ(client.StartMan(), 1);
    // The later query succeeded over a new connection.
    EXPECT_GE(driver.peer.connections(), 2);
}

TEST(XantrexConnectTest, NoDriverMeansNoConnection) {
    int port = 0;
    {
        // The peer is destroyed at the end of the block, leaving a port on which nobody listens.
        TSocketPeer closed(frameFramer, [](const std::string&) { return std::vector<TPiece>{}; });
        port = closed.port();
    }
    TXantrex client;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.Connect("127.0.0.1", port, 100));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
    // After a failed connect a query throws, while a client that was never connected returns -1.
    EXPECT_THROW(client.StartMan(), EXantrexException);
    TXantrex unlinked;
    EXPECT_EQ(unlinked.StartMan(), -1);
    EXPECT_EQ(unlinked.QuerySend("x"), -1);
}

} // namespace
} // namespace ordexa
