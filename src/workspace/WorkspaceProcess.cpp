// Data operations of a region in the workspace.
#include "workspace/Workspace.h"

#include "data/RegionCommands.h"
#include "data/XPSRegion.h"

namespace ordexa {

std::string TWorkspace::process(TXPSRegion& region, TRegionOpResult result) {
    const std::string note = result.note;
    run(TRegionCommand::fromOperation(region, std::move(result)), region);
    return note;
}

} // namespace ordexa
