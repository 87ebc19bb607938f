#pragma once
// The operations of the scan region view that change every point spectrum of a region (or of every
// region) at once, as one step of undo. The new spectra are made from copies, with progress; only
// when every one is done do they replace the scan's, so an operation broken off (or failing) leaves
// the scan exactly as it was.
#include "data/Command.h"

#include <memory>
#include <string>
#include <vector>

namespace ordexa {

class IProgress;
class TXPD;

enum class TScanSpectraOp {
    reinterpolate,   // the points between measured ones again, every region
    gaussSmooth,     // Gaussian smoothing of the region's spectra, width `value` (eV)
    offsetMeshCurrent, // `value` subtracted from the mesh current of every spectrum of every region
    offsetToZero,    // each spectrum of the region shifted so that its smallest Y is 0
    offsetSpectrum,  // `value` added to the Y of the spectrum at the cursor
    divideByMesh,    // every spectrum of every region divided by its mesh current, which becomes 1
};

struct TScanSpectraOperation {
    TScanSpectraOp op = TScanSpectraOp::reinterpolate;
    int region = 0;   // the region worked on (the current one)
    double value = 0; // the width or the offset
    int az = 0, pol = 0; // the cursor, for offsetSpectrum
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
    void exchange();

    TXPD& scan_;
    TScanSpectraOperation op_;
    IProgress* progress_;
    std::unique_ptr<State> other_; // what the scan does not hold now: the new state before execute
    bool computed_ = false;
    int changed_ = 0;
};

} // namespace ordexa
