// Igor binary waves as the Open command takes them: a one-dimensional wave becomes a region (the
// reader itself is waves/IgorBinary.h, which the 2-D wave's reader shares).
#include "data/XPSRegion.h"
#include "formats/FormatDescriptors.h"
#include "formats/ForeignReaders.h"
#include "support/Errors.h"
#include "waves/Double2DWave.h"
#include "waves/IgorBinary.h"
#include "waves/Wave.h"

namespace ordexa {

ExperimentItemPtr loadRegionFromIBW(const std::filesystem::path& fileName) {
    std::unique_ptr<TWave> wave = std::make_unique<TWave>();
    std::unique_ptr<TDouble2DWave> none;
    std::string name;
    if (!loadIBW(fileName, wave, none, name))
        throw EOrdexaError("The Igor binary wave " + fileName.string() +
                           " is not a one-dimensional version 5 wave of 64-bit reals");
    auto region = std::make_unique<TXPSRegion>();
    region->loadFromWave(*wave);
    region->DispData.note.clear();
    region->Title = name;
    return region;
}

FileFormat igorBinaryWaveFormat() {
    return {
        .name = "Igor binary wave",
        .matches = [](const FileProbe& p) { return p.extension == ".ibw"; },
        .read = [](const FileProbe& p, bool) { return loadRegionFromIBW(p.fileName); },
    };
}

} // namespace ordexa
