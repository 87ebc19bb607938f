/*
 * An absolute setting is only normalized; a relative one goes under ExeDir, so "lib/../x.so"
 * becomes ExeDir/x.so.
 */
#include "acquisition/VendorLibrary.h"

#include "support/AppFolders.h"

namespace ordexa {

std::filesystem::path vendorLibraryPath(const std::string& setting) {
    const std::filesystem::path path(setting);
    if (path.is_absolute())
        return path.lexically_normal();
    return (ExeDir() / path).lexically_normal();
}

} // namespace ordexa
