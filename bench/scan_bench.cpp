// A diffraction map of 90 polar rows x 360 azimuth points, one region of 300 points (32,400 spectra),
// each figure timed against the bare work on the same numbers in the same run:
//   text save    vs  std::to_chars of every number written + writing and syncing the same number of bytes
//   text load    vs  reading the same bytes + std::from_chars of every number in them
//   binary load  vs  reading the same bytes + copying every stored double into arrays of its own
//   --values     vs  reading the binary file the bare way + a trapezoid integral of every spectrum +
//                    std::to_chars of the three numbers of every output line
// and the peak memory of the text load against the file size plus the size of the data held (X and Y
// of every spectrum). The peak is taken in a process of its own that does nothing but the load, so
// that memory the allocator keeps from the generated scan cannot hide any of it.
// Usage: scan_bench [ROWS] [POINTS] [CHANNELS]   (defaults 90 360 300)
//        scan_bench --peak-of-load FILE          (prints the bytes the load of FILE added at its peak)
//        scan_bench --text-load FILE [RUNS]      (only the text load of FILE against its bare work)
#include "BareWork.h"
#include "BenchScan.h"
#include "LoadPeak.h"
#include "cli/Cli.h"
#include "context/CoreContext.h"
#include "formats/FormatRegistry.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace ordexa;
using namespace ordexa::bench;
namespace fs = std::filesystem;

namespace {

double dataBytes(int rows, int points, int channels) {
    return double(rows) * points * channels * 16.0;
}

// Every Y number of the scan to_chars'ed into one buffer with a line end, padded to the real file's
// size, written and synced.
double bareSave(const TXPD& x, const fs::path& file, std::size_t targetBytes) {
    const auto t0 = Clock::now();
    std::string buf;
    buf.reserve(targetBytes + 1024);
    char tmp[64];
    for (const auto& row : x.Waves)
        for (const auto& point : row)
            for (const auto& w : point)
                for (double y : w->Y) {
                    const auto r = std::to_chars(tmp, tmp + sizeof tmp, y, std::chars_format::general, 12);
                    buf.append(tmp, r.ptr);
                    buf += "\r\n";
                }
    if (buf.size() < targetBytes)
        buf.append(targetBytes - buf.size(), ' ');
    writeAndSync(file, buf);
    return seconds(t0, Clock::now());
}

// The doubles of the binary file copied into one array per spectrum, as many as the scan stores.
double bareBinaryLoad(const fs::path& file, int spectra, int channels, std::vector<std::vector<double>>& out) {
    const auto t0 = Clock::now();
    const std::string bytes = readFileBytes(file);
    out.assign(std::size_t(spectra), {});
    // The spectra sit at the end of the file, each after a 48-byte block header.
    const std::size_t block = 48 + 8 * std::size_t(channels);
    std::size_t at = bytes.size() - 24 - block * std::size_t(spectra);
    for (auto& y : out) {
        y.resize(std::size_t(channels));
        std::memcpy(y.data(), bytes.data() + at + 48, 8 * std::size_t(channels));
        at += block;
    }
    return seconds(t0, Clock::now());
}

// Reading the binary file the bare way, a trapezoid integral of every spectrum, and the output text.
double bareValues(const fs::path& file, int rows, int points, int channels, std::size_t& outBytes) {
    const auto t0 = Clock::now();
    std::vector<std::vector<double>> spectra;
    bareBinaryLoad(file, rows * points, channels, spectra);
    std::string text;
    char tmp[64];
    for (int p = 0; p < rows; ++p)
        for (int a = 0; a < points; ++a) {
            const auto& y = spectra[std::size_t(p * points + a)];
            double s = 0;
            for (std::size_t i = 1; i < y.size(); ++i)
                s += 0.5 * (y[i] + y[i - 1]) * 0.05;
            for (double v : {double(p), double(a), s}) {
                const auto r = std::to_chars(tmp, tmp + sizeof tmp, v, std::chars_format::general, 15);
                text.append(tmp, r.ptr);
                text += '\t';
            }
            text.back() = '\n';
        }
    outBytes = text.size();
    return seconds(t0, Clock::now());
}

// The text-load figure alone, for work on the reader: the best of RUNS loads against the best of as
// many bare scans, alternated as in the full run.
int printTextLoad(const fs::path& file, int runs) {
    double ours = 1e9, bare = 1e9, checksum = 0;
    for (int run = 0; run < runs; ++run) {
        bare = std::min(bare, bareNumberScan(file, checksum));
        const auto t0 = Clock::now();
        ExperimentItemPtr loaded = loadFromFile(file);
        ours = std::min(ours, seconds(t0, Clock::now()));
    }
    std::printf("text load: ours %.3f s, bare %.3f s, ratio %.2f\n", ours, bare, ours / bare);
    return checksum == 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kPeakOfLoadOption) == 0)
        return printPeakOfLoad(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "--text-load") == 0)
        return printTextLoad(argv[2], argc > 3 ? std::max(1, std::atoi(argv[3])) : 5);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 90;
    const int points = argc > 2 ? std::atoi(argv[2]) : 360;
    const int channels = argc > 3 ? std::atoi(argv[3]) : 300;
    // Real times mean something only on a quiet machine; the load says how quiet it was.
    double loadBefore[1] = {0}, loadAfter[1] = {0};
    ::getloadavg(loadBefore, 1);
    const fs::path dir = fs::temp_directory_path() / ("ordexa-scanbench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path textFile = dir / "map.xpd";
    const fs::path binaryFile = dir / "map-binary.xpd";
    const fs::path bareFile = dir / "bare.txt";

    double saveOurs = 1e9, saveBare = 1e9, loadOurs = 1e9, loadBare = 1e9, binOurs = 1e9, binBare = 1e9;
    double valuesOurs = 1e9, valuesBare = 1e9, peak = 0, checksum = 0;
    std::size_t textBytes = 0, valuesBytes = 0, bareValuesBytes = 0;
    {
        auto x = makeScan(rows, points, channels);
        for (int run = 0; run < 3; ++run) {
            const auto t0 = Clock::now();
            x->saveToTxtFile(textFile);
            saveOurs = std::min(saveOurs, seconds(t0, Clock::now()));
            textBytes = fs::file_size(textFile);
            saveBare = std::min(saveBare, bareSave(*x, bareFile, textBytes));
        }
        x->saveToFile(binaryFile, TSaveForm::binary);
    }
    fs::remove(bareFile);
    for (int run = 0; run < 3; ++run) {
        loadBare = std::min(loadBare, bareNumberScan(textFile, checksum));
        const auto t0 = Clock::now();
        ExperimentItemPtr loaded = loadFromFile(textFile);
        loadOurs = std::min(loadOurs, seconds(t0, Clock::now()));
        const auto& scan = static_cast<const TXPD&>(*loaded);
        if (scan.getWaveCount() != rows || scan.getMaxAzCount() != points)
            std::fprintf(stderr, "scan_bench: loaded %d x %d, expected %d x %d\n", scan.getWaveCount(),
                         scan.getMaxAzCount(), rows, points);
    }
    for (int run = 0; run < 3; ++run) {
        std::vector<std::vector<double>> spectra;
        binBare = std::min(binBare, bareBinaryLoad(binaryFile, rows * points, channels, spectra));
        const auto t0 = Clock::now();
        ExperimentItemPtr loaded = loadFromFile(binaryFile);
        binOurs = std::min(binOurs, seconds(t0, Clock::now()));
    }
    // The batch tool's core, started once as the program starts it; the runs time the command alone.
    CoreContext core(CoreRole::Batch);
    for (int run = 0; run < 3; ++run) {
        valuesBare = std::min(valuesBare, bareValues(binaryFile, rows, points, channels, bareValuesBytes));
        std::ostringstream out, err;
        const auto t0 = Clock::now();
        const int status = runCli(core, {"scan", binaryFile.string(), "", "--values"}, out, err);
        valuesOurs = std::min(valuesOurs, seconds(t0, Clock::now()));
        valuesBytes = out.str().size();
        if (status != 0)
            std::fprintf(stderr, "scan_bench: --values failed: %s", err.str().c_str());
    }
    peak = peakOfLoad(textFile);
    fs::remove_all(dir);

    ::getloadavg(loadAfter, 1);
    const double data = dataBytes(rows, points, channels);
    std::printf("load average (1 min) before and after the runs: %.2f, %.2f\n", loadBefore[0], loadAfter[0]);
    std::printf("scan: %d x %d points, %d channels (%d spectra); text file %.1f MB, data %.1f MB\n", rows,
                points, channels, rows * points, textBytes / 1e6, data / 1e6);
    std::printf("text save: ours %.3f s, bare %.3f s, ratio %.2f (target <= 2)\n", saveOurs, saveBare,
                saveOurs / saveBare);
    std::printf("text load: ours %.3f s, bare %.3f s, ratio %.2f (target <= 2)\n", loadOurs, loadBare,
                loadOurs / loadBare);
    std::printf("text load peak memory: %.1f MB = %.2f x (file + data) (target <= 1.5)\n", peak / 1e6,
                peak / (double(textBytes) + data));
    std::printf("binary load: ours %.3f s, bare %.3f s, ratio %.2f\n", binOurs, binBare, binOurs / binBare);
    std::printf("--values: ours %.3f s (%zu bytes), bare %.3f s (%zu bytes), ratio %.2f\n", valuesOurs,
                valuesBytes, valuesBare, bareValuesBytes, valuesOurs / valuesBare);
    return checksum == 0 ? 1 : 0;
}
