// The native forms through the registry: an item written in a container it does not belong to (a
// region as a document or as a binary set) stays in its tree, and the file holds exactly what a
// container built around the item holds; what each form refuses.
#include "formats/FormatRegistry.h"

#include <gtest/gtest.h>

#include "SettingsScope.h"
#include "TestHelpers.h"

#include "data/ExperimentFolder.h"
#include "data/XPD.h"
#include "data/XPS.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "support/TextLines.h"

namespace ordexa {
namespace {

namespace fs = std::filesystem;

const fs::path kRegionFile = fs::path(test::fixtures()) / "regions" / "c1s.xps";

class NativeFormatsTest : public testing::Test {
protected:
    NativeFormatsTest() {
        auto doc = std::make_unique<TExperimentFile>();
        doc->Title = "Sample";
        region_ = static_cast<TXPSRegion*>(doc->addChild(loadFromFile(kRegionFile)));
        region_->color = 0x0000FF;
        doc_ = std::move(doc);
    }
    const FileFormat& form(const char* name) const { return *registry_.find(name); }

    test::SettingsScope settings_{"native"};
    test::TempFolder dir_{"native"};
    FormatRegistry registry_;
    ExperimentItemPtr doc_;
    TXPSRegion* region_ = nullptr;
};

TEST_F(NativeFormatsTest, ALoneRegionWritesWhatAContainerAroundItWrites) {
    for (const char* name : {"experiment", "binary experiment", "binary XPS set", "region"}) {
        SCOPED_TRACE(name);
        const fs::path written = dir_ / (std::string(name) + "-written");
        writeFile(form(name), *region_, written);
        // The region is where it was.
        ASSERT_EQ(doc_->childCount(), 1u);
        EXPECT_EQ(doc_->child(0), region_);
        EXPECT_EQ(region_->parent(), doc_.get());

        // The same region moved into a container of its own title, written by the container.
        ExperimentItemPtr moved = doc_->detachChild(region_);
        const fs::path expected = dir_ / (std::string(name) + "-expected");
        const std::string form = name;
        if (form == "experiment" || form == "binary experiment") {
            TExperimentFile wrapper;
            wrapper.Title = moved->Title;
            wrapper.addChild(std::move(moved));
            if (form == "experiment")
                wrapper.saveToTxtFile(expected);
            else
                wrapper.saveToFile(expected);
            moved = wrapper.detachChild(wrapper.child(0));
        } else if (form == "binary XPS set") {
            TXPS set;
            set.Title = moved->Title;
            set.Regions.emplace_back(static_cast<TXPSRegion*>(moved.release()));
            set.saveToFile(expected);
            moved.reset(set.Regions.front().release());
        } else {
            static_cast<const TXPSRegion&>(*moved).saveToTxtFile(expected);
        }
        doc_->addChild(std::move(moved));
        EXPECT_EQ(readFileBytes(written), readFileBytes(expected));

        // And it opens as what its form holds (the binary document keeps no points).
        const auto back = loadFromFile(written);
        const TXPSRegion* region = form == "region" ? static_cast<const TXPSRegion*>(back.get())
                                   : form == "binary XPS set"
                                       ? static_cast<const TXPS&>(*back).Regions.at(0).get()
                                       : static_cast<const TXPSRegion*>(back->child(0));
        EXPECT_EQ(region->Title, region_->Title);
        if (form != "binary experiment") {
            EXPECT_EQ(region->DispData.Y, region_->DispData.Y);
        }
    }
}

TEST_F(NativeFormatsTest, EachFormRefusesWhatItCannotHoldAndNamesWhatItWouldDrop) {
    TXPD scan;
    scan.Title = "Map";
    struct Case {
        const char* form;
        TExperimentItem* item;
        const char* error;
    } cases[] = {
        {"region", doc_.get(), "\"Sample\" is not a region: a .xps file holds one region"},
        {"binary XPS set", &scan, "\"Map\" is not a region: a .xps file holds one region"},
        {"scan", region_, "\"C 1s\" is not a scan: a .xpd file holds one scan"},
        {"binary scan", doc_.get(), "\"Sample\" is not a scan: a .xpd file holds one scan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        try {
            writeFile(form(c.form), *c.item, dir_ / "refused");
            ADD_FAILURE() << "written";
        } catch (const EOrdexaError& e) {
            EXPECT_EQ(e.message(), c.error);
        }
        EXPECT_FALSE(fs::exists(dir_ / "refused"));
    }
    // The region's colour, and its log item's from the file.
    EXPECT_EQ(form("binary experiment").losses(*doc_),
              "the points of 1 region (\"C 1s\") and the colours of 2 items");
    EXPECT_EQ(form("binary XPS set").losses(*region_), "the colours of 2 items");
    EXPECT_FALSE(form("experiment").losses);
}

} // namespace
} // namespace ordexa
