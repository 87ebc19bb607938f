// The NeXus file as a whole: the root with its attributes, one entry per measurement of the item in
// tree order, and the item's text form.
#include "formats/NexusWriter.h"

#include "data/ExperimentItem.h"
#include "data/ScanPointSpectra.h"
#include "data/XPD.h"
#include "data/XPS.h"
#include "data/XPSRegion.h"
#include "formats/Hdf5.h"
#include "formats/NexusEntries.h"
#include "formats/NexusNames.h"
#include "support/DateTime.h"
#include "support/Errors.h"
#include "support/TextLines.h"
#include "support/Version.h"

#include <future>

namespace ordexa {

namespace {

// What becomes an entry: a region with points (outside scans) or a scan with regions, and the item
// whose place in the tree the sample history runs up to (a set's regions stand at the set's place).
struct Measurement {
    const TExperimentItem* item = nullptr;
    const TExperimentItem* place = nullptr;
    int scanIndex = -1;
};

void collect(const TExperimentItem& item, std::vector<Measurement>& out, int& scans) {
    if (item.kind() == ItemKind::XPD) {
        const auto& scan = static_cast<const TXPD&>(item);
        if (scan.regionCount() > 0 && scan.getWaveCount() > 0)
            out.push_back({&item, &item, scans});
        ++scans;
        return;
    }
    if (item.kind() == ItemKind::Region) {
        if (item.holdsData())
            out.push_back({&item, &item, -1});
        return;
    }
    for (const auto& child : item.children())
        collect(*child, out, scans);
    if (const auto* set = dynamic_cast<const TXPS*>(&item))
        for (const auto& region : set->Regions)
            if (region && region->holdsData())
                out.push_back({region.get(), &item, -1});
}

const TExperimentItem& topOf(const TExperimentItem& item) {
    const TExperimentItem* top = &item;
    while (top->parent())
        top = top->parent();
    return *top;
}

// The text form this program reads back. A spectrum set writes only its title and notes as a
// section, so its regions follow as sections of their own.
std::string textForm(const TExperimentItem& item) {
    StringList lines;
    {
        ScanSpectraOutsideScope outside;
        item.saveToStringList(lines);
        if (const auto* set = dynamic_cast<const TXPS*>(&item))
            for (const auto& region : set->Regions)
                region->saveToStringList(lines);
    }
    return joinLinesCRLF(lines);
}

void writeRegionEntry(hid_t entry, const std::string& entryPath, const TXPSRegion& region,
                      const TExperimentItem& place, const TExperimentItem& treeRoot,
                      const hdf5::Storage& storage) {
    std::vector<std::string> transitions;
    if (const std::string level = nexus::transitionName(region.Level); !level.empty())
        transitions.push_back(level);
    nexus::writeEntryHead(entry, region.Title, region.TimeStart, region.TimeEnd, nexus::regionMethod(region),
                          transitions);
    {
        hdf5::Group detector = nexus::writeInstrument(entry, entryPath, region);
        nexus::writeRawData(detector.id(), region, storage);
    }
    nexus::writeSample(entry, treeRoot, place);
    nexus::writeRegionData(entry, region);
    nexus::writeFitGroup(entry, region);
}

void writeFile(const std::filesystem::path& fileName, const std::string& finalName, const TExperimentItem& item,
               const std::vector<Measurement>& measurements, std::future<std::string>& text,
               const NexusExportOptions& options) {
    hdf5::Storage storage;
    storage.gzipLevel = options.compress ? 4 : 0;
    const TExperimentItem& treeRoot = topOf(item);

    hdf5::File file = hdf5::createFile(fileName);
    const hid_t root = file.id();
    hdf5::setAttribute(root, "NX_class", std::string_view("NXroot"));
    hdf5::setAttribute(root, "creator", "Ordexa " + programVersion());
    hdf5::setAttribute(root, "file_time", nexus::isoDateTime(nowDateTime()));
    hdf5::setAttribute(root, "file_name", finalName);
    unsigned major = 0, minor = 0, release = 0;
    H5get_libversion(&major, &minor, &release);
    hdf5::setAttribute(root, "HDF5_Version",
                       std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(release));
    hdf5::setAttribute(root, "default", std::string_view("entry1"));

    for (std::size_t i = 0; i < measurements.size(); ++i) {
        const Measurement& m = measurements[i];
        const std::string name = "entry" + std::to_string(i + 1);
        hdf5::Group entry = hdf5::createGroup(root, name, "NXentry");
        hdf5::setAttribute(entry.id(), "default", std::string_view("data"));
        if (m.item->kind() == ItemKind::XPD)
            nexus::writeScanEntry(entry.id(), "/" + name, static_cast<const TXPD&>(*m.item), m.scanIndex, treeRoot,
                                  storage);
        else
            writeRegionEntry(entry.id(), "/" + name, static_cast<const TXPSRegion&>(*m.item), *m.place, treeRoot,
                             storage);
    }

    hdf5::Group note = hdf5::createGroup(root, std::string(nexus::itemGroup), "NXnote");
    hdf5::setAttribute(note.id(), std::string(nexus::itemClassAttribute), std::string_view(item.className()));
    hdf5::writeString(note.id(), "author", "Ordexa " + programVersion());
    hdf5::writeString(note.id(), "type", "text/plain; charset=utf-8");
    hdf5::writeString(note.id(), "description",
                      "The exported item in Ordexa's own text form, from which Ordexa reads it back "
                      "(the point spectra of scans are in the entries' cubes)");
    hdf5::writeBytes(note.id(), "data", text.get(), storage);
}

} // namespace

void exportNexusFile(const TExperimentItem& item, const std::filesystem::path& fileName,
                     const NexusExportOptions& options) {
    std::vector<Measurement> measurements;
    int scans = 0;
    collect(item, measurements, scans);
    if (measurements.empty())
        throw EOrdexaError("\"" + item.Title + "\" holds no measured region or scan to export");
    // The text form of a large scan takes as long as writing a good part of its cubes; it is made
    // on a second thread meanwhile (both only read the item) and written last.
    std::future<std::string> text = std::async(std::launch::async, [&item] { return textForm(item); });
    hdf5::ErrorsOff quiet;
    try {
        writeFileAtomicByName(fileName, [&](const std::filesystem::path& temporary) {
            writeFile(temporary, fileName.filename().string(), item, measurements, text, options);
        });
    } catch (const EOrdexaError& e) {
        throw EOrdexaError("Cannot write \"" + fileName.string() + "\": " + e.message());
    }
}

} // namespace ordexa
