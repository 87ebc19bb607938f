#include "support/ChildProcess.h"

#include "support/Errors.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <exception>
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

// The statuses a copy ends with when the work returned or threw.
constexpr int finishedStatus = 0;
constexpr int refusedStatus = 3;
// At most this much of a refusal's message comes back.
constexpr std::size_t maxMessageBytes = 64 * 1024;

// The address space this process has mapped now (the copy starts with the same).
std::size_t mappedBytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    unsigned long pages = 0;
    const bool ok = std::fscanf(f, "%lu", &pages) == 1;
    std::fclose(f);
    return ok ? std::size_t(pages) * std::size_t(sysconf(_SC_PAGESIZE)) : 0;
}

void writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0 && errno != EINTR)
            return;
        if (n > 0)
            done += std::size_t(n);
    }
}

[[noreturn]] void runChild(const std::function<void()>& work, const ChildLimits& limits, int pipeEnd) {
#ifdef ORDEXA_CHILD_SANITIZED
    // The copy's death is the answer asked for, not a fault of this process: whatever a fuzzer or
    // test harness registered to record its own death must not run in the copy.
    __sanitizer_set_death_callback(nullptr);
#endif
    // Work looping in a library is stopped by its processor time, which a busy machine does not
    // stretch as it does the wall time.
    const auto cpu = limits.processorTime.count() > 0 ? limits.processorTime : limits.time;
    std::signal(SIGXCPU, SIG_DFL);
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGXCPU;
    timer_t timer{};
    if (timer_create(CLOCK_PROCESS_CPUTIME_ID, &event, &timer) == 0) {
        itimerspec when{};
        when.it_value.tv_sec = time_t(cpu.count() / 1000);
        when.it_value.tv_nsec = long(cpu.count() % 1000) * 1000000L;
        timer_settime(timer, 0, &when, nullptr);
    }
    if (limits.memoryBytes > 0) {
        const rlim_t bytes = rlim_t(mappedBytes() + limits.memoryBytes);
        rlimit space{bytes, bytes};
        setrlimit(RLIMIT_AS, &space);
    }
    std::string message;
    try {
        work();
        _exit(finishedStatus);
    } catch (const EOrdexaError& e) {
        message = e.message();
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "The work failed";
    }
    writeAll(pipeEnd, message.substr(0, maxMessageBytes));
    _exit(refusedStatus);
}

} // namespace

ChildOutcome runInChildProcess(const std::function<void()>& work, const ChildLimits& limits) {
    // The copy holds the pipe's write end: a refusal's message comes through it, and the read end
    // sees its end when the copy ends, however it ends.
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
        runChild(work, limits, ends[1]);
    }
    close(ends[1]);

    std::string message;
    bool timedOut = false;
    const auto deadline = std::chrono::steady_clock::now() + limits.time;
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
            char buffer[4096];
            const ssize_t n = read(ends[0], buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno != EINTR))
                break; // the copy has ended
            if (n > 0 && message.size() < maxMessageBytes)
                message.append(buffer, std::size_t(n));
        }
    }
    close(ends[0]);
    if (timedOut)
        kill(child, SIGKILL);

    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return {ChildOutcome::Crashed, {}};
    if (timedOut || (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU))
        return {ChildOutcome::TimedOut, {}};
    if (WIFEXITED(status) && WEXITSTATUS(status) == finishedStatus)
        return {ChildOutcome::Finished, {}};
    if (WIFEXITED(status) && WEXITSTATUS(status) == refusedStatus)
        return {ChildOutcome::Refused, message.substr(0, maxMessageBytes)};
    return {ChildOutcome::Crashed, {}};
}

} // namespace ordexa
