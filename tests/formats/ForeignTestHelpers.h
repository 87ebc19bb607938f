#pragma once
// What the tests of the foreign readers share: files opened through the format registry, settings of
// their own, and quick ways to reach the items read.
#include <gtest/gtest.h>

#include "SettingsScope.h"
#include "TestHelpers.h"

#include "data/ExperimentFolder.h"
#include "data/XPSRegion.h"
#include "formats/FormatRegistry.h"
#include "support/NumberText.h"
#include "support/TextLines.h"

#include <cstdio>

#include <filesystem>
#include <string>
#include <vector>

namespace ordexa::test {

class ForeignReaderTest : public testing::Test {
protected:
    static std::filesystem::path fixture(const std::string& relative) {
        return std::filesystem::path(test::fixtures()) / "formats" / relative;
    }
    std::filesystem::path write(const std::string& name, std::string_view bytes) {
        writeFileAtomic(dir_ / name, bytes);
        return dir_ / name;
    }
    // A copy of a fixture in the test's own folder (for readers that look beside the file).
    std::filesystem::path copyFixture(const std::string& relative, const std::string& name) {
        std::filesystem::copy_file(fixture(relative), dir_ / name);
        return dir_ / name;
    }

    SettingsScope settings_{"foreign"};
    TempFolder dir_{"foreign"};
};

inline const TXPSRegion& regionOf(const TExperimentItem* item) {
    EXPECT_NE(item, nullptr);
    EXPECT_EQ(item->kind(), ItemKind::Region);
    return static_cast<const TXPSRegion&>(*item);
}

inline std::vector<double> xs(const TXPSRegion& r) {
    return r.DispData.X;
}

inline std::vector<double> ys(const TXPSRegion& r) {
    return r.DispData.Y;
}

inline StringList titles(const TExperimentItem& parent) {
    StringList out;
    for (const auto& child : parent.children())
        out.push_back(child->Title);
    return out;
}

// The standard output of a command line; empty when it could not run.
inline std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// The Y columns of the blocks `xyconv -s` prints (the independent reader of libxy-bin), or nothing
// when it is not installed.
inline std::vector<std::vector<double>> xyconvBlocks(const std::string& type, const std::filesystem::path& file) {
    std::vector<std::vector<double>> blocks;
    if (!std::filesystem::exists("/usr/bin/xyconv"))
        return blocks;
    const std::string out = commandOutput("/usr/bin/xyconv -s -t " + type + " '" + file.string() + "' - 2>/dev/null");
    for (const std::string& line : splitLines(out)) {
        if (line.starts_with("### block"))
            blocks.emplace_back();
        else if (!blocks.empty() && !line.empty() && line[0] != '#') {
            const std::size_t tab = line.find('\t');
            double y = 0;
            if (tab != std::string::npos && tryParseDouble(line.substr(tab + 1), y))
                blocks.back().push_back(y);
        }
    }
    return blocks;
}

} // namespace ordexa::test
