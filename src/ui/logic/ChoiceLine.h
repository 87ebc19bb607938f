#pragma once
// The choice lines of the drop-down button: "[image;]caption;hint[;extra caption]". The image index
// is there only when the line begins with a decimal digit; the fields are cut at ";" from the left
// and whatever follows the hint is the extra caption. "36;Simulation;Simulation of analyzer" is the
// analyzer choice of the Connect button.
#include <string>
#include <string_view>

namespace ordexa {

struct ChoiceLine {
    int imageIndex = -1; // -1: no image (also for an index that does not parse)
    std::string caption;
    std::string hint;
    std::string extra; // "" when the line ends with the hint
    bool operator==(const ChoiceLine&) const = default;
};

ChoiceLine parseChoiceLine(std::string_view line);

} // namespace ordexa
