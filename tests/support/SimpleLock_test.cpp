/*
 * Tests TSimpleLock, an exclusive lock whose beginWrite waits up to a set limit, sixty seconds
 * unless given, and throws ELockTimeout if the holder has not released by then. tryBeginWrite
 * takes the lock only when it is free, endWrite releases it, and WriteGuard pairs beginWrite with
 * endWrite for one scope. Threads check the wait bound, hand-over to a waiter once the lock is
 * released, and mutual exclusion under contention.
 */
#include "support/SimpleLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace ordexa {
namespace {

using namespace std::chrono_literals;

TEST(SimpleLockTest, WaitsSixtySecondsByDefault) {
    TSimpleLock lock;
    EXPECT_EQ(lock.waitLimit(), 60s);
}

TEST(SimpleLockTest, TimesOutWithoutTakingAHeldLock) {
    TSimpleLock lock(150ms);
    lock.beginWrite();
    std::atomic<bool> threw{false};
    std::chrono::steady_clock::duration waited{};
    std::thread waiter([&] {
        const auto start = std::chrono::steady_clock::now();
        try {
            lock.beginWrite();
        } catch (const ELockTimeout& e) {
            // The timeout message must mention that the lock was "not released".
            threw = std::string(e.what()).find("not released") != std::string::npos;
        }
        waited = std::chrono::steady_clock::now() - start;
    });
    waiter.join();
    EXPECT_TRUE(threw);
    // The wait must reach the 150 ms limit; the 5 s bound only catches a wait that ignores the
    // limit.
    EXPECT_GE(waited, 150ms);
    EXPECT_LT(waited, 5s);
    // The holder still has it: nobody else can take it until the holder lets go.
    EXPECT_TRUE(lock.isLocked());
    EXPECT_FALSE(lock.tryBeginWrite());
    lock.endWrite();
    EXPECT_TRUE(lock.tryBeginWrite());
    lock.endWrite();
}

TEST(SimpleLockTest, AWaiterTakesTheLockWhenItIsReleasedInTime) {
    TSimpleLock lock(10s);
    lock.beginWrite();
    std::atomic<bool> acquired{false};
    std::thread waiter([&] {
        lock.beginWrite();
        acquired = true;
        lock.endWrite();
    });
    // The sleep lets the waiter block inside beginWrite; acquired must stay false while the main
    // thread holds the lock.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(acquired);
    lock.endWrite();
    waiter.join();
    EXPECT_TRUE(acquired);
    EXPECT_FALSE(lock.isLocked());
}

TEST(SimpleLockTest, GuardsGiveMutualExclusionAndReleaseOnExceptions) {
    TSimpleLock lock;
    long long counter = 0; // deliberately not atomic: only the lock protects it
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                TSimpleLock::WriteGuard guard(lock);
                // A separate read and write loses counts whenever two threads overlap. Four
                // threads times 20000 reach 80000 only if every increment runs alone.
                counter = counter + 1;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 80000);

    try {
        TSimpleLock::WriteGuard guard(lock);
        throw std::runtime_error("inside");
    } catch (const std::runtime_error&) {
    }
    // The guard's destructor runs during unwinding and releases the lock.
    EXPECT_FALSE(lock.isLocked());
}

TEST(SimpleLockTest, AGuardThatTimesOutReleasesNothing) {
    TSimpleLock lock(20ms);
    lock.beginWrite();
    EXPECT_THROW(TSimpleLock::WriteGuard{lock}, ELockTimeout);
    EXPECT_TRUE(lock.isLocked()); // the failed guard did not call endWrite on the holder's lock
    lock.endWrite();
}

} // namespace
} // namespace ordexa
