#pragma once
// Values of plug-in parameters as the program holds them: the default values of a description, the
// names of the parameter types and directions, and their text for the plug-in browser.
#include <cstdint>
#include <string>
#include <variant>

namespace ordexa {

// The 2-D wave type of plug-in values: the size of the record it refers to, or no record.
struct TWave2DVariant {
    bool hasRecord = false;
    std::int32_t xLen = 0;
    std::int32_t yLen = 0;
};

// Empty (no value), a signed or unsigned integer, a real, a boolean, a text or a 2-D wave.
using TPluginValue =
    std::variant<std::monostate, long long, unsigned long long, double, bool, std::string, TWave2DVariant>;

// The type's name: "Wave2d" for the 2-D wave type, the standard name otherwise ("Double", ...).
std::string VarTypeToString(std::uint16_t varType);
// "IN", "OUT", "IN+OUT" or "".
std::string FlagsToString(std::uint8_t flags);
// The value behind a plug-in's default-value pointer; empty for a null pointer or an unknown type.
// Texts are read up to their NUL or 64 KiB, whichever comes first.
TPluginValue getPrmValue(const void* pointer, std::uint16_t varType);
// "" when empty; reals in the general format; "True"/"False"; "Wave2D[100x50]" or "Wave2D[NULL]".
std::string pluginValueText(const TPluginValue& value);

// A C text read safely: "" for null, at most maxLength bytes.
std::string pluginText(const char* text, std::size_t maxLength = 65536);

} // namespace ordexa
