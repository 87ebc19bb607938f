#pragma once
// What the readers of foreign spectrum files share: the import options, the normalisation of counts,
// the core level of a new region and the leading numbers of a text line.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ordexa {

class TXPSRegion;
class TWave;
class TExperimentFolder;
class TExperimentItem;

// A new document filled by `fill` from the file, as an item of the tree.
std::unique_ptr<TExperimentItem> readIntoDocument(const std::filesystem::path& fileName,
                                                  void (*fill)(TExperimentFolder&, const std::filesystem::path&));

// The window's "Convert to binding (*.xml,*.xy)" option, kept as [Ordexa] ConvertToBinding (off by
// default).
bool convertToBindingOnImport();
// Converts the region to binding energy when the option is on and its excitation energy is known.
void convertToBindingIfAsked(TXPSRegion& region);

// Divides the region's Y (and nothing else) by `divisor`. A divisor of 0 or one that is not finite
// would turn the counts into Inf or NaN: Y is left as it is, a first note says why, and the result
// is false.
bool divideCounts(TXPSRegion& region, double divisor, std::string_view what);

// The region's core level from its title and the cross-section and asymmetry of that level at its
// excitation energy.
void setCoreLevelFromTitle(TXPSRegion& region);

// The numbers at the front of a line, up to the first run of characters that is not a number.
std::vector<double> leadingNumbers(std::string_view line);

// The file name with its extension, the title of what a file becomes.
std::string fileTitle(const std::filesystem::path& fileName);

// A calendar date as foreign files write it: "yyyy-M-d", "M/d/yyyy" or "d.M.yyyy" (the separator
// tells which), days since 1899-12-30; false when the text is not such a date.
bool parseForeignDate(std::string_view text, double& date);
// A time of day "h:mm" or "h:mm:ss" (seconds may carry a fraction), with an optional "AM"/"PM", as a
// fraction of a day; false when the text is not such a time.
bool parseForeignTime(std::string_view text, double& time);
// A date, a blank and a time of day; false when either part is not one.
bool parseForeignDateTime(std::string_view text, double& dateTime);

// A number in the notes the readers write: the general format with five significant digits.
std::string g5(double value);

} // namespace ordexa
