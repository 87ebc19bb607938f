#include "support/TextLines.h"
#include "support/FileSync.h"

#include "support/Encoding.h"
#include "support/Errors.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <random>
#include <unistd.h>
#include <vector>

namespace ordexa {

namespace {

std::atomic<long long> failAfterBytes{-1};

std::string describeErrno(int err) { return std::strerror(err); }

// The temporary file being written. Every write goes through here, so a simulated full disk hits
// after the same number of bytes however they are cut into pieces.
class TempFileSink {
public:
    explicit TempFileSink(int fd) : fd_(fd) {}
    // Writes everything or records why not; a short write (full disk) is an error too.
    bool write(std::string_view bytes) {
        const long long limit = failAfterBytes.load();
        std::size_t toWrite = bytes.size();
        const bool simulateFailure = limit >= 0 && written_ + (long long)bytes.size() > limit;
        if (simulateFailure)
            toWrite = std::size_t(std::max(0LL, limit - written_));
        std::size_t done = 0;
        while (done < toWrite) {
            ssize_t n = ::write(fd_, bytes.data() + done, toWrite - done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                err_ = errno;
                return false;
            }
            done += std::size_t(n);
        }
        written_ += (long long)done;
        if (simulateFailure) {
            err_ = ENOSPC;
            return false;
        }
        return true;
    }
    // The lines, each followed by CR LF. Long lines (the point spectra of a scan, kilobytes each) go
    // to the kernel from where they stand, short ones through a small buffer, a few hundred pieces to
    // a system call: the document is not copied once more in memory before it is written.
    bool writeLines(const StringList& lines) {
        if (failAfterBytes.load() >= 0)
            return writeLinesBuffered(lines); // the simulated full disk counts what write() is given
        constexpr std::size_t kLong = 512, kBuffer = 64 << 10, kPieces = 512;
        static const char crlf[] = "\r\n";
        std::string small;
        small.reserve(kBuffer);
        std::vector<iovec> pieces;
        pieces.reserve(kPieces + 3);
        std::size_t runStart = 0; // where the short lines not yet in `pieces` begin
        const auto closeRun = [&] {
            if (small.size() > runStart)
                pieces.push_back({small.data() + runStart, small.size() - runStart});
            runStart = small.size();
        };
        const auto flush = [&] {
            closeRun();
            const bool ok = writeAll(pieces);
            pieces.clear();
            small.clear(); // keeps its capacity, so the pieces of the next batch do not move
            runStart = 0;
            return ok;
        };
        for (const std::string& line : lines) {
            if (line.size() >= kLong) {
                closeRun();
                pieces.push_back({const_cast<char*>(line.data()), line.size()});
                pieces.push_back({const_cast<char*>(crlf), 2});
            } else {
                if (small.size() + line.size() + 2 > small.capacity() && !flush())
                    return false;
                small += line;
                small += "\r\n";
            }
            if (pieces.size() >= kPieces && !flush())
                return false;
        }
        return flush();
    }
    int error() const { return err_; }

private:
    bool writeLinesBuffered(const StringList& lines) {
        constexpr std::size_t kChunk = 4 << 20;
        std::string buffer;
        buffer.reserve(kChunk + 4096);
        for (const std::string& line : lines) {
            buffer += line;
            buffer += "\r\n";
            if (buffer.size() >= kChunk) {
                if (!write(buffer))
                    return false;
                buffer.clear();
            }
        }
        return write(buffer);
    }

    // Writes the pieces, going on after a short write where it stopped.
    bool writeAll(std::vector<iovec>& pieces) {
        std::size_t first = 0;
        while (first < pieces.size()) {
            const int count = int(std::min<std::size_t>(pieces.size() - first, IOV_MAX));
            const ssize_t n = ::writev(fd_, pieces.data() + first, count);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                err_ = errno;
                return false;
            }
            if (n == 0) {
                err_ = ENOSPC;
                return false;
            }
            written_ += n;
            std::size_t done = std::size_t(n);
            while (first < pieces.size() && done >= pieces[first].iov_len) {
                done -= pieces[first].iov_len;
                ++first;
            }
            if (done > 0) {
                pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + done;
                pieces[first].iov_len -= done;
            }
        }
        return true;
    }

    int fd_;
    long long written_ = 0;
    int err_ = 0;
};

std::string temporaryNameFor(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    return "." + path.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter++) + "-" + std::to_string(rd() % 1000000);
}

} // namespace

namespace {

// Calls `line(begin, end)` for every line of `text` (CR LF, LF or CR ends a line; a break at the
// very end starts no further line). memchr finds the LFs, which is what makes long documents fast;
// CRs are looked for only inside each LF-delimited piece.
template <typename LineFn> void forEachLine(std::string_view text, LineFn&& line) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
        const char* pieceEnd = lf ? lf : end;
        // Lone CRs inside the piece end lines of their own; a CR right before the LF belongs to it.
        const char* contentEnd = (lf && lf > p && lf[-1] == '\r') ? lf - 1 : pieceEnd;
        for (;;) {
            const char* cr = static_cast<const char*>(std::memchr(p, '\r', std::size_t(contentEnd - p)));
            if (!cr)
                break;
            line(p, cr);
            p = cr + 1;
        }
        // Text that ends in a lone CR has no further line.
        if (lf || p < end)
            line(p, contentEnd);
        if (!lf)
            return;
        p = lf + 1;
    }
}

} // namespace

StringList splitLines(std::string_view text) {
    // Counted first so that the list is allocated once: a document can have tens of millions of
    // lines, and growing the list by doubling would hold two copies of it at the peak.
    std::size_t count = 0;
    forEachLine(text, [&](const char*, const char*) { ++count; });
    StringList lines;
    lines.reserve(count);
    forEachLine(text, [&](const char* b, const char* e) { lines.emplace_back(b, std::size_t(e - b)); });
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
    // Room for the whole file at once: grown by doubling, a 200 MB document would have its old and
    // new buffer (about 400 MB) held together at the last step, more than anything later in a load.
    // Files whose size is not known ahead (pipes, /proc) or that grow meanwhile still grow as needed.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        data.reserve(std::size_t(st.st_size));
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
    // The bytes become the text without a copy when they are UTF-8 already.
    return splitLines(decodeText(readFileBytes(path)));
}

namespace {

// Creates a temporary file beside `path`, lets `produce` write the content through the sink (or by
// the temporary file's name), syncs it and renames it over `path`. Any failure removes the temporary
// file and leaves `path` as it was.
template <typename Produce>
void writeAtomically(const std::filesystem::path& path, FileSync sync, Produce&& produce) {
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

    TempFileSink sink(fd);
    bool produced = false;
    try {
        produced = produce(sink, temp);
    } catch (...) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    if (!produced) {
        ::close(fd);
        fail("write", sink.error());
    }
    if (sync == FileSync::ToDisk && ::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        fail("write", err);
    }
    if (::close(fd) != 0)
        fail("write", errno);
    if (::rename(temp.c_str(), path.c_str()) != 0)
        fail("replace", errno);
    if (sync != FileSync::ToDisk)
        return;
    // Make the rename itself durable.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

} // namespace

void writeFileAtomic(const std::filesystem::path& path, std::string_view bytes) {
    writeFileAtomic(path, bytes, FileSync::ToDisk);
}

void writeFileAtomic(const std::filesystem::path& path, std::string_view bytes, FileSync sync) {
    writeAtomically(path, sync, [&](TempFileSink& sink, const std::filesystem::path&) { return sink.write(bytes); });
}

void writeTextFileLines(const std::filesystem::path& path, const StringList& lines) {
    writeTextFileLines(path, lines, FileSync::ToDisk);
}

void writeTextFileLines(const std::filesystem::path& path, const StringList& lines, FileSync sync) {
    // Written from the lines where they stand rather than joined first: a large document is not held
    // twice in memory.
    writeAtomically(path, sync,
                    [&](TempFileSink& sink, const std::filesystem::path&) { return sink.writeLines(lines); });
}

void writeFileAtomicByName(const std::filesystem::path& path,
                           const std::function<void(const std::filesystem::path& temporary)>& produce) {
    writeAtomically(path, FileSync::ToDisk, [&](TempFileSink&, const std::filesystem::path& temp) {
        produce(temp);
        return true;
    });
}

void setAtomicWriteFailureAfterBytesForTesting(long long bytes) { failAfterBytes.store(bytes); }

} // namespace ordexa
