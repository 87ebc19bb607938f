#pragma once
// TDetectorNLCorrection: divides measured count rates by a calibration curve of the detector (X the
// measured count rate, Y the correction factor), read from a plain X/Y text file. Used for one
// region from its view or ordexa-cli process (correctionOf, applied by the workspace as every data
// operation is) and for several regions at once (process); the change is one undoable command.
#include "data/RegionOperations.h"
#include "waves/Wave.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ordexa {

class TCommand;
class TXPSRegion;

class TDetectorNLCorrection {
public:
    // Loads the curve named by [Spring8TxtImport] CorrectionFile; a failure there leaves it empty.
    TDetectorNLCorrection();

    std::vector<TXPSRegion*> regions;
    std::string correctionFile;
    TWave correctionWave;

    void addRegion(TXPSRegion* region);
    // Remembers the name and reads the curve; on failure the curve is empty and the error goes on.
    void loadCorrectionWave(const std::string& fileName);
    // Whether a curve is loaded (at least one point).
    bool loaded() const { return correctionWave.N() > 0; }
    // "" when the curve is loaded; otherwise what to show instead of its chart: "No file selected.",
    // "File not found." or "Error loading calibration file: " + message. Loads the file as it goes.
    std::string checkFile(const std::string& fileName);
    // Divides every Y by the curve at X = Y; false (nothing changed) without a curve.
    bool makeCorrection(TWave& wave) const;
    // The correction of `data` as a data operation (its note names the file); EOrdexaError without
    // a curve, so that nothing can be "corrected" by an empty one.
    TRegionOpResult correctionOf(const TWave& data) const;
    // The correction of every region as one command (a region per step, with its note); null when
    // there is no curve or no region.
    std::unique_ptr<TCommand> process() const;
};

} // namespace ordexa
