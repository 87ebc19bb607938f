// Reading NeXus files: this program's own through their text form and the scans' cubes, any other
// through NexusForeign.cpp.
#include "formats/NexusReader.h"

#include "data/DocumentFile.h"
#include "data/ExperimentFolder.h"
#include "data/ItemSections.h"
#include "data/ScanPointSpectra.h"
#include "data/XPS.h"
#include "data/XPSRegion.h"
#include "formats/Hdf5.h"
#include "formats/NexusForeign.h"
#include "formats/NexusNames.h"
#include "support/ChildProcess.h"
#include "support/Errors.h"
#include "support/TextLines.h"

#include <chrono>
#include <map>

#include <sys/stat.h>

namespace ordexa {

namespace {

using hdf5::Dataset;
using hdf5::Group;

// The cubes of one region of a scan, read a polar row at a time as the text form's point sections
// ask for them (they come row by row).
struct RegionCube {
    Dataset data, energy;
    bool energyCube = false;
    hsize_t rows = 0, columns = 0, points = 0;
    std::vector<std::int32_t> counts; // rows x columns
    std::vector<double> energyAxis;   // `points` values, for a one-dimensional energy axis
    hsize_t loadedRow = hsize_t(-1);
    std::vector<double> y, x;         // the loaded row: columns x points
};

class CubeSource final : public IScanPointSpectra {
public:
    explicit CubeSource(hid_t file) : file_(file) {
        for (const std::string& name : hdf5::memberNames(file_)) {
            if (hdf5::memberType(file_, name) != H5O_TYPE_GROUP)
                continue;
            Group entry = hdf5::openGroup(file_, name);
            if (hdf5::stringAttribute(entry.id(), "NX_class") != "NXentry")
                continue;
            if (const auto index = hdf5::realAttribute(entry.id(), std::string(nexus::scanIndexAttribute)))
                entries_[long(*index)] = name;
        }
    }

    void beginScan(const TXPD&) override {
        const long index = next_++;
        regions_.clear();
        const auto it = entries_.find(index);
        if (it == entries_.end())
            return;
        Group entry = hdf5::openGroup(file_, it->second);
        for (const std::string& name : hdf5::memberNames(entry.id())) {
            if (hdf5::memberType(entry.id(), name) != H5O_TYPE_GROUP)
                continue;
            Group data = hdf5::openGroup(entry.id(), name);
            const auto region = hdf5::realAttribute(data.id(), std::string(nexus::regionIndexAttribute));
            if (!region || *region < 0 || *region >= 4096)
                continue;
            const auto r = std::size_t(*region);
            if (regions_.size() <= r)
                regions_.resize(r + 1);
            regions_[r] = openCube(data.id());
        }
    }

    bool fillPoint(int pol, int az, int region, bool withX, std::vector<double>& x,
                   std::vector<double>& y) override {
        if (region < 0 || std::size_t(region) >= regions_.size() || !regions_[std::size_t(region)].data)
            return false;
        RegionCube& cube = regions_[std::size_t(region)];
        if (pol < 0 || az < 0 || hsize_t(pol) >= cube.rows || hsize_t(az) >= cube.columns)
            return false;
        const std::int32_t n = cube.counts[std::size_t(pol) * cube.columns + std::size_t(az)];
        if (n <= 0)
            return false;
        if (withX && !cube.energyCube)
            throw EOrdexaError("The scan's points carry their own energies, which the file does not hold");
        loadRow(cube, hsize_t(pol), withX);
        const auto from = std::ptrdiff_t(std::size_t(az) * cube.points);
        y.assign(cube.y.begin() + from, cube.y.begin() + from + n);
        if (withX)
            x.assign(cube.x.begin() + from, cube.x.begin() + from + n);
        return true;
    }

private:
    static RegionCube openCube(hid_t group) {
        RegionCube cube;
        cube.data = hdf5::openDataset(group, "data");
        const std::vector<hsize_t> dims = hdf5::extent(cube.data.id());
        if (dims.size() != 3 || !hdf5::isNumeric(cube.data.id()))
            throw EOrdexaError("A scan's cube is not an array of three dimensions");
        cube.rows = dims[0];
        cube.columns = dims[1];
        cube.points = dims[2];
        Dataset counts = hdf5::openDataset(group, std::string(nexus::pointCountField));
        std::vector<hsize_t> countDims;
        const std::vector<double> values = hdf5::readReals(counts.id(), countDims);
        if (countDims != std::vector<hsize_t>{cube.rows, cube.columns})
            throw EOrdexaError("A scan's point counts do not match its cube");
        cube.counts.resize(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (!(values[i] >= 0 && values[i] <= double(cube.points)))
                throw EOrdexaError("A scan's point count is beyond its cube");
            cube.counts[i] = std::int32_t(values[i]);
        }
        if (hdf5::memberType(group, "energy") == H5O_TYPE_DATASET) {
            cube.energy = hdf5::openDataset(group, "energy");
            const std::vector<hsize_t> energyDims = hdf5::extent(cube.energy.id());
            cube.energyCube = energyDims == dims;
        }
        return cube;
    }

    static void loadRow(RegionCube& cube, hsize_t row, bool withX) {
        if (cube.loadedRow == row)
            return;
        const std::size_t size = std::size_t(cube.columns * cube.points);
        cube.y.resize(size);
        hdf5::readRealBlock(cube.data.id(), {row, 0, 0}, {1, cube.columns, cube.points}, cube.y.data());
        if (withX) {
            cube.x.resize(size);
            hdf5::readRealBlock(cube.energy.id(), {row, 0, 0}, {1, cube.columns, cube.points}, cube.x.data());
        }
        cube.loadedRow = row;
    }

    hid_t file_;
    std::map<long, std::string> entries_;
    long next_ = 0;
    std::vector<RegionCube> regions_;
};

// The item a text form's first line (or the recorded class) makes.
ExperimentItemPtr createItem(const std::string& className, const StringList& lines) {
    if (className == "TExperimentFile")
        return std::make_unique<TExperimentFile>();
    if (className == "TExperimentFolder")
        return std::make_unique<TExperimentFolder>();
    if (className == "TXPS")
        return std::make_unique<TXPS>();
    ExperimentItemPtr item = lines.empty() ? nullptr : TExperimentItem::CreateByType(lines.front());
    if (!item || className != item->className())
        throw EOrdexaError("The file holds an item this program cannot read (\"" + className + "\")");
    return item;
}

ExperimentItemPtr readOwnFile(hid_t file, const std::filesystem::path& fileName) {
    Group note = hdf5::openGroup(file, std::string(nexus::itemGroup));
    const std::string className = hdf5::stringAttribute(note.id(), std::string(nexus::itemClassAttribute)).value_or("");
    std::string text;
    {
        Dataset data = hdf5::openDataset(note.id(), "data");
        // The text cannot be longer than the file that holds it.
        std::error_code ec;
        const auto fileSize = std::filesystem::file_size(fileName, ec);
        hdf5::Limits limits;
        limits.stringBytes = ec ? limits.stringBytes : std::size_t(fileSize);
        text = hdf5::readBytes(data.id(), limits);
    }
    StringList lines = splitLines(text);
    text.clear();
    text.shrink_to_fit();

    ExperimentItemPtr item = createItem(className, lines);
    // Documents are read as their files are: blank lines dropped.
    if (item->kind() == ItemKind::File || item->kind() == ItemKind::Folder)
        removeBlankLines(lines);
    CubeSource cubes(file);
    ScanSpectraSourceScope scope(cubes);
    int line = 0;
    try {
        item->loadFromStringList(lines, line);
        if (auto* set = dynamic_cast<TXPS*>(item.get()))
            while (lineIs(lines, line, "[region]")) {
                auto region = std::make_unique<TXPSRegion>();
                region->loadFromStringList(lines, line);
                set->Regions.push_back(std::move(region));
            }
    } catch (const EDocumentEndsEarly& e) {
        throwDocumentEndsEarly(fileName, lines.size(), e);
    }
    return item;
}

} // namespace

bool isHdf5Head(std::string_view head) {
    return head.substr(0, hdf5::signature.size()) == hdf5::signature;
}

namespace {

ExperimentItemPtr readNexusFile(const std::filesystem::path& fileName) {
    hdf5::ErrorsOff quiet;
    hdf5::File file = hdf5::openFile(fileName);
    try {
        if (hdf5::memberType(file.id(), std::string(nexus::itemGroup)) == H5O_TYPE_GROUP)
            return readOwnFile(file.id(), fileName);
        return nexus::readForeignFile(file.id(), fileName);
    } catch (const EOrdexaError& e) {
        throw EOrdexaError("Cannot read \"" + fileName.filename().string() + "\": " + e.message());
    }
}

// What tells one state of a file from another: where it is, its size and when it was written.
struct FileState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec written{};

    static FileState of(const std::filesystem::path& fileName) {
        struct stat s {};
        if (::stat(fileName.c_str(), &s) != 0)
            return {};
        return {s.st_dev, s.st_ino, s.st_size, s.st_mtim};
    }
    bool operator==(const FileState& o) const {
        return device == o.device && inode == o.inode && size == o.size && written.tv_sec == o.written.tv_sec &&
               written.tv_nsec == o.written.tv_nsec;
    }
};

// What reading a file in the child process may take: memory and processor time in proportion to
// the file (HDF5 stores arrays compressed), with a floor for small files, and two minutes of wall
// time. A damaged string length or extent that would make the library take gigabytes, or a damaged
// heap it would loop over, stops the child quickly.
ChildLimits readLimits(const std::filesystem::path& fileName) {
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(fileName, ec);
    size = ec ? 0 : std::min<std::uintmax_t>(size, std::uintmax_t(1) << 40);
    ChildLimits limits;
    limits.time = std::chrono::minutes(2);
    // A tenth of a second (a small file takes a few milliseconds), and 2 s per MB of file:
    // inflating a megabyte of zeros into a gigabyte takes about one.
    limits.processorTime = std::chrono::milliseconds(100 + size / 500);
    limits.memoryBytes = (std::size_t(128) << 20) + std::size_t(size) * 32;
    return limits;
}

} // namespace

ExperimentItemPtr loadNexusFile(const std::filesystem::path& fileName) {
    // The HDF5 library trusts what a file declares: on a damaged file it frees wild pointers, copies
    // overlapping memory or takes gigabytes for a string however carefully it is called (all seen in
    // 1.10). So the whole read is first done in a copy of this process; only when the copy read the
    // file through is it read again here, from the same bytes, with the memory the copy needed.
    const std::string name = "\"" + fileName.filename().string() + "\"";
    const FileState before = FileState::of(fileName);
    const ChildLimits limits = readLimits(fileName);
    const ChildOutcome outcome = runInChildProcess(
        [&] {
            try {
                (void)readNexusFile(fileName);
            } catch (const std::bad_alloc&) {
                throw EOrdexaError("Cannot read " + name + ": it declares more than a file of its size may hold");
            }
        },
        limits);
    switch (outcome.kind) {
    case ChildOutcome::Finished:
        break;
    case ChildOutcome::Refused:
        throw EOrdexaError(outcome.message);
    case ChildOutcome::Crashed:
        throw EOrdexaError("Cannot read " + name + ": the file is damaged (the HDF5 library failed on it)");
    case ChildOutcome::TimedOut:
        throw EOrdexaError("Cannot read " + name +
                           ": reading it took far longer than a file of its size needs (the file is damaged, "
                           "or the disk does not answer)");
    }
    const auto changed = [&] { return !(FileState::of(fileName) == before); };
    const auto refuseChanged = [&] {
        throw EOrdexaError("Cannot read " + name + ": it changed while it was read; open it again");
    };
    if (changed())
        refuseChanged();
    ExperimentItemPtr item = readNexusFile(fileName);
    if (changed())
        refuseChanged();
    return item;
}

} // namespace ordexa
