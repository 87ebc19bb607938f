// The VG 2-D detector import without its dialog: a synthetic series of detector images with a known
// intensity map, flat field and energy shift becomes a scan whose point spectra are checked after
// each calibration; the derived slice geometry, the checks that enable "OK", the titles and notes,
// and the two settings files.
#include "formats/VGImport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SettingsScope.h"
#include "TestHelpers.h"

#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/AppFolders.h"
#include "support/Errors.h"
#include "support/IniFile.h"
#include "support/TextLines.h"

#include <algorithm>
#include <cmath>

namespace ordexa::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The size of every synthetic detector image; with 12 rows the valid rows are 0 to 11, which the
// "rows beyond the image" case relies on.
constexpr int columns = 5;
constexpr int rows = 12;

// What the detector would see without its faults: image j, column x, row y.
double intensity(int j, int x, int y) {
    // Never zero and different for each image, column and row, so a wrong row or image shows in
    // the sums; e.g. image 1, column 2, row 4 gives 2 · 3 · 5 = 30.
    return (x + 1) * (y + 1) * (j + 1);
}

// The detector's sensitivity per row: the two edge rows are nearly blind.
double flat(int y) {
    // Rows 1 to 10 run from 0.6 to 1.5; against the maximum 1.5 a 10 % threshold of 0.15 leaves
    // out the two edge rows at 0.01, which gives the usable range 1 - 10 checked below.
    return y == 0 || y == rows - 1 ? 0.01 : 0.5 + 0.1 * y;
}

// A shift per row in whole columns (the shift calibration gives it in eV).
int shiftColumns(int y) {
    return y % 3 - 1; // -1, 0, 1, -1, ...
}

std::unique_ptr<TDouble2DWave> image(int j, const std::function<double(int, int)>& value) {
    // Columns are the energy axis: dimension 0 starts at 100 with step 0.5, so the 5 columns are
    // 100 to 102 eV kinetic.
    auto w = std::make_unique<TDouble2DWave>(columns, rows);
    w->DimInfo[0].start = 100;
    w->DimInfo[0].step = 0.5;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            w->setValue(x, y, value(x, y));
    // Only image 0 carries a note; the region quotes the first wave's note, so the check sees
    // exactly this text.
    w->Note = j == 0 ? "measured at 300 K" : "";
    return w;
}

// Three images as files named like a real series; YMin 2 .. YMax 9 in slices of 3 rows: rows 1-3,
// 4-6, 7-9.
TVGImport series(const std::function<double(int, int, int)>& value) {
    // The file names split into "Cu sample", "Au4f" and a number, which become the scan title and
    // the region title; wavesChanged runs after all images are added and takes the title and
    // energy axis from them.
    TVGImport import;
    for (int j = 0; j < 3; ++j)
        import.addWave(image(j, [&](int x, int y) { return value(j, x, y); }),
                       "Cu sample_Au4f_00" + std::to_string(j + 1) + ".itx");
    import.wavesChanged();
    // Set after wavesChanged, so these values replace whatever it derived.
    TVGSettings& s = import.settings;
    s.yMin = 2;
    s.yMax = 9;
    s.yReduction = 3;
    // With a reduction of 3 the polar step is 3 · 0.5 = 1.5, and the azimuths of images 0 to 2 are
    // 10, 15 and 20.
    s.anglePerSlice = 0.5;
    s.scannedStart = 10;
    s.scannedStep = 5;
    return import;
}

std::unique_ptr<TXPD> build(const TVGImport& import) {
    // A failed check is recorded as a test failure with its reason, but makeXPD is still called
    // and its result returned.
    const TVGCheck c = import.check();
    EXPECT_TRUE(c.ok()) << c.reason;
    return import.makeXPD();
}

// Every point spectrum of the scan against `expected(j, k, x)`.
void expectPoints(const TXPD& scan, const std::function<double(int, int, int)>& expected) {
    ASSERT_EQ(scan.getWaveCount(), 3);
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j) {
            SCOPED_TRACE(testing::Message() << "slice " << k << " image " << j);
            // The image index j is the azimuthal position and the slice k the polar one; each
            // point spectrum must have one value per column.
            const TWave* w = scan.getWaveByIndex(j, k, 0);
            ASSERT_NE(w, nullptr);
            ASSERT_EQ(w->N(), columns);
            EXPECT_DOUBLE_EQ(w->Pol, k * 1.5);
            EXPECT_DOUBLE_EQ(w->Az, 10 + 5 * j);
            for (int x = 0; x < columns; ++x) {
                EXPECT_DOUBLE_EQ(w->X[std::size_t(x)], 100 + 0.5 * x);
                // The tolerance is relative to the size of the expected value, since slice sums
                // reach several hundred.
                EXPECT_NEAR(w->Y[std::size_t(x)], expected(j, k, x), 1e-9 * std::fabs(expected(j, k, x)));
            }
        }
}

// The sum of a function over the rows of slice k.
double overSlice(int k, const std::function<double(int)>& f) {
    double sum = 0;
    // Slice k covers rows 1 + 3k to 3 + 3k; e.g. k = 1 sums rows 4, 5 and 6.
    for (int y = 1 + 3 * k; y < 4 + 3 * k; ++y)
        sum += f(y);
    return sum;
}

TEST(VGImport, TheScanOfThePlainSeries) {
    TVGImport import = series([](int j, int x, int y) { return intensity(j, x, y); });
    EXPECT_EQ(import.settings.title, "Au4f");
    EXPECT_EQ(import.settings.ekStart, 100);
    EXPECT_EQ(import.settings.ekStep, 0.5);
    const std::unique_ptr<TXPD> scan = build(import);
    EXPECT_EQ(scan->typ, rtAcq);
    EXPECT_EQ(scan->Title, "Cu sample");
    EXPECT_EQ(scan->PolTitle, "Polar angle");
    EXPECT_EQ(scan->AzTitle, "Azimuthal angle");
    EXPECT_EQ(scan->polStep, 1.5);
    // polEnd 3 is the third slice at 2 · 1.5, and azEnd 20 is the third image at 10 + 2 · 5.
    EXPECT_EQ(scan->polEnd, 3);
    EXPECT_EQ(scan->azStart, 10);
    EXPECT_EQ(scan->azEnd, 20);
    EXPECT_EQ(scan->getFrmFloat(frAzTo), 20);
    EXPECT_EQ(scan->polCount(), 3);
    EXPECT_EQ(scan->azCount(), 3);
    expectPoints(*scan, [](int j, int k, int x) { return overSlice(k, [&](int y) { return intensity(j, x, y); }); });

    // Region 0 shows the first point spectrum (image 0, slice 0); EEnd 102 is 100 + 4 · 0.5.
    const TXPSRegion& r = *scan->getRegion(0);
    EXPECT_EQ(r.Title, "Au4f");
    EXPECT_EQ(r.EStart, 100);
    EXPECT_EQ(r.EEnd, 102);
    EXPECT_EQ(r.EStep, 0.5);
    EXPECT_FALSE(r.AxisBind);
    EXPECT_EQ(r.DispData.Y, scan->getWaveByIndex(0, 0, 0)->Y);
    // ElementsAre checks the whole note list in order: the slice settings, an empty line, then the
    // first image's own note.
    EXPECT_THAT(r.Notes, ElementsAre("YChannel: Polar angle", "- normal/minimal channel: 2", "- used channels: 1  -  9",
                                     "- angle per slice: 0.500000", "- reduction: 3 slices",
                                     "- reduction method: Sum", "", "Original note of first 2D wave:",
                                     "measured at 300 K"));
}

TEST(VGImport, AverageAndTimePerChannel) {
    TVGImport import = series([](int j, int x, int y) { return intensity(j, x, y); });
    TVGSettings& s = import.settings;
    // Average instead of sum divides each slice by its 3 rows; the intensity settings then also
    // divide by the time per channel.
    s.yReductionSum = false;
    s.applyIntensitySettings = true;
    s.ePass = 10;
    s.ePassCoeficient = 0.1;
    s.sweeps = 2;
    s.dwellTime = 0.5;
    // ceiling(10·0.1 / 0.5) · 2 · 0.5 = 2 s per channel.
    EXPECT_DOUBLE_EQ(import.derived().tpc, 2);
    const std::unique_ptr<TXPD> scan = build(import);
    expectPoints(*scan, [](int j, int k, int x) {
        // The slice sum over 3 rows gives the average, and dividing by the 2 s per channel gives
        // counts per second.
        return overSlice(k, [&](int y) { return intensity(j, x, y); }) / 3 / 2;
    });
    const StringList& notes = scan->getRegion(0)->Notes;
    EXPECT_NE(std::find(notes.begin(), notes.end(), "- reduction method: Average"), notes.end());
    EXPECT_NE(std::find(notes.begin(), notes.end(), "Time per channel: 2.000000 s"), notes.end());
    EXPECT_NE(std::find(notes.begin(), notes.end(), "Pass energy coeficient:  0.10000"), notes.end());
    // The dwell time of 0.5 s is stored in milliseconds.
    EXPECT_EQ(scan->getRegion(0)->Dwell, 500);
    EXPECT_EQ(scan->getRegion(0)->Sweeps, 2);
}

TEST(VGImport, FlatFieldLoadedAndFromTheBackground) {
    // Every image is the true intensity times the row sensitivity, so dividing by a calibration
    // that holds flat(y) per row gives back the plain sums.
    TVGImport import = series([](int j, int x, int y) { return intensity(j, x, y) * flat(y); });
    auto calibration = std::make_unique<TWave>(rows);
    // One calibration value per detector row, with X 0 to 11.
    calibration->fillX(0, 1);
    for (int y = 0; y < rows; ++y)
        calibration->Y[std::size_t(y)] = flat(y);
    import.addIntensityWave(std::move(calibration), "flat.itx");
    import.computeIntWave();
    // The blind edge rows fall below 10 % of the maximum.
    EXPECT_EQ(import.usableRangeText(), "Usable Y-Channel range: 1 - 10");
    // The caption and the list entry both show the 12 values of the calibration.
    EXPECT_EQ(import.applyCaption(), "Apply (size=12)");
    EXPECT_EQ(import.intWaveListText(0), "(12) flat.itx");
    import.applyIntensityCalibration = true;
    const std::unique_ptr<TXPD> scan = build(import);
    expectPoints(*scan, [](int j, int k, int x) { return overSlice(k, [&](int y) { return intensity(j, x, y); }); });
    const StringList& notes = scan->getRegion(0)->Notes;
    EXPECT_NE(std::find(notes.begin(), notes.end(), "Intensity calibration: flat.itx"), notes.end());

    // Slices that reach a blind row are refused.
    import.settings.yMin = 1; // rows 0 .. 8
    // The rows flag of the check fails and the reason quotes the usable range taken from the flat
    // field.
    EXPECT_FALSE(import.check().rows);
    EXPECT_THAT(import.check().reason, HasSubstr("outside the usable range 1 - 10"));
    import.settings.yMin = 2;

    // From the background: the profile over the rows from the column of 101 eV to the last is the
    // flat field times a constant of every image, which the slices divide out again.
    TVGImport fromBackground = series([](int, int x, int y) { return (x + 1) * flat(y); });
    // 101 eV is column 2 of 100 + 0.5 · x, so the profile sums columns 2 to 4.
    fromBackground.bckEkFrom = 101; // column 2
    fromBackground.intensityFromBackground();
    ASSERT_EQ(fromBackground.intWaves.size(), 3u);
    EXPECT_EQ(fromBackground.intWaveListText(2), "(12) <generated>");
    // Row 4 of the profile is (3 + 4 + 5) · flat(4), the column factors 3, 4 and 5 times the row
    // sensitivity.
    EXPECT_DOUBLE_EQ(fromBackground.intWaves[0].wave->Y[4], (3 + 4 + 5) * flat(4));
    fromBackground.applyIntensityCalibration = true;
    const std::unique_ptr<TXPD> normalised = build(fromBackground);
    // Each row (x + 1) · flat(y) divided by its profile 12 · flat(y) is (x + 1) / 12, and a slice
    // adds 3 rows; e.g. column 3 gives 3 · 4 / 12 = 1.
    expectPoints(*normalised, [](int, int, int x) { return 3.0 * (x + 1) / 12; });
    const StringList& n2 = normalised->getRegion(0)->Notes;
    EXPECT_NE(std::find(n2.begin(), n2.end(), "Intensity calibration: generated from background"), n2.end());
}

TEST(VGImport, EnergyShiftCalibration) {
    // Row y of every image was recorded shifted by shiftColumns(y) columns.
    const auto measured = [](int j, int x, int y) {
        // clamp repeats the edge column where the shift goes past either end of the row.
        return intensity(j, std::clamp(x + shiftColumns(y), 0, columns - 1), y);
    };
    TVGImport import = series(measured);
    auto shifts = std::make_unique<TWave>(rows);
    shifts->fillX(0, 1);
    for (int y = 0; y < rows; ++y)
        shifts->Y[std::size_t(y)] = shiftColumns(y) * 0.5; // in eV
    import.setEnergyShift(std::move(shifts), "shift.itx");
    import.applyEnergyShift = true;
    const std::unique_ptr<TXPD> scan = build(import);
    // Shifted back, each row is the true spectrum except where the shift pushed it past an end,
    // where the end value stands.
    expectPoints(*scan, [&](int j, int k, int x) {
        // Where a row's shift stays inside the columns the shifted data is the true spectrum; at
        // the ends the clamped edge value stands.
        return overSlice(k, [&](int y) { return measured(j, std::clamp(x - shiftColumns(y), 0, columns - 1), y); });
    });
    for (int j = 0; j < 3; ++j)
        EXPECT_DOUBLE_EQ(scan->getWaveByIndex(j, 1, 0)->Y[2], overSlice(1, [&](int y) { return intensity(j, 2, y); }));
    const StringList& notes = scan->getRegion(0)->Notes;
    EXPECT_NE(std::find(notes.begin(), notes.end(), "Energy shift calibration: shift.itx"), notes.end());
}

TEST(VGImport, BindingEnergyRegion) {
    TVGImport import = series([](int j, int x, int y) { return intensity(j, x, y); });
    import.settings.binding = true;
    // The binding flag alone is not enough: with the Fermi edge still 0 the settings do not count
    // as binding energy.
    EXPECT_FALSE(import.settings.bindingEnergy()); // no Fermi edge yet
    import.settings.fermiEdge = 200;
    const std::unique_ptr<TXPD> scan = build(import);
    const TXPSRegion& r = *scan->getRegion(0);
    EXPECT_TRUE(r.AxisBind);
    // The Fermi edge becomes the excitation energy, so binding energy is 200 minus kinetic: 100 to
    // 102 eV give 100 to 98 eV.
    EXPECT_EQ(r.EExcit, 200);
    const TWave& w = *scan->getWaveByIndex(1, 2, 0);
    // Binding X is stored rising, so the columns come in reverse order and Y[0] belongs to column
    // 4.
    EXPECT_THAT(w.X, ElementsAre(98, 98.5, 99, 99.5, 100));
    // Kinetic 102 eV (column 4) is binding 98 eV.
    EXPECT_DOUBLE_EQ(w.Y[0], overSlice(2, [](int y) { return intensity(1, 4, y); }));
    // The region's display axis is the same as that of the first point spectrum.
    EXPECT_EQ(r.DispData.X, scan->getWaveByIndex(0, 0, 0)->X);
}

TEST(VGImport, SliceGeometry) {
    struct Case {
        int yMin, yMax, reduction;
        long long rows, slices, ych1, ych2;
        int dir;
    };
    // 10 to 40 is 31 rows; 11 slices of 3 take 33, and the 2 extra rows go one to each side,
    // giving 9 to 41; swapping the ends swaps ych1 and ych2 and turns dir to −1; a single row at 7
    // takes 6 to 8.
    const Case cases[] = {
        {10, 40, 3, 31, 11, 9, 41, 1},
        {40, 10, 3, 31, 11, 41, 9, -1},
        {5, 8, 1, 4, 4, 5, 8, 1},
        {7, 7, 3, 1, 1, 6, 8, 1}, // one row: its slice still takes the rows around it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.yMin << ".." << c.yMax << " by " << c.reduction);
        TVGImport import;
        import.settings.yMin = c.yMin;
        import.settings.yMax = c.yMax;
        import.settings.yReduction = c.reduction;
        import.settings.anglePerSlice = 0.25;
        const TVGDerived d = import.derived();
        EXPECT_EQ(d.rows, c.rows);
        EXPECT_EQ(d.polCount, c.slices);
        EXPECT_EQ(d.ych1, c.ych1);
        EXPECT_EQ(d.ych2, c.ych2);
        EXPECT_EQ(d.dir, c.dir);
        // The polar step is always the reduction times the angle per slice.
        EXPECT_DOUBLE_EQ(d.polStep, c.reduction * 0.25);
    }

    // From YMax down to YMin: the first slice combines rows 41, 40, 39.
    TVGImport down;
    down.addWave(image(0, [](int, int y) { return std::pow(10.0, y % 3) * (y / 3 + 1); }), "a.itx");
    // Image b holds its row number in every column, so its slice sums read the rows that were used
    // directly.
    down.addWave(image(0, [](int, int y) { return double(y); }), "b.itx");
    down.wavesChanged();
    down.settings.yMin = 10;
    down.settings.yMax = 4;
    down.settings.yReduction = 3;
    // From 10 down to 4 is 7 rows, padded to 3 slices of 3; the first slice sums rows 11, 10 and 9
    // and the last 5, 4 and 3.
    const std::unique_ptr<TXPD> scan = build(down);
    EXPECT_EQ(scan->polCount(), 3);
    EXPECT_DOUBLE_EQ(scan->getWaveByIndex(1, 0, 0)->Y[0], 11 + 10 + 9);
    EXPECT_DOUBLE_EQ(scan->getWaveByIndex(1, 2, 0)->Y[0], 5 + 4 + 3);
    // Reduction 1: every row a slice, and the note says so in the singular.
    down.settings.yReduction = 1;
    const std::unique_ptr<TXPD> single = build(down);
    // With reduction 1 each of the 7 rows from 4 to 10 is its own slice.
    EXPECT_EQ(single->polCount(), 7);
    const StringList& notes = single->getRegion(0)->Notes;
    EXPECT_NE(std::find(notes.begin(), notes.end(), "- reduction: 1 slice"), notes.end());
    EXPECT_EQ(single->Title, "a.itx"); // fewer than three name parts
}

// Each case starts from a series that passes the check, makes one change, and then needs a failing
// check whose reason holds the given text, and a makeXPD that throws.
TEST(VGImport, WhatKeepsOkDisabled) {
    struct Case {
        const char* what;
        std::function<void(TVGImport&)> change;
        const char* reason;
    };
    const Case cases[] = {
        {"rows beyond the image", [](TVGImport& i) { i.settings.yMax = 11; }, "lie outside the detector rows 0 - 11"},
        {"reduction 0", [](TVGImport& i) { i.settings.yReduction = 0; }, "reduction must be at least 1"},
        {"no angle per row", [](TVGImport& i) { i.settings.anglePerSlice = 0; }, "step per Y-slice"},
        {"no scanned step", [](TVGImport& i) { i.settings.scannedStep = 0; }, "scanned axis"},
        {"no time per channel", [](TVGImport& i) { i.settings.applyIntensitySettings = true; i.settings.dwellTime = 0; },
         "time per channel"},
        {"images of two sizes",
         [](TVGImport& i) {
             // A 4x12 image beside the 5x12 images of the series.
             i.addWave(std::make_unique<TDouble2DWave>(4, 12), "small.itx");
             i.wavesChanged();
         },
         "differ in size"},
        {"calibration of another height",
         [](TVGImport& i) {
             // 11 values against 12 detector rows.
             i.addIntensityWave(std::make_unique<TWave>(11), "short.itx");
             i.computeIntWave();
             i.applyIntensityCalibration = true;
         },
         "one value per detector row (12)"},
        {"shift calibration missing", [](TVGImport& i) { i.applyEnergyShift = true; }, "energy shift"},
        {"nothing loaded", [](TVGImport& i) { i.waves.clear(); }, "No 2D detector waves"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TVGImport import = series([](int j, int x, int y) { return intensity(j, x, y); });
        ASSERT_TRUE(import.check().ok());
        c.change(import);
        const TVGCheck check = import.check();
        EXPECT_FALSE(check.ok());
        EXPECT_THAT(check.reason, HasSubstr(c.reason));
        EXPECT_THROW((void)import.makeXPD(), EOrdexaError);
    }
    TVGImport listed = series([](int j, int x, int y) { return intensity(j, x, y); });
    listed.addWave(std::make_unique<TDouble2DWave>(4, 12), "small.itx");
    // The list text gives each image's size, and waveSizeDiffers marks the added image but not one
    // of the series.
    EXPECT_EQ(listed.waveListText(3), "(4x12) small.itx");
    EXPECT_TRUE(listed.waveSizeDiffers(3));
    EXPECT_FALSE(listed.waveSizeDiffers(1));
}

TEST(VGImport, ReadsIgorTextAndTablesAndSkipsWhatItCannot) {
    TempFolder dir("vg");
    const TDouble2DWave original = *image(0, [](int x, int y) { return x + 10 * y; });
    original.saveToITX(dir / "Cu_Au4f_001.itx", "img");
    writeTextFileLines(dir / "second.txt", {"1 2 3", "4 5 6"});
    writeTextFileLines(dir / "nothing.txt", {"no numbers here"});
    TVGImport import;
    // Unreadable files are skipped and reported, and loading goes on; the failures keep the input
    // order and start with the file's name.
    const std::vector<std::string> failures =
        import.loadWaves({dir / "Cu_Au4f_001.itx", dir / "second.txt", dir / "nothing.txt", dir / "missing.itx"});
    ASSERT_EQ(import.waves.size(), 2u);
    EXPECT_EQ(import.waves[0].wave->Data, original.Data);
    EXPECT_EQ(import.waveListText(0), "(5x12) Cu_Au4f_001.itx");
    // The table's 2 lines of 3 numbers become an image 2 wide and 3 high.
    EXPECT_EQ(import.waves[1].wave->xLen(), 2);
    EXPECT_EQ(import.waves[1].wave->yLen(), 3);
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_THAT(failures[0], HasSubstr("nothing.txt: "));
    EXPECT_THAT(failures[1], HasSubstr("missing.itx: "));
    // The title is the second underscore-separated part of the first image's name.
    EXPECT_EQ(import.settings.title, "Au4f");
    // The sum holds the waves of the first one's size.
    EXPECT_EQ(import.sumWave->Data, original.Data);
}

TEST(VGImport, SettingsFiles) {
    SettingsScope scope("vg");
    AppFolders folders = appFolders();
    const AppFolders saved = folders;
    // Settings are written to a temporary config folder; the saved folders are set back at the end
    // of the test.
    folders.configDir = withTrailingSeparator(scope.folder());
    setAppFolders(folders);

    TVGSettings s;
    s.treshold = 12.5;
    s.title = "Au 4f";
    s.fermiEdge = 400;
    s.binding = true;
    s.yChannelTitle = "Theta";
    s.yMin = 40;
    s.yMax = 10;
    s.yReduction = 5;
    s.yReductionSum = false;
    s.scannedStep = -2.5;
    s.applyIntensitySettings = true;
    s.sweeps = 7;
    s.ePassCoeficient = 0.08;
    const auto file = scope.folder() / "mine.vg2d";
    s.saveToFile(file);
    const IniFile ini(file);
    // Each setting is written to its own section of the INI file, with the key's spelling as it
    // stands.
    EXPECT_EQ(ini.find("VG 2D import", "Treshold"), "12.5");
    EXPECT_EQ(ini.find("Region", "Binding"), "true");
    EXPECT_EQ(ini.find("YChannel", "YMin"), "40");
    EXPECT_EQ(ini.find("Axis Titles", "YChannelTitle"), "Theta");
    EXPECT_EQ(ini.find("Intensity settings", "EPassCoeficient"), "0.08");

    TVGSettings back;
    back.loadFromFile(file);
    EXPECT_EQ(back.treshold, 12.5);
    EXPECT_EQ(back.title, "Au 4f");
    EXPECT_TRUE(back.bindingEnergy());
    EXPECT_EQ(back.yChannelTitle, "Theta");
    EXPECT_EQ(back.yMin, 40);
    EXPECT_EQ(back.yReduction, 5);
    EXPECT_FALSE(back.yReductionSum);
    EXPECT_EQ(back.scannedStep, -2.5);
    EXPECT_EQ(back.sweeps, 7);
    EXPECT_EQ(back.ePassCoeficient, 0.08);

    // A value that is not one of its kind keeps what the field had.
    writeTextFileLines(file, {"[YChannel]", "YMin=seven", "YMax=12", "[Region]", "Binding=maybe"});
    TVGSettings partly;
    partly.loadFromFile(file);
    EXPECT_EQ(partly.yMin, 0);
    EXPECT_EQ(partly.yMax, 12);
    EXPECT_FALSE(partly.binding);
    // A settings file that does not exist is an EFileError.
    EXPECT_THROW(partly.loadFromFile(scope.folder() / "none.vg2d"), EFileError);

    // The defaults the dialog opens with.
    EXPECT_EQ(TVGSettings::loadDefaults().title, "Region");
    s.saveAsDefaults();
    EXPECT_TRUE(std::filesystem::exists(scope.folder() / "VG_2D_import.ini"));
    EXPECT_EQ(TVGSettings::loadDefaults().yChannelTitle, "Theta");
    setAppFolders(saved);
}

} // namespace
} // namespace ordexa::test
