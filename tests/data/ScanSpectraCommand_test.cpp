// The region view's operations over a scan's spectra as commands: what each does to the spectra and
// notes, undo and redo exactly, and a break or a refusal that leaves the scan as it was.
#include "data/ScanSpectraCommand.h"

#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/Progress.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace ordexa {
namespace {

// Two regions over 2 polar rows x 3 azimuth points; Y = (3, 5, 4) + 10·pol + az + 100·region, each
// spectrum with a mesh current of 2 in its note.
std::unique_ptr<TXPD> smallMap() {
    auto x = std::make_unique<TXPD>();
    x->Title = "map";
    for (int r = 0; r < 2; ++r) {
        auto region = std::make_unique<TXPSRegion>();
        region->Title = r == 0 ? "Cu 3p" : "O 1s";
        region->DispData.X = {10, 10.5, 11};
        region->DispData.Y = {0, 0, 0};
        region->DispData.setFullRange();
        x->addChild(std::move(region));
    }
    x->polStart = 0;
    x->polEnd = 10;
    x->polStep = 10;
    x->azStart = 0;
    x->azEnd = 20;
    x->azStep = 10;
    x->CreateDataSpace();
    for (int p = 0; p < 2; ++p)
        for (int a = 0; a < 3; ++a)
            for (int r = 0; r < 2; ++r) {
                auto w = TWave::createCopy(&x->getRegion(r)->DispData);
                const double base = 10 * p + a + 100 * r;
                w->Y = {3 + base, 5 + base, 4 + base};
                w->note = "mc=2";
                x->Waves[std::size_t(p)][std::size_t(a)][std::size_t(r)] = std::move(w);
            }
    x->Notes = {"first note"};
    return x;
}

// Every Y and note of every spectrum, the notes of the scan and its regions: the state a command
// must give back.
std::vector<std::uint64_t> stateOf(const TXPD& x, std::string& notes) {
    std::vector<std::uint64_t> bits;
    notes.clear();
    for (int p = 0; p < x.getWaveCount(); ++p)
        for (int a = 0; a < x.getWaveCount(p); ++a)
            for (int r = 0; r < x.regionCount(); ++r)
                if (const TWave* w = x.getWaveByIndex(a, p, r)) {
                    for (double y : w->Y)
                        bits.push_back(std::bit_cast<std::uint64_t>(y));
                    notes += w->note + "|";
                }
    for (const auto& n : x.Notes)
        notes += n + "|";
    for (int r = 0; r < x.regionCount(); ++r)
        for (const auto& n : x.getRegion(r)->Notes)
            notes += n + "|";
    return bits;
}

class BreakAt : public IProgress {
public:
    explicit BreakAt(int calls) : left_(calls) {}
    int FitEvent(double) override { return --left_ <= 0 ? 200 : 0; }
    void ProgressCaption(const std::string&) override {}

private:
    int left_;
};

TEST(ScanSpectraCommand, EachOperationChangesWhatItNamesAndUndoGivesTheScanBack) {
    struct Case {
        TScanSpectraOp op;
        double value;
        // Y of the spectrum at (pol 1, az 2) of region 0 and of region 1 afterwards.
        std::vector<double> y0, y1;
        const char* mesh0; // its note afterwards
        const char* scanNote;
    };
    const Case cases[] = {
        {TScanSpectraOp::offsetToZero, 0, {0, 2, 1}, {115, 117, 116}, "mc=2", "Spectra shifted to zero offset in region Cu 3p"},
        {TScanSpectraOp::offsetSpectrum, 1.5, {16.5, 18.5, 17.5}, {115, 117, 116}, "mc=2",
         "Spectrum [az=20, pol=10 of region Cu 3p shifted vertically by 1.5"},
        {TScanSpectraOp::divideByMesh, 0, {7.5, 8.5, 8}, {57.5, 58.5, 58}, "mc=1", "Regions divided by mesh current"},
        {TScanSpectraOp::offsetMeshCurrent, 0.5, {15, 17, 16}, {115, 117, 116}, "mc=1.5", "0.5 subtracted from mesh current"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.op));
        auto x = smallMap();
        std::string notesBefore;
        const auto before = stateOf(*x, notesBefore);
        TScanSpectraOperation op;
        op.op = c.op;
        op.value = c.value;
        op.pol = 1;
        op.az = 2;
        TScanSpectraCommand command(*x, op);
        command.execute();
        EXPECT_EQ(x->getWaveByIndex(2, 1, 0)->Y, c.y0);
        EXPECT_EQ(x->getWaveByIndex(2, 1, 1)->Y, c.y1);
        EXPECT_EQ(x->getWaveByIndex(2, 1, 0)->note, c.mesh0);
        ASSERT_FALSE(x->Notes.empty());
        EXPECT_EQ(x->Notes.front(), c.scanNote);
        std::string notesAfter;
        const auto after = stateOf(*x, notesAfter);

        command.undo();
        std::string notesUndone;
        EXPECT_EQ(stateOf(*x, notesUndone), before);
        EXPECT_EQ(notesUndone, notesBefore);
        command.execute();
        std::string notesRedone;
        EXPECT_EQ(stateOf(*x, notesRedone), after);
        EXPECT_EQ(notesRedone, notesAfter);
    }
}

TEST(ScanSpectraCommand, SmoothingNotesTheRegionAndTheScan) {
    auto x = smallMap();
    TScanSpectraOperation op;
    op.op = TScanSpectraOp::gaussSmooth;
    op.region = 1;
    op.value = 0.5;
    TScanSpectraCommand command(*x, op);
    command.execute();
    EXPECT_EQ(command.changed(), 6);
    EXPECT_EQ(x->Notes.front(), "Region O 1s gauss-smoothed by 0.5 eV");
    ASSERT_FALSE(x->getRegion(1)->Notes.empty());
    EXPECT_EQ(x->getRegion(1)->Notes.front(), "Gauss-smoothed by 0.5 eV");
    EXPECT_TRUE(x->getRegion(0)->Notes.empty());
    // Region 0 untouched, region 1 smoothed: the middle point comes down towards its neighbours.
    EXPECT_EQ(x->getWaveByIndex(0, 0, 0)->Y, (std::vector<double>{3, 5, 4}));
    EXPECT_LT(x->getWaveByIndex(0, 0, 1)->Y[1], 105);
}

TEST(ScanSpectraCommand, ABreakOrNothingToChangeLeavesTheScanAsItWas) {
    auto x = smallMap();
    std::string notesBefore;
    const auto before = stateOf(*x, notesBefore);
    TScanSpectraOperation op;
    op.op = TScanSpectraOp::offsetToZero;
    // Broken off after the first of the two rows was done.
    BreakAt progress(1);
    TScanSpectraCommand broken(*x, op, &progress);
    EXPECT_THROW(broken.execute(), EUserBreak);
    std::string notes;
    EXPECT_EQ(stateOf(*x, notes), before);
    EXPECT_EQ(notes, notesBefore);

    // Spectra whose mesh current is 1, or 0 (a division would leave only infinities), are not divided.
    for (int p = 0; p < 2; ++p)
        for (int a = 0; a < 3; ++a)
            for (int r = 0; r < 2; ++r)
                x->getWaveByIndex(a, p, r)->note = (a + p) % 2 ? "mc=0" : "mc=1";
    const auto meshes = stateOf(*x, notesBefore);
    op.op = TScanSpectraOp::divideByMesh;
    TScanSpectraCommand nothing(*x, op);
    EXPECT_THROW(nothing.execute(), ERangeError);
    EXPECT_EQ(stateOf(*x, notes), meshes);
    EXPECT_EQ(notes, notesBefore);

    op.region = 5;
    TScanSpectraCommand noRegion(*x, op);
    EXPECT_THROW(noRegion.execute(), ERangeError);
}

TEST(ScanSpectraCommand, ReinterpolationIsUndoneToTheGridAsItWas) {
    auto x = smallMap();
    for (auto& row : x->Waves)
        for (auto& point : row)
            for (auto& w : point)
                w->note = "measured";
    // A point of the middle left out: reinterpolation fills it from its measured neighbours.
    x->Waves[0][1][0].reset();
    std::string notesBefore;
    const auto before = stateOf(*x, notesBefore);
    TScanSpectraOperation op;
    op.op = TScanSpectraOp::reinterpolate;
    TScanSpectraCommand command(*x, op);
    command.execute();
    ASSERT_NE(x->getWaveByIndex(1, 0, 0), nullptr);
    command.undo();
    EXPECT_EQ(x->getWaveByIndex(1, 0, 0), nullptr);
    std::string notes;
    EXPECT_EQ(stateOf(*x, notes), before);
}

} // namespace
} // namespace ordexa
