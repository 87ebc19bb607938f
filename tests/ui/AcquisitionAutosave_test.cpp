// What the autosave of a measurement writes: the document that holds the measured item, a lone
// region as a document of its own, and the count of regions whose data a new measurement discards.
#include "data/ExperimentFolder.h"
#include "formats/FormatRegistry.h"
#include "data/XPS.h"
#include "data/XPSRegion.h"
#include "ui/logic/Autosave.h"

#include <gtest/gtest.h>

#include "TestHelpers.h"

using namespace ordexa;

namespace {

// Builds a titled region whose points are at x = 100 + i, y = 10 * i + 1, so 3 points give (100,
// 1), (101, 11) and (102, 21). With 0 points the region holds no data.
std::unique_ptr<TXPSRegion> regionWithData(const std::string& title, int points) {
    auto r = std::make_unique<TXPSRegion>();
    r->Title = title;
    for (int i = 0; i < points; ++i)
        r->DispData.add(100 + i, 10 * i + 1);
    return r;
}

} // namespace

TEST(AcquisitionAutosave, TheMeasuredItemIsSavedWithItsDocument) {
    TExperimentFile doc;
    doc.Title = "Sample";
    auto* folder = doc.addChild(std::make_unique<TExperimentFolder>());
    folder->Title = "Folder";
    auto* inFolder = folder->addChild(regionWithData("C 1s", 0));
    auto* direct = doc.addChild(regionWithData("O 1s", 0));
    auto* set = doc.addChild(std::make_unique<TXPS>());

    struct Case {
        const TExperimentItem* root;
        const TExperimentItem* written;
    } cases[] = {{&doc, &doc}, {folder, folder}, {inFolder, &doc}, {direct, &doc}, {set, &doc}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root->Title);
        EXPECT_EQ(&autosaveDocument(*c.root), c.written);
    }
}

TEST(AcquisitionAutosave, ALoneRegionBecomesTheOneItemOfADocument) {
    test::TempFolder folder("autosave");
    auto region = regionWithData("Au 4f", 5);
    region->fileName = "/data/au.xps";
    const auto file = folder / "autosave.exp";
    // The region keeps its own fileName. The written file is a new document titled after the
    // region, with the region as its only child.
    writeAutosaveDocument(*region, file);
    EXPECT_EQ(region->fileName, "/data/au.xps");

    auto loaded = loadFromFile(file);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->kind(), ItemKind::File);
    EXPECT_EQ(loaded->Title, "Au 4f");
    ASSERT_EQ(loaded->childCount(), 1u);
    auto* back = dynamic_cast<TXPSRegion*>(loaded->child(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Title, "Au 4f");
    EXPECT_EQ(back->DispData.Y, region->DispData.Y);
}

TEST(AcquisitionAutosave, RegionsHoldingDataAreCountedThroughFoldersAndSets) {
    TExperimentFile doc;
    auto* folder = doc.addChild(std::make_unique<TExperimentFolder>());
    folder->addChild(regionWithData("measured", 3));
    folder->addChild(regionWithData("new", 0));
    auto set = std::make_unique<TXPS>();
    // Regions of an XPS set live in its Regions vector rather than among the document's children,
    // and they are counted too.
    set->Regions.push_back(regionWithData("set measured", 2));
    set->Regions.push_back(regionWithData("set new", 0));
    auto* setItem = doc.addChild(std::move(set));

    // Only regions with at least one point count: 1 in the folder plus 1 in the set gives 2 for
    // the document, and the empty region on its own gives 0.
    EXPECT_EQ(regionsHoldingData(doc), 2);
    EXPECT_EQ(regionsHoldingData(*folder), 1);
    EXPECT_EQ(regionsHoldingData(*setItem), 1);
    EXPECT_EQ(regionsHoldingData(*folder->child(1)), 0);
}
