#include "support/Config.h"

#include <mutex>
#include <optional>

#include "support/AppFolders.h"
#include "support/Errors.h"
#include "support/IniFile.h"
#include "support/NumberText.h"

namespace ordexa {

namespace {

std::mutex& settingsMutex() {
    static std::mutex mutex;
    return mutex;
}

// Guarded by settingsMutex. Empty until start-up or a test sets it.
std::filesystem::path& settingsPathSlot() {
    static std::filesystem::path path;
    return path;
}

std::filesystem::path defaultSettingsFile() {
    const auto exe = executablePath();
    std::string base = exe.stem().string();
    if (base.empty())
        base = "ordexa";
    return ExeDir() / (base + ".ini");
}

std::filesystem::path currentPathLocked() {
    auto& path = settingsPathSlot();
    if (path.empty())
        path = defaultSettingsFile();
    return path;
}

// One open-read-close of the settings file. A file that is missing or cannot be read gives
// nothing, so the caller's default is used.
std::optional<std::string> readSetting(std::string_view section, std::string_view key) {
    std::lock_guard<std::mutex> guard(settingsMutex());
    try {
        return IniFile(currentPathLocked()).find(section, key);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

std::filesystem::path settingsFile() {
    std::lock_guard<std::mutex> guard(settingsMutex());
    return currentPathLocked();
}

void setSettingsFile(const std::filesystem::path& path) {
    std::lock_guard<std::mutex> guard(settingsMutex());
    settingsPathSlot() = path;
}

std::string getDefault(std::string_view section, std::string_view key, std::string_view defaultValue) {
    auto value = readSetting(section, key);
    return value ? std::move(*value) : std::string(defaultValue);
}

std::string getDefault(std::string_view section, std::string_view key, const std::string& defaultValue) {
    return getDefault(section, key, std::string_view(defaultValue));
}

std::string getDefault(std::string_view section, std::string_view key, const char* defaultValue) {
    return getDefault(section, key, std::string_view(defaultValue ? defaultValue : ""));
}

bool getDefault(std::string_view section, std::string_view key, bool defaultValue) {
    bool result = defaultValue;
    const auto value = readSetting(section, key);
    if (value && tryParseBool(*value, result))
        return result;
    return defaultValue;
}

int getDefault(std::string_view section, std::string_view key, int defaultValue) {
    int result = defaultValue;
    const auto value = readSetting(section, key);
    if (value && tryParseInt(*value, result))
        return result;
    return defaultValue;
}

long long getDefault(std::string_view section, std::string_view key, long long defaultValue) {
    long long result = defaultValue;
    const auto value = readSetting(section, key);
    if (value && tryParseInt64(*value, result))
        return result;
    return defaultValue;
}

double getDefault(std::string_view section, std::string_view key, double defaultValue) {
    // The general format writes non-finite values as "NAN", "INF", "-INF"; they read back.
    double result = defaultValue;
    const auto value = readSetting(section, key);
    if (value && tryParseDoubleEx(*value, result))
        return result;
    return defaultValue;
}

double getDefaultDouble(std::string_view section, std::string_view key, double defaultValue) {
    return getDefault(section, key, defaultValue);
}

int getDefaultInteger(std::string_view section, std::string_view key, int defaultValue) {
    return getDefault(section, key, defaultValue);
}

void setDefault(std::string_view section, std::string_view key, std::string_view value) {
    std::lock_guard<std::mutex> guard(settingsMutex());
    const auto path = currentPathLocked();
    try {
        // Read, change one line, write the whole file back through a temporary file.
        IniFile ini(path);
        ini.writeString(section, key, value);
        ini.updateFile();
    } catch (const ERangeError&) {
        throw;
    } catch (const std::exception& e) {
        throw EFileError("The setting [" + std::string(section) + "] " + std::string(key) +
                         " could not be saved in the settings file \"" + path.string() + "\".\n" + e.what());
    }
}

void setDefault(std::string_view section, std::string_view key, const std::string& value) {
    setDefault(section, key, std::string_view(value));
}

void setDefault(std::string_view section, std::string_view key, const char* value) {
    setDefault(section, key, std::string_view(value ? value : ""));
}

void setDefault(std::string_view section, std::string_view key, bool value) {
    setDefault(section, key, std::string_view(formatBool(value)));
}

void setDefault(std::string_view section, std::string_view key, int value) {
    setDefault(section, key, formatInt(value));
}

void setDefault(std::string_view section, std::string_view key, long long value) {
    setDefault(section, key, formatInt(value));
}

void setDefault(std::string_view section, std::string_view key, double value) {
    setDefault(section, key, formatGeneral(value, 15));
}

} // namespace ordexa
