#include "ui/logic/ChoiceLine.h"

#include "support/NumberText.h"

namespace ordexa {

namespace {

// The text up to the first ";" (all of it without one); `text` keeps what follows that ";".
std::string_view cutField(std::string_view& text) {
    const std::size_t semicolon = text.find(';');
    const std::string_view field = text.substr(0, semicolon);
    text = semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon + 1);
    return field;
}

} // namespace

ChoiceLine parseChoiceLine(std::string_view line) {
    ChoiceLine out;
    if (!line.empty() && line.front() >= '0' && line.front() <= '9') {
        const std::string_view index = cutField(line);
        if (!tryParseInt(index, out.imageIndex))
            out.imageIndex = -1;
    }
    out.caption = cutField(line);
    out.hint = cutField(line);
    out.extra = line;
    return out;
}

} // namespace ordexa
