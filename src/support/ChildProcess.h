#pragma once
// Work that may bring its process down — a system library reading a damaged file — tried first in a
// forked copy of this process, so that only the copy dies. The copy shares nothing with this process
// after the fork: it runs the work, discards what the work made and ends without running exit
// handlers, flushing streams or unwinding past the work.
#include <chrono>
#include <functional>

namespace ordexa {

enum class ChildOutcome {
    Finished, // the work returned or threw; either way it will do the same here
    Crashed,  // the copy died on a signal or ended with a failure status (a sanitizer's report)
    TimedOut, // the copy ran longer than allowed and was stopped
};

// Runs `work` in a forked copy of this process and waits for it, at most `limit` (the copy's
// processor time is held to the same limit). EOrdexaError when no copy can be started.
ChildOutcome runInChildProcess(const std::function<void()>& work, std::chrono::seconds limit);

} // namespace ordexa
