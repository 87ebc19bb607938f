#pragma once
// The operations of the scan region view that change every point spectrum of a region (or of every
// region) at once, as one step of undo. The new spectra are made from copies, with progress; only
// when every one is done do they replace the scan's, so an operation broken off (or failing) leaves
// the scan exactly as it was. Range edits keep only the borders, not copies of the spectra: a drag
// on a large map is a small step.
#include "data/Command.h"

#include <memory>
#include <string>
#include <vector>

namespace ordexa {

class IProgress;
class TWave;
class TXPD;

enum class TScanSpectraOp {
    reinterpolate,   // the points between measured ones again, every region
    gaussSmooth,     // Gaussian smoothing of the region's spectra, width `value` (eV)
    offsetMeshCurrent, // `value` subtracted from the mesh current of every spectrum of every region
    offsetToZero,    // each spectrum of the region shifted so that its smallest Y is 0
    offsetSpectrum,  // `value` added to the Y of the spectrum at the cursor
    divideByMesh,    // every spectrum of every region divided by its mesh current, which becomes 1
    equidistant,     // the region's spectra resampled on the grid of step `value` through X `value2`
    correctFrom,     // from the cursor to the end of the grid: Y shifted by `value` channels, times `value2`
    setRange,        // the spectrum at the cursor gets the evaluation range [value, value2]
    copyRange,       // every spectrum of the region gets the evaluation range [value, value2]
};

// The spacing of the points in the middle of a spectrum, by which the range's up-down buttons move
// both borders: |X[N div 2 - 1] - X[N div 2]|; 0 with fewer than 2 points.
double rangeShiftStep(const TWave& spectrum);

struct TScanSpectraOperation {
    TScanSpectraOp op = TScanSpectraOp::reinterpolate;
    int region = 0;   // the region worked on (the current one)
    double value = 0;  // the width, the offset, the step, the channels or the first border
    double value2 = 0; // the X of the grid, the factor or the second border
    int az = 0, pol = 0; // the cursor, for offsetSpectrum, correctFrom and setRange
};

// The evaluation ranges of a region's spectra kept while pictures are made of the region with its
// ranges moved (an image sequence), and put back exactly when it goes, whatever happened meanwhile:
// such an export leaves the scan as it found it and is no step of its history.
class TScanRangeKeeper {
public:
    TScanRangeKeeper(TXPD& scan, int region);
    ~TScanRangeKeeper();
    TScanRangeKeeper(const TScanRangeKeeper&) = delete;
    TScanRangeKeeper& operator=(const TScanRangeKeeper&) = delete;
    // Every spectrum of the region gets the range [x1, x2]; the point values are computed anew.
    void setAll(double x1, double x2);

private:
    struct Kept {
        int pol = 0, az = 0;
        double x1 = 0, x2 = 0;
    };
    TXPD& scan_;
    int region_;
    std::vector<Kept> kept_;
};

class TScanSpectraCommand : public TCommand {
public:
    // `progress` (may be null) receives the share of spectra done at the first execution and can break
    // it off (EUserBreak, nothing changed).
    TScanSpectraCommand(TXPD& scan, TScanSpectraOperation operation, IProgress* progress = nullptr);
    ~TScanSpectraCommand() override;

    std::string text() const override;
    // ERangeError for a region the scan does not have.
    void execute() override;
    void undo() override;
    std::vector<const TExperimentItem*> items() const override;

    // How many spectra the operation changed (after execute).
    int changed() const { return changed_; }

private:
    struct State;
    void compute();
    void computeRanges();
    void exchange();

    TXPD& scan_;
    TScanSpectraOperation op_;
    IProgress* progress_;
    std::unique_ptr<State> other_; // what the scan does not hold now: the new state before execute
    bool computed_ = false;
    int changed_ = 0;
};

} // namespace ordexa
