#pragma once
// Whole-file helpers: appending to logs, reading a file named by a path or a file: URL, and
// collecting files by a wildcard mask.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ordexa {

// The folder of the running executable (from /proc/self/exe); empty when it cannot be found.
std::filesystem::path programFolder();

// Creates the file when missing and appends `text` as it is (UTF-8, the system code page here),
// followed by CR LF when `newLine` is set. The bytes go out in one append, so lines of concurrent
// writers do not interleave. EFileError when the file cannot be opened or written.
void appendToFile(const std::filesystem::path& fileName, std::string_view text, bool newLine);

// Reads a whole file as bytes. A name beginning with "file:" (any case) has that prefix removed and
// its run of slashes reduced to the one that makes the path absolute. A missing file gives false and
// the content `File "name" not found`; any other read error gives false and the error message.
bool ReadFile(std::string_view nameOrUrl, std::string& content);

// Whether `name` matches `mask` ("*" any run, "?" one character; case-sensitive). The mask "*.*"
// and an empty mask match every name, as they do on the systems the masks come from.
bool matchesMask(std::string_view name, std::string_view mask);

// Appends every file (anything that is not a folder) of `folder` whose name matches `mask`, as folder
// path + name, in name order; then with `recursive` the files of each subfolder in name order. Every
// folder is visited once, so symbolic links cannot lead into loops. An empty `folder` means the
// program folder. A folder that cannot be listed contributes nothing. Returns how many were appended.
int findFiles(std::vector<std::filesystem::path>& list, std::string_view mask,
              const std::filesystem::path& folder, bool recursive);

} // namespace ordexa
