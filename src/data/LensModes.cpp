#include "data/LensModes.h"

#include <array>

#include "support/NumberText.h"

namespace ordexa {

namespace {

constexpr std::array<const char*, lensModeCount> lensModeNames = {
    "MediumArea:3.5kV",
    "LargeArea:3.5kV",
    "HighMagnification:3.5kV",
    "MediumMagnification:3.5kV",
    "HighPointTransmission:3.5kV",
    "MediumPointTransmission:3.5kV",
    "MediumArea:1.5kV",
    "LargeArea:1.5kV",
    "HighMagnification:1.5kV",
    "MediumMagnification:1.5kV",
    "HighPointTransmission:1.5kV",
    "MediumPointTransmission:1.5kV",
    "MediumArea:400V",
    "LargeArea:400V",
    "HighMagnification:400V",
    "MediumMagnification:400V",
    "HighPointTransmission:400V",
    "MediumPointTransmission:400V",
    "MediumArea:40V",
    "LargeArea:40V",
    "HighMagnification:40V",
    "MediumMagnification:40V",
    "HighPointTransmission:40V",
    "MediumPointTransmission:40V",
};

} // namespace

std::string lensModeName(int index) {
    if (index < 0 || index >= lensModeCount)
        return {};
    return lensModeNames[std::size_t(index)];
}

std::string lensModeFromText(std::string_view text) {
    // The number is read as every integer value of a document is read.
    int index = -1;
    if (tryParseInt(text, index) && index >= 0 && index < lensModeCount)
        return lensModeName(index);
    return std::string(text);
}

} // namespace ordexa
