// The point texts kept between the writes of a measurement: a spectrum is formatted once, and again
// whenever anything its text holds has changed, wherever in the spectrum the change is.
#include "data/PointTextCache.h"
#include "data/XPD.h"
#include "support/TextLines.h"
#include "waves/Wave.h"

#include <gtest/gtest.h>

#include <string>

namespace ordexa {
namespace {

TWave spectrum(int n) {
    TWave w(n);
    for (int i = 0; i < n; ++i) {
        w.X[std::size_t(i)] = 100 + 0.5 * i;
        w.Y[std::size_t(i)] = 1000 + 10 * i;
    }
    w.x1 = 100;
    w.x2 = 0.5;
    return w;
}

TEST(PointTextCache, AnUnchangedSpectrumIsFormattedOnceAndAnyChangedValueAnew) {
    const TXPD scan;
    // Eleven channels: changes in every position of the wide part and in the rest after it.
    for (std::size_t changed = 0; changed < 11; ++changed) {
        TPointTextCache cache;
        TWave w = spectrum(11);
        const std::string first = cache.text(scan, 0, 1, 0, w, false);
        EXPECT_EQ(cache.text(scan, 0, 1, 0, w, false), first);
        EXPECT_EQ(cache.formatted(), 1);
        w.Y[changed] = 7777;
        const std::string second = cache.text(scan, 0, 1, 0, w, false);
        EXPECT_EQ(cache.formatted(), 2) << changed;
        EXPECT_NE(second, first) << changed;
        EXPECT_NE(second.find("7777"), std::string::npos) << changed;
    }
}

TEST(PointTextCache, ANoteAReplacedSpectrumOrTheXColumnIsFormattedAnew) {
    const TXPD scan;
    TPointTextCache cache;
    TWave w = spectrum(6);
    cache.text(scan, 2, 3, 0, w, false);
    w.note = "interpolated";
    EXPECT_NE(cache.text(scan, 2, 3, 0, w, false).find("interpolated"), std::string::npos);
    EXPECT_EQ(cache.formatted(), 2);
    // Measured again at the same place: another spectrum with the same values.
    TWave again = w;
    cache.text(scan, 2, 3, 0, again, false);
    EXPECT_EQ(cache.formatted(), 3);
    const std::string withX = cache.text(scan, 2, 3, 0, again, true);
    EXPECT_EQ(cache.formatted(), 4);
    again.X[5] = 321.5;
    EXPECT_NE(cache.text(scan, 2, 3, 0, again, true), withX);
    // Each place keeps its own text.
    cache.text(scan, 0, 0, 0, w, false);
    EXPECT_EQ(cache.formatted(), 6);
    cache.text(scan, 2, 3, 0, again, true);
    EXPECT_EQ(cache.formatted(), 6);
}

TEST(PointTextCache, ALentTextComesBackFromTheListAndOneThatDoesNotIsFormattedAnew) {
    const TXPD scan;
    TPointTextCache cache;
    TWave a = spectrum(40), b = spectrum(40);
    b.Y[0] = 5;
    const std::string textA = cache.text(scan, 0, 0, 0, a, false);
    const std::string textB = cache.text(scan, 0, 1, 0, b, false);
    ASSERT_GE(textA.size(), 64u);

    // Moved into a list between other lines, and back.
    StringList lines{"[head]"};
    lines.push_back(cache.lend(scan, 0, 0, 0, a, false));
    lines.push_back("[between]");
    lines.push_back(cache.lend(scan, 0, 1, 0, b, false));
    EXPECT_EQ(lines[1], textA);
    EXPECT_EQ(lines[3], textB);
    cache.reclaim(lines);
    EXPECT_EQ(cache.text(scan, 0, 0, 0, a, false), textA);
    EXPECT_EQ(cache.text(scan, 0, 1, 0, b, false), textB);
    EXPECT_EQ(cache.formatted(), 2);

    // A list that holds copies: nothing comes back, and both are formatted again, unchanged.
    StringList copies;
    const std::string lentA = cache.lend(scan, 0, 0, 0, a, false);
    const std::string lentB = cache.lend(scan, 0, 1, 0, b, false);
    copies.push_back(lentA);
    copies.push_back(lentB);
    cache.reclaim(copies);
    EXPECT_EQ(cache.text(scan, 0, 0, 0, a, false), textA);
    EXPECT_EQ(cache.text(scan, 0, 1, 0, b, false), textB);
    EXPECT_EQ(cache.formatted(), 4);
}

} // namespace
} // namespace ordexa
