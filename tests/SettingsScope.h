#pragma once
// Points the settings accessors at "defaults.ini" in a temporary folder for the lifetime of the
// object, and back to the previous file afterwards.
#include "TestHelpers.h"
#include "support/Config.h"

namespace ordexa::test {

class SettingsScope {
public:
    explicit SettingsScope(std::string_view tag = "settings") : folder_(tag), previous_(settingsFile()) {
        setSettingsFile(file());
    }
    ~SettingsScope() { setSettingsFile(previous_); }
    SettingsScope(const SettingsScope&) = delete;
    SettingsScope& operator=(const SettingsScope&) = delete;

    const std::filesystem::path& folder() const { return folder_.path(); }
    std::filesystem::path file() const { return folder_ / "defaults.ini"; }

private:
    TempFolder folder_;
    std::filesystem::path previous_;
};

} // namespace ordexa::test
