/*
 * Builds the list of plug-in folders from the resolved application folders and searches them for
 * plug-in libraries. pluginFolders fixes the order of both searches, with the installed folder
 * first. findPluginFiles collects the .so files folder by folder. findPluginFile returns the first
 * match, so a file in the installed folder wins over one of the same name in the user's folder.
 * File system errors skip an entry or a folder instead of throwing.
 */
#include "plugins/PluginFolders.h"

#include "support/AppFolders.h"

#include <algorithm>
#include <system_error>

namespace ordexa {

std::vector<std::filesystem::path> pluginFolders(const AppFolders& folders) {
    std::vector<std::filesystem::path> result;
    // An empty or relative exeDir is skipped; /opt/x/bin gives /opt/x/lib/ordexa/plugins once
    // lexically_normal folds the "..".
    if (!folders.exeDir.empty() && folders.exeDir.is_absolute())
        result.push_back((folders.exeDir / ".." / "lib" / "ordexa" / "plugins").lexically_normal());
    if (folders.commonResolved && folders.commonDir.is_absolute())
        result.push_back((folders.commonDir / "plugins").lexically_normal());
    return result;
}

std::vector<std::filesystem::path> pluginFolders() {
    return pluginFolders(resolveAppFolders(currentFolderEnvironment()));
}

std::vector<std::filesystem::path> findPluginFiles(const std::vector<std::filesystem::path>& folders) {
    std::vector<std::filesystem::path> files;
    for (const auto& folder : folders) {
        std::vector<std::filesystem::path> here;
        std::error_code ec;
        // The error_code overloads keep a missing or unreadable folder from throwing; an error
        // ends that folder's listing but keeps the files already gathered.
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code typeError;
            // A failed type check counts as not a regular file; the check follows symlinks, so a
            // link to a regular .so file is listed.
            if (it->path().extension() == ".so" && it->is_regular_file(typeError))
                here.push_back(it->path());
        }
        // Sorting happens within each folder only, so the installed folder's files still come
        // before the user's.
        std::sort(here.begin(), here.end());
        files.insert(files.end(), here.begin(), here.end());
    }
    return files;
}

std::optional<std::filesystem::path> findPluginFile(const std::vector<std::filesystem::path>& folders,
                                                    std::string_view fileName) {
    for (const auto& folder : folders) {
        const auto candidate = folder / fileName;
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec))
            return candidate;
    }
    return std::nullopt;
}

} // namespace ordexa
