#include "support/TextLines.h"

#include "support/Encoding.h"
#include "support/Errors.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <random>
#include <unistd.h>

namespace ordexa {

namespace {

std::atomic<long long> failAfterBytes{-1};

std::string describeErrno(int err) { return std::strerror(err); }

// Writes everything or reports why not; a short write (full disk) is an error too.
bool writeAll(int fd, std::string_view bytes, int& err) {
    long long limit = failAfterBytes.load();
    std::size_t toWrite = bytes.size();
    bool simulateFailure = limit >= 0 && (unsigned long long)limit < bytes.size();
    if (simulateFailure)
        toWrite = std::size_t(limit);
    std::size_t done = 0;
    while (done < toWrite) {
        ssize_t n = ::write(fd, bytes.data() + done, toWrite - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return false;
        }
        done += std::size_t(n);
    }
    if (simulateFailure) {
        err = ENOSPC;
        return false;
    }
    return true;
}

std::string temporaryNameFor(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    return "." + path.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter++) + "-" + std::to_string(rd() % 1000000);
}

} // namespace

StringList splitLines(std::string_view text) {
    StringList lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

std::string joinLinesCRLF(const StringList& lines) {
    std::size_t total = 0;
    for (const auto& l : lines)
        total += l.size() + 2;
    std::string out;
    out.reserve(total);
    for (const auto& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

std::string readFileBytes(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw EFileError("Cannot open file \"" + path.string() + "\". " + describeErrno(errno));
    std::string data;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            ::close(fd);
            throw EFileError("Cannot read file \"" + path.string() + "\". " + describeErrno(err));
        }
        if (n == 0)
            break;
        data.append(buf, std::size_t(n));
    }
    ::close(fd);
    return data;
}

StringList readTextFileLines(const std::filesystem::path& path) {
    return splitLines(decodeText(readFileBytes(path)));
}

void writeFileAtomic(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::path folder = path.parent_path();
    if (folder.empty())
        folder = ".";
    std::filesystem::path temp = folder / temporaryNameFor(path);
    auto fail = [&](const char* what, int err) {
        ::unlink(temp.c_str());
        throw EFileError("Cannot " + std::string(what) + " file \"" + path.string() + "\". " +
                         describeErrno(err));
    };

    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        throw EFileError("Cannot create file \"" + path.string() + "\". " + describeErrno(errno));
    // A replaced file keeps the permissions the user gave it.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);

    int err = 0;
    if (!writeAll(fd, bytes, err)) {
        ::close(fd);
        fail("write", err);
    }
    if (::fsync(fd) != 0) {
        err = errno;
        ::close(fd);
        fail("write", err);
    }
    if (::close(fd) != 0)
        fail("write", errno);
    if (::rename(temp.c_str(), path.c_str()) != 0)
        fail("replace", errno);
    // Make the rename itself durable.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

void writeTextFileLines(const std::filesystem::path& path, const StringList& lines) {
    writeFileAtomic(path, joinLinesCRLF(lines));
}

void setAtomicWriteFailureAfterBytesForTesting(long long bytes) { failAfterBytes.store(bytes); }

} // namespace ordexa
