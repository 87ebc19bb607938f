#include "ui/logic/InstanceMessage.h"

#include "support/TextUtils.h"

#include <algorithm>

namespace ordexa {

namespace {
bool hasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}
} // namespace

std::string openMacro(const std::filesystem::path& absolutePath) {
    const std::string text = absolutePath.string();
    if (!absolutePath.is_absolute() || hasControlCharacter(text))
        return {};
    return "open(\"" + text + "\")";
}

std::optional<OpenRequest> parseOpenMacro(std::string_view line) {
    const std::size_t wordEnd = line.find_first_of("()\" ");
    if (wordEnd == std::string_view::npos || !sameTextAscii(line.substr(0, wordEnd), "open"))
        return std::nullopt;
    std::string_view rest = line.substr(wordEnd);
    // Exactly ("path"): the path runs from the first quote to the closing quote before the final
    // parenthesis, so a quote inside a file name does not cut it short.
    if (rest.size() < 4 || rest.substr(0, 2) != "(\"" || rest.substr(rest.size() - 2) != "\")")
        return std::nullopt;
    const std::string_view path = rest.substr(2, rest.size() - 4);
    if (path.empty() || path.front() != '/' || hasControlCharacter(path))
        return std::nullopt;
    OpenRequest request;
    request.path = std::filesystem::path(std::string(path));
    request.filterIndex = asciiLower(request.path.extension().string()) == ".cls" ? 10 : 0;
    return request;
}

} // namespace ordexa
