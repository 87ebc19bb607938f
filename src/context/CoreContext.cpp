#include "context/CoreContext.h"

#include "acquisition/Analyzer.h"
#include "acquisition/Instruments.h"
#include "data/Palettes.h"
#include "fitting/CurveCustom.h"

#include <system_error>

namespace ordexa {

namespace {

AppFolders normalised(AppFolders folders) {
    folders.exeDir = withTrailingSeparator(folders.exeDir);
    folders.configDir = withTrailingSeparator(folders.configDir);
    folders.commonDir = withTrailingSeparator(folders.commonDir);
    return folders;
}

} // namespace

CoreContext::FoldersScope::FoldersScope(const AppFolders& folders) : previous_(appFolders()) {
    setAppFolders(folders);
}

CoreContext::FoldersScope::~FoldersScope() {
    setAppFolders(previous_);
}

CoreContext::CoreContext(CoreRole role) : CoreContext(resolveAppFolders(currentFolderEnvironment()), role) {}

CoreContext::CoreContext(const AppFolders& folders, CoreRole role)
    : role_(role), folders_(normalised(folders)), settings_(folders_.configDir / "defaults.ini"),
      formats_(standardFileFormats()), foldersScope_(folders_), settingsScope_(settings_), fitScope_(fit_), hooksScope_(hooks_),
      formatsScope_(formats_) {
    // Folders: the per-user ones when they resolve, the executable's folder otherwise. The log
    // folder follows CommonDir, so temporary and log files are always the user's own.
    createAppFolders(folders_);
    if (role_ == CoreRole::Window) {
        std::error_code ec;
        std::filesystem::remove(debugLogFile(), ec);
        removeTemporarySideFiles();
    }

    // No decimal separator to set: all number text goes through NumberText, which always uses "."
    // and never looks at the locale. The working folder of the process stays as it is; side files
    // are named by absolute paths inside ConfigDir (configFile) instead.

    std::string curveError; // kept in the catalogue; the fit view shows it
    reloadCustomCurves(customCurvesFile(), curveError);
    fit_.linearBackgroundAvgCount = getDefault("Ordexa", "LinearBackgroundAvgCount", 3);

    registerInstrumentsStartup(instruments_, role_ == CoreRole::Window);
    registerAnalyzerStartup(instruments_);
    try {
        instruments_.startAll();
    } catch (...) {
        try {
            instruments_.finishAll();
        } catch (...) {
            // The start failure is the one to report.
        }
        throw;
    }

    standardPalettes();
}

CoreContext::~CoreContext() {
    try {
        finish();
    } catch (...) {
        // An owner that cares about exit errors calls finish() itself.
    }
}

void CoreContext::finish() {
    if (finished_)
        return;
    finished_ = true;
    fit_.customCurveNames.clear();
    fit_.customCurveTexts.clear();
    if (role_ == CoreRole::Window)
        removeTemporarySideFiles();
    instruments_.finishAll();
}

} // namespace ordexa
