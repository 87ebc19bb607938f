#pragma once
// Commands that change one region (Command.h): a data operation, an edit of its settings, a switch
// of its energy axis. Each keeps the parts of the region it changes as they were before and as they
// are after, and undo puts the "before" parts back as they were, bit for bit.
#include "data/Command.h"
#include "data/RegionOperations.h"
#include "data/ScanRegion.h"
#include "waves/Wave.h"
#include "support/TextLines.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ordexa {

class TMultiPeakCurve;
class TXPSRegion;

// The acquisition and quantification settings of a region (what its view's fields edit).
struct TRegionSettings {
    double EStart = 0, EEnd = 0, Dwell = 0, DwellSmart = 0, EPass = 0, EExcit = 0, EStep = 0;
    int Sweeps = 0, NSets = 0;
    bool AxisBind = false, AxisConvUsesWF = false, Smart = false, UseMono = false;
    double WF = 0, UDet = 0, FAT = 0;
    std::string Mode, Level;
    double Cross = 0, Asym = 0, Shift = 0, AreaMult = 0;

    static TRegionSettings capture(const TXPSRegion& region);
    void applyTo(TXPSRegion& region) const;
    bool operator==(const TRegionSettings&) const = default;
};

// Which parts of a region a state holds.
enum TRegionPart : unsigned {
    rpSettings = 1, // TRegionSettings
    rpData = 2,     // the display data (DispData), with its working range and note
    rpNotes = 4,
    rpTitle = 8,
    rpScanSpectra = 16, // the region's spectra in the scan it belongs to (ScanRegion.h)
    rpFit = 32,         // the fit model, and the fit coefficients and area its data carry
    rpSweepSelection = 64, // the channels and sweeps chosen in the acquisition data
    rpScanFits = 128,      // the fit coefficients and areas of the region's spectra in its scan
};

// A region's fit model as the fit view changes it: its text, the values, limits and flags bit for bit
// (the text rounds them), and what the display data keep of the fit.
struct TRegionFitState {
    StringList text;
    std::vector<double> values, lower, upper;
    std::vector<char> fixed;
    // The components themselves: restored by class, not re-read from the text.
    std::shared_ptr<const TMultiPeakCurve> model;
    std::vector<double> dataFitCoefs;
    double dataArea = 0;

    static TRegionFitState capture(const TXPSRegion& region);
    void applyTo(TXPSRegion& region) const;
    bool sameAs(const TRegionFitState& other) const;
};

// Some parts of a region at one moment.
struct TRegionState {
    unsigned parts = 0;
    TRegionSettings settings;
    TWave data;
    StringList notes;
    std::string title;
    std::vector<std::optional<TWave>> scanSpectra;
    TRegionFitState fit;
    std::vector<bool> channels, sweeps;
    std::vector<std::optional<TSavedPointFit>> scanFits;

    static TRegionState capture(const TXPSRegion& region, unsigned parts);
    // Writes the held parts into the region; the tree hooks hear of changed notes.
    void applyTo(TXPSRegion& region) const;
    // Whether the held parts are the same (waves compared bit for bit, NaN equal to NaN).
    bool sameAs(const TRegionState& other) const;
};

class TRegionCommand : public TCommand {
public:
    // `before` and `after` must hold the same parts.
    TRegionCommand(TXPSRegion& region, std::string text, TRegionState before, TRegionState after);

    // The data operations' form: the display data becomes `result`, `note` goes to the top of the
    // notes, and the command is named by the note.
    static std::unique_ptr<TRegionCommand> dataChange(TXPSRegion& region, TWave result,
                                                      const std::string& note);
    // A data operation's result applied as dataChange does. An operation that moved the energy axis
    // (an X-shift) moves the region's window (EStart, EEnd) along when the window is the span of
    // the data before it, so that the window's marks stay at the ends of the data; a window set up
    // for another measurement stays where it is.
    static std::unique_ptr<TRegionCommand> fromOperation(TXPSRegion& region, TRegionOpResult result);
    // The region as it is now against an earlier state of it (a change made as the user typed):
    // null when nothing changed. The command is recorded with TCommandStack::push.
    static std::unique_ptr<TRegionCommand> sinceState(TXPSRegion& region, std::string text,
                                                      TRegionState before);
    // A change worked out when the command first runs (a fit, a model read from a file): the first
    // execute() keeps `parts` as they are, makes the change and keeps them again; later runs put the
    // result back. A change that throws is taken back before the error goes on.
    static std::unique_ptr<TRegionCommand> byChange(TXPSRegion& region, std::string text, unsigned parts,
                                                    std::function<void(TXPSRegion&)> change);

    std::string text() const override { return text_; }
    void execute() override;
    void undo() override;
    std::vector<const TExperimentItem*> items() const override;

    TXPSRegion& region() const { return region_; }

private:
    TXPSRegion& region_;
    std::string text_;
    TRegionState before_;
    TRegionState after_;
    // Until the first run of a command made by byChange.
    std::function<void(TXPSRegion&)> change_;
};

// Whether two waves are the same bit for bit: points, range, area, angles, note, fit coefficients,
// colour.
bool sameWave(const TWave& a, const TWave& b);

} // namespace ordexa
