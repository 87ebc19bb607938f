#include "data/LeedCommand.h"

namespace ordexa {

TLeedSettings TLeedSettings::capture(const TExperimentLEED& leed) {
    return {leed.fileNames, leed.pathPrefix, leed.columns, leed.aspect, leed.labelColor};
}

void TLeedSettings::applyTo(TExperimentLEED& leed) const {
    leed.fileNames = fileNames;
    leed.pathPrefix = pathPrefix;
    leed.columns = columns;
    leed.aspect = aspect;
    leed.labelColor = labelColor;
}

TLeedSettingsCommand::TLeedSettingsCommand(TExperimentLEED& leed, std::string text, TLeedSettings before,
                                           TLeedSettings after)
    : leed_(leed), text_(std::move(text)), before_(std::move(before)), after_(std::move(after)) {}

} // namespace ordexa
