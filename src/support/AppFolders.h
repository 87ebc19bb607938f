#pragma once
// Where the program finds itself and keeps its files.
//
//   ExeDir     the folder of the running executable (from /proc/self/exe)
//   ConfigDir  $XDG_CONFIG_HOME, else ~/.config, followed by "Brindle/Ordexa/": the settings file,
//              the side files (CustomCurves.ini, recent.ini, ...) and the instrument logs
//   CommonDir  $XDG_DATA_HOME, else ~/.local/share, followed by "Brindle/Ordexa/": temporary side
//              files and the debug log
// A folder that cannot be resolved (no usable XDG variable and no HOME) falls back to ExeDir.
//
// Folder values end with a separator: every path here is stored with a trailing "/" (its
// filename() is empty), so that its text ends with the separator and `folder / "name"` still
// gives the file inside it. The working folder of the process is never changed; side-file names
// are made absolute against ConfigDir with configFile() instead.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ordexa {

// The parts of the environment that decide the folders; tests fill it in by hand.
struct FolderEnvironment {
    std::filesystem::path exeDir;
    std::optional<std::string> home;
    std::optional<std::string> xdgConfigHome;
    std::optional<std::string> xdgDataHome;
};

struct AppFolders {
    std::filesystem::path exeDir;
    std::filesystem::path configDir;
    std::filesystem::path commonDir;
    // False when the folder fell back to exeDir.
    bool configResolved = false;
    bool commonResolved = false;
};

// The folder with a trailing separator (an empty path stays empty).
std::filesystem::path withTrailingSeparator(const std::filesystem::path& folder);

// The environment of this process: exeDir from /proc/self/exe, the variables from getenv.
FolderEnvironment currentFolderEnvironment();
// The running executable's full path ("" if /proc/self/exe cannot be read).
std::filesystem::path executablePath();

// Pure: the folders for an environment. An XDG variable counts only when it is an absolute path
// (relative values are invalid and ignored); HOME only when it is an absolute path.
AppFolders resolveAppFolders(const FolderEnvironment& env);

// The folders in use. Before start-up sets them, ConfigDir and CommonDir equal ExeDir.
const std::filesystem::path& ExeDir();
const std::filesystem::path& ConfigDir();
const std::filesystem::path& CommonDir();
// The folder of the debug log: CommonDir once it is resolved, ExeDir before.
const std::filesystem::path& LogDir();
const AppFolders& appFolders();
void setAppFolders(const AppFolders& folders);

// Creates ConfigDir and CommonDir with all missing parents. Failures are not reported here: a
// later write into the folder fails with its own message naming the file.
void createAppFolders(const AppFolders& folders);

// A side file of the settings folder, e.g. configFile("recent.ini").
std::filesystem::path configFile(std::string_view name);
// A file of the per-user data folder, e.g. commonFile("temp.url").
std::filesystem::path commonFile(std::string_view name);

} // namespace ordexa
