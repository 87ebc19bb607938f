// Exporting a diffraction map of 90 polar rows x 360 azimuth points x 300 energies to NeXus, against a
// bare HDF5 write of the same arrays in the same run: one dataset of the cube written whole from one
// buffer, plus the energy axis, the file closed and synced as the export syncs its file. Reported: the
// time ratio (target <= 1.5), the file's size against the bytes of the arrays (target <= 1.1), and
// the same export with --compress (gzip level 4). Times are the least of three runs, wall and the
// process's processor time (all threads; waiting for the disk is not in it).
// Usage: nexus_bench [ROWS] [POINTS] [CHANNELS]   (defaults 90 360 300)
#include "BareWork.h"
#include "BenchScan.h"
#include "formats/NexusReader.h"
#include "formats/NexusWriter.h"

#include <hdf5.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <time.h>
#include <unistd.h>

using namespace ordexa;
using namespace ordexa::bench;
namespace fs = std::filesystem;

namespace {

// The scan's spectra as one contiguous cube [row][point][energy], gathered before the clock starts.
std::vector<double> gatherCube(const TXPD& scan, int channels) {
    std::vector<double> cube;
    cube.reserve(std::size_t(scan.getWaveCount()) * std::size_t(scan.getMaxAzCount()) * std::size_t(channels));
    for (const auto& row : scan.Waves)
        for (const auto& point : row)
            cube.insert(cube.end(), point[0]->Y.begin(), point[0]->Y.end());
    return cube;
}

double processorSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Times {
    double wall = 1e9, cpu = 1e9;
    template <class Work> void keepLeast(Work&& work) {
        const double c0 = processorSeconds();
        const double w = work();
        cpu = std::min(cpu, processorSeconds() - c0);
        wall = std::min(wall, w);
    }
};

double bareWrite(const fs::path& file, const std::vector<double>& cube, const std::vector<double>& energy,
                 int rows, int points, int channels) {
    const auto t0 = Clock::now();
    const hid_t f = H5Fcreate(file.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    const hsize_t dims[3] = {hsize_t(rows), hsize_t(points), hsize_t(channels)};
    const hid_t space = H5Screate_simple(3, dims, nullptr);
    const hid_t set = H5Dcreate2(f, "data", H5T_NATIVE_DOUBLE, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    H5Dwrite(set, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, cube.data());
    const hsize_t n = energy.size();
    const hid_t axisSpace = H5Screate_simple(1, &n, nullptr);
    const hid_t axis = H5Dcreate2(f, "energy", H5T_NATIVE_DOUBLE, axisSpace, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    H5Dwrite(axis, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, energy.data());
    H5Dclose(axis);
    H5Sclose(axisSpace);
    H5Dclose(set);
    H5Sclose(space);
    H5Fclose(f);
    const int fd = ::open(file.c_str(), O_RDONLY);
    ::fsync(fd);
    ::close(fd);
    return seconds(t0, Clock::now());
}

double exportOnce(const TXPD& scan, const fs::path& file, bool compress) {
    const auto t0 = Clock::now();
    exportNexusFile(scan, file, NexusExportOptions{compress});
    return seconds(t0, Clock::now());
}

} // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 90;
    const int points = argc > 2 ? std::atoi(argv[2]) : 360;
    const int channels = argc > 3 ? std::atoi(argv[3]) : 300;
    double loadBefore[1] = {0}, loadAfter[1] = {0};
    ::getloadavg(loadBefore, 1);
    const fs::path dir = fs::temp_directory_path() / ("ordexa-nexusbench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path ourFile = dir / "map.nxs", bareFile = dir / "bare.h5", packedFile = dir / "packed.nxs";

    auto scan = makeScan(rows, points, channels);
    const std::vector<double> cube = gatherCube(*scan, channels);
    const std::vector<double>& energy = scan->getRegion(0)->DispData.X;
    Times ours, bare;
    double packed = 1e9, load = 1e9;
    for (int run = 0; run < 3; ++run) {
        bare.keepLeast([&] { return bareWrite(bareFile, cube, energy, rows, points, channels); });
        ours.keepLeast([&] { return exportOnce(*scan, ourFile, false); });
        packed = std::min(packed, exportOnce(*scan, packedFile, true));
    }
    for (int run = 0; run < 2; ++run) {
        const auto t0 = Clock::now();
        ExperimentItemPtr back = loadNexusFile(ourFile);
        load = std::min(load, seconds(t0, Clock::now()));
    }
    const double arrayBytes = double(cube.size() + energy.size()) * 8;
    const double ourBytes = double(fs::file_size(ourFile));
    const double packedBytes = double(fs::file_size(packedFile));
    ::getloadavg(loadAfter, 1);
    fs::remove_all(dir);

    std::printf("load average (1 min) before and after the runs: %.2f, %.2f\n", loadBefore[0], loadAfter[0]);
    std::printf("scan: %d x %d points, %d energies; arrays %.1f MB\n", rows, points, channels, arrayBytes / 1e6);
    std::printf("export: ours %.3f s, bare HDF5 write %.3f s, ratio %.2f (target <= 1.5)\n", ours.wall, bare.wall,
                ours.wall / bare.wall);
    std::printf("export, processor time: ours %.3f s, bare HDF5 write %.3f s, ratio %.2f\n", ours.cpu, bare.cpu,
                ours.cpu / bare.cpu);
    std::printf("file: %.1f MB = %.3f x the arrays' bytes (target <= 1.1)\n", ourBytes / 1e6, ourBytes / arrayBytes);
    std::printf("--compress: %.3f s, %.1f MB = %.3f x the arrays' bytes\n", packed, packedBytes / 1e6,
                packedBytes / arrayBytes);
    std::printf("open the exported file again: %.3f s\n", load);
    return 0;
}
