// The suites find the fixtures and the built programs from the build tree they sit in.
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ordexa::test {
namespace {

namespace fs = std::filesystem;

TEST(TestPathsTest, NamesWhatTheTestsUse) {
    EXPECT_TRUE(fs::is_directory(fs::path(fixtures()) / "regions"));
    EXPECT_TRUE(fs::is_regular_file(sourceTree() / "tests" / "TestPaths.h"));
    EXPECT_TRUE(fs::is_regular_file(buildTree() / "CMakeCache.txt"));
}

TEST(TestPathsTest, AFolderWithoutABuildTreeNamesNoSourceTree) {
    EXPECT_TRUE(detail::sourceTreeOf("/nonexistent-ordexa-build").empty());
}

} // namespace
} // namespace ordexa::test
