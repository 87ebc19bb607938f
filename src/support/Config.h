#pragma once
// The settings store: one sectioned key=value file, "defaults.ini" in ConfigDir once the core
// context has started (before that, the executable's base name with ".ini" in ExeDir).
//
// The file is read once and kept in memory; every access checks the file's size, modification time
// and identity and reads it again when any of them changed, so a hand edit between runs (or between
// two calls) is seen at the next read. A write changes the value and replaces the whole file
// atomically before the call returns, so a value written is seen by the next read from anywhere and
// a reader of the file never sees it half-written. One mutex per store serialises the calls (the
// acquisition worker reads limits while the GUI thread writes options).
//
// Readers are typed by their default: the stored text is converted to the default's type, and
// the default itself comes back when the key is absent or its text does not convert. A missing or
// unreadable settings file yields the defaults.
#include <charconv>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "support/CurrentInstance.h"

namespace ordexa {

class IniFile;
class IniLookup;

class SettingsStore {
public:
    // An empty path stands for the file used before start-up (see above).
    explicit SettingsStore(std::filesystem::path file = {});
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    std::filesystem::path file() const;
    // Points the store at another file; the next access reads it.
    void setFile(std::filesystem::path file);

    // The stored text, blanks around it removed; nothing when the key is absent or the file is
    // missing or unreadable.
    std::optional<std::string> find(std::string_view section, std::string_view key);
    // Stores the text and writes the file through. A value equal to the stored text leaves the file
    // untouched. EFileError naming the file when it cannot be written (the file and the store then
    // keep the old content); ERangeError for a name or value that would forge other lines.
    void write(std::string_view section, std::string_view key, std::string_view value);

    // How many times the file has been read so far (the cache's misses).
    std::uint64_t fileReads() const;

    // While held (see SettingsHold), reads come from memory without looking at the file.
    void hold();
    void release();

private:
    struct Stamp;
    void refreshLocked();

    mutable std::mutex mutex_;
    std::filesystem::path file_;
    std::unique_ptr<IniFile> cache_;
    std::unique_ptr<IniLookup> lookup_; // of cache_
    std::unique_ptr<Stamp> stamp_;
    std::uint64_t fileReads_ = 0;
    int holds_ = 0;
};

// Within a hold, the current store looks at the file once, when the hold begins, and serves every
// read from memory. For operations that read the same settings thousands of times in a moment:
// every region of a document being opened reads its defaults, and a look at the file costs more than
// the read itself. Writes still go to the file at once. Holds nest.
class SettingsHold {
public:
    SettingsHold();
    ~SettingsHold();
    SettingsHold(const SettingsHold&) = delete;
    SettingsHold& operator=(const SettingsHold&) = delete;

private:
    SettingsStore& store_;
};

// The store the accessors below use: the core context's while one exists, else one for the file
// used before start-up.
SettingsStore& settingsStore();

// Makes a store the one the accessors use for the lifetime of the scope.
using SettingsStoreScope = CurrentInstance<SettingsStore>::Scope;

// The file of the current store, and the setter tests use to change it.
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
