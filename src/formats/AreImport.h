#pragma once
// The import of ARE experiments into the tree: the rules of the "ARE import settings" dialog without
// the dialog. The file's spectra are listed as grid rows, grouped by experiment and by region, checked
// for the two scan layouts (a sequence of equal region groups; a grid of emission and azimuth angles),
// selected, plotted, deleted and exported, and converted into one of three items: a folder of regions,
// a sequence scan (rtTS) or an angle-resolved scan (rtAcq).
//
// Opening a file runs readAreFile: with the window's dialog installed (areImportHooks) the user
// chooses; without one the conversion of the hooks is made (a folder of regions, unless a caller such
// as ordexa-cli's convert --are asked for another), and a conversion the dialog would have disabled is
// an error saying why.
#include "data/ExperimentItem.h"
#include "formats/AreExperiment.h"
#include "support/CurrentInstance.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ordexa {

class TWave;
class TXPD;
class TXPSRegion;

enum class TAreConversion { folder, sequence, angles };
// "folder", "sequence", "angles": the names ordexa-cli takes; nothing for any other text.
std::optional<TAreConversion> areConversionByName(std::string_view name);

// Spectra that belong together: of one experiment index, or of one energy window.
struct TAreGroup {
    std::string caption;     // the list item
    std::vector<int> members; // spectrum indexes, in file order
};

// The emission (PolE) or azimuth (AzM) angles of the spectra, and the grid they lie on.
struct TAreAngleAxis {
    bool found = false; // a step was found (or there is one value only, step 0)
    double min = 0, max = 0, step = 0;
    std::string label; // "PolE = 0..8/2", "PolE = 5", "PolE error, step not found!"
};

enum class TAreGroupAction { select, deselect, toggle, only };

class TAREImport {
public:
    // The grid's columns: "#exp", "#seq", "#reg", "Tag", "PolA", ..., "Time".
    static const std::vector<std::string>& columnCaptions();

    std::filesystem::path fileName;
    TExperiment experiment;

    // Reads the file and analyses it; every spectrum starts selected. EOrdexaError as loadFromARE.
    void load(const std::filesystem::path& file);
    // Takes an experiment already read (the tests, the fuzz target) and analyses it.
    void assign(TExperiment e, const std::filesystem::path& file);

    // --- grid and groups ---------------------------------------------------------------------------

    int spectrumCount() const { return int(experiment.spectra.size()); }
    // The texts of a grid row, one per column.
    std::vector<std::string> rowTexts(int spectrum) const;
    // "Number of recorded spectra = %d".
    std::string counterText() const;
    // Groups by experiment index and by energy window ("%d (%d %s)", "%s [%0.3g..%0.3g/%0.3g] (%d)").
    void analyze();
    const std::vector<TAreGroup>& experimentGroups() const { return expGroups_; }
    const std::vector<TAreGroup>& regionGroups() const { return regGroups_; }
    // The index of the region group a spectrum belongs to.
    int regionGroupOf(int spectrum) const { return regionOf_[std::size_t(spectrum)]; }

    // The two scan layouts: whether they can be made, and if not why.
    void analyzeAR();
    const TAreAngleAxis& polE() const { return polE_; }
    const TAreAngleAxis& azM() const { return azM_; }
    bool sequenceEnabled() const { return sequenceRefusal_.empty(); }
    bool anglesEnabled() const { return anglesRefusal_.empty(); }
    // Why the conversion cannot be made for this file; empty when it can.
    std::string refusal(TAreConversion conversion) const;

    // --- selection ---------------------------------------------------------------------------------

    bool isSelected(int spectrum) const { return selected_[std::size_t(spectrum)]; }
    void setSelected(int spectrum, bool on);
    void selectAll();
    void selectNone();
    void toggleAll();
    void applyToGroup(const TAreGroup& group, TAreGroupAction action);
    std::vector<int> selection() const;
    // "Selected spectra: (%d)".
    std::string selectionText() const;
    // The chart of the selection: a line per spectrum titled "%s_%d_%d_%d"; the title "<B>%s</B>
    // (%s)" and the note of the first one as subtitle.
    static std::string seriesTitle(const TSpectrum& spectrum);
    std::string chartTitle() const;
    std::string chartSubtitle() const;
    // "Delete": the selected spectra go, the lists are made anew and nothing is selected.
    void deleteSelected();

    // --- conversions -------------------------------------------------------------------------------

    // X = EStart + i·EStep, Y = the values, full range.
    static std::unique_ptr<TWave> makeWave(const TSpectrum& spectrum);
    // A region of kinetic energy with the spectrum's definition and values; its notes hold the
    // spectrum's indexes, angles, time and note.
    static std::unique_ptr<TXPSRegion> makeXPSRegion(const TSpectrum& spectrum);
    // The item of a conversion (owned by the caller). EOrdexaError with refusal() when it cannot be
    // made for this file.
    ExperimentItemPtr convert(TAreConversion conversion) const;

private:
    std::unique_ptr<TXPD> newScan() const;
    ExperimentItemPtr importAsFolder() const;
    ExperimentItemPtr importAsSequence() const;
    ExperimentItemPtr importAsAngles() const;
    void placeRegions(TXPD& scan, std::vector<int>& pointCounts) const;

    std::vector<bool> selected_;
    std::vector<TAreGroup> expGroups_;
    std::vector<TAreGroup> regGroups_;
    std::vector<int> regionOf_;
    TAreAngleAxis polE_;
    TAreAngleAxis azM_;
    std::string sequenceRefusal_;
    std::string anglesRefusal_;
};

// The dialog the window installs: shows the import until it is closed and returns the conversion
// chosen, or nothing for Cancel.
class IAreImportDialog {
public:
    virtual ~IAreImportDialog() = default;
    virtual std::optional<TAreConversion> execute(TAREImport& import) = 0;
};

struct TAreImportHooks {
    IAreImportDialog* dialog = nullptr;
    // What is made without a dialog.
    TAreConversion conversion = TAreConversion::folder;
};
inline TAreImportHooks& areImportHooks() {
    return CurrentInstance<TAreImportHooks>::get();
}
using AreImportHooksScope = CurrentInstance<TAreImportHooks>::Scope;

// Opens an ARE file as the Open command does: the dialog when one is installed (EImportCancelled for
// Cancel), else the conversion of the hooks.
ExperimentItemPtr readAreFile(const std::filesystem::path& fileName);

// Whether a file name ends in ".are" (any case): the files convertAreFile writes.
bool isAreFileName(const std::filesystem::path& fileName);
// convert IN.are OUT.are: the experiment read and written again.
void convertAreFile(const std::filesystem::path& in, const std::filesystem::path& out);

} // namespace ordexa
