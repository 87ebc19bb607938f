#pragma once
// Vendor libraries are loaded as any run-time library (support/DynamicLibrary.h); their paths come
// from the settings.
#include "support/DynamicLibrary.h"

#include <filesystem>
#include <string>

namespace ordexa {

using TVendorLibrary = TDynamicLibrary;

// A library path from the settings: an absolute path stays; a relative one (a bare file name
// included) is taken inside ExeDir, never the working folder.
std::filesystem::path vendorLibraryPath(const std::string& setting);

} // namespace ordexa
