// The multi-peak model's text form and fit settings files: a hand-written Windows-1252 ".fit" file
// read and written back byte for byte, what the reader accepts and skips, where it stops, its errors,
// the component names, and custom curves before built-in ones.
#include "TestHelpers.h"
#include "fitting/FitEnvironment.h"
#include "fitting/CurveCustom.h"
#include "fitting/CurveVar.h"
#include "fitting/MultiPeakCurve.h"
#include "support/Errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace ordexa {
namespace {

namespace fs = std::filesystem;

const fs::path fitFixture = fs::path(test::fixtures()) / "fit" / "doublet.fit";

StringList saved(const TMultiPeakCurve& m) {
    StringList sl;
    m.saveToStringList(sl);
    return sl;
}

TEST(MultiPeakText, FitFileReadsAndWritesBackByteForByte) {
    TMultiPeakCurve m;
    ASSERT_TRUE(loadFitSettings(fitFixture, m, false, axisBind));
    ASSERT_EQ(m.peakCount(), 5);
    // "°" is one byte in the file and UTF-8 inside.
    EXPECT_EQ(m.getPeak(2)->name, "D-S\u00b0G_B");
    EXPECT_EQ(m.getPeak(1)->name, "2xVoigt");
    EXPECT_EQ(*m.getCoef(0), -1.5e-5);
    EXPECT_EQ(*m.getCoefMin(0), -INFINITY);
    EXPECT_EQ(*m.getCoefMax(1), INFINITY);
    EXPECT_TRUE(*m.getCoefFix(6));
    EXPECT_FALSE(*m.getCoefFix(5));
    EXPECT_TRUE(std::isnan(*m.getCoef(m.coefCount - 1)));
    EXPECT_EQ(m.getCoefCalcExp(m.getCoefIndex("amp4")), "area2/(1.064*wid4)/20");
    // Every expression of the fixture compiles.
    EXPECT_EQ(m.compileExpressions(), "");
    EXPECT_TRUE(m.isCalculated(m.getCoefIndex("pos3")));

    test::TempFolder dir("fit");
    saveFitSettings(dir / "out.fit", m);
    EXPECT_EQ(readFileBytes(dir / "out.fit"), readFileBytes(fitFixture));

    // The text form alone round-trips too, and a second pass changes nothing.
    StringList lines = readTextFileLines(fitFixture);
    lines.erase(lines.begin());
    EXPECT_EQ(saved(m), lines);
    TMultiPeakCurve again;
    int line = 0;
    // Doublets carry no axis in their name: they take the reader's, as the first read did.
    again.loadFromStringList(saved(m), line, nullptr, false, axisBind);
    EXPECT_EQ(saved(again), lines);
    // The same curve on the same data, ties applied.
    TWave data;
    for (int i = 0; i <= 400; ++i)
        data.add(360 + 0.05 * i, 100 + i % 7);
    m.assignWave(&data);
    again.assignWave(&data);
    EXPECT_EQ(*m.getCoef(m.getCoefIndex("pos3")), 368.25 + 6);
    double peak = 0;
    for (int i = 0; i < data.N(); ++i) {
        EXPECT_EQ(again.getYbyIndex(i), m.getYbyIndex(i)) << i;
        peak = std::max(peak, m.getYbyIndex(i));
    }
    EXPECT_GT(peak, 100);
}

TEST(MultiPeakText, ReaderSkipsUnknownBlocksLowersExpressionsAndStopsAtASection) {
    const StringList text = {
        "",
        "  PEAKTYPE   GAUSS  ",
        "POS\t1.5\tt\t-inf\t5\tAmp2 * 2 ' keep the comment",
        "nosuchcoef 9",
        "amp 3",
        "PeakType Unknown",
        "pos 99",
        "PeakType",
        "wid 99",
        "peaktype lorenz",
        "wid\t2\t0\t1\tinf\t",
        "[Data]",
        "peaktype gauss",
    };
    TMultiPeakCurve m;
    int line = 0;
    m.loadFromStringList(text, line, nullptr, false, axisKin);
    EXPECT_EQ(line, 11);
    ASSERT_EQ(m.peakCount(), 2);
    const TCurve& g = *m.getPeak(0);
    EXPECT_EQ(g.coefs, (std::vector<double>{1.5, 3, 1}));
    EXPECT_TRUE(g.coefFix[0]);
    EXPECT_EQ(g.coefMin[0], -INFINITY);
    EXPECT_EQ(g.coefMax[0], 5);
    // Missing fields keep the component's defaults.
    EXPECT_FALSE(g.coefFix[1]);
    EXPECT_EQ(m.getCoefCalcExp(0), "amp2 * 2 ' keep the comment");
    const TCurve& l = *m.getPeak(1);
    EXPECT_EQ(l.coefs[2], 2);
    EXPECT_FALSE(l.coefFix[2]);
    EXPECT_EQ(m.compileExpressions(), "");
    EXPECT_EQ(saved(m)[1], "pos\t1.5\tTrue\t-INF\t5\tamp2 * 2 ' keep the comment");

    // Merge appends to what is there; without it the model starts empty.
    line = 12;
    m.loadFromStringList(text, line, nullptr, true, axisKin);
    EXPECT_EQ(m.peakCount(), 3);
    EXPECT_EQ(m.getCoefCalcExp(0), "amp2 * 2 ' keep the comment");
    line = 12;
    m.loadFromStringList(text, line, nullptr, false, axisKin);
    EXPECT_EQ(m.peakCount(), 1);
}

TEST(MultiPeakText, MalformedNumbersRaise) {
    for (const char* bad : {"pos x", "pos 1 false 1,5", "pos 1 false 0 1e999x"}) {
        SCOPED_TRACE(bad);
        TMultiPeakCurve m;
        int line = 0;
        EXPECT_THROW(m.loadFromStringList({"PeakType Gauss", bad}, line, nullptr, false, axisKin),
                     EConvertError);
        // The index is left on the line that could not be read.
        EXPECT_EQ(line, 1);
    }
}

TEST(MultiPeakText, ComponentNamesAndTheirAxes) {
    struct Case {
        const char* token;
        const char* name; // nullptr: no component
        int axis;         // -1: not a TCurveVar
    } cases[] = {
        {"gauss", "Gauss", -1},
        {"g*l", "G*L", -1},
        {"linear", "Linear", -1},
        {"linear_b", "Linear_B", axisKin},
        {"prm", "PRM", axisKin},
        {"shirley", "Shirley_B", axisBind},
        {"shirley_k", "Shirley_K", axisKin},
        {"fermiedge_b", "FermiEdge_B", axisBind},
        {"compbck", "CompBck", axisKin},
        {"rangedlinear", "RangedLinear_B", axisBind},
        {"voigt", "Voigt", axisKin},
        {"d-s", "D-S_B", axisBind},
        {"d-s_k", "D-S_K", axisKin},
        {"d-s\u00b0g", "D-S\u00b0G_B", axisBind},
        {"l\u00b0g", "L\u00b0G", axisKin},
        {"2xvoigt", "2xVoigt", axisBind},
        {"2xd-s\u00b0g_k", "2xD-S\u00b0G_K", axisKin},
        {"voigt2", nullptr, -1},
        {"", nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        // Default axis binding; the model's own axis (composite background) kinetic.
        const auto peak = createComponent(c.token, axisBind, axisKin);
        if (!c.name) {
            EXPECT_FALSE(peak);
            continue;
        }
        ASSERT_TRUE(peak);
        EXPECT_EQ(peak->name, c.name);
        const auto* var = dynamic_cast<const TCurveVar*>(peak.get());
        EXPECT_EQ(var ? int(var->axis) : -1, c.axis);
    }
}

TEST(MultiPeakText, CustomCurveOfTheCatalogueTakesPrecedence) {
    FitEnvironment environment;
    environment.customCurveNames = {"Gauss"};
    environment.customCurveTexts = {"CustomCurve Gauss\r\nk: 2\r\ny = k * x"};
    FitEnvironmentScope scope(environment);
    TMultiPeakCurve m;
    int line = 0;
    m.loadFromStringList({"PeakType gauss", "k 3"}, line, nullptr, false, axisKin);
    ASSERT_EQ(m.peakCount(), 1);
    ASSERT_TRUE(dynamic_cast<TCurveCustom*>(m.getPeak(0)));
    EXPECT_DOUBLE_EQ(m.getY(2), 6);
    EXPECT_EQ(saved(m), (StringList{"PeakType Gauss", "k\t3\tFalse\t-INF\tINF\t"}));
}

TEST(MultiPeakText, FitFileHeaderAndEncodings) {
    test::TempFolder dir("fit");
    TMultiPeakCurve m;
    int line = 0;
    m.loadFromStringList({"PeakType Gauss"}, line, nullptr, false, axisKin);

    // Another first line: nothing is read and the model stays as it was.
    writeFileAtomic(dir / "other.fit", "[Something else]\r\nPeakType Lorenz\r\n");
    EXPECT_FALSE(loadFitSettings(dir / "other.fit", m, false, axisKin));
    writeFileAtomic(dir / "empty.fit", "");
    EXPECT_FALSE(loadFitSettings(dir / "empty.fit", m, false, axisKin));
    ASSERT_EQ(m.peakCount(), 1);
    EXPECT_EQ(m.getPeak(0)->name, "Gauss");

    // A UTF-8 file with a byte-order mark and the header in other letter case; merged.
    writeFileAtomic(dir / "utf8.fit", "\xEF\xBB\xBF[ORDEXA FIT SETTINGS]\nPeakType D-S\xC2\xB0G_K\n");
    EXPECT_TRUE(loadFitSettings(dir / "utf8.fit", m, true, axisBind));
    ASSERT_EQ(m.peakCount(), 2);
    EXPECT_EQ(m.getPeak(1)->name, "D-S\u00b0G_K");

    // Writing: "°" becomes the one Windows-1252 byte.
    saveFitSettings(dir / "out.fit", m);
    const std::string bytes = readFileBytes(dir / "out.fit");
    EXPECT_NE(bytes.find("\r\nPeakType D-S\xB0G_K\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find('\xC2'), std::string::npos);
}

} // namespace
} // namespace ordexa
