// The format registry: which format reads a file, what naming a format changes, the Open dialog's file
// types that recent files keep by number.
#include "formats/FormatRegistry.h"

#include <gtest/gtest.h>

#include "SettingsScope.h"
#include "TestHelpers.h"

#include "data/ExperimentChart.h"
#include "data/ExperimentFolder.h"
#include "data/XPD.h"
#include "data/XPS.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "support/TextLines.h"

#include <array>
#include <set>

namespace ordexa {
namespace {

namespace fs = std::filesystem;

// Each test writes its files into its own temporary folder and runs under its own settings.
class FormatRegistryTest : public testing::Test {
protected:
    fs::path fileWith(const std::string& name, const std::string& bytes) {
        writeFileAtomic(dir_ / name, bytes);
        return dir_ / name;
    }
    // Returns the message of the EOrdexaError thrown by the load, or "(no error)" when the load
    // succeeds.
    std::string errorOf(const fs::path& p, std::string_view format = {}) {
        try {
            loadFromFile(p, format);
        } catch (const EOrdexaError& e) {
            return e.message();
        }
        return "(no error)";
    }

    test::SettingsScope settings_{"registry"};
    test::TempFolder dir_{"registry"};
};

// A folder document with no items and a cluster of one atom line, both with CRLF line ends.
const std::string kDocument = "[FOLDER]\r\nTitle=d\r\nItemCount=0\r\n[EndFolder]\r\n";
const std::string kAtoms = "cluster\r\nCu 29 0 0 0\r\n";

TEST_F(FormatRegistryTest, ContentDecidesAndNamingAFormatOnlyAddsItsOwnPlace) {
    // Recognised by content, whatever the name says; the item knows the file it came from.
    const auto doc = loadFromFile(fileWith("doc.cls", kDocument));
    EXPECT_EQ(doc->kind(), ItemKind::File);
    EXPECT_EQ(doc->Title, "d");
    EXPECT_EQ(doc->fileName, dir_ / "doc.cls");
    EXPECT_EQ(loadFromFile(fileWith("a.xpd", "[XPD]\r\nTitle=x\r\n"))->kind(), ItemKind::XPD);
    const auto cluster = loadFromFile(fileWith("atoms.cls", kAtoms));
    EXPECT_EQ(cluster->kind(), ItemKind::Cluster);
    // The cluster's content carries no title, so the item takes the file name.
    EXPECT_EQ(cluster->Title, "atoms.cls");
    // Named, the cluster format takes a file of any name, but the content tests of the formats
    // before it still come first; the table of numbers, named, reads at once.
    EXPECT_EQ(loadFromFile(fileWith("atoms.txt", kAtoms), "cluster")->kind(), ItemKind::Cluster);
    EXPECT_EQ(loadFromFile(fileWith("doc.txt", kDocument), "cluster")->kind(), ItemKind::File);
    // Named as plain text, a file of number pairs under a folder heading is read as a region.
    EXPECT_EQ(loadFromFile(fileWith("pairs.exp", "[FOLDER]\r\n1 10\r\n2 25\r\n3 21\r\n"), "plain text")->kind(),
              ItemKind::Region);

    struct Case {
        const char* file;
        std::string bytes;
        const char* format;
        const char* error; // the start of the message
    } cases[] = {
        {"b.xpd", "BINXPD....", "", "Error during loading from binary"},
        {"d.txt", "1 2\r\n", "frobnicated", "Unknown file format \"frobnicated\""},
        {"e.txt", "", "", "\""},
        {"f.bin", std::string("\x01\x02\x00\x03", 4), "", "\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // rfind(prefix, 0) == 0 checks that the message starts with the expected text. The second
        // call loads again only to print the whole message on failure.
        EXPECT_EQ(errorOf(fileWith(c.file, c.bytes), c.format).rfind(c.error, 0), 0u) << errorOf(dir_ / c.file, c.format);
    }
    // The empty file and the unrecognised bytes both report the quoted full path, then the reason.
    EXPECT_EQ(errorOf(dir_ / "e.txt"), "\"" + (dir_ / "e.txt").string() + "\": empty file");
    EXPECT_EQ(errorOf(dir_ / "f.bin"), "\"" + (dir_ / "f.bin").string() + "\": unknown file format");
    EXPECT_EQ(errorOf(dir_ / "missing.exp").rfind("Cannot open file", 0), 0u);
}

TEST_F(FormatRegistryTest, OfTwoFormatsThatClaimAFileTheEarlierReadsIt) {
    auto titled = [](const char* title) {
        return [title](const FileProbe&, bool) -> ExperimentItemPtr {
            auto item = std::make_unique<TExperimentItem>();
            item->Title = title;
            return item;
        };
    };
    // Both formats claim the same files, so only their order in the registry can decide.
    auto zz = [](const FileProbe& p) { return headStartsWith(p, "ZZTEST"); };
    FormatRegistry registry({{.name = "first", .matches = zz, .read = titled("first")},
                             {.name = "second", .matches = zz, .read = titled("second")},
                             {.name = "plain text", .matches = [](const FileProbe&) { return true; }}});
    // Makes loadFromFile use this registry for the rest of the test.
    FormatRegistryScope use(registry);
    EXPECT_EQ(loadFromFile(fileWith("z.bin", "ZZTEST"))->Title, "first");
    // Naming the second format does not help: the earlier format that matches still reads the
    // file.
    EXPECT_EQ(loadFromFile(dir_ / "z.bin", "second")->Title, "first");
    EXPECT_EQ(registry.recognised(probeFile(fileWith("y.txt", "1 2\r\n"))).name, "plain text");
    EXPECT_EQ(errorOf(dir_ / "y.txt"), "plain text files cannot be read by this version");
}

// Recent files keep the number of the type they were opened with: the list must never move.
TEST(FormatRegistry, TheOpenDialogsTypesKeepTheirPlaces) {
    const FormatRegistry registry;
    const auto types = registry.openTypes();
    const std::vector<std::array<std::string, 3>> expected = {
        {"*.*", "*", ""},
        {"XPD", "*.xpd", ""},
        {"XPS Region", "*.xps", ""},
        {"Experiment", "*.exp", ""},
        {"Specs XY", "*.xy", ""},
        {"Specs XML", "*.xml", ""},
        {"Igor ITX", "*.itx", ""},
        {"Raw XY/CSV", "*", "plain text"},
        {"EDAC output", "*.pd", ""},
        {"EDAC Cluster file", "*.cls", "cluster"},
        {"Spectra/DAT125 file", "*", "Spectra/DAT125"},
        {"Japan SPE file", "*.spe", ""},
        {"ARE file", "*.are", ""},
        {"Omicron DAT file", "*.dat", ""},
        {"NeXus", "*.nxs *.nx5 *.h5", ""},
    };
    // ASSERT_GE lets types be added after these, while the numbers of these must not change.
    ASSERT_GE(types.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(types[i].caption, expected[i][0]);
        EXPECT_EQ(types[i].patterns, expected[i][1]);
        EXPECT_EQ(types[i].format, expected[i][2]);
        // Dialog numbers start at 1: the "*.*" entry is number 1 and names no format.
        EXPECT_EQ(registry.formatOfOpenType(int(i) + 1), expected[i][2]);
    }
    // Zero, negative and past-the-end numbers give no format.
    EXPECT_EQ(registry.formatOfOpenType(0), "");
    EXPECT_EQ(registry.formatOfOpenType(-1), "");
    EXPECT_EQ(registry.formatOfOpenType(int(types.size()) + 1), "");

    // Every type is listed (no number skipped), and the forms that share a number share its words.
    std::set<int> numbers;
    for (const FileFormat& f : registry.formats()) {
        // Formats with openType 0 have no entry in the dialog list.
        if (f.openType == 0)
            continue;
        numbers.insert(f.openType);
        const auto& type = types.at(std::size_t(f.openType - 1));
        EXPECT_EQ(type.caption, f.openCaption) << f.name;
        EXPECT_EQ(type.patterns, f.patterns) << f.name;
    }
    // Every number but one appears, and the largest equals the count of types.
    EXPECT_EQ(numbers.size() + 1, types.size());
    EXPECT_EQ(*numbers.rbegin(), int(types.size()));
}

std::vector<std::string> namesOf(const std::vector<const FileFormat*>& forms) {
    std::vector<std::string> names;
    for (const FileFormat* f : forms)
        names.push_back(f->name);
    return names;
}

TEST(FormatRegistry, EachItemIsOfferedTheFormsThatHoldItItsOwnFirst) {
    const FormatRegistry registry;
    TExperimentFile document;
    TExperimentFolder folder;
    TXPSRegion region;
    TXPS set;
    TXPD scan;
    TExperimentChart chart;
    using Names = std::vector<std::string>;
    // A shown item's own formats come first, then the experiment forms that can hold it.
    EXPECT_EQ(namesOf(registry.saveFormatsFor(document)), (Names{"experiment", "binary experiment"}));
    EXPECT_EQ(namesOf(registry.saveFormatsFor(folder)), (Names{"experiment", "binary experiment"}));
    EXPECT_EQ(namesOf(registry.saveFormatsFor(region)),
              (Names{"region", "binary XPS set", "experiment", "binary experiment"}));
    // A set's text section holds no regions: no text document is offered for one.
    EXPECT_EQ(namesOf(registry.saveFormatsFor(set)), (Names{"binary XPS set", "binary experiment"}));
    EXPECT_EQ(namesOf(registry.saveFormatsFor(scan)), (Names{"scan", "binary scan", "experiment", "binary experiment"}));
    EXPECT_EQ(namesOf(registry.saveFormatsFor(chart)), (Names{"experiment", "binary experiment"}));

    struct Case {
        const char* file;
        TSaveForm form;
        const char* format; // "" for none
    } cases[] = {
        {"a.exp", TSaveForm::text, "experiment"}, {"a.EXP", TSaveForm::binary, "binary experiment"},
        {"a.xps", TSaveForm::text, "region"},     {"a.xps", TSaveForm::binary, "binary XPS set"},
        {"a.xpd", TSaveForm::text, "scan"},       {"a.Xpd", TSaveForm::binary, "binary scan"},
        {"a.txt", TSaveForm::text, ""},           {"exp", TSaveForm::text, ""},
    };
    // writerFor goes by extension regardless of case, and by form. A .txt file, or a name with no
    // extension, gets no writer.
    for (const Case& c : cases) {
        const FileFormat* f = registry.writerFor(c.file, c.form);
        EXPECT_EQ(f ? f->name : std::string(), c.format) << c.file;
    }
}

} // namespace
} // namespace ordexa
