#pragma once
// The files behind a drop on the main window: dropped files as they are, dropped folders walked
// recursively (the files of a folder first, then its subfolders, both in name order). The walk
// stops at a file limit and never enters a folder twice, so a symbolic link that points back up
// the tree cannot make it loop.
#include <cstddef>
#include <filesystem>
#include <vector>

namespace ordexa {

struct DroppedFiles {
    std::vector<std::filesystem::path> files;
    // True when the limit cut the walk short.
    bool truncated = false;
};

inline constexpr std::size_t dropFileLimit = 10000;

DroppedFiles collectDroppedFiles(const std::vector<std::filesystem::path>& paths,
                                 std::size_t limit = dropFileLimit);

} // namespace ordexa
