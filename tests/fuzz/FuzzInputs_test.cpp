// The inputs kept for the fuzz targets, fed once more to their readers in the ordinary build (and
// under the sanitizers in CI): an input that once crashed a reader must never crash it again.
#include "FuzzEntries.h"

#include "formats/FormatRegistry.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace ordexa::fuzz {
namespace {

namespace fs = std::filesystem;

TEST(FuzzInputs, EveryTargetNamesAReaderAndSurvivesItsKeptInputs) {
    setUp();
    const auto list = targets(ORDEXA_FUZZ_PAIRS);
    ASSERT_FALSE(list.empty());
    int inputs = 0;
    for (const auto& [target, reader] : list) {
        SCOPED_TRACE(target);
        EXPECT_TRUE(knows(reader)) << "no reader \"" << reader << "\"";
        for (const char* kind : {"seeds", "regressions"}) {
            const fs::path folder = test::sourceTree() / "tests" / "fuzz" / kind / target;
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

// A format the registry reads is a reader of outside bytes: adding one to the table without a target
// fails here.
TEST(FuzzInputs, EveryFormatTheRegistryReadsHasATarget) {
    std::vector<std::string> named;
    for (const auto& [target, reader] : targets(ORDEXA_FUZZ_PAIRS))
        named.push_back(reader);
    const FormatRegistry registry;
    for (const FileFormat& format : registry.formats()) {
        if (format.read) {
            EXPECT_NE(std::find(named.begin(), named.end(), format.name), named.end())
                << "no fuzz target reads \"" << format.name << "\" (tests/fuzz/Targets.cmake)";
        }
    }
}

} // namespace
} // namespace ordexa::fuzz
