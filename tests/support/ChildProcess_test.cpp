#include "support/ChildProcess.h"

#include "support/Errors.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>

namespace ordexa {
namespace {

using namespace std::chrono_literals;

volatile char touched = 0;
volatile long spins = 0;

TEST(ChildProcess, TellsHowTheCopyEnded) {
    struct Case {
        const char* what;
        std::function<void()> work;
        ChildOutcome::Kind kind;
        const char* message;
        ChildLimits limits{.time = 30s, .processorTime = 300ms};
    };
    const Case cases[] = {
        {"returns", [] {}, ChildOutcome::Finished, ""},
        {"refuses", [] { throw EOrdexaError("Cannot read \"x.nxs\": no entry"); }, ChildOutcome::Refused,
         "Cannot read \"x.nxs\": no entry"},
        {"throws another kind", [] { throw std::runtime_error("broken"); }, ChildOutcome::Refused, "broken"},
        {"dies on a signal", [] { std::raise(SIGSEGV); }, ChildOutcome::Crashed, ""},
        {"aborts", [] { std::abort(); }, ChildOutcome::Crashed, ""},
        {"exits with a failure", [] { std::_Exit(1); }, ChildOutcome::Crashed, ""},
        {"sleeps past the wall time", [] { std::this_thread::sleep_for(30s); }, ChildOutcome::TimedOut, "",
         {.time = 1s}},
        {"spins past the processor time",
         [] {
             for (;;)
                 spins = spins + 1;
         },
         ChildOutcome::TimedOut, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = std::chrono::steady_clock::now();
        const ChildOutcome outcome = runInChildProcess(c.work, c.limits);
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.message, c.message);
        // A copy that hangs is stopped at its limit, not waited for.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
    }
}

TEST(ChildProcess, TheCopysMemoryIsHeldToItsBudget) {
    const auto allocate = [](std::size_t bytes) {
        return [bytes] {
            std::unique_ptr<char[]> block(new char[bytes]);
            std::memset(block.get(), 1, bytes);
            // Seen from outside, so that the allocation is not optimised away.
            touched = block[bytes - 1];
        };
    };
    const ChildLimits budget{.time = 10s, .memoryBytes = std::size_t(256) << 20};
    EXPECT_EQ(runInChildProcess(allocate(std::size_t(16) << 20), budget).kind, ChildOutcome::Finished);
    // Beyond it the allocation fails in the copy (a refusal; a sanitizer's allocator ends the copy).
    const ChildOutcome beyond = runInChildProcess(allocate(std::size_t(4) << 30), budget);
    EXPECT_TRUE(beyond.kind == ChildOutcome::Refused || beyond.kind == ChildOutcome::Crashed) << beyond.kind;
    // Without a budget the same work would not be refused here: it is the budget that stops it.
    EXPECT_EQ(runInChildProcess(allocate(std::size_t(256) << 20), {.time = 10s}).kind, ChildOutcome::Finished);
}

TEST(ChildProcess, TheCopyChangesNothingHere) {
    int value = 1;
    EXPECT_EQ(runInChildProcess([&] { value = 2; }, {.time = 10s}).kind, ChildOutcome::Finished);
    EXPECT_EQ(value, 1);
}

} // namespace
} // namespace ordexa
