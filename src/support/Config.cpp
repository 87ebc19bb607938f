#include "support/Config.h"

#include <sys/stat.h>

#include "support/AppFolders.h"
#include "support/Errors.h"
#include "support/IniFile.h"
#include "support/NumberText.h"

namespace ordexa {

namespace {

std::filesystem::path defaultSettingsFile() {
    const auto exe = executablePath();
    std::string base = exe.stem().string();
    if (base.empty())
        base = "ordexa";
    return ExeDir() / (base + ".ini");
}

std::optional<std::string> readSetting(std::string_view section, std::string_view key) {
    return settingsStore().find(section, key);
}

} // namespace

// What decides whether the cached content is still the file's: a hand edit changes the size or the
// modification time, an atomic replacement (ours or an editor's) the file's identity.
struct SettingsStore::Stamp {
    bool exists = false;
    std::uintmax_t size = 0;
    std::int64_t mtimeNs = 0;
    dev_t device = 0;
    ino_t inode = 0;

    static Stamp of(const std::filesystem::path& file) {
        Stamp stamp;
        struct stat info {};
        if (::stat(file.c_str(), &info) != 0)
            return stamp;
        stamp.exists = true;
        stamp.size = std::uintmax_t(info.st_size);
        stamp.mtimeNs = std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        stamp.device = info.st_dev;
        stamp.inode = info.st_ino;
        return stamp;
    }
    bool operator==(const Stamp&) const = default;
};

SettingsStore::SettingsStore(std::filesystem::path file)
    : file_(file.empty() ? defaultSettingsFile() : std::move(file)) {}

SettingsStore::~SettingsStore() = default;

std::filesystem::path SettingsStore::file() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return file_;
}

void SettingsStore::setFile(std::filesystem::path file) {
    std::lock_guard<std::mutex> guard(mutex_);
    file_ = file.empty() ? defaultSettingsFile() : std::move(file);
    cache_.reset();
    lookup_.reset();
    stamp_.reset();
}

// Brings the cache up to date with the file. A file that exists but cannot be read raises its read
// error and leaves the cache empty, so the next call tries again.
void SettingsStore::refreshLocked() {
    const auto& path = file_;
    // Taken before the read: a change during the read shows as a different stamp next time.
    const Stamp now = Stamp::of(path);
    if (cache_ && stamp_ && *stamp_ == now)
        return;
    cache_.reset();
    lookup_.reset();
    stamp_.reset();
    ++fileReads_;
    cache_ = std::make_unique<IniFile>(path);
    lookup_ = std::make_unique<IniLookup>(*cache_);
    stamp_ = std::make_unique<Stamp>(now);
}

std::optional<std::string> SettingsStore::find(std::string_view section, std::string_view key) {
    std::lock_guard<std::mutex> guard(mutex_);
    try {
        if (holds_ == 0 || !cache_)
            refreshLocked();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return lookup_->find(section, key);
}

void SettingsStore::write(std::string_view section, std::string_view key, std::string_view value) {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto path = file_;
    try {
        // An unreadable file is not written over: that would lose what it holds.
        refreshLocked();
        IniFile changed(path, cache_->lines());
        changed.writeString(section, key, value);
        // The same text again leaves the file as it is (an exit that writes back unchanged values
        // does not rewrite the file).
        if (changed.lines() == cache_->lines() && stamp_->exists)
            return;
        changed.updateFile();
        *cache_ = std::move(changed);
        *lookup_ = IniLookup(*cache_);
        stamp_ = std::make_unique<Stamp>(Stamp::of(path));
    } catch (const ERangeError&) {
        throw;
    } catch (const std::exception& e) {
        throw EFileError("The setting [" + std::string(section) + "] " + std::string(key) +
                         " could not be saved in the settings file \"" + path.string() + "\".\n" + e.what());
    }
}

void SettingsStore::hold() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (holds_++ == 0) {
        try {
            refreshLocked();
        } catch (const std::exception&) {
            // Unreadable: every read of the hold looks again and yields the defaults.
        }
    }
}

void SettingsStore::release() {
    std::lock_guard<std::mutex> guard(mutex_);
    --holds_;
}

SettingsHold::SettingsHold() : store_(settingsStore()) {
    store_.hold();
}

SettingsHold::~SettingsHold() {
    store_.release();
}

std::uint64_t SettingsStore::fileReads() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return fileReads_;
}

SettingsStore& settingsStore() {
    return CurrentInstance<SettingsStore>::get();
}

std::filesystem::path settingsFile() {
    return settingsStore().file();
}

void setSettingsFile(const std::filesystem::path& path) {
    settingsStore().setFile(path);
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
    settingsStore().write(section, key, value);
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
