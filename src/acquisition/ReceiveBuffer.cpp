/*
 * Collects received bytes in a guarded string, keeps a length counter equal to its size, and sets
 * an auto-reset event on each append. `receiveLines` and `receiveETX` work on any
 * `IReceiveSource`: they reset and wait on that event, watch snapshots of the text, and finally
 * take the reply out of the source.
 */
#include "acquisition/ReceiveBuffer.h"

#include <algorithm>
#include <thread>

namespace ordexa {

using std::chrono::milliseconds;

void TReceiveBuffer::append(std::string_view bytes) {
    if (bytes.empty())
        return;
    {
        // One compound step: nobody may take the text between the extension and the new length.
        TThreadSafeVar<std::string>::WriteGuard guard(read_);
        guard.value().append(bytes);
        // The length changes under the same guard as the text, so a reader never sees a length
        // that disagrees with it.
        readLen_.setValue(static_cast<long long>(guard.value().size()));
    }
    {
        std::lock_guard lock(eventMutex_);
        signalled_ = true;
    }
    eventChanged_.notify_all();
}

void TReceiveBuffer::resetSignal() {
    std::lock_guard lock(eventMutex_);
    signalled_ = false;
}

bool TReceiveBuffer::waitSignal(milliseconds timeout) {
    std::unique_lock lock(eventMutex_);
    const bool got = eventChanged_.wait_for(lock, timeout, [this] { return signalled_; });
    // The flag clears even on timeout, so the next wait needs new bytes.
    signalled_ = false; // auto-reset
    return got;
}

void TReceiveBuffer::pause(milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

std::string TReceiveBuffer::take(std::size_t count) {
    TThreadSafeVar<std::string>::WriteGuard guard(read_);
    std::string& text = guard.value();
    std::string taken;
    // Asking for at least the whole text empties the buffer: with "abc" buffered, take(5) returns
    // "abc".
    if (count >= text.size()) {
        taken.swap(text);
    } else {
        taken = text.substr(0, count);
        text.erase(0, count);
    }
    readLen_.setValue(static_cast<long long>(text.size()));
    return taken;
}

namespace {

// Resets the event and waits for bytes beyond `known`; bytes that came before the reset count too,
// so a reply that arrives between two waits is never waited for again.
bool waitForMore(IReceiveSource& source, std::size_t known, int timeout) {
    source.resetSignal();
    if (source.length() != known)
        return true;
    // Negative timeouts are treated as 0, which only checks the flag.
    return source.waitSignal(milliseconds(std::max(0, timeout)));
}

} // namespace

std::string deleteChars(std::string text, std::string_view chars) {
    if (chars.empty())
        return text;
    text.erase(std::remove_if(text.begin(), text.end(),
                              [chars](char c) { return chars.find(c) != std::string_view::npos; }),
               text.end());
    return text;
}

std::string receiveLines(IReceiveSource& source, int timeoutFirst, int timeoutNext, int expectedLineCount,
                         std::string_view ignore) {
    // With both timeouts zero there is no waiting; whatever is buffered is returned.
    if (timeoutFirst != 0 || timeoutNext != 0) {
        waitForMore(source, 0, timeoutFirst);
        std::size_t seen = 0;
        for (;;) {
            const std::string snap = source.snapshot();
            if (snap.empty())
                break;
            const std::string_view fresh = std::string_view(snap).substr(std::min(seen, snap.size()));
            const std::string filtered = deleteChars(snap, ignore);
            const auto lines = std::count(filtered.begin(), filtered.end(), '\r');
            int wait = timeoutNext;
            // Lines are counted only when the bytes new since the last round contain CR or LF.
            // With 2 lines expected, "OK\r\nOK\r" stops at once.
            if (expectedLineCount > 0 && fresh.find_first_of("\r\n") != std::string_view::npos) {
                if (lines >= expectedLineCount)
                    break;
                // While lines are still missing, the next wait uses the longer first timeout.
                wait = timeoutFirst;
            }
            seen = snap.size();
            waitForMore(source, snap.size(), wait);
            const std::size_t now = source.length();
            // A wait that brought no new bytes, or an emptied source, ends the loop.
            if (now == 0 || now == snap.size())
                break;
        }
    }
    return deleteChars(source.take(), ignore);
}

std::string receiveETX(IReceiveSource& source, int timeoutFirst, int timeoutNext, char etx) {
    const bool signalled = waitForMore(source, 0, timeoutFirst);
    if (signalled) {
        std::string last = source.snapshot();
        auto changed = source.now();
        // Polls every millisecond until `etx` appears or the text has not changed for more than
        // `timeoutNext` ms; each change restarts that timer.
        while (last.find(etx) == std::string::npos &&
               source.now() - changed <= milliseconds(std::max(0, timeoutNext))) {
            source.pause(milliseconds(1));
            std::string snap = source.snapshot();
            if (snap != last) {
                last = std::move(snap);
                changed = source.now();
            }
        }
    }
    const std::string snap = source.snapshot();
    const std::size_t end = snap.find(etx);
    // Without `etx`, nothing is taken and the bytes stay buffered.
    if (end == std::string::npos)
        return {};
    // Takes text up to and including `etx`; bytes after it stay for the next call.
    return source.take(end + 1);
}

} // namespace ordexa
