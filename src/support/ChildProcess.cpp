#include "support/ChildProcess.h"

#include "support/Errors.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORDEXA_CHILD_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORDEXA_CHILD_SANITIZED 1
#endif
#ifdef ORDEXA_CHILD_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace ordexa {

namespace {

// The status a copy ends with when the work returned or threw.
constexpr int finishedStatus = 0;

[[noreturn]] void runChild(const std::function<void()>& work, std::chrono::seconds limit, int pipeEnd) {
#ifdef ORDEXA_CHILD_SANITIZED
    // The copy's death is the answer asked for, not a fault of this process: whatever a fuzzer or
    // test harness registered to record its own death must not run in the copy.
    __sanitizer_set_death_callback(nullptr);
#endif
    const rlim_t seconds = rlim_t(limit.count()) + 1;
    rlimit cpu{seconds, seconds};
    setrlimit(RLIMIT_CPU, &cpu);
    try {
        work();
    } catch (...) {
        // A refusal: the caller meets it again when it does the work itself.
    }
    close(pipeEnd);
    _exit(finishedStatus);
}

} // namespace

ChildOutcome runInChildProcess(const std::function<void()>& work, std::chrono::seconds limit) {
    // The copy holds the pipe's write end; the read end wakes when the copy ends, however it ends.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw EOrdexaError("Cannot start a process to check a file");
    const pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        throw EOrdexaError("Cannot start a process to check a file");
    }
    if (child == 0) {
        close(ends[0]);
        runChild(work, limit, ends[1]);
    }
    close(ends[1]);

    bool timedOut = false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{ends[0], POLLIN, 0};
        const int ready = poll(&p, 1, int(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0) {
            char byte;
            if (read(ends[0], &byte, 1) <= 0)
                break; // closed: the copy has ended
        }
    }
    close(ends[0]);
    if (timedOut)
        kill(child, SIGKILL);

    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return ChildOutcome::Crashed;
    if (timedOut)
        return ChildOutcome::TimedOut;
    if (WIFEXITED(status) && WEXITSTATUS(status) == finishedStatus)
        return ChildOutcome::Finished;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
        return ChildOutcome::TimedOut;
    return ChildOutcome::Crashed;
}

} // namespace ordexa
