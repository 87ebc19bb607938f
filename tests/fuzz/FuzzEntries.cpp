#include "FuzzEntries.h"

#include "data/XPD.h"
#include "fitting/CurveCustom.h"
#include "fitting/MultiPeakCurve.h"
#include "formats/AreImport.h"
#include "formats/FormatRegistry.h"
#include "formats/VGImport.h"
#include "formats/RawXY.h"
#include "support/Config.h"
#include "support/TextLines.h"
#include "waves/Double2DWave.h"
#include "waves/Wave.h"
#include "TestPaths.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORDEXA_FUZZ_SANITIZED 1
#endif
#endif
#ifdef ORDEXA_FUZZ_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace ordexa::fuzz {

namespace fs = std::filesystem;

namespace {

// A folder of this process for the input file and the settings file, on a memory file system when
// there is one: every input is written once before its reader opens it.
const fs::path& workFolder() {
    static const fs::path folder = [] {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path f = base / ("ordexa-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(f);
        return f;
    }();
    return folder;
}

fs::path writeInput(std::string_view bytes) {
    const fs::path file = workFolder() / "input.dat";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return file;
}

StringList linesOf(std::string_view bytes) {
    return splitLines(bytes);
}

// A small scan with one region, for the readers that add to a scan.
std::unique_ptr<TXPD> baseScan() {
    auto scan = std::make_unique<TXPD>();
    scan->loadFromTxtFile(fs::path(test::fixtures()) / "scans" / "cis.xpd");
    return scan;
}

void exerciseAreImport(const fs::path& file) {
    TAREImport import;
    import.load(file);
    for (const TAreConversion c : {TAreConversion::folder, TAreConversion::sequence, TAreConversion::angles})
        if (import.refusal(c).empty())
            (void)import.convert(c);
    TExperiment again;
    again.loadFromLines(import.experiment.saveToStringList());
    import.toggleAll();
    if (!import.regionGroups().empty())
        import.applyToGroup(import.regionGroups().front(), TAreGroupAction::only);
    import.deleteSelected();
}

void exerciseVGSettings(const fs::path& file) {
    TVGSettings settings;
    settings.loadFromFile(file);
    TVGImport import;
    for (int j = 0; j < 3; ++j) {
        auto image = std::make_unique<TDouble2DWave>(6, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 6; ++x)
                image->setValue(x, y, 1 + x + y * j);
        import.addWave(std::move(image), "series_" + std::to_string(j));
    }
    import.wavesChanged();
    import.settings = settings;
    import.intensityFromBackground();
    // One of the file's switches decides whether the calibration is applied: both roads are fed.
    import.applyIntensityCalibration = settings.binding;
    if (import.check().ok())
        (void)import.makeXPD();
}

using Reader = std::function<void(const fs::path& file, std::string_view bytes)>;

struct Entry {
    std::string_view name;
    Reader read;
};

// The readers that the format registry does not list.
const std::array<Entry, 13>& ownEntries() {
    static const std::array<Entry, 13> entries{{
        // Any file, recognised by its content as the Open command does.
        {"open", [](const fs::path& f, std::string_view) { (void)loadFromFile(f); }},
        // A wave's text form inside documents: X, Y and the other data.
        {"wave text",
         [](const fs::path&, std::string_view b) {
             TWave w;
             std::size_t from = 0;
             w.loadFromStringList(linesOf(b), from, true, true, true);
         }},
        {"wave table", [](const fs::path&, std::string_view b) { TWave().loadFromPlainTextLines(linesOf(b)); }},
        {"wave Igor text", [](const fs::path& f, std::string_view) { TWave().loadFromITX(f, ""); }},
        {"image table", [](const fs::path&, std::string_view b) { TDouble2DWave().loadFromTXTLines(linesOf(b)); }},
        {"image Igor text",
         [](const fs::path&, std::string_view b) {
             TDouble2DWave().loadFromITXLines(linesOf(b), "", "input.itx", b.size());
         }},
        // The 2-D wave's reader takes a file by its extension: the bytes go in under ".ibw".
        {"image Igor binary",
         [](const fs::path& f, std::string_view b) {
             const fs::path ibw = fs::path(f).replace_extension(".ibw");
             std::ofstream(ibw, std::ios::binary | std::ios::trunc).write(b.data(), std::streamsize(b.size()));
             TDouble2DWave().loadFromITX(ibw, "");
         }},
        {"scan fits", [](const fs::path& f, std::string_view) { baseScan()->loadFitsFromFile(f); }},
        {"fit settings",
         [](const fs::path& f, std::string_view) {
             TMultiPeakCurve model;
             (void)loadFitSettings(f, model, false, axisKin);
         }},
        {"raw XY", [](const fs::path& f, std::string_view) { (void)loadFromRawXYFile(f); }},
        // An ARE experiment as its import dialog takes it: the groups, the angle grids, every
        // conversion it allows, and the file written and read again.
        {"ARE import", [](const fs::path& f, std::string_view) { exerciseAreImport(f); }},
        // VG import settings, applied to a small series of detector images.
        {"VG settings", [](const fs::path& f, std::string_view) { exerciseVGSettings(f); }},
        {"custom curves",
         [](const fs::path& f, std::string_view) {
             StringList names, texts;
             (void)loadCustomCurves(f, names, texts);
         }},
    }};
    return entries;
}

const Entry* ownEntry(std::string_view name) {
    for (const Entry& e : ownEntries())
        if (e.name == name)
            return &e;
    return nullptr;
}

} // namespace

void setUp() {
    setSettingsFile(workFolder() / "defaults.ini");
#ifdef ORDEXA_FUZZ_SANITIZED
    // Readers that try a file in a child process first (NeXus) see the child's sanitizer report
    // its crash on a damaged input. The symbolizer is started here, once, so that each such report
    // takes milliseconds rather than the symbolizer's start (near the per-input time limit); the
    // children inherit it.
    char frame[256];
    __sanitizer_symbolize_pc(__builtin_return_address(0), "%p %F %L", frame, sizeof frame);
#endif
    // The folder goes when the process ends, however the run ends that is not a crash.
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(workFolder(), ec);
    });
}

bool knows(std::string_view entry) {
    const FileFormat* format = formatRegistry().find(entry);
    return ownEntry(entry) || (format && format->read);
}

void feed(std::string_view entry, std::string_view bytes) {
    const fs::path file = writeInput(bytes);
    try {
        if (const Entry* own = ownEntry(entry)) {
            own->read(file, bytes);
        } else {
            (void)formatRegistry().find(entry)->read(probeFile(file, entry), false);
        }
    } catch (const std::exception&) {
        // The reader's refusal of bad input.
    }
}

std::vector<std::pair<std::string, std::string>> targets(std::string_view pairs) {
    std::vector<std::pair<std::string, std::string>> result;
    std::size_t start = 0;
    while (start < pairs.size()) {
        std::size_t end = pairs.find('|', start);
        if (end == std::string_view::npos)
            end = pairs.size();
        const std::string_view pair = pairs.substr(start, end - start);
        const std::size_t eq = pair.find('=');
        result.emplace_back(std::string(pair.substr(0, eq)),
                            eq == std::string_view::npos ? std::string() : std::string(pair.substr(eq + 1)));
        start = end + 1;
    }
    return result;
}

} // namespace ordexa::fuzz
