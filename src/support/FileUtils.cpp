/*
 * Gives whole-file operations built on POSIX calls and std::filesystem: appending bytes through an
 * append-mode descriptor, reading a file named by a path or a file: URL, and listing files by a
 * wildcard mask. findFiles hands the work to the private collect, which walks folders depth first
 * and keeps a set of canonical folder paths shared by the whole walk, so no folder is entered
 * twice. Failures surface in different ways: appending throws EFileError, ReadFile reports through
 * its result and text, and listing skips what it cannot read.
 */
#include "support/FileUtils.h"

#include "support/Errors.h"
#include "support/TextLines.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <unistd.h>

namespace ordexa {

namespace fs = std::filesystem;

fs::path programFolder() {
    std::error_code ec;
    // The link names the executable file itself; its parent is the folder wanted.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

void appendToFile(const fs::path& fileName, std::string_view text, bool newLine) {
    std::string bytes(text);
    if (newLine)
        bytes += "\r\n";
    // O_APPEND makes each write land at the current end of the file, even when other processes
    // append to the same file.
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        throw EFileError("Cannot open file \"" + fileName.string() + "\". " + std::strerror(errno));
    std::size_t done = 0;
    // write may take fewer bytes than asked or be interrupted by a signal, so the loop sends the
    // rest and retries on EINTR.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // errno is saved first because close may overwrite it.
            const int err = errno;
            ::close(fd);
            throw EFileError("Cannot write file \"" + fileName.string() + "\". " + std::strerror(err));
        }
        done += static_cast<std::size_t>(n);
    }
    // close can report a failure of earlier writes, so its result is checked too.
    if (::close(fd) != 0)
        throw EFileError("Cannot write file \"" + fileName.string() + "\". " + std::strerror(errno));
}

bool ReadFile(std::string_view nameOrUrl, std::string& content) {
    std::string name(nameOrUrl);
    if (name.size() >= 5) {
        std::string scheme = name.substr(0, 5);
        std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                       [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
        if (scheme == "file:") {
            name.erase(0, 5);
            const std::size_t slashes = name.find_first_not_of('/');
            if (slashes != 0 && slashes != std::string::npos)
                name.erase(0, slashes - 1); // keep the root slash: paths here start with "/"
        }
    }
    std::error_code ec;
    // The error-code overload does not throw; an error while checking also reports the file as not
    // found.
    if (!fs::exists(fs::path(name), ec)) {
        content = "File \"" + name + "\" not found";
        return false;
    }
    try {
        content = readFileBytes(name);
        return true;
    } catch (const EOrdexaError& e) {
        content = e.message();
        return false;
    }
}

bool matchesMask(std::string_view name, std::string_view mask) {
    if (mask.empty() || mask == "*.*")
        return true;
    // Iterative wildcard match with backtracking to the last "*".
    std::size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
    // Example: "ab.txt" against "*.txt": the star records starM 0, then "." fails on "a" and on
    // "b", each time backtracking so the star swallows one character more, until ".txt" matches
    // the rest of the name.
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starM = m++;
            starN = n;
        } else if (starM != std::string_view::npos) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars can match nothing, so "abc" fits "abc*".
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

namespace {

void collect(std::vector<fs::path>& list, std::string_view mask, const fs::path& folder, bool recursive,
             std::set<fs::path>& visited, int& added) {
    std::error_code ec;
    // The canonical form makes two routes to one folder, such as a symbolic link and its target,
    // compare equal; a folder that cannot be resolved, or was already seen, adds nothing.
    const fs::path canonical = fs::canonical(folder, ec);
    if (ec || !visited.insert(canonical).second)
        return;
    std::vector<fs::path> files, folders;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    // An error while listing ends the loop but keeps the entries read so far.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        // An entry whose type cannot be read is counted as a file.
        if (it->is_directory(typeError))
            folders.push_back(it->path());
        else
            files.push_back(it->path());
    }
    // Sorting makes the result independent of the order in which the system lists entries.
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (const fs::path& file : files) {
        if (matchesMask(file.filename().native(), mask)) {
            list.push_back(file);
            ++added;
        }
    }
    // Subfolders are entered only after this folder's files are appended, so each folder's own
    // files come before those of its subfolders.
    if (recursive)
        for (const fs::path& sub : folders)
            collect(list, mask, sub, true, visited, added);
}

} // namespace

int findFiles(std::vector<fs::path>& list, std::string_view mask, const fs::path& folder, bool recursive) {
    std::set<fs::path> visited;
    int added = 0;
    // The counter and the visited set are shared by every level of the recursion, so the result is
    // the total over all folders.
    collect(list, mask, folder.empty() ? programFolder() : folder, recursive, visited, added);
    return added;
}

} // namespace ordexa
