// Opening a document of 1,000 regions while the settings file holds 200 keys, against the same with
// no settings file at all, in one run. Every new region reads its defaults from the settings (16 keys),
// so a settings store that went to the file for every key would open and parse it 16,000 times per
// document. Reported: the settings-file reads per document and the time ratio (goal: at most 1.1).
// Usage: settings_bench [REGIONS] [RUNS]   (defaults: 1000 regions, best of 9 runs of each)
#include "context/CoreContext.h"
#include "data/ExperimentFolder.h"
#include "formats/FormatRegistry.h"
#include "data/XPSRegion.h"
#include "support/TextLines.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

using namespace ordexa;
namespace fs = std::filesystem;

namespace {

void writeDocument(const fs::path& file, int regions) {
    auto doc = std::make_unique<TExperimentFile>();
    doc->Title = "Settings benchmark";
    for (int r = 0; r < regions; ++r) {
        auto region = std::make_unique<TXPSRegion>();
        region->Title = "Region " + std::to_string(r);
        for (int i = 0; i < 40; ++i)
            region->DispData.add(290 - 0.25 * i, 1000 + 10 * ((i * 7 + r) % 13));
        region->DispData.setFullRange();
        doc->addChild(std::move(region));
    }
    doc->saveToTxtFile(file);
}

// 200 keys over ten sections, as a settings file that has been in use for years looks. The region
// defaults among them hold the built-in values, so that both cases build the same regions and only the
// reading of the settings differs.
std::string settingsText() {
    std::string text = "[XPSRegion]\r\nStart=535\r\nEnd=527\r\nDwell=100\r\nEPass=20\r\nStep=-0.1\r\n";
    int keys = 5;
    for (int section = 0; keys < 200; ++section) {
        text += "[Section" + std::to_string(section) + "]\r\n";
        for (int k = 0; k < 20 && keys < 200; ++k, ++keys)
            text += "Key" + std::to_string(k) + "=value " + std::to_string(keys) + "\r\n";
    }
    return text;
}

// The processor time of this thread, system calls included: the machines these run on are shared, and
// the wall-clock time of a 10 ms task there mostly measures the other tasks.
double threadSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

struct Measured {
    double best = 1e9;
    std::uint64_t reads = 0;
    int documents = 0;
};

// One document opened in a core started on `home`, as one run of the batch tool does it. The file
// reads of the store are counted from after start-up, which reads the settings once anyway.
void openDocument(const fs::path& home, const fs::path& file, Measured& m) {
    AppFolders folders;
    folders.exeDir = withTrailingSeparator(home);
    folders.configDir = withTrailingSeparator(home / "config");
    folders.commonDir = withTrailingSeparator(home / "data");
    CoreContext core(folders, CoreRole::Batch);
    const auto readsBefore = core.settings().fileReads();
    const double t0 = threadSeconds();
    const ExperimentItemPtr doc = loadFromFile(file);
    const double t = threadSeconds() - t0;
    if (doc->children().empty())
        std::exit(1);
    m.best = std::min(m.best, t);
    m.reads += core.settings().fileReads() - readsBefore;
    ++m.documents;
    core.finish();
}

} // namespace

int main(int argc, char** argv) {
    const int regions = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 9;
    char pattern[] = "/tmp/ordexa-settings-bench-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    const fs::path root = pattern;
    const fs::path file = root / "doc.exp";
    writeDocument(file, regions);

    fs::create_directories(root / "full" / "config");
    writeFileAtomic(root / "full" / "config" / "defaults.ini", settingsText());
    // Alternating, so that the load of a shared machine weighs on both alike: no settings file (every
    // key falls back to its default), then 200 keys in defaults.ini.
    Measured none, full;
    for (int run = 0; run < runs; ++run) {
        // An ending core writes back what it keeps (the monochromator's last values, the analyzer's
        // channel count), so the case without a settings file starts from none every time.
        std::error_code gone;
        fs::remove(root / "none" / "config" / "defaults.ini", gone);
        openDocument(root / "none", file, none);
        openDocument(root / "full", file, full);
    }

    std::printf("document of %d regions, best of %d opens (processor time of the opening thread)\n", regions,
                runs);
    std::printf("settings-file reads per document: %.1f with 200 keys (after the one read at start-up)\n",
                double(full.reads) / full.documents);
    std::printf("open with no settings file:    %.4f s\n", none.best);
    std::printf("open with a 200-key file:      %.4f s\n", full.best);
    std::printf("ratio 200-key / none: %.3f (goal <= 1.1)\n", full.best / none.best);
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
