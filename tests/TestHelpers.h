#pragma once
// Small helpers shared by the test suites.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ordexa::test {

// A fresh, uniquely named folder under the system's temporary folder, removed with everything in it
// when the object goes.
class TempFolder {
public:
    explicit TempFolder(std::string_view tag = "test") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("ordexa-" + std::string(tag) + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder from " + pattern);
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace ordexa::test
