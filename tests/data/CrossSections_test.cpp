/*
 * Checks how cross-section tables are found and read. The folder comes from the Quant/CrossPath
 * setting, and loadCrossWaves reads one element's file into a cross-section wave and an asymmetry
 * wave that share the same energies. findCross interpolates both waves at one energy. SetUp points
 * the setting at the fixture folder inside each test's own settings scope.
 */
#include "data/CrossSections.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/AppFolders.h"
#include "support/Config.h"
#include "support/TextLines.h"

#include "SettingsScope.h"
#include "TestPaths.h"

namespace ordexa {
namespace {

namespace fs = std::filesystem;

class CrossSectionsTest : public testing::Test {
protected:
    void SetUp() override {
        // The folder without its trailing separator: one is appended.
        setDefault("Quant", "CrossPath", std::string(test::fixtures()) + "/cross");
    }
    // Must stay before dir_, because members are built in declaration order and dir_ is read from
    // settings_.
    test::SettingsScope settings_{"cross"};
    const fs::path dir_ = settings_.folder();
};

TEST_F(CrossSectionsTest, LoadsEnergyCrossSectionAndAsymmetryColumns) {
    EXPECT_EQ(crossSectionFolder().string(), std::string(test::fixtures()) + "/cross/");
    std::unique_ptr<TWave> cross;
    std::unique_ptr<TWave> asym;
    ASSERT_TRUE(loadCrossWaves("Au", cross, asym));
    ASSERT_TRUE(cross && asym);
    // Header lines, "bad" and "600,5" are skipped; a line with two numbers has asymmetry 0, and so
    // has one whose fifth token is not a number.
    EXPECT_EQ(cross->X, (std::vector<double>{100, 200, 300, 400, 700}));
    EXPECT_EQ(cross->Y, (std::vector<double>{1, 2, 3, 4, 7}));
    EXPECT_EQ(asym->X, cross->X);
    EXPECT_EQ(asym->Y, (std::vector<double>{0.5, 1.5, 0, 0, -0.25}));
}

TEST_F(CrossSectionsTest, FindCrossInterpolatesBothTables) {
    double cross = -1;
    double asym = -1;
    // At 150, halfway between 100 and 200, the cross section goes from 1 to 2, giving 1.5, and the
    // asymmetry from 0.5 to 1.5, giving 1.0. At 250 the pairs 2,3 and 1.5,0 give 2.5 and 0.75.
    ASSERT_TRUE(findCross("Au", 150, cross, asym));
    EXPECT_DOUBLE_EQ(cross, 1.5);
    EXPECT_DOUBLE_EQ(asym, 1.0);
    ASSERT_TRUE(findCross("Au", 250, cross, asym));
    EXPECT_DOUBLE_EQ(cross, 2.5);
    EXPECT_DOUBLE_EQ(asym, 0.75); // towards the two-number line's 0
}

TEST_F(CrossSectionsTest, AMissingTableOrAPathInsteadOfANameFindsNothing) {
    std::unique_ptr<TWave> cross = std::make_unique<TWave>();
    std::unique_ptr<TWave> asym = std::make_unique<TWave>();
    // A failed load also resets both waves that were passed in holding objects.
    EXPECT_FALSE(loadCrossWaves("Xx", cross, asym));
    EXPECT_FALSE(cross || asym);
    for (const char* name : {"", "..", "../cross/Au", "cross/Au", "..\\Au"})
        EXPECT_FALSE(loadCrossWaves(name, cross, asym)) << name;
    double c = 7;
    double a = 8;
    EXPECT_FALSE(findCross("Xx", 100, c, a));
    EXPECT_EQ(c, 7);
    EXPECT_EQ(a, 8);
}

TEST_F(CrossSectionsTest, TheDefaultFolderIsBesideTheExecutable) {
    // Once the scope's folder holds a defaults.ini with no CrossPath key, the folder beside the
    // executable is used, with its trailing separator, not the one set in SetUp.
    writeFileAtomic(dir_ / "defaults.ini", "[Quant]\r\nAngle=45\r\n");
    EXPECT_EQ(crossSectionFolder(), ExeDir() / "Cross Sections/");
    EXPECT_EQ(crossSectionFolder().string().back(), '/');
}

} // namespace
} // namespace ordexa
