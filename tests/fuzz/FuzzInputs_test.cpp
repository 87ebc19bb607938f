// The inputs kept for the fuzz targets, fed once more to their readers in the ordinary build (and
// under the sanitizers in CI): an input that once crashed a reader must never crash it again.
#include "FuzzEntries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace ordexa::fuzz {
namespace {

namespace fs = std::filesystem;

// "target=reader|target=reader|..." from Targets.cmake.
std::vector<std::pair<std::string, std::string>> targets() {
    std::vector<std::pair<std::string, std::string>> result;
    const std::string all = ORDEXA_FUZZ_PAIRS;
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('|', start);
        if (end == std::string::npos)
            end = all.size();
        const std::string pair = all.substr(start, end - start);
        const std::size_t eq = pair.find('=');
        result.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
        start = end + 1;
    }
    return result;
}

TEST(FuzzInputs, EveryTargetNamesAReaderAndSurvivesItsKeptInputs) {
    setUp();
    const auto list = targets();
    ASSERT_FALSE(list.empty());
    int inputs = 0;
    for (const auto& [target, reader] : list) {
        SCOPED_TRACE(target);
        EXPECT_TRUE(knows(reader)) << "no reader \"" << reader << "\"";
        for (const char* kind : {"seeds", "regressions"}) {
            const fs::path folder = fs::path(ORDEXA_FUZZ_DIR) / kind / target;
            if (!fs::is_directory(folder))
                continue;
            for (const auto& file : fs::directory_iterator(folder)) {
                SCOPED_TRACE(file.path().string());
                std::ifstream in(file.path(), std::ios::binary);
                const std::string bytes{std::istreambuf_iterator<char>(in), {}};
                feed(reader, bytes);
                ++inputs;
            }
        }
    }
    EXPECT_GT(inputs, 0);
}

} // namespace
} // namespace ordexa::fuzz
