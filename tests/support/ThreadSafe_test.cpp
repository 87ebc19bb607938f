/*
 * Exercises the thread-safe queue, list and variable and the latest-value box. Each is first
 * tested on one thread for empty, out-of-range and ordering cases, then under real threads. The
 * threaded tests check invariants that hold only if each operation is atomic: every swapped token
 * comes out once, every produced frame is dequeued and later claimed exactly once, and a reader is
 * told at most once per take.
 */
#include "support/LatestValue.h"
#include "support/ThreadSafeList.h"
#include "support/ThreadSafeQueue.h"
#include "support/ThreadSafeVar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace ordexa {
namespace {

using namespace std::chrono_literals;

// The defaulted == compares rq and data together, so a lookup by value finds a frame only when
// both fields match.
struct Frame {
    int rq = 0;
    std::string data;
    bool operator==(const Frame&) const = default;
};

TEST(ThreadSafeContainersTest, EmptyAndOutOfRangeAnswerNothing) {
    TThreadSafeQueue<Frame> queue;
    EXPECT_FALSE(queue.TryDequeue().has_value());
    EXPECT_FALSE(queue.Peek().has_value());
    EXPECT_THROW(queue.Dequeue(), ERangeError);

    TThreadSafeList<Frame> list;
    list.Add({1, "a"});
    // Both -1 and 1 lie outside a one-item list, whose only valid index is 0. The Try forms answer
    // empty and ExtractIndex throws, and none of the failed calls removes the item, as the count
    // after the loop shows.
    for (long long index : {-1LL, 1LL}) {
        EXPECT_FALSE(list.TryGet(index).has_value()) << index;
        EXPECT_FALSE(list.TryExtract(index).has_value()) << index;
        EXPECT_THROW(list.ExtractIndex(index), ERangeError) << index;
    }
    EXPECT_EQ(list.Count(), 1u);

    // A default-constructed variable holds the value-initialized T, an empty string and 0 here.
    TThreadSafeVar<std::string> text;
    EXPECT_EQ(text.Value(), "");
    TThreadSafeVar<int> number;
    EXPECT_EQ(number.Value(), 0);
}

TEST(ThreadSafeContainersTest, QueueIsFirstInFirstOut) {
    TThreadSafeQueue<Frame> queue;
    queue.Enqueue({1, "a"});
    queue.Enqueue({2, "b"});
    EXPECT_EQ(queue.Peek()->rq, 1);
    EXPECT_EQ(queue.Count(), 2u);
    EXPECT_EQ(queue.Dequeue().rq, 1);
    EXPECT_EQ(queue.TryDequeue()->data, "b");
    queue.Enqueue({3, "c"});
    {
        // The returned object gives direct access to the underlying container until it goes out of
        // scope at the closing brace, before Dequeue runs on the same thread. The pushed-front
        // frame jumps ahead of frame 3.
        auto inner = queue.LockAndGetQueue();
        inner->push_front({0, "z"});
    }
    EXPECT_EQ(queue.Dequeue().rq, 0);
    queue.Clear();
    EXPECT_EQ(queue.Count(), 0u);
}

TEST(ThreadSafeContainersTest, ListFindsExtractsAndKeepsOrder) {
    TThreadSafeList<Frame> list;
    for (int i = 0; i < 4; ++i)
        list.Add({i, std::string(1, char('a' + i))});
    // Indices are 0-based: the frames were added as rq 0 to 3, so {2, "c"} sits at 2.
    EXPECT_EQ(list.IndexOf({2, "c"}), 2);
    EXPECT_EQ(list.IndexOf({2, "x"}), -1); // every field counts
    // ExtractItem returns the index the item had, then -1 once it is gone. The later items shift
    // down, so index 1 now holds rq 2.
    EXPECT_EQ(list.ExtractItem({1, "b"}), 1);
    EXPECT_EQ(list.ExtractItem({1, "b"}), -1);
    EXPECT_EQ(list.TryGet(1)->rq, 2);
    EXPECT_EQ(list.ExtractIndex(0).rq, 0);
    // ExtractFirst removes and returns the first frame the predicate accepts. After 0, 1 and 3 are
    // gone, only rq 2 remains, hence the count of 1.
    auto found = list.ExtractFirst([](const Frame& f) { return f.rq == 3; });
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->data, "d");
    EXPECT_FALSE(list.ExtractFirst([](const Frame& f) { return f.rq == 3; }).has_value());
    EXPECT_EQ(list.Count(), 1u);
}

TEST(ThreadSafeContainersTest, OwnerOfTheWriteLockReadsAndWritesWithoutBlockingItself) {
    TThreadSafeVar<std::string> read;
    TThreadSafeVar<int> readLen;
    std::atomic<bool> otherRead{false};
    std::thread other;
    {
        // WriteGuard holds the variable for this scope. The test relies on the owning thread still
        // being able to call Value and setValue, and to open a second guard, without blocking
        // itself.
        TThreadSafeVar<std::string>::WriteGuard guard(read);
        // The compound step of a receipt: extend the text and publish its length.
        read.setValue(read.Value() + "OK");
        {
            TThreadSafeVar<std::string>::WriteGuard nested(read);
            nested.value() += "\r";
        }
        readLen.setValue(static_cast<int>(read.Value().size()));
        // Started while the outer guard is held, this thread's read must wait until that guard's
        // scope ends.
        other = std::thread([&] {
            (void)read.Value();
            otherRead = true;
        });
        // 50 ms gives the other thread time to get in if the guard did not keep it out.
        std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(otherRead.load()) << "a reader got in while the owner held the value";
    }
    other.join();
    EXPECT_TRUE(otherRead.load());
    // The nested guard's append and the outer setValue both landed: "OK" plus "\r" gives length 3.
    EXPECT_EQ(read.Value(), "OK\r");
    EXPECT_EQ(readLen.Value(), 3);
}

TEST(ThreadSafeContainersTest, ReadAndWriteLetsNoWriterInBetween) {
    // Every thread swaps its own tokens in; every token must come out exactly once (as an old value
    // or as the final one), which fails when two swaps see the same old value.
    TThreadSafeVar<std::string> value(std::string("start"));
    // 4 threads times 2000 swaps return 8000 old values. With the final value that makes 8001
    // strings, all of which must differ, and "start" must be among them as the first old value.
    constexpr int threads = 4, swaps = 2000;
    // One vector per thread, so pushes never share a container and need no lock.
    std::vector<std::vector<std::string>> seen(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < swaps; ++i)
                seen[t].push_back(value.ReadAndWrite(std::to_string(t) + ":" + std::to_string(i)));
        });
    for (auto& w : workers)
        w.join();
    std::vector<std::string> all{value.Value()};
    for (auto& s : seen)
        all.insert(all.end(), s.begin(), s.end());
    std::sort(all.begin(), all.end());
    // Sorting puts equal strings side by side, so adjacent_find finds none only if no value was
    // handed out twice.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(all.size(), std::size_t(threads * swaps + 1));
    EXPECT_TRUE(std::binary_search(all.begin(), all.end(), "start"));
}

TEST(ThreadSafeContainersTest, ProducersAndConsumersLoseNothing) {
    TThreadSafeQueue<Frame> queue;
    TThreadSafeList<Frame> answers;
    // 3 producers enqueue 1000 frames each with rq = p * 1000 + i, so each rq from 0 to 2999
    // occurs once.
    constexpr int producers = 3, each = 1000;
    std::atomic<int> taken{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back([&, p] {
            for (int i = 0; i < each; ++i)
                queue.Enqueue({p * each + i, {}});
        });
    for (int c = 0; c < 2; ++c)
        threads.emplace_back([&] {
            // Consumers loop until the shared count reaches 3000. The count is raised only after a
            // successful dequeue, so no consumer leaves while frames remain.
            while (taken.load() < producers * each) {
                if (auto f = queue.TryDequeue()) {
                    answers.Add(*f);
                    ++taken;
                } else {
                    std::this_thread::yield();
                }
            }
        });
    for (auto& t : threads)
        t.join();
    // Each number is claimed by exactly one taker.
    std::atomic<int> claimed{0};
    std::vector<std::thread> takers;
    // Three takers split the numbers by rq mod 3, so their claims cannot overlap. claimed reaches
    // 3000 only if every frame reached the list, and the list ends empty only if none arrived
    // twice.
    for (int c = 0; c < 3; ++c)
        takers.emplace_back([&, c] {
            for (int rq = c; rq < producers * each; rq += 3)
                if (answers.ExtractFirst([rq](const Frame& f) { return f.rq == rq; }))
                    ++claimed;
        });
    for (auto& t : takers)
        t.join();
    EXPECT_EQ(claimed.load(), producers * each);
    EXPECT_EQ(answers.Count(), 0u);
}

// The fit windows' steps: the reader is told once until it takes, and takes only the newest value,
// also when the producer runs on another thread the whole time.
TEST(LatestValue, TellsTheReaderOnceUntilItTakesAndKeepsOnlyTheNewest) {
    TLatestValue<int> box;
    EXPECT_FALSE(box.take().has_value());
    // put answers true only when nothing was pending. Puts 2 and 3 overwrite 1 without a new
    // report.
    EXPECT_TRUE(box.put(1));
    EXPECT_FALSE(box.put(2));
    EXPECT_FALSE(box.put(3));
    EXPECT_EQ(box.take(), 3);
    EXPECT_FALSE(box.take().has_value());
    EXPECT_TRUE(box.put(4)); // told again after a take, even of nothing
    EXPECT_EQ(box.take(), 4);

    // The producer runs flat out while this thread takes. Each value taken must exceed the one
    // before, and the loop ends only once 20000 itself has been seen.
    constexpr int last = 20000;
    std::atomic<int> tells{0};
    std::thread producer([&] {
        for (int i = 1; i <= last; ++i)
            if (box.put(i))
                ++tells;
    });
    int previous = 0, takes = 0;
    while (previous < last) {
        if (const auto v = box.take()) {
            EXPECT_GT(*v, previous);
            previous = *v;
            ++takes;
        }
    }
    producer.join();
    EXPECT_EQ(previous, last);
    // Each report after the first needs a take in between, so there are at most takes + 1 reports.
    EXPECT_LE(tells.load(), takes + 1);
}

} // namespace
} // namespace ordexa
