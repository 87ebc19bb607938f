#pragma once
// The settings store: one sectioned key=value file, "defaults.ini" in ConfigDir once start-up has
// run (before that, the executable's base name with ".ini" in ExeDir).
//
// Every call opens the file, does one read or one write and closes it again: there is no cache,
// so a value written is seen by the next read from anywhere, and the file may be edited by hand
// between calls. One process-wide mutex serialises the calls (the acquisition worker reads limits
// while the GUI thread writes options), and every write replaces the file atomically, so a read
// never sees a half-written file.
//
// Readers are typed by their default: the stored text is converted to the default's type, and
// the default itself comes back when the key is absent or its text does not convert. A missing or
// unreadable settings file yields the defaults.
#include <charconv>
#include <concepts>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace ordexa {

// The settings file in use, and the setter start-up (and tests) use to change it.
std::filesystem::path settingsFile();
void setSettingsFile(const std::filesystem::path& path);

std::string getDefault(std::string_view section, std::string_view key, const std::string& defaultValue);
std::string getDefault(std::string_view section, std::string_view key, const char* defaultValue);
std::string getDefault(std::string_view section, std::string_view key, std::string_view defaultValue);
// "true", "t", "false", "f" in any case, or a number (non-zero is true).
bool getDefault(std::string_view section, std::string_view key, bool defaultValue);
int getDefault(std::string_view section, std::string_view key, int defaultValue);
long long getDefault(std::string_view section, std::string_view key, long long defaultValue);
// "." is the decimal separator; "1,5" does not convert and yields the default.
double getDefault(std::string_view section, std::string_view key, double defaultValue);

// Other integer types: one no wider than 32 bits counts as a 32-bit integer, a wider one as a
// 64-bit integer; a value that does not fit the caller's type yields the default.
template <std::integral T>
requires(!std::same_as<T, bool> && !std::same_as<T, int> && !std::same_as<T, long long>) T
    getDefault(std::string_view section, std::string_view key, T defaultValue) {
    using Wide = std::conditional_t<(sizeof(T) < sizeof(long long)), int, long long>;
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(int)) {
        const long long value = getDefault(section, key, static_cast<long long>(defaultValue));
        return std::in_range<T>(value) ? static_cast<T>(value) : defaultValue;
    } else {
        const Wide value = getDefault(section, key, static_cast<Wide>(defaultValue));
        return std::in_range<T>(value) ? static_cast<T>(value) : defaultValue;
    }
}

double getDefaultDouble(std::string_view section, std::string_view key, double defaultValue);
int getDefaultInteger(std::string_view section, std::string_view key, int defaultValue);

// Writes the value's text: booleans as "true"/"false", reals in the general format with 15
// digits. A failed write throws EFileError naming the settings file; the file then keeps its old
// content. A name or value with a line break is refused with ERangeError.
void setDefault(std::string_view section, std::string_view key, std::string_view value);
void setDefault(std::string_view section, std::string_view key, const std::string& value);
void setDefault(std::string_view section, std::string_view key, const char* value);
void setDefault(std::string_view section, std::string_view key, bool value);
void setDefault(std::string_view section, std::string_view key, int value);
void setDefault(std::string_view section, std::string_view key, long long value);
void setDefault(std::string_view section, std::string_view key, double value);

template <std::integral T>
requires(!std::same_as<T, bool> && !std::same_as<T, int> &&
         !std::same_as<T, long long>) void setDefault(std::string_view section, std::string_view key,
                                                      T value) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(long long)) {
        char text[24];
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        setDefault(section, key, std::string_view(text, static_cast<std::size_t>(end - text)));
    } else
        setDefault(section, key, static_cast<long long>(value));
}

} // namespace ordexa
