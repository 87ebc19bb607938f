// The files a LEED set's patterns name: in pattern order, the found ones sorted within a wildcard,
// relative patterns taken from the experiment's folder, and what a pattern names that is not there
// listed as not found (calcFiles keeps the found ones only).
#include "data/ExperimentFolder.h"
#include "data/ExperimentLEED.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <fstream>

namespace ordexa {
namespace {

TEST(ExperimentLEED, PatternsNameFoundAndMissingFilesInTheirOrder) {
    test::TempFolder dir("leed-files");
    std::filesystem::create_directories(dir.path() / "leed");
    for (const char* name : {"img2.png", "img10.png", "other.png"})
        std::ofstream(dir.path() / "leed" / name) << "x";
    TExperimentFile doc;
    doc.fileName = dir.path() / "day.exp";
    auto* leed = static_cast<TExperimentLEED*>(doc.addChild(std::make_unique<TExperimentLEED>()));
    leed->pathPrefix = "leed\\";
    leed->fileNames = {"spot_1.bmp", "img*.png", "none*.png", "", "other.png"};

    const std::vector<TLeedFile> files = leed->resolveFiles();
    const std::string folder = (dir.path() / "leed").string() + "/";
    ASSERT_EQ(files.size(), 5u);
    const std::pair<std::string, bool> expected[] = {
        {folder + "spot_1.bmp", false}, {folder + "img10.png", true}, {folder + "img2.png", true},
        {folder + "none*.png", false},  {folder + "other.png", true},
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i].path, expected[i].first) << i;
        EXPECT_EQ(files[i].found, expected[i].second) << i;
    }
    EXPECT_EQ(leed->calcFiles(), (StringList{folder + "img10.png", folder + "img2.png", folder + "other.png"}));

    // A full path (as "Convert to found filenames with full path" writes it) is itself, not taken
    // from the experiment's folder; the old form's leading backslash is.
    test::TempFolder elsewhere("leed-elsewhere");
    std::ofstream(elsewhere.path() / "far.png") << "x";
    leed->pathPrefix.clear();
    leed->fileNames = {(elsewhere.path() / "far.png").string(), "\\leed\\img2.png", "leed/img2.png"};
    const std::vector<TLeedFile> moved = leed->resolveFiles();
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_EQ(moved[0].path, (elsewhere.path() / "far.png").string());
    EXPECT_TRUE(moved[0].found);
    EXPECT_EQ(moved[1].path, folder + "img2.png");
    EXPECT_TRUE(moved[1].found);
    EXPECT_TRUE(moved[2].found);
}

} // namespace
} // namespace ordexa
