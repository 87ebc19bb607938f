#pragma once
// Analyzer lens modes. Older files store the lens mode as its index in the analyzer's mode list
// instead of its name; these are the names of that list.
#include <string>
#include <string_view>

namespace ordexa {

inline constexpr int lensModeCount = 24;

// The name of lens mode `index` (0..23), or "" outside that range.
std::string lensModeName(int index);

// The stored lens-mode text as the region keeps it: an integer 0..23 becomes the name of that index;
// any other text (names, other numbers) is kept as it is.
std::string lensModeFromText(std::string_view text);

} // namespace ordexa
