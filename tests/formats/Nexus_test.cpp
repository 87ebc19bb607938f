// NeXus files: what the writer puts in the reader gives back, what goes where in the file, files of
// other programs, and what a file may declare before it is refused.
#include "ForeignTestHelpers.h"

#include "data/ScanPointSpectra.h"
#include "data/XPD.h"
#include "formats/Hdf5.h"
#include "formats/NexusReader.h"
#include "formats/NexusWriter.h"
#include "support/Errors.h"

#include <chrono>
#include <cmath>

namespace ordexa::test {
namespace {

using NexusTest = ForeignReaderTest;

std::filesystem::path fixtureFile(const std::string& relative) {
    return std::filesystem::path(test::fixtures()) / relative;
}

// The item's text form as the native writer gives it.
StringList textOf(const TExperimentItem& item) {
    StringList lines;
    item.saveToStringList(lines);
    return lines;
}

std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EOrdexaError& e) {
        return e.message();
    }
    return "";
}

// A value read back with the HDF5 layer.
std::string stringAt(hid_t file, const std::string& path) {
    hdf5::Dataset set = hdf5::openDataset(file, path);
    return hdf5::readString(set.id()).value_or("<not a string>");
}

std::vector<double> realsAt(hid_t file, const std::string& path) {
    hdf5::Dataset set = hdf5::openDataset(file, path);
    std::vector<hsize_t> dims;
    return hdf5::readReals(set.id(), dims);
}

TEST_F(NexusTest, OwnFilesGiveBackTheItemsTheyWereWrittenFrom) {
    // Regions (one with raw counts, one with a fit), a document with a preparation log, and a scan of
    // every kind: angle map, photon energy, monochromator map and sequence, time sequence, EDAC.
    const char* fixtures[] = {"regions/c1s.xps",   "regions/ag3d-fit.xps", "formats/nexus/prepared.exp",
                              "scans/map-acq.xpd", "scans/cis.xpd",        "scans/mc-map.xpd",
                              "scans/mc-seq.xpd",  "scans/time-seq.xpd",   "scans/edac-map.xpd"};
    for (const char* name : fixtures)
        for (const bool compress : {false, true}) {
            SCOPED_TRACE(std::string(name) + (compress ? " compressed" : ""));
            const ExperimentItemPtr original = loadFromFile(fixtureFile(name));
            const std::filesystem::path file = dir_ / "out.nxs";
            exportNexusFile(*original, file, NexusExportOptions{compress});
            const ExperimentItemPtr back = loadNexusFile(file);
            ASSERT_NE(back, nullptr);
            EXPECT_STREQ(back->className(), original->className());
            EXPECT_EQ(textOf(*back), textOf(*original));
        }
}

TEST_F(NexusTest, AScanKeepsItsSpectraInCubesAndItsTextWithoutThem) {
    auto scan = std::make_unique<TXPD>();
    scan->loadFromTxtFile(fixtureFile("scans/map-acq.xpd"));
    // A point without a spectrum, and one shorter than the others, show as NaN in the cube.
    scan->Waves[2][1][0].reset();
    scan->Waves[1][2][0]->setLen(2);
    const std::filesystem::path file = dir_ / "map.nxs";
    exportNexusFile(*scan, file);

    hdf5::ErrorsOff quiet;
    hdf5::File f = hdf5::openFile(file);
    hdf5::Dataset cube = hdf5::openDataset(f.id(), "entry1/data/data");
    EXPECT_EQ(hdf5::extent(cube.id()), (std::vector<hsize_t>{3, 3, 4}));
    const std::vector<double> values = realsAt(f.id(), "entry1/data/data");
    const std::vector<double> counts = realsAt(f.id(), "entry1/data/point_count");
    for (int p = 0; p < 3; ++p)
        for (int a = 0; a < 3; ++a) {
            const TWave* w = scan->getWaveByIndex(a, p, 0);
            EXPECT_EQ(counts[std::size_t(p * 3 + a)], w ? double(w->N()) : 0.0) << p << "," << a;
            for (int k = 0; k < 4; ++k) {
                const double v = values[std::size_t((p * 3 + a) * 4 + k)];
                if (w && k < w->N()) {
                    EXPECT_EQ(v, w->Y[std::size_t(k)]) << p << "," << a << "," << k;
                } else {
                    EXPECT_TRUE(std::isnan(v)) << p << "," << a << "," << k;
                }
            }
        }
    EXPECT_EQ(realsAt(f.id(), "entry1/data/polar"), (std::vector<double>{0, 2, 4}));
    EXPECT_EQ(realsAt(f.id(), "entry1/data/azimuth"), (std::vector<double>{0, 10, 20}));

    // The text keeps each point's range, note and fit coefficients, never its numbers.
    hdf5::Dataset textSet = hdf5::openDataset(f.id(), "ordexa_item/data");
    const StringList lines = splitLines(hdf5::readBytes(textSet.id()));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "PointSpectra=outside"), lines.end());
    bool inPoint = false;
    for (const std::string& line : lines) {
        if (line.starts_with("[")) {
            inPoint = line.starts_with("[pol_");
        } else if (inPoint) {
            EXPECT_EQ(line.front(), '#') << line;
        }
    }
    // Without the file around it such a text is refused, never read as a scan without spectra.
    TXPD alone;
    int line = 0;
    EXPECT_NE(errorOf([&] { alone.loadFromStringList(lines, line); }).find("kept outside its text"),
              std::string::npos);

    // Read back as its own text file reads: the missing point of the angle map is interpolated again.
    scan->saveToTxtFile(dir_ / "map.xpd");
    TXPD reference;
    reference.loadFromTxtFile(dir_ / "map.xpd");
    const ExperimentItemPtr back = loadNexusFile(file);
    EXPECT_EQ(textOf(*back), textOf(reference));
}

TEST_F(NexusTest, TheSampleHistoryHoldsTheLogItemsBeforeEachMeasurement) {
    const ExperimentItemPtr doc = loadFromFile(fixtureFile("formats/nexus/prepared.exp"));
    const std::filesystem::path file = dir_ / "prepared.nxs";
    exportNexusFile(*doc, file);
    hdf5::ErrorsOff quiet;
    hdf5::File f = hdf5::openFile(file);
    EXPECT_EQ(stringAt(f.id(), "entry1/title"), "C 1s");
    EXPECT_EQ(stringAt(f.id(), "entry1/sample/name"), "Pt(111) crystal");
    // C 1s follows sputtering and annealing; the exposure after it belongs to Ag 3d's history only.
    EXPECT_EQ(stringAt(f.id(), "entry1/sample/history/sample_preparation/method"), "sputtering");
    EXPECT_EQ(stringAt(f.id(), "entry1/sample/history/sample_preparation/description"), "Ar+ 1 keV, 20 min");
    EXPECT_EQ(stringAt(f.id(), "entry1/sample/history/sample_preparation_2/method"), "annealing");
    EXPECT_EQ(stringAt(f.id(), "entry1/sample/history/sample_preparation_2/description"),
              "900 K, 10 min\npressure 2E-10 mbar");
    EXPECT_EQ(hdf5::memberType(f.id(), "entry1/sample/history/sample_preparation_3"), H5O_TYPE_UNKNOWN);
    EXPECT_EQ(stringAt(f.id(), "entry2/title"), "Ag 3d");
    EXPECT_EQ(stringAt(f.id(), "entry2/sample/history/sample_preparation_4/method"), "exposure");
    const std::string start = stringAt(f.id(), "entry1/sample/history/sample_preparation/start_time");
    EXPECT_TRUE(start.starts_with("2023-03-15T07:12:00")) << start;
    EXPECT_EQ(stringAt(f.id(), "entry1/definition"), "NXmpes");
    EXPECT_EQ(stringAt(f.id(), "entry1/instrument/electronanalyzer/collectioncolumn/lens_mode"), "MediumArea:1.5kV");
    EXPECT_EQ(realsAt(f.id(), "entry1/instrument/electronanalyzer/energydispersion/pass_energy"),
              std::vector<double>{20});
    EXPECT_EQ(realsAt(f.id(), "entry1/instrument/beam_probe/incident_energy"), std::vector<double>{1486.6});
    // The raw counts per sweep, step and channel of C 1s's acquisition.
    hdf5::Dataset raw = hdf5::openDataset(f.id(), "entry1/instrument/electronanalyzer/detector/raw_data/raw");
    EXPECT_EQ(hdf5::extent(raw.id()), (std::vector<hsize_t>{2, 4, 3}));
    const auto& region = static_cast<const TXPSRegion&>(*doc->child(2)->child(0));
    const std::vector<double> counts = realsAt(f.id(), "entry1/instrument/electronanalyzer/detector/raw_data/raw");
    ASSERT_EQ(counts.size(), region.AcqRec->Counts.size());
    for (std::size_t i = 0; i < counts.size(); ++i)
        EXPECT_EQ(counts[i], double(region.AcqRec->Counts[i])) << i;
}

TEST_F(NexusTest, ForeignFilesOpenAsOneRegionPerSpectrumWithAnEnergyAxis) {
    {
        const ExperimentItemPtr doc = loadFromFile(fixture("nexus/foreign-xps.nxs"));
        ASSERT_EQ(doc->kind(), ItemKind::File);
        ASSERT_EQ(doc->childCount(), 1u);
        const TXPSRegion& r = regionOf(doc->child(0));
        EXPECT_EQ(r.Title, "Au 4f");
        EXPECT_EQ(xs(r), (std::vector<double>{90, 89, 88, 87, 86, 85, 84, 83, 82, 81, 80}));
        EXPECT_EQ(ys(r), (std::vector<double>{10, 12, 30, 80, 40, 15, 20, 70, 35, 12, 10}));
        EXPECT_TRUE(r.AxisBind);
        EXPECT_DOUBLE_EQ(r.EExcit, 1486.6);
        EXPECT_DOUBLE_EQ(r.EPass, 20) << "20000 meV";
        EXPECT_DOUBLE_EQ(r.WF, 4.5);
        EXPECT_EQ(r.Mode, "MediumArea");
        EXPECT_DOUBLE_EQ(r.EStep, -1);
        EXPECT_NE(r.TimeStart, 0);
    }
    {
        // A map [angle][energy] is summed over the angles; the entry of another definition is left out.
        const ExperimentItemPtr doc = loadFromFile(fixture("nexus/foreign-arpes.nxs"));
        ASSERT_EQ(doc->childCount(), 1u);
        const TXPSRegion& r = regionOf(doc->child(0));
        EXPECT_EQ(r.Title, "Valence band");
        EXPECT_EQ(xs(r), (std::vector<double>{16, 16.25, 16.5, 16.75, 17}));
        EXPECT_EQ(ys(r), (std::vector<double>{15, 18, 21, 24, 27}));
        EXPECT_FALSE(r.AxisBind);
    }
}

// Writes a small NeXus file of another program through the HDF5 layer.
void writeForeign(const std::filesystem::path& file, const std::function<void(hid_t entry, hid_t data)>& fill) {
    hdf5::ErrorsOff quiet;
    hdf5::File f = hdf5::createFile(file);
    hdf5::Group entry = hdf5::createGroup(f.id(), "entry", "NXentry");
    hdf5::writeString(entry.id(), "definition", "NXmpes");
    hdf5::Group data = hdf5::createGroup(entry.id(), "data", "NXdata");
    fill(entry.id(), data.id());
}

TEST_F(NexusTest, WhatAFileCannotBeIsAClearError) {
    const std::filesystem::path text = write("text.nxs", "[Region]\r\nTitle=x\r\n");
    const std::filesystem::path longTitle = dir_ / "long-title.nxs";
    writeForeign(longTitle, [](hid_t entry, hid_t) { hdf5::writeString(entry, "title", std::string(3 << 20, 'x')); });
    const std::filesystem::path fiveDims = dir_ / "five-dims.nxs";
    writeForeign(fiveDims, [](hid_t, hid_t data) {
        hdf5::setAttribute(data, "signal", std::string_view("data"));
        hdf5::setAttribute(data, "axes", std::vector<std::string>{".", ".", ".", ".", "energy"});
        const double v[32] = {};
        hdf5::writeArray(data, "data", H5T_NATIVE_DOUBLE, {2, 2, 2, 2, 2}, v);
        hdf5::writeReals(data, "energy", std::vector<double>{1, 2}, "eV");
    });
    const std::filesystem::path noEnergy = dir_ / "no-energy.nxs";
    writeForeign(noEnergy, [](hid_t, hid_t data) {
        hdf5::setAttribute(data, "signal", std::string_view("data"));
        hdf5::setAttribute(data, "axes", std::vector<std::string>{"angle"});
        hdf5::writeReals(data, "data", std::vector<double>{1, 2, 3});
        hdf5::writeReals(data, "angle", std::vector<double>{1, 2, 3}, "degree");
    });
    // 32 MB of spectrum declared in a file of a few kB: never written, so the file holds nothing of it.
    const std::filesystem::path unwritten = dir_ / "unwritten.nxs";
    writeForeign(unwritten, [](hid_t, hid_t data) {
        hdf5::setAttribute(data, "signal", std::string_view("data"));
        hdf5::setAttribute(data, "axes", std::vector<std::string>{"energy"});
        hdf5::createArray(data, "data", H5T_NATIVE_DOUBLE, {4000000}, {});
        hdf5::createArray(data, "energy", H5T_NATIVE_DOUBLE, {4000000}, {});
    });
    // A spectrum whose values the file says are in another file (any file the user may read).
    const std::filesystem::path elsewhere = dir_ / "elsewhere.bin";
    const std::filesystem::path external = dir_ / "external.nxs";
    {
        const double values[3] = {1, 2, 3};
        write("elsewhere.bin", std::string(reinterpret_cast<const char*>(values), sizeof values));
        writeForeign(external, [&](hid_t, hid_t data) {
            hdf5::setAttribute(data, "signal", std::string_view("data"));
            hdf5::setAttribute(data, "axes", std::vector<std::string>{"energy"});
            hdf5::PropertyList create(H5Pcreate(H5P_DATASET_CREATE));
            H5Pset_external(create.id(), elsewhere.c_str(), 0, sizeof values);
            const hsize_t n = 3;
            hdf5::Dataspace space(H5Screate_simple(1, &n, nullptr));
            hdf5::Dataset set(H5Dcreate2(data, "data", H5T_NATIVE_DOUBLE, space.id(), H5P_DEFAULT, create.id(),
                                         H5P_DEFAULT));
            ASSERT_TRUE(set);
            hdf5::writeReals(data, "energy", std::vector<double>{1, 2, 3}, "eV");
        });
    }

    struct Case {
        std::filesystem::path file;
        const char* message;
    };
    const Case cases[] = {
        {text, "is not an HDF5 file"},
        {unwritten, "bytes of values, but the file holds 0 bytes for it"},
        {external, "\"/entry/data/data\" keeps its values in other files, which are not read"},
        {fixture("nexus/no-mpes.h5"), "has no NXmpes entry"},
        // The entry is there only through a link into another file, which is not followed.
        {fixture("nexus/linked-away.nxs"), "has no NXmpes entry"},
        {longTitle, "longer than accepted"},
        {fiveDims, "5 dimensions is beyond what is accepted"},
        {noEnergy, "no spectrum with an energy axis"},
        // The HDF5 library frees a pointer the file made up while it lists a group of this file.
        {fixture("nexus/damaged-links.nxs"), "the file is damaged (the HDF5 library failed on it)"},
        // The library loops for ever over the damaged heap of a string attribute.
        {fixture("nexus/looping-heap.nxs"), "reading it took far longer than a file of its size needs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        const std::string message = errorOf([&] { loadNexusFile(c.file); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
    // A string whose stored length claims gigabytes: the library would take them (and zero them)
    // before anything could check the length, so the read fails in the child, quickly. Under a
    // sanitizer the child's allocator ends it instead of failing the allocation.
    {
        const auto start = std::chrono::steady_clock::now();
        const std::string message = errorOf([&] { loadNexusFile(fixture("nexus/huge-string.nxs")); });
        EXPECT_TRUE(message.find("\"/entry/definition\": Cannot read a text") != std::string::npos ||
                    message.find("the file is damaged") != std::string::npos)
            << message;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    }
    // Named as NeXus, a file of another kind is refused with that error too, not read as text.
    EXPECT_NE(errorOf([&] { loadFromFile(text, "NeXus"); }).find("is not an HDF5 file"), std::string::npos);
}

TEST_F(NexusTest, AScanWhoseCubesDisagreeWithItsTextIsRefused) {
    const ExperimentItemPtr scan = loadFromFile(fixtureFile("scans/map-acq.xpd"));
    const std::filesystem::path file = dir_ / "map.nxs";
    exportNexusFile(*scan, file);
    {
        // A point count beyond the cube's length.
        hdf5::ErrorsOff quiet;
        hdf5::File f(H5Fopen(file.c_str(), H5F_ACC_RDWR, H5P_DEFAULT));
        ASSERT_TRUE(f);
        hdf5::Dataset counts = hdf5::openDataset(f.id(), "entry1/data/point_count");
        const std::int32_t tooMany = 99;
        hdf5::writeBlock(counts.id(), H5T_NATIVE_INT32, {1, 1}, {1, 1}, &tooMany);
    }
    EXPECT_NE(errorOf([&] { loadNexusFile(file); }).find("point count is beyond its cube"), std::string::npos);
    {
        // A point the text names but the cube says was never measured.
        exportNexusFile(*scan, file);
        hdf5::ErrorsOff quiet;
        hdf5::File f(H5Fopen(file.c_str(), H5F_ACC_RDWR, H5P_DEFAULT));
        hdf5::Dataset counts = hdf5::openDataset(f.id(), "entry1/data/point_count");
        const std::int32_t none = 0;
        hdf5::writeBlock(counts.id(), H5T_NATIVE_INT32, {0, 0}, {1, 1}, &none);
    }
    EXPECT_NE(errorOf([&] { loadNexusFile(file); }).find("is missing from the file"), std::string::npos);
}

TEST_F(NexusTest, AnItemWithoutMeasurementsIsNotExportedAndLeavesNoFile) {
    const ExperimentItemPtr doc = loadFromFile(fixtureFile("documents/nested.exp"));
    const std::filesystem::path file = dir_ / "nothing.nxs";
    EXPECT_NE(errorOf([&] { exportNexusFile(*doc, file); }).find("holds no measured region or scan"),
              std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

} // namespace
} // namespace ordexa::test
