#pragma once
// The export forms by name and by file extension, as `ordexa-cli export` and the Python module take
// them.
#include "workspace/WorkspaceRequests.h"

#include <filesystem>
#include <string>

namespace ordexa {

// "itx" (Igor Text, scaled waves), "itx-pairs" (X/Y pairs), "dat0" .. "dat6" (the table layouts),
// "nexus"; EOrdexaError naming them otherwise.
TExportRequest exportRequestNamed(const std::string& name);
// Igor Text for ".itx", the table with an X column wherever the X values change for ".dat", NeXus for
// ".nxs" (any case); EOrdexaError otherwise.
TExportRequest exportRequestFor(const std::filesystem::path& target);

} // namespace ordexa
