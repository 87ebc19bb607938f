/*
 * Gathers the files behind dropped paths with a Walker that collects into its public result.
 * collectDroppedFiles feeds it each dropped path in turn, addPath takes a file as it is and hands
 * a folder to walk, and walk lists the folder and recurses. The visited set and the file limit are
 * shared by all the paths of one call.
 */
#include "ui/logic/DropWalk.h"

#include <algorithm>
#include <set>

namespace ordexa {

namespace fs = std::filesystem;

namespace {

class Walker {
public:
    explicit Walker(std::size_t limit) : limit_(limit) {}

    void addPath(const fs::path& path) {
        std::error_code ec;
        const fs::file_status st = fs::status(path, ec);
        // A path whose status cannot be read, or which is neither a file nor a folder, is skipped
        // silently.
        if (ec)
            return;
        if (fs::is_regular_file(st))
            addFile(path);
        else if (fs::is_directory(st))
            walk(path, 0);
    }

    DroppedFiles result;

private:
    static constexpr int maxDepth = 64;

    bool full() {
        // Checked before each addition, so truncated is set only when another entry comes after
        // the limit is reached; with a limit of 0 the first file sets it.
        if (result.files.size() >= limit_) {
            result.truncated = true;
            return true;
        }
        return false;
    }

    void addFile(const fs::path& file) {
        if (!full())
            result.files.push_back(file);
    }

    void walk(const fs::path& folder, int depth) {
        std::error_code ec;
        const fs::path real = fs::canonical(folder, ec);
        // The canonical path makes a link back up the tree resolve to a folder already visited;
        // folders more than 64 levels below a dropped one are not entered.
        if (ec || depth > maxDepth || !visited_.insert(real).second)
            return;
        std::vector<fs::path> files, folders;
        for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec)) {
            std::error_code sec;
            const fs::file_status st = it->status(sec);
            if (sec)
                continue;
            if (fs::is_regular_file(st))
                files.push_back(it->path());
            else if (fs::is_directory(st))
                folders.push_back(it->path());
        }
        std::sort(files.begin(), files.end());
        std::sort(folders.begin(), folders.end());
        for (const fs::path& f : files) {
            if (full())
                return;
            addFile(f);
        }
        for (const fs::path& sub : folders) {
            if (full())
                return;
            walk(sub, depth + 1);
        }
    }

    std::size_t limit_;
    std::set<fs::path> visited_;
};

} // namespace

DroppedFiles collectDroppedFiles(const std::vector<fs::path>& paths, std::size_t limit) {
    Walker walker(limit);
    for (const fs::path& p : paths) {
        if (walker.result.truncated)
            break;
        walker.addPath(p);
    }
    return std::move(walker.result);
}

} // namespace ordexa
