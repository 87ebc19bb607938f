#pragma once
// Work that may bring its process down — a system library reading a damaged file — done first in a
// forked copy of this process, so that only the copy dies. The copy shares nothing with this process
// after the fork: it runs the work, discards what the work made and ends without running exit
// handlers or flushing streams. Its memory is held to a budget, so that work the bytes it reads can
// blow up (a length field of gigabytes) fails there quickly instead of here.
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace ordexa {

struct ChildLimits {
    std::chrono::milliseconds time{120000};      // wall time of the copy
    std::chrono::milliseconds processorTime{0};  // processor time of the copy; 0: as its wall time
    std::size_t memoryBytes = 0; // address space the copy may add to what it started with; 0: no limit
};

struct ChildOutcome {
    enum Kind {
        Finished, // the work returned
        Refused,  // the work threw; `message` is its EOrdexaError's message (or what() of another kind)
        Crashed,  // the copy died on a signal or ended with a failure status (a sanitizer's report)
        TimedOut, // the copy ran longer than allowed (wall or processor time) and was stopped
    };
    Kind kind = Finished;
    std::string message;
};

// Runs `work` in a forked copy of this process within `limits` and waits for it. EOrdexaError when
// no copy can be started.
ChildOutcome runInChildProcess(const std::function<void()>& work, const ChildLimits& limits);

} // namespace ordexa
