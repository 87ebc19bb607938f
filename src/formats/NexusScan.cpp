// A scan as one NXmpes entry: per region one NXdata group whose signal is the cube of point spectra
// [polar row][azimuth point][energy] over the scan's two axes, padded with NaN where a grid point has
// no spectrum or a shorter one (point_count says how many values each has).
#include "formats/NexusEntries.h"

#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "formats/NexusNames.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ordexa::nexus {

namespace {

using hdf5::Group;

// NaN fills every cube cell and energy value that no spectrum covers, so padding never passes for
// a measured value.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The names of the two scan axes as they are written: each one names an axis dataset and its
// "_indices" attribute in the NXdata group, along with the units stored on that dataset.
struct AxisNames {
    std::string polar, azimuth;
    std::string polarUnits, azimuthUnits;
};

// The names follow the scan type: a photon-energy scan (rtCIS) puts the photon energy on the
// second axis in energy units, while rtMC, rtMC1D and rtTS get unitless names; rtAcq, rtEdac and
// any unlisted value fall through to polar and azimuth in degrees.
AxisNames axisNames(const TXPD& scan) {
    switch (scan.typ) {
    case rtCIS:
        return {"polar", "photon_energy", "degree", std::string(energyUnits)};
    case rtMC:
        return {"pg", "pm", "", ""};
    case rtMC1D:
    case rtTS:
        return {"polar", "step", "", ""};
    case rtAcq:
    case rtEdac:
        break;
    }
    return {"polar", "azimuth", "degree", "degree"};
}

// Any scan type not listed here gets the plain XPS text.
std::string scanMethod(const TXPD& scan) {
    switch (scan.typ) {
    case rtAcq:
    case rtEdac:
        return "X-ray photoelectron diffraction (XPD)";
    case rtCIS:
        return "X-ray photoelectron spectroscopy (XPS), photon-energy scan";
    case rtMC:
    case rtMC1D:
        return "X-ray photoelectron spectroscopy (XPS), monochromator scan";
    case rtTS:
        return "X-ray photoelectron spectroscopy (XPS), time sequence";
    }
    return "X-ray photoelectron spectroscopy (XPS)";
}

// The suffix is the region's 1-based number: region 0 gives "data", the group the entry's
// "default" points to, and region 2 gives "data_3".
std::string dataGroupName(int region) {
    return region == 0 ? std::string("data") : "data_" + std::to_string(region + 1);
}

// The longest point spectrum of the region over the grid.
std::size_t longestPoint(const TXPD& scan, int region) {
    // Grid points without this region, or with a null spectrum for it, count as empty, so the
    // result is 0 when no point has the region.
    std::size_t n = 0;
    for (const auto& row : scan.Waves)
        for (const auto& point : row)
            if (std::size_t(region) < point.size() && point[std::size_t(region)])
                n = std::max(n, point[std::size_t(region)]->Y.size());
    return n;
}

// Writes one of the cube's arrays (the Y, or with `x` the X of every point) a polar row at a time.
void writeCube(hid_t group, const std::string& name, const TXPD& scan, int region, std::size_t points,
               const hdf5::Storage& storage, bool x) {
    // The grid's rows are the polar rows; its columns are the widest azimuth count, and shorter
    // rows are padded.
    const hsize_t rows = hsize_t(scan.getWaveCount());
    const hsize_t columns = hsize_t(scan.getMaxAzCount());
    hdf5::Storage chunked = storage;
    // One chunk is one polar row, which matches the row-by-row writes below.
    chunked.chunk = {1, columns, hsize_t(points)};
    hdf5::Dataset cube =
        hdf5::createArray(group, name, H5T_NATIVE_DOUBLE, {rows, columns, hsize_t(points)}, chunked);
    // The dataset is created even when it is empty, so the group still has its signal; there is
    // nothing to write in that case.
    if (rows == 0 || columns == 0 || points == 0)
        return;
    // One buffer holds a whole row and is reused for every polar row.
    std::vector<double> row(std::size_t(columns) * points);
    for (hsize_t p = 0; p < rows; ++p) {
        // Each value of the row is written once: a spectrum, then NaN for what it lacks.
        const auto& cells = scan.Waves[std::size_t(p)];
        for (std::size_t a = 0; a < std::size_t(columns); ++a) {
            // Each cell takes `points` values in the buffer: with points = 5, cell a = 2 starts at
            // index 10.
            const auto cell = row.begin() + std::ptrdiff_t(a * points);
            auto filled = cell;
            if (a < cells.size() && std::size_t(region) < cells[a].size() && cells[a][std::size_t(region)]) {
                const TWave& wave = *cells[a][std::size_t(region)];
                const std::vector<double>& values = x ? wave.X : wave.Y;
                // `filled` marks where the copy stopped; at most `points` values are taken.
                filled = std::copy_n(values.begin(), std::min(values.size(), points), cell);
            }
            // A missing cell becomes all NaN; a spectrum of 3 values with points = 5 gets NaN at
            // positions 3 and 4.
            std::fill(filled, cell + std::ptrdiff_t(points), nan);
        }
        hdf5::writeBlock(cube.id(), H5T_NATIVE_DOUBLE, {p, 0, 0}, {1, columns, hsize_t(points)}, row.data());
    }
}

// Writes the Y cube as the signal, then the energy, then the polar and azimuth axes, then
// point_count; `data` and `energy` are reopened by name to set attributes on them.
void writeRegionCube(hid_t entry, const TXPD& scan, int region, const AxisNames& names,
                     const hdf5::Storage& storage) {
    const TXPSRegion* r = scan.getRegion(region);
    const std::size_t points = longestPoint(scan, region);
    // When the points carry their own X, the energy becomes a full cube indexed by all three
    // dimensions; otherwise it is a single axis taken from the region's display data.
    const bool withX = scan.pointsCarryX();
    Group data = hdf5::createGroup(entry, dataGroupName(region), "NXdata");
    // This stores the 0-based region index beside the 1-based suffix of the group name.
    hdf5::setAttribute(data.id(), std::string(regionIndexAttribute), (long long)region);
    hdf5::setAttribute(data.id(), "signal", std::string_view("data"));
    // The axis order matches the cube's dimensions: polar 0, azimuth 1, energy 2.
    hdf5::setAttribute(data.id(), "axes", std::vector<std::string>{names.polar, names.azimuth, "energy"});
    hdf5::setAttribute(data.id(), names.polar + "_indices", 0LL);
    hdf5::setAttribute(data.id(), names.azimuth + "_indices", 1LL);
    if (withX)
        hdf5::setAttribute(data.id(), "energy_indices", std::vector<long long>{0, 1, 2});
    else
        hdf5::setAttribute(data.id(), "energy_indices", 2LL);

    writeCube(data.id(), "data", scan, region, points, storage, false);
    {
        hdf5::Dataset y = hdf5::openDataset(data.id(), "data");
        hdf5::setAttribute(y.id(), "units", std::string_view("counts/s"));
        // Without a region description there is no long_name, and the energy axis stays all NaN.
        if (r)
            hdf5::setAttribute(y.id(), "long_name", r->Title);
    }
    if (withX) {
        writeCube(data.id(), "energy", scan, region, points, storage, true);
    } else {
        std::vector<double> energies(points, nan);
        if (r)
            std::copy_n(r->DispData.X.begin(), std::min(points, r->DispData.X.size()), energies.begin());
        hdf5::writeReals(data.id(), "energy", energies);
    }
    {
        hdf5::Dataset energy = hdf5::openDataset(data.id(), "energy");
        hdf5::setAttribute(energy.id(), "units", energyUnits);
        // The type is "kinetic" unless a region exists with AxisBind set.
        hdf5::setAttribute(energy.id(), "type", std::string_view(r && r->AxisBind ? "binding" : "kinetic"));
    }

    const std::size_t rows = std::size_t(scan.getWaveCount());
    const std::size_t columns = std::size_t(scan.getMaxAzCount());
    std::vector<double> polar(rows), azimuth(columns, nan);
    // The counts are row-major [polar][azimuth] and stay 0 where a point lacks the region or a row
    // is short; with 4 columns, cell (1, 2) is at index 6.
    std::vector<std::int32_t> counts(rows * columns, 0);
    for (std::size_t p = 0; p < rows; ++p) {
        polar[p] = scan.getPolAngle(int(p));
        const auto& cells = scan.Waves[p];
        for (std::size_t a = 0; a < cells.size(); ++a)
            if (std::size_t(region) < cells[a].size() && cells[a][std::size_t(region)])
                counts[p * columns + a] = std::int32_t(cells[a][std::size_t(region)]->Y.size());
    }
    for (std::size_t a = 0; a < columns; ++a)
        azimuth[a] = scan.getAzAngle(int(a));
    {
        hdf5::Dataset axis = hdf5::writeReals(data.id(), names.polar, polar, names.polarUnits);
        hdf5::setAttribute(axis.id(), "long_name", scan.PolTitle);
    }
    {
        hdf5::Dataset axis = hdf5::writeReals(data.id(), names.azimuth, azimuth, names.azimuthUnits);
        hdf5::setAttribute(axis.id(), "long_name", scan.AzTitle);
    }
    // point_count says how many values of each cell are real; the rest are NaN.
    hdf5::writeArray(data.id(), std::string(pointCountField), H5T_NATIVE_INT32, {hsize_t(rows), hsize_t(columns)},
                     counts.data());
}

} // namespace

// Writes the head, then the instrument, then the sample, then one cube per region; transition
// names are kept once each in the order first seen, and empty ones are skipped.
void writeScanEntry(hid_t entry, const std::string& entryPath, const TXPD& scan, int scanIndex,
                    const TExperimentItem& treeRoot, const hdf5::Storage& storage) {
    hdf5::setAttribute(entry, std::string(scanIndexAttribute), (long long)scanIndex);
    std::vector<std::string> transitions;
    for (int r = 0; r < scan.regionCount(); ++r)
        if (const TXPSRegion* region = scan.getRegion(r)) {
            const std::string level = transitionName(region->Level);
            if (!level.empty() && std::find(transitions.begin(), transitions.end(), level) == transitions.end())
                transitions.push_back(level);
        }
    writeEntryHead(entry, scan.Title, scan.TimeStart, scan.TimeEnd, scanMethod(scan), transitions);

    // The instrument comes from region 0; without a description for it, no instrument is written.
    const TXPSRegion* first = scan.getRegion(0);
    if (first) {
        std::vector<double> excitation;
        // In a photon-energy scan the second-axis values are the excitation energies handed to the
        // instrument.
        if (scan.typ == rtCIS)
            for (int a = 0; a < scan.getMaxAzCount(); ++a)
                excitation.push_back(scan.getAzAngle(a));
        writeInstrument(entry, entryPath, *first, excitation);
    }
    writeSample(entry, treeRoot, scan);
    const AxisNames names = axisNames(scan);
    // Every region index gets a group, even one whose description is null.
    for (int r = 0; r < scan.regionCount(); ++r)
        writeRegionCube(entry, scan, r, names, storage);
}

} // namespace ordexa::nexus
