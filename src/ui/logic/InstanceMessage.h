#pragma once
// The open command a second start of the program sends to the running one: one line per file,
// open("/absolute/path"). The command word is compared ignoring case; anything else, a line with a
// leading blank, a relative path or a path with a control character is refused.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ordexa {

struct OpenRequest {
    std::filesystem::path path;
    // The open dialog's filter index: 10 for a cluster file (".cls"), else 0 (recognised by
    // content).
    int filterIndex = 0;
};

// The line for an absolute path (no line end); empty when the path cannot be sent (relative, or
// holding a control character such as a line break).
std::string openMacro(const std::filesystem::path& absolutePath);
std::optional<OpenRequest> parseOpenMacro(std::string_view line);

} // namespace ordexa
