#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace ordexa {
namespace {

TEST(ChildProcess, TellsHowTheCopyEnded) {
    using namespace std::chrono_literals;
    struct Case {
        const char* what;
        std::function<void()> work;
        ChildOutcome outcome;
    };
    const Case cases[] = {
        {"returns", [] {}, ChildOutcome::Finished},
        {"throws", [] { throw std::runtime_error("refused"); }, ChildOutcome::Finished},
        {"dies on a signal", [] { std::raise(SIGSEGV); }, ChildOutcome::Crashed},
        {"aborts", [] { std::abort(); }, ChildOutcome::Crashed},
        {"exits with a failure", [] { std::_Exit(1); }, ChildOutcome::Crashed},
        {"hangs", [] { std::this_thread::sleep_for(30s); }, ChildOutcome::TimedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(runInChildProcess(c.work, 1s), c.outcome);
        // A hanging copy is stopped at the limit, not waited for.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    }
}

TEST(ChildProcess, TheCopyChangesNothingHere) {
    int value = 1;
    EXPECT_EQ(runInChildProcess([&] { value = 2; }, std::chrono::seconds(10)), ChildOutcome::Finished);
    EXPECT_EQ(value, 1);
}

} // namespace
} // namespace ordexa
