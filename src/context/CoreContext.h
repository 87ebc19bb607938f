#pragma once
// The core context: everything the core keeps for a whole run, owned by one object that both
// programs and the tests create. While it exists, the code that reads settings, builds custom curves,
// opens files or notifies the tree uses its parts:
//
//   folders        ExeDir, ConfigDir, CommonDir (support/AppFolders.h)
//   settings       "defaults.ini" in ConfigDir, read once and kept (support/Config.h)
//   fit            the custom-curve catalogue from "CustomCurves.ini" and the linear-background count
//   tree hooks     keyboard, prompter and observer the window installs (data/TreeObserver.h)
//   file formats   the registry of every format files are read and written in (formats/FormatRegistry.h)
//   instruments    manipulator, monochromator, acquisition timer, analyzer (data/Startup.h)
//
// Starting builds them in the order the program has always used; finish() takes them down again. A
// context that ends puts back whatever was current before it, so tests may nest one in another.
#include "data/Startup.h"
#include "data/TreeObserver.h"
#include "fitting/FitEnvironment.h"
#include "formats/FormatRegistry.h"
#include "support/AppFolders.h"
#include "support/Config.h"

namespace ordexa {

// Who runs the core. The window is the one instance of the program that owns the run's side files
// (debug.log, temp.url, temp.log in CommonDir) and deletes them at start and exit; a batch run may
// happen while a window is open and leaves them alone. Everything else starts the same way.
enum class CoreRole { Window, Batch };

class CoreContext {
public:
    // Starts the core with the folders of this process's environment.
    explicit CoreContext(CoreRole role = CoreRole::Window);
    // Starts the core with the given folders (tests point them into a temporary folder).
    explicit CoreContext(const AppFolders& folders, CoreRole role = CoreRole::Window);
    // Runs finish() if it has not run; its errors are then dropped.
    ~CoreContext();
    CoreContext(const CoreContext&) = delete;
    CoreContext& operator=(const CoreContext&) = delete;

    // Drops the custom curves, deletes the run's side files (window only) and frees the instruments,
    // each of which writes back its settings. Every instrument is freed even if one fails; the first failure
    // is passed on. Running it again does nothing.
    void finish();

    const AppFolders& folders() const { return folders_; }
    SettingsStore& settings() { return settings_; }
    FitEnvironment& fit() { return fit_; }
    TreeHooks& treeHooks() { return hooks_; }
    FormatRegistry& formats() { return formats_; }
    InstrumentSteps& instruments() { return instruments_; }

private:
    // Installs the folders for the context's lifetime.
    class FoldersScope {
    public:
        explicit FoldersScope(const AppFolders& folders);
        ~FoldersScope();
        FoldersScope(const FoldersScope&) = delete;
        FoldersScope& operator=(const FoldersScope&) = delete;

    private:
        AppFolders previous_;
    };

    CoreRole role_;
    AppFolders folders_;
    SettingsStore settings_;
    FitEnvironment fit_;
    TreeHooks hooks_;
    FormatRegistry formats_;
    InstrumentSteps instruments_;
    // Declared after what they install, so that they end first.
    FoldersScope foldersScope_;
    SettingsStoreScope settingsScope_;
    FitEnvironmentScope fitScope_;
    TreeHooksScope hooksScope_;
    FormatRegistryScope formatsScope_;
    bool finished_ = false;
};

} // namespace ordexa
