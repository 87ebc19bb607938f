/*
 * Works out the program's folders from the environment and holds the ones in use in a single
 * lazily built State. resolveAppFolders is pure and takes a FolderEnvironment, normally from
 * currentFolderEnvironment. setAppFolders installs the result, adds trailing separators and picks
 * the log folder. Until it runs, every folder is the executable's folder. The accessors and
 * configFile/commonFile read that state.
 */
#include "support/AppFolders.h"

#include <cstdlib>
#include <system_error>

namespace ordexa {

namespace {

constexpr std::string_view appSubfolder = "Brindle/Ordexa/";

std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (!value)
        return std::nullopt;
    return std::string(value);
}

bool usableBase(const std::optional<std::string>& value) {
    // Empty or relative values are rejected, so for example XDG_CONFIG_HOME="cfg" falls through to
    // HOME.
    return value && !value->empty() && std::filesystem::path(*value).is_absolute();
}

std::optional<std::filesystem::path> userFolder(const std::optional<std::string>& xdg,
                                                const std::optional<std::string>& home,
                                                std::string_view homeRelative) {
    // With XDG_CONFIG_HOME=/x this gives /x/Brindle/Ordexa/; with only HOME=/h it gives
    // /h/.config/Brindle/Ordexa/.
    if (usableBase(xdg))
        return withTrailingSeparator(*xdg) / appSubfolder;
    if (usableBase(home))
        return withTrailingSeparator(*home) / homeRelative / appSubfolder;
    return std::nullopt;
}

struct State {
    AppFolders folders;
    std::filesystem::path logDir;
};

State initialState() {
    State state;
    // If /proc/self/exe cannot be read, the path and its parent are empty, so all three folders
    // stay empty.
    state.folders.exeDir = withTrailingSeparator(executablePath().parent_path());
    state.folders.configDir = state.folders.exeDir;
    state.folders.commonDir = state.folders.exeDir;
    state.logDir = state.folders.exeDir;
    return state;
}

State& state() {
    // A function-local static, built once on the first call by any accessor or by setAppFolders.
    static State instance = initialState();
    return instance;
}

} // namespace

std::filesystem::path withTrailingSeparator(const std::filesystem::path& folder) {
    // A path such as /a/ has no filename and comes back unchanged, so calling this twice adds no
    // second separator; /a becomes /a/.
    if (folder.empty() || !folder.has_filename())
        return folder;
    std::filesystem::path result = folder;
    result += "/";
    return result;
}

std::filesystem::path executablePath() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    // A read failure gives an empty path instead of an error.
    return ec ? std::filesystem::path() : path;
}

FolderEnvironment currentFolderEnvironment() {
    FolderEnvironment env;
    env.exeDir = withTrailingSeparator(executablePath().parent_path());
    env.home = environmentValue("HOME");
    env.xdgConfigHome = environmentValue("XDG_CONFIG_HOME");
    env.xdgDataHome = environmentValue("XDG_DATA_HOME");
    return env;
}

AppFolders resolveAppFolders(const FolderEnvironment& env) {
    AppFolders folders;
    folders.exeDir = withTrailingSeparator(env.exeDir);
    const auto config = userFolder(env.xdgConfigHome, env.home, ".config");
    const auto common = userFolder(env.xdgDataHome, env.home, ".local/share");
    folders.configResolved = config.has_value();
    folders.commonResolved = common.has_value();
    folders.configDir = config ? *config : folders.exeDir;
    folders.commonDir = common ? *common : folders.exeDir;
    return folders;
}

const std::filesystem::path& ExeDir() {
    return state().folders.exeDir;
}
const std::filesystem::path& ConfigDir() {
    return state().folders.configDir;
}
const std::filesystem::path& CommonDir() {
    return state().folders.commonDir;
}
const std::filesystem::path& LogDir() {
    return state().logDir;
}
const AppFolders& appFolders() {
    return state().folders;
}

void setAppFolders(const AppFolders& folders) {
    State& s = state();
    s.folders = folders;
    s.folders.exeDir = withTrailingSeparator(folders.exeDir);
    s.folders.configDir = withTrailingSeparator(folders.configDir);
    s.folders.commonDir = withTrailingSeparator(folders.commonDir);
    // Logs go to CommonDir only when that folder was resolved from the environment, otherwise to
    // ExeDir.
    s.logDir = folders.commonResolved ? s.folders.commonDir : s.folders.exeDir;
}

void createAppFolders(const AppFolders& folders) {
    std::error_code ec;
    // Errors are swallowed through ec, and the second folder is still tried when the first fails.
    std::filesystem::create_directories(folders.configDir, ec);
    std::filesystem::create_directories(folders.commonDir, ec);
}

std::filesystem::path configFile(std::string_view name) {
    // The folder ends with a separator, so /h/.config/Brindle/Ordexa/ and "recent.ini" give
    // /h/.config/Brindle/Ordexa/recent.ini.
    return ConfigDir() / name;
}
std::filesystem::path commonFile(std::string_view name) {
    return CommonDir() / name;
}

} // namespace ordexa
