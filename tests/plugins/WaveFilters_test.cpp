// The filter plug-in built in the tree against the 2-D wave's own filters (the same numbers to the
// last bit), its description, a stop from the user, and where plug-ins are looked for.
#include "support/AppFolders.h"
#include "waves/Double2DWave.h"
#include "support/Progress.h"
#include "plugins/OrdexaPlugin.h"
#include "plugins/PluginFolders.h"
#include "plugins/WaveFilters.h"

#include <gtest/gtest.h>

#include "FakeVendorLibraries.h"
#include "TestHelpers.h"

#include <bit>
#include <cmath>
#include <fstream>

namespace ordexa {
namespace {

// 37 x 23 values of an uneven surface with a few holes, on axes with non-unit steps.
TDouble2DWave surface() {
    // Both axes get an origin other than 0 and a step other than 1, so the comparison also covers
    // waves whose axes are not plain point indices.
    TDouble2DWave w(37, 23);
    w.DimInfo[0] = {-10, 0.7, "", "", false};
    w.DimInfo[1] = {3, 0.35, "", "", false};
    // The x term varies slowly, the cos of y squared swings faster as y grows, and 0.01·x·y adds a
    // tilt; at x = 0, y = 0 the value is sin 0 · cos 0 + 0 = 0.
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            w.setValue(x, y, std::sin(0.37 * x) * std::cos(0.23 * y * y) + 0.01 * x * y);
    // Holes fall at (7k mod 37, 5k mod 23): k = 0 gives (0, 0) and k = 6 gives (5, 7); since 37 is
    // prime, the 12 x positions are all different, so there are 12 distinct NaN cells.
    for (int k = 0; k < 12; ++k)
        w.setValue((k * 7) % 37, (k * 5) % 23, std::nan(""));
    return w;
}

// Compares raw bit patterns rather than values, so a NaN hole equals a NaN in the same place
// (operator== would reject any NaN) and +0 and -0 count as different.
bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i]))
            return false;
    return true;
}

// Runs 4 values of how, 3 width pairs (two of them with one width zero) and 3 operations, 36 runs
// in all, each comparing the plug-in result with the built-in one.
TEST(WaveFilters, PluginAndBuiltInFiltersAgreeToTheLastBit) {
    const TWaveFilters plugin(std::make_shared<TOrdexaPlugin>(ORDEXA_WAVES_2D_PLUGIN));
    const TWaveFilters builtIn;
    ASSERT_TRUE(plugin.usesPlugin());
    ASSERT_FALSE(builtIn.usesPlugin());
    const TDouble2DWave source = surface();
    for (int how : {0, 1, 2, 3})
        for (const auto& widths : {std::pair{1.5, 0.8}, std::pair{0.0, 1.1}, std::pair{4.2, 0.0}}) {
            // Plain variables rather than a structured binding: clang 14 cannot capture those in a lambda.
            const double xWid = widths.first, yWid = widths.second;
            // op 0 is smooth, 1 is localEqualization and 2 is highPass, all with the same widths
            // and how.
            for (int op = 0; op < 3; ++op) {
                // Fresh copies for every run, because each filter changes the wave it is given in
                // place.
                TDouble2DWave a = source, b = source;
                auto apply = [&](const TWaveFilters& f, TDouble2DWave& w) {
                    if (op == 0)
                        f.smooth(w, xWid, yWid, how);
                    else if (op == 1)
                        f.localEqualization(w, xWid, yWid, how);
                    else
                        f.highPass(w, xWid, yWid, how);
                };
                apply(plugin, a);
                apply(builtIn, b);
                EXPECT_TRUE(sameBits(a.Data, b.Data)) << "op " << op << " how " << how << " widths " << xWid << ", "
                                                      << yWid;
                // Without this check, two filters that did nothing would still agree bit for bit
                // and the test would pass.
                EXPECT_FALSE(sameBits(a.Data, source.Data)); // the filter did something
            }
        }
    // The built-in path is the 2-D wave's own smooth.
    TDouble2DWave own = source, viaFilters = source;
    // The built-in filter's smooth with how 2 must match the wave's own smooth called with false
    // as its third argument and the same widths.
    own.smooth(1.5, 0.8, false, 2);
    builtIn.smooth(viaFilters, 1.5, 0.8, 2);
    EXPECT_TRUE(sameBits(own.Data, viaFilters.Data));
}

// Both operations are looked up under the "Operation" category and must take five parameters: a
// 2-D wave, an output flag on the second, a double third and an integer fifth; the fourth is not
// checked.
TEST(WaveFilters, PluginDescribesItsTwoOperations) {
    TOrdexaPlugin plugin(ORDEXA_WAVES_2D_PLUGIN);
    EXPECT_EQ(plugin.pluginName(), "waves_2D");
    for (const char* name : {"Smooth2D", "LocalEqualization2D"}) {
        const int c = plugin.getCategoryIndex("Operation");
        const int f = plugin.getFunctionIndex(c, name);
        ASSERT_GE(f, 0) << name;
        const auto& prms = plugin.info().types[std::size_t(c)].funcs[std::size_t(f)].prms;
        ASSERT_EQ(prms.size(), 5u);
        EXPECT_EQ(VarTypeToString(prms[0].varType), "Wave2d");
        EXPECT_EQ(FlagsToString(prms[1].flags), "OUT");
        EXPECT_EQ(VarTypeToString(prms[2].varType), "Double");
        EXPECT_EQ(VarTypeToString(prms[4].varType), "Integer");
    }
}

// Answers Continue to the first two progress events and UserBreak from the third on, while
// counting every call.
class BreakingProgress : public IProgress {
public:
    int calls = 0;
    ProgressAnswer FitEvent(double) override {
        return ++calls >= 3 ? ProgressAnswer::UserBreak : ProgressAnswer::Continue;
    }
    void ProgressCaption(const std::string&) override {}
};

// A break on the third progress event must surface as EUserBreak, leave the wave bit for bit as it
// was, and end the calls, so exactly three are counted.
TEST(WaveFilters, AStopInThePluginIsAUserBreakAndKeepsTheWave) {
    const TWaveFilters plugin(std::make_shared<TOrdexaPlugin>(ORDEXA_WAVES_2D_PLUGIN));
    TDouble2DWave w = surface();
    const std::vector<double> before = w.Data;
    BreakingProgress progress;
    ProgressScope scope(progress);
    EXPECT_THROW(plugin.smooth(w, 1, 1, 0), EUserBreak);
    EXPECT_TRUE(sameBits(w.Data, before));
    EXPECT_EQ(progress.calls, 3);
}

// The first folder comes from the program's folder (/opt/ordexa/bin/ gives
// /opt/ordexa/lib/ordexa/plugins); the second, plugins below the common folder, is listed only
// while commonResolved is true.
TEST(PluginFolders, TwoFixedFoldersAndNoSearchBelowThem) {
    AppFolders folders;
    folders.exeDir = "/opt/ordexa/bin/";
    folders.commonDir = "/home/u/.local/share/Brindle/Ordexa/";
    folders.commonResolved = true;
    EXPECT_EQ(pluginFolders(folders), (std::vector<std::filesystem::path>{
                                          "/opt/ordexa/lib/ordexa/plugins", "/home/u/.local/share/Brindle/Ordexa/plugins"}));
    folders.commonResolved = false; // fell back to the program's folder: not a plug-in folder
    folders.commonDir = folders.exeDir;
    EXPECT_EQ(pluginFolders(folders), std::vector<std::filesystem::path>{"/opt/ordexa/lib/ordexa/plugins"});

    // findPluginFiles takes only .so files lying directly in each folder, sorted by name within a
    // folder, keeps the folders' order and same names from different folders, and skips a missing
    // folder; findPluginFile returns the first folder in the given order that holds the name and
    // never looks into subfolders.
    test::TempFolder a("plugins-a"), b("plugins-b");
    std::filesystem::create_directories(a / "sub");
    for (const char* name : {"z.so", "a.so", "notes.txt", "sub/deep.so"})
        std::ofstream(a / name) << "x";
    std::ofstream(b / "a.so") << "x";
    EXPECT_EQ(findPluginFiles({a.path(), b.path(), a / "missing"}),
              (std::vector<std::filesystem::path>{a / "a.so", a / "z.so", b / "a.so"}));
    EXPECT_EQ(findPluginFile({a / "missing", b.path(), a.path()}, "a.so"), b / "a.so");
    EXPECT_EQ(findPluginFile({a.path()}, "deep.so"), std::nullopt);
}

TEST(PluginFolders, TheInstalledFilterPluginIsFoundBesideTheBuiltPrograms) {
    // The test programs sit in the build tree's tests folder; the plug-in in its lib/ordexa/plugins.
    EXPECT_TRUE(TWaveFilters::installed().usesPlugin());
    // Compared after canonical resolution, because the path found and the path built in may reach
    // the same file by different spellings.
    EXPECT_EQ(std::filesystem::canonical(TWaveFilters::installed().plugin()->fileName()),
              std::filesystem::canonical(ORDEXA_WAVES_2D_PLUGIN));
}

} // namespace
} // namespace ordexa
