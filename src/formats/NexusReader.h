#pragma once
// Opening NeXus (HDF5) files. A file this program wrote gives back the item it was written from: its
// text form decides, and a scan's point spectra come from the entries' cubes. Any other file opens as
// a document with one region per NXdata group that has an energy axis, in its NXmpes entries.
#include "data/ExperimentItem.h"

#include <filesystem>
#include <string_view>

namespace ordexa {

// A new item, owned by the caller. EOrdexaError when the file is no HDF5 file, has no NXmpes entry or
// holds no spectrum with an energy axis, or when what it declares is beyond what is accepted.
ExperimentItemPtr loadNexusFile(const std::filesystem::path& fileName);

// Whether the first bytes of a file are those of an HDF5 file.
bool isHdf5Head(std::string_view head);

} // namespace ordexa
