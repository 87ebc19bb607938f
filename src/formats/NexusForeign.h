#pragma once
// Reading NeXus files of other programs (NexusForeign.cpp): one region per NXdata group with an
// energy axis in the file's NXmpes entries.
#include "data/ExperimentItem.h"
#include "formats/Hdf5.h"

#include <filesystem>

namespace ordexa::nexus {

// A document of the regions of the file, which is open. EOrdexaError when it has no NXmpes entry or
// no spectrum with an energy axis.
ExperimentItemPtr readForeignFile(hid_t file, const std::filesystem::path& fileName);

} // namespace ordexa::nexus
