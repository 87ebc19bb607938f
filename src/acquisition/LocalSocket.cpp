/*
 * Implements the local line transport. runtimeFolder picks where sockets live, TLocalListener
 * binds and accepts, TLocalSocket connects and exchanges newline-terminated lines, and
 * formatLocalMessage and parseLocalMessage turn the three-number message into a line and back.
 * Each TLocalSocket keeps bytes received past a LF in input_, so the next readLine returns them
 * before reading the socket again. Peer identity comes from the kernel through SO_PEERCRED, not
 * from anything the peer sends.
 */
#include "acquisition/LocalSocket.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "support/NumberText.h"

namespace ordexa {

namespace {

// readLine closes once more than this many bytes are buffered with no LF; the check comes before
// each 256-byte recv, so the buffer peaks near 1280 bytes.
constexpr std::size_t kMaxLine = 1024;

// The path is copied with its terminating NUL, so it must be at least one byte shorter than
// sun_path; a path exactly sizeof sun_path long is refused.
sockaddr_un addressOf(const std::filesystem::path& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof addr.sun_path)
        throw ELocalSocketError("Socket path too long: " + text);
    std::memcpy(addr.sun_path, text.c_str(), text.size() + 1);
    return addr;
}

} // namespace

std::filesystem::path runtimeFolder() {
    // An empty XDG_RUNTIME_DIR counts as unset.
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir)
        return dir;
    std::filesystem::path own = std::filesystem::temp_directory_path() / ("ordexa-" + std::to_string(::geteuid()));
    ::mkdir(own.c_str(), 0700);
    // mkdir's result is not needed: whether it made the folder or found one already there, lstat
    // (which does not follow a symlink) must show a directory owned by this effective user with no
    // group or other permission bits.
    struct stat info {};
    if (::lstat(own.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & 077) != 0)
        throw ELocalSocketError("The runtime folder " + own.string() + " is not this user's own");
    return own;
}

// Closes this socket's own descriptor first so it is not left open, and the self-check keeps a
// socket from closing the descriptor it is taking; buffered input moves with the descriptor.
TLocalSocket& TLocalSocket::operator=(TLocalSocket&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        input_ = std::move(other.input_);
        other.fd_ = -1;
    }
    return *this;
}

// Can be called repeatedly; clearing input_ drops any partial line, so a reused object starts
// clean.
void TLocalSocket::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    input_.clear();
}

// Only a failed socket or connect gives nothing; a path too long for sockaddr_un throws from
// addressOf. SOCK_CLOEXEC keeps the descriptor out of programs this process starts.
std::optional<TLocalSocket> TLocalSocket::connectTo(const std::filesystem::path& path) {
    const sockaddr_un addr = addressOf(path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return TLocalSocket(fd);
}

// SO_PEERCRED reports the credentials the peer had when it connected; a closed socket or a failing
// query answers false.
bool TLocalSocket::peerIsThisUser() const {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (fd_ < 0 || ::getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::geteuid();
}

bool TLocalSocket::writeLine(const std::string& line) {
    if (fd_ < 0)
        return false;
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        // MSG_NOSIGNAL makes writing to a vanished peer fail with EPIPE instead of raising
        // SIGPIPE; partial sends are resumed from `done`, and a send of 0 bytes counts as failure
        // so the loop cannot spin.
        const ssize_t n = ::send(fd_, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> TLocalSocket::readLine(std::chrono::milliseconds timeout) {
    // The deadline is fixed once, so EINTR and wake-ups do not extend the wait; a returned line
    // keeps any CR. Example: buffer "1 2 3\n4 5" returns "1 2 3" and keeps "4 5" for the next
    // call.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (const std::size_t lf = input_.find('\n'); lf != std::string::npos) {
            std::string line = input_.substr(0, lf);
            input_.erase(0, lf + 1);
            return line;
        }
        if (fd_ < 0)
            return std::nullopt;
        if (input_.size() > kMaxLine) {
            close();
            return std::nullopt;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() < 0)
            return std::nullopt;
        pollfd p{fd_, POLLIN, 0};
        // poll waits at most 100 ms per round, so the deadline is rechecked at least that often.
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
        // A poll error other than EINTR gives nothing but leaves the connection open.
        if (ready < 0 && errno != EINTR)
            return std::nullopt;
        if (ready <= 0)
            continue;
        char chunk[256];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        // 0 is an orderly close by the peer; either way the connection is closed and a buffered
        // partial line is dropped.
        if (n <= 0) {
            close();
            return std::nullopt;
        }
        input_.append(chunk, static_cast<std::size_t>(n));
    }
}

// A successful connect means a live listener; if none answers, the file is stale or absent and the
// unlink below removes it. The mask is process-wide and is restored right after bind; the chmod
// sets 0600 once more.
TLocalListener::TLocalListener(std::filesystem::path path) : path_(std::move(path)) {
    const sockaddr_un addr = addressOf(path_);
    // Unlinking a live socket would cut off the program that serves it (an open window, or a second
    // test run) without a word; only what a program that ended left behind is replaced.
    if (TLocalSocket::connectTo(path_))
        throw ELocalSocketError("Another program listens on " + path_.string());
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        throw ELocalSocketError("Cannot create a socket: " + std::string(std::strerror(errno)));
    ::unlink(path_.c_str());
    // Owner-only from the first moment: the socket file is created under a restrictive mask.
    const mode_t old = ::umask(0077);
    const int bound = ::bind(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    ::umask(old);
    if (bound != 0 || ::listen(fd_, 4) != 0) {
        const std::string reason = std::strerror(errno);
        ::close(fd_);
        fd_ = -1;
        throw ELocalSocketError("Cannot listen on " + path_.string() + ": " + reason);
    }
    ::chmod(path_.c_str(), 0600);
}

// Only a listener that bound removes its socket file; a throwing constructor runs no destructor.
TLocalListener::~TLocalListener() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
}

// A poll time-out or error gives nothing. No peer check happens here: the caller asks
// peerIsThisUser on the socket returned.
std::optional<TLocalSocket> TLocalListener::accept(std::chrono::milliseconds timeout) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0)
        return std::nullopt;
    const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
        return std::nullopt;
    return TLocalSocket(client);
}

// Example: (32771, 65538, 12500) becomes "32771 65538 12500".
std::string formatLocalMessage(long long message, long long wParam, long long lParam) {
    return formatInt(message) + " " + formatInt(wParam) + " " + formatInt(lParam);
}

// Spaces before each number are skipped, and each number runs to the next space. After the third,
// only spaces and CRs may follow: "1 2 3 4" fails because '4' is left over.
bool parseLocalMessage(const std::string& line, long long& message, long long& wParam, long long& lParam) {
    std::size_t pos = 0;
    long long* out[] = {&message, &wParam, &lParam};
    for (long long* value : out) {
        while (pos < line.size() && line[pos] == ' ')
            ++pos;
        const std::size_t end = line.find(' ', pos);
        const std::string word = line.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (!tryParseInt64(word, *value))
            return false;
        pos = end == std::string::npos ? line.size() : end;
    }
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\r'))
        ++pos;
    return pos == line.size();
}

} // namespace ordexa
