// Loading and saving a large generated document (~200 MB of text: many regions with long spectra and
// raw acquisition counts), each timed against the bare work on the same bytes in the same run:
//   save  vs  std::to_chars of every number written + writing and syncing the same number of bytes
//   load  vs  reading the same bytes + std::from_chars of every number in them
// and the peak memory of loading against the file size plus the size of the data held, taken in a
// process of its own that does nothing but the load (LoadPeak.h).
// Usage: document_bench [REGIONS] [POINTS] [CHANNELS]   (defaults: 155 regions of 30,000 points with
// raw counts of 9 channels, about 200 MB; CHANNELS 0 stores no raw counts, the most line-heavy form)
//        document_bench --peak-of-load FILE            (prints the bytes the load of FILE added at its peak)
#include "BareWork.h"
#include "BenchDocument.h"
#include "LoadPeak.h"
#include "data/ExperimentFolder.h"
#include "formats/FormatRegistry.h"
#include "data/XPSRegion.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

using namespace ordexa;
namespace fs = std::filesystem;
using namespace ordexa::bench;

namespace {

int kChannels = 9;

std::unique_ptr<TExperimentFile> makeDocument(int regions, int points) {
    return makeBenchDocument(regions, points, kChannels);
}

// Bytes the data take in memory: X and Y of every display point and every raw count.
double dataBytes(int regions, int points) {
    return double(regions) * points * (16.0 + 4.0 * kChannels);
}

// The numbers the document holds, written the bare way: each to_chars'ed into one buffer with a
// line end, then the buffer written and synced.
double bareSave(const TExperimentFile& doc, const fs::path& file, std::size_t targetBytes) {
    auto t0 = Clock::now();
    std::string buf;
    buf.reserve(targetBytes + 1024);
    char tmp[64];
    for (const auto& item : doc.children()) {
        const auto& region = static_cast<const TXPSRegion&>(*item);
        for (double y : region.DispData.Y) {
            auto r = std::to_chars(tmp, tmp + sizeof tmp, y, std::chars_format::general, 12);
            buf.append(tmp, r.ptr);
            buf += "\r\n";
        }
        for (std::uint32_t c : region.AcqRec ? region.AcqRec->Counts : std::vector<std::uint32_t>{}) {
            auto r = std::to_chars(tmp, tmp + sizeof tmp, c);
            buf.append(tmp, r.ptr);
            buf += ' ';
        }
    }
    // Pad to the size of the real document so both write the same number of bytes.
    if (buf.size() < targetBytes)
        buf.append(targetBytes - buf.size(), ' ');
    writeAndSync(file, buf);
    return seconds(t0, Clock::now());
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kPeakOfLoadOption) == 0)
        return printPeakOfLoad(argv[2]);
    const int regions = argc > 1 ? std::atoi(argv[1]) : 155;
    const int points = argc > 2 ? std::atoi(argv[2]) : 30000;
    kChannels = argc > 3 ? std::atoi(argv[3]) : 9;
    const fs::path dir = fs::temp_directory_path() / ("ordexa-docbench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path docFile = dir / "big.exp";
    const fs::path bareFile = dir / "bare.txt";

    double saveOurs = 1e9, saveBare = 1e9, loadOurs = 1e9, loadBare = 1e9, peak = 0, checksum = 0;
    std::size_t fileBytes = 0;
    {
        auto doc = makeDocument(regions, points);
        for (int run = 0; run < 3; ++run) {
            auto t0 = Clock::now();
            doc->saveToTxtFile(docFile);
            saveOurs = std::min(saveOurs, seconds(t0, Clock::now()));
            fileBytes = fs::file_size(docFile);
            saveBare = std::min(saveBare, bareSave(*doc, bareFile, fileBytes));
        }
    }
    fs::remove(bareFile);
    for (int run = 0; run < 3; ++run) {
        loadBare = std::min(loadBare, bareNumberScan(docFile, checksum));
        auto t0 = Clock::now();
        ExperimentItemPtr loaded = loadFromFile(docFile);
        loadOurs = std::min(loadOurs, seconds(t0, Clock::now()));
        if (loaded->childCount() != std::size_t(regions))
            std::fprintf(stderr, "document_bench: loaded %zu regions, expected %d\n", loaded->childCount(),
                         regions);
    }
    peak = peakOfLoad(docFile);
    fs::remove_all(dir);

    const double data = dataBytes(regions, points);
    std::printf("document: %d regions x %d points, %d channels; file %.1f MB, data %.1f MB\n", regions, points,
                kChannels, fileBytes / 1e6, data / 1e6);
    std::printf("save: ours %.3f s, bare %.3f s, ratio %.2f (target <= 2)\n", saveOurs, saveBare,
                saveOurs / saveBare);
    std::printf("load: ours %.3f s, bare %.3f s, ratio %.2f (target <= 2)\n", loadOurs, loadBare,
                loadOurs / loadBare);
    std::printf("load peak memory: %.1f MB = %.2f x (file + data) (target <= 1.5)\n", peak / 1e6,
                peak / (double(fileBytes) + data));
    return 0;
}
