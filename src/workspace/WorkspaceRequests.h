#pragma once
// What the actions of TWorkspace (Workspace.h) take and give back, beside items and paths.
#include "data/RegionOperations.h"
#include "data/XPD.h"
#include "data/XPDFitAll.h"
#include "fitting/FitResult.h"
#include "formats/AreImport.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ordexa {

class IFitMethod;
class IGuiThread;
class IPrompter;
class IProgress;
class TExperimentItem;
class TFit;
class TMultiPeakCurve;
class TXPSRegion;

// --- open ------------------------------------------------------------------------------------------

struct TOpenOptions {
    // A reader name of the file-reader table ("plain text", "cluster", ...); empty: recognised by
    // content.
    std::string format;
    // Readers that can go on past damaged parts do so.
    bool ignoreErrors = false;
    // What an ARE experiment becomes, chosen without its dialog; a conversion the dialog would disable
    // for the file is an error saying why. Nothing: the import's own way (the dialog where one is
    // installed, else a folder of regions).
    std::optional<TAreConversion> areConversion;
    // Answers the questions an import asks (the order of an EDAC file, whether to normalise); null:
    // the prompter of the tree hooks.
    IPrompter* answers = nullptr;
    IProgress* progress = nullptr;
};

// --- export ----------------------------------------------------------------------------------------

enum class TExportWriter { igorText, table, nexus };

struct TExportRequest {
    TExportWriter writer = TExportWriter::igorText;
    // Igor Text: 0 scaled waves, 1 X/Y pairs; table: the layouts 0..6 of TDataExporter.
    int layout = 0;
    // Waves named as the names dialog shows them.
    bool names = false;
    // The one-file-per-curve layouts overwrite files that are there.
    bool overwrite = false;
    // NeXus: the large arrays gzip-compressed (formats/NexusWriter.h).
    bool compress = false;
};

// --- fit -------------------------------------------------------------------------------------------

// A fit model read into a region's model first (replacing it): a fit settings file, or the text of
// one (`text` wins); neither: the region's own model.
struct TFitModelSource {
    std::filesystem::path file;
    std::string text;
    bool given() const { return !file.empty() || !text.empty(); }
};

struct TFitRequest {
    // The quad-searching method when null.
    const IFitMethod* method = nullptr;
    // A fit settings file read into the region's model first (replacing it); empty: the region's own.
    std::filesystem::path modelFile;
    // The text of a fit settings file, read as modelFile is (and instead of it).
    std::string modelText;
};

// One coefficient of a fitted model as both programs give it: the name the model prints, the value,
// and the standard error with the reason there is none (NaN and "" from the methods that estimate
// none).
struct TFittedCoefficient {
    std::string name;
    double value = NAN;
    double error = NAN;
    std::string reason;
};

struct TRegionFitReport {
    TFitResult result;
    // Why the values cannot be trusted, as one line: more free coefficients than points, a coefficient
    // ending at a limit; empty when nothing speaks against them.
    std::string warning;
    std::vector<TFittedCoefficient> coefficients;
};

// "Fit all" over several regions: each region reached, in the list's order.
struct TRegionsFitReport {
    struct Region {
        TXPSRegion* region = nullptr;
        // Its values are stored. False: it was passed over or its run failed, and `problem` says why;
        // nothing of it changed then.
        bool fitted = false;
        std::string problem;
        TRegionFitReport fit;
    };
    // A stop leaves out the regions it did not reach.
    std::vector<Region> regions;
    bool stopped = false;
};

// What the caller of a fit over several regions sees while it runs, and where the documents are
// worked on.
struct TRegionsFitWatch {
    // The thread the documents belong to (the window's). The regions are read and written there, and
    // the histories too; only the runs themselves go on the calling thread. Null: all on the calling
    // thread.
    IGuiThread* owner = nullptr;
    // On the owner's thread as region `index` (0-based) of the list comes up, before it is read.
    std::function<void(std::size_t index, TXPSRegion& region)> starting;
    // On the calling thread at every step of a run, with the copy of the model being fitted.
    std::function<void(const TFit& fit, const TMultiPeakCurve& fitted)> step;
    // On the owner's thread once the region's values are stored, or it was passed over.
    std::function<void(std::size_t index, const TRegionsFitReport::Region& outcome)> done;
    // Read at every step and between the regions: once true, the run in progress ends after its step
    // (its values reached are stored, as a stopped fit of one region keeps them) and no further region
    // starts. May be set from any thread.
    const std::atomic<bool>* stop = nullptr;
};

// The fit of a scan's points as a table: "polar", "azimuth", "chi2", then the coefficients' names;
// one row per point in the chosen range, polar-major; NaN for the coefficients of a point that was
// not fitted. `failures` names each point that could not be fitted and why, one line each.
struct TScanFitTable {
    std::vector<std::string> columns;
    std::vector<std::vector<double>> rows;
    std::vector<std::string> failures;
};

// --- measure ---------------------------------------------------------------------------------------

struct TMeasureRequest {
    // [Region] keys and values in the order given; the keys the region view has fields for follow the
    // view's rules (a refused value is an error, as the field turns yellow).
    std::vector<std::pair<std::string, std::string>> settings;
    // The acquisition worker's status texts as they come (on the worker's thread).
    std::function<void(const std::string&)> onStatus;
};

// A new scan of `kind` with one region, measured with the simulated analyzer, manipulator and
// monochromator (TWorkspace::measureNewScan).
struct TScanMeasureRequest {
    // rtAcq (an angle map), rtCIS (a photon-energy scan), rtMC, rtMC1D (a monochromator map or
    // sequence) or rtTS (a time sequence); a sequence's SeqN key is the length it is measured to.
    TXPDTyp kind = rtAcq;
    // The [XPD] block's keys (azStart, azEnd, azStep, azBS, polStart, ..., frm_N) and the [Region]
    // section's, in the order given (workspace/ItemKeys.h).
    std::vector<std::pair<std::string, std::string>> scanSettings;
    std::vector<std::pair<std::string, std::string>> regionSettings;
    // The document is written here before the first point, after every point and at the end.
    std::filesystem::path out;
    // Asked every 50 ms while the scan runs; true stops it at the worker's next check, as Stop does.
    std::function<bool()> stopRequested;
    // The acquisition worker's status texts as they come (on the worker's thread).
    std::function<void(const std::string&)> onStatus;
};

struct TMeasureReport {
    TExperimentItem* document = nullptr;
    // "OK", or the error that ended the measurement.
    std::string status;
    bool ok() const { return status == "OK"; }
};

} // namespace ordexa
