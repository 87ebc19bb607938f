// The document a measurement writes after every point keeps the point spectra's text between writes
// (only new or changed spectra are formatted again). Whatever changed between two writes, the file is
// byte for byte the one a plain save of the same document writes.
#include "data/ExperimentFolder.h"
#include "data/MeasurementSave.h"
#include "data/ScanGridCheck.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/TextLines.h"
#include "waves/Wave.h"

#include <gtest/gtest.h>

#include "SettingsScope.h"
#include "TestHelpers.h"

#include <functional>

namespace ordexa {
namespace {

// Builds n points with X from 100 in steps of 0.1 and Y = first + i², so first 10 and n 7 give Y
// 10, 11, 14, 19, 26, 35, 46.
std::unique_ptr<TWave> spectrum(double first, int n, const std::string& note = {}) {
    auto w = std::make_unique<TWave>();
    for (int i = 0; i < n; ++i)
        w->add(100 + 0.1 * i, first + i * i);
    w->note = note;
    return w;
}

TEST(MeasurementSave, EveryWriteIsByteForByteAPlainSaveOfTheSameDocument) {
    test::SettingsScope settings;
    test::TempFolder folder("measurement-save");
    TExperimentFile document;
    document.Title = "Beamtime";
    auto* map = static_cast<TXPD*>(document.addChild(TXPD::createNew(rtAcq)));
    resizeGrid(*map, 2, 3, 1);
    // A time sequence's points carry their own X.
    auto* sequence = static_cast<TXPD*>(document.addChild(TXPD::createNew(rtTS)));
    resizeGrid(*sequence, 1, 3, 1);

    const auto autosave = folder.path() / "autosave.exp";
    const auto plain = folder.path() / "plain.exp";
    // The callback always returns 45000.0, so its value is the same on every write.
    TMeasurementSave save(document, autosave, [] { return 45000.0; });
    struct Step {
        const char* what;
        std::function<void()> change;
        long long formattedAfter; // spectra formatted since the cache was made
    };
    // The steps run in order on one document and one cache, so each formattedAfter is a running
    // total. "nothing changed" stays at 2; an equal but new spectrum still counts (5); the
    // interpolated point stays at 6, as it is left out of the file; the removal keeps 9.
    const Step steps[] = {
        {"nothing measured yet", [] {}, 0},
        {"a first point", [&] { map->Waves[0][0][0] = spectrum(10, 7, "measured"); }, 1},
        {"a second point, the first unchanged", [&] { map->Waves[0][1][0] = spectrum(20, 7); }, 2},
        {"nothing changed", [] {}, 2},
        {"one count of the first point changed in place", [&] { map->Waves[0][0][0]->Y[3] += 1; }, 3},
        {"the note of the second changed in place", [&] { map->Waves[0][1][0]->note = "again"; }, 4},
        {"the second replaced by an equal spectrum", [&] { map->Waves[0][1][0] = spectrum(20, 7, "again"); }, 5},
        {"a point of another row, more channels", [&] { map->Waves[1][2][0] = spectrum(30, 11); }, 6},
        {"an interpolated point, left out of the file",
         [&] { map->Waves[1][0][0] = spectrum(40, 7, "interpolated"); }, 6},
        {"a spectrum with its own X", [&] { sequence->Waves[0][0][0] = spectrum(50, 5); }, 7},
        {"its X changed in place", [&] { sequence->Waves[0][0][0]->X[1] = 100.15; }, 8},
        {"its range and fit coefficients changed in place",
         [&] {
             // Two fields changed in the same step are formatted once together, taking the count
             // from 8 to 9.
             sequence->Waves[0][0][0]->x1 = 100.1;
             sequence->Waves[0][0][0]->fitCoefs = {1.5, 2.5};
         },
         9},
        {"a point removed", [&] { map->Waves[0][1][0].reset(); }, 9},
        {"a point measured again where one was removed", [&] { map->Waves[0][1][0] = spectrum(60, 7); }, 10},
    };
    // Each step is applied, written by savePoint, then saved plainly to a second file; the two
    // files must match byte for byte and the running count must match.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        save.savePoint();
        document.saveToTxtFile(plain);
        const std::string written = readFileBytes(autosave);
        EXPECT_EQ(written, readFileBytes(plain));
        EXPECT_EQ(save.cache().formatted(), step.formattedAfter);
    }
    // The point at row 1, point 2 is written, while the interpolated one at row 1, point 0 has no
    // section.
    EXPECT_NE(readFileBytes(autosave).find("[pol_1_az_2_reg_0]"), std::string::npos);
    EXPECT_EQ(readFileBytes(autosave).find("[pol_1_az_0_reg_0]"), std::string::npos);
    // The final write must also match the plain save of the same document.
    save.saveFinal();
    EXPECT_EQ(readFileBytes(autosave), readFileBytes(plain));
}

} // namespace
} // namespace ordexa
