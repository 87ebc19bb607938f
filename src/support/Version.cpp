/*
 * Supplies the version text fixed by the build and renders its fourth number as a build number.
 * getApplicationVersion answers only for the running program, optionally through versionWithBuild.
 */
#include "support/Version.h"

#include <system_error>

#include "support/AppFolders.h"

#ifndef ORDEXA_VERSION_STRING
#error "ORDEXA_VERSION_STRING must come from the build"
#endif

namespace ordexa {

const std::string& programVersion() {
    static const std::string version = ORDEXA_VERSION_STRING;
    return version;
}

std::string versionWithBuild(const std::string& version) {
    std::size_t dots[3];
    std::size_t from = 0;
    for (auto& dot : dots) {
        dot = version.find('.', from);
        if (dot == std::string::npos)
            return version;
        from = dot + 1;
    }
    if (version.find('.', from) != std::string::npos)
        return version;
    return version.substr(0, dots[2]) + " (build " + version.substr(dots[2] + 1) + ")";
}

std::string getApplicationVersion(const std::filesystem::path& fileName, bool withBuild) {
    if (!fileName.empty()) {
        std::error_code ec;
        const auto self = executablePath();
        // Equivalence is checked only when the executable path is known. A filesystem error also
        // answers with an empty text.
        if (self.empty() || !std::filesystem::equivalent(fileName, self, ec) || ec)
            return {}; // no version resource outside the running program
    }
    return withBuild ? versionWithBuild(programVersion()) : programVersion();
}

} // namespace ordexa
