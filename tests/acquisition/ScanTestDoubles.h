#pragma once
// Test doubles for the scan procedures: a GUI thread of its own (so that the worker and the "window"
// really run at once, as in the program, and ThreadSanitizer sees every shared access), and
// manipulators that record their moves and fail on command.
#include "acquisition/GuiThread.h"
#include "acquisition/MSBManipulator.h"
#include "acquisition/Manipulator.h"
#include "support/NumberText.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ordexa::test {

// Runs the worker's hand-overs on a thread of its own as they come and, whenever none is waiting,
// calls `idle` every few milliseconds: the window's timer tick with whatever its views read.
class TGuiLoop : public IGuiThread {
public:
    explicit TGuiLoop(std::function<void()> idle = {}) : idle_(std::move(idle)) {
        thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
    }
    ~TGuiLoop() override { stop(); }
    // Ends the loop and waits until it has: no hand-over or idle call runs after.
    void stop() {
        thread_.request_stop();
        cv_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    void runSync(const std::function<void()>& job) override {
        Job j{&job, nullptr, false};
        std::unique_lock lock(mutex_);
        jobs_.push_back(&j);
        cv_.notify_all();
        cv_.wait(lock, [&j] { return j.done; });
        if (j.error)
            std::rethrow_exception(j.error);
    }
    void showMainCaption(const std::string&) override {}

    // How many hand-overs ran.
    int jobsRun() const { return jobsRun_.load(); }

private:
    struct Job {
        const std::function<void()>* fn;
        std::exception_ptr error;
        bool done = false;
    };

    void run(std::stop_token stop) {
        std::unique_lock lock(mutex_);
        while (!stop.stop_requested()) {
            cv_.wait_for(lock, std::chrono::milliseconds(3), [&] { return !jobs_.empty() || stop.stop_requested(); });
            if (!jobs_.empty()) {
                Job* j = jobs_.front();
                jobs_.pop_front();
                lock.unlock();
                try {
                    (*j->fn)();
                } catch (...) {
                    j->error = std::current_exception();
                }
                ++jobsRun_;
                lock.lock();
                j->done = true;
                cv_.notify_all();
            } else if (idle_) {
                lock.unlock();
                idle_();
                lock.lock();
            }
        }
    }

    std::function<void()> idle_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Job*> jobs_;
    std::atomic<int> jobsRun_{0};
    std::jthread thread_;
};

// The moves of a manipulator as "Az 10" and "Pol -5", in order.
class TMoveRecord {
public:
    void add(const char* axis, double angle) {
        std::lock_guard lock(mutex_);
        moves_.push_back(std::string(axis) + " " + formatGeneral(angle));
    }
    std::vector<std::string> moves() const {
        std::lock_guard lock(mutex_);
        return moves_;
    }
    // The moves from move number `fromMove` (from 0) on.
    std::vector<std::string> since(std::size_t fromMove) const {
        std::lock_guard lock(mutex_);
        return {moves_.begin() + std::ptrdiff_t(std::min(fromMove, moves_.size())), moves_.end()};
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> moves_;
};

// A simulated serial manipulator that records its moves; the move numbered `failAtMove` (from 0)
// fails as a controller that does not answer.
class TRecordingManipulator : public TManipulator {
public:
    TMoveRecord record;
    std::atomic<int> failAtMove{-1};

    TRecordingManipulator() { simulation = true; }
    std::string MoveAz(double Az) override {
        check("Az", Az);
        return TManipulator::MoveAz(Az);
    }
    std::string MovePol(double Pol) override {
        check("Pol", Pol);
        return TManipulator::MovePol(Pol);
    }

private:
    void check(const char* axis, double angle) {
        if (count_++ == failAtMove.load())
            throw EManipulatorException(std::string(axis) + " controller did not answer; not moved to " +
                                        formatGeneral(angle));
        record.add(axis, angle);
    }
    std::atomic<int> count_{0};
};

} // namespace ordexa::test
