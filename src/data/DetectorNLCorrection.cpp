#include "data/DetectorNLCorrection.h"

#include "data/CommandGroup.h"
#include "support/Config.h"
#include "data/RegionCommands.h"
#include "data/RegionOperations.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"

namespace ordexa {

TDetectorNLCorrection::TDetectorNLCorrection() {
    const std::string file = getDefault("Spring8TxtImport", "CorrectionFile", "");
    if (file.empty())
        return;
    try {
        loadCorrectionWave(file);
    } catch (const EOrdexaError&) {
        // The stored name may point at a file that is gone; the dialog says so when it opens.
    }
}

void TDetectorNLCorrection::addRegion(TXPSRegion* region) {
    if (region)
        regions.push_back(region);
}

void TDetectorNLCorrection::loadCorrectionWave(const std::string& fileName) {
    correctionFile = fileName;
    correctionWave = TWave();
    TWave wave;
    wave.loadFromPlainTextFile(fileName);
    correctionWave = std::move(wave);
}

std::string TDetectorNLCorrection::checkFile(const std::string& fileName) {
    if (fileName.empty()) {
        correctionFile.clear();
        correctionWave = TWave();
        return "No file selected.";
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fileName, ec)) {
        correctionFile = fileName;
        correctionWave = TWave();
        return "File not found.";
    }
    try {
        loadCorrectionWave(fileName);
    } catch (const EOrdexaError& e) {
        return "Error loading calibration file: " + e.message();
    }
    return loaded() ? std::string() : "Error loading calibration file: no points";
}

bool TDetectorNLCorrection::makeCorrection(TWave& wave) const {
    if (!loaded())
        return false;
    for (double& y : wave.Y)
        y = y / calibrationFactor(correctionWave, y);
    return true;
}

TRegionOpResult TDetectorNLCorrection::correctionOf(const TWave& data) const {
    if (!loaded())
        throw EOrdexaError("No calibration curve is loaded.");
    return opCalibrationCorrection(data, correctionWave, correctionFile);
}

std::unique_ptr<TCommand> TDetectorNLCorrection::process() const {
    if (!loaded() || regions.empty())
        return nullptr;
    auto group = std::make_unique<TCommandGroup>(calibrationNote(correctionFile));
    for (TXPSRegion* region : regions) {
        TRegionOpResult r = correctionOf(region->DispData);
        group->add(TRegionCommand::dataChange(*region, std::move(r.data), r.note));
    }
    return group;
}

} // namespace ordexa
