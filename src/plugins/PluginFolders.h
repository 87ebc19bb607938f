#pragma once
// Where plug-ins are found: two fixed absolute folders, the installed one beside the program
// (lib/ordexa/plugins next to its bin folder) and the user's own in the per-user data folder
// (Brindle/Ordexa/plugins). Never the working folder, never a search through sub-folders.
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace ordexa {

struct AppFolders;

// The plug-in folders for these application folders: the installed one, then the user's one
// (only when the per-user data folder could be resolved).
std::vector<std::filesystem::path> pluginFolders(const AppFolders& folders);
// The same for this process's environment.
std::vector<std::filesystem::path> pluginFolders();

// Every "*.so" file directly in the folders, folder by folder, sorted by name within each.
std::vector<std::filesystem::path> findPluginFiles(const std::vector<std::filesystem::path>& folders);
// The first folder's file of that name, if any.
std::optional<std::filesystem::path> findPluginFile(const std::vector<std::filesystem::path>& folders,
                                                    std::string_view fileName);

} // namespace ordexa
