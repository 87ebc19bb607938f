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

// Loads `path` into `library`; E "Error loading library "path"" with the loader's reason otherwise.
template <class E>
void loadVendorLibrary(TVendorLibrary& library, const std::filesystem::path& path) {
    if (!library.load(path))
        throw E("Error loading library \"" + path.string() + "\"\r\n" + library.loadError());
}

// Binds `entry` to the library's function `name`; E "Error loading dll, function "name" not found"
// when the library lacks it.
template <class E, class F>
void bindVendorFunction(const TVendorLibrary& library, F& entry, const char* name) {
    entry = library.template function<F>(name);
    if (!entry)
        throw E(std::string("Error loading dll, function \"") + name + "\" not found");
}

} // namespace ordexa
