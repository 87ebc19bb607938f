#include "data/Startup.h"
#include "support/TextUtils.h"

#include <array>
#include <system_error>

#include "fitting/CurveCustom.h"
#include "fitting/FitEnvironment.h"
#include "support/Config.h"
#include "data/Palettes.h"

namespace ordexa {

namespace {

struct InstrumentStep {
    std::function<void()> start;
    std::function<void()> finish;
    bool started = false;
};

std::array<InstrumentStep, instrumentSlotCount>& instrumentSteps() {
    static std::array<InstrumentStep, instrumentSlotCount> steps;
    return steps;
}

// Failures are ignored: a side file that cannot be deleted is overwritten later or reported by
// the code that writes it.
void removeIfPresent(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

} // namespace

void registerInstrumentStep(InstrumentSlot slot, std::function<void()> start, std::function<void()> finish) {
    auto& step = instrumentSteps()[static_cast<std::size_t>(slot)];
    step.start = std::move(start);
    step.finish = std::move(finish);
    step.started = false;
}

ManipulatorSettings readManipulatorSettings() {
    ManipulatorSettings settings;
    settings.type = getDefault("Manipulator", "Type", "MSB");
    settings.manualAxis = asciiLower(settings.type) == "msb";
    if (!settings.manualAxis) {
        settings.comPort = getDefault("Manipulator", "COM", "COM1");
        settings.baudRate = getDefault("Manipulator", "COMBAUD", 57600);
    }
    settings.simulation = getDefault("Manipulator", "Simulation", false);
    return settings;
}

MonochromatorSettings readMonochromatorSettings() {
    MonochromatorSettings settings;
    settings.host = getDefault("Monochromator", "host", loopbackHostName);
    settings.port = getDefault("Monochromator", "port", 20005);
    settings.baudRate = getDefault("Monochromator", "BAUDRATE", 9600);
    return settings;
}

std::filesystem::path tempUrlFile() {
    return commonFile("temp.url");
}
std::filesystem::path tempLogFile() {
    return commonFile("temp.log");
}
std::filesystem::path debugLogFile() {
    return LogDir() / "debug.log";
}

void dataInit() {
    dataInit(resolveAppFolders(currentFolderEnvironment()));
}

void dataInit(const AppFolders& folders) {
    // Folders: the per-user ones when they resolve, the executable's folder otherwise. The log
    // folder follows CommonDir, so temporary and log files are always the user's own.
    setAppFolders(folders);
    createAppFolders(appFolders());
    removeIfPresent(debugLogFile());

    setSettingsFile(ConfigDir() / "defaults.ini");

    removeIfPresent(tempUrlFile());
    removeIfPresent(tempLogFile());

    // No decimal separator to set: all number text goes through NumberText, which always uses
    // "." and never looks at the locale.

    // The working folder of the process stays as it is; side files are named by absolute paths
    // inside ConfigDir (configFile) instead.

    std::string curveError;
    reloadCustomCurves(configFile("CustomCurves.ini"), curveError);

    fitEnvironment().linearBackgroundAvgCount = getDefault("Ordexa", "LinearBackgroundAvgCount", 3);

    // Manipulator, monochromator, acquisition timer, analyzer: the order of creation.
    for (auto& step : instrumentSteps()) {
        if (step.started || !step.start)
            continue;
        step.start();
        step.started = true;
    }

    standardPalettes();
}

void dataFinalize() {
    fitEnvironment().customCurveNames.clear();
    fitEnvironment().customCurveTexts.clear();
    removeIfPresent(tempUrlFile());
    removeIfPresent(tempLogFile());

    // Manipulator, monochromator, acquisition timer, analyzer: each writes back its own settings.
    // Every started object is freed even if an earlier one fails; the first failure is passed on.
    std::exception_ptr firstFailure;
    for (auto& step : instrumentSteps()) {
        if (!step.started)
            continue;
        step.started = false;
        if (!step.finish)
            continue;
        try {
            step.finish();
        } catch (...) {
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    }
    if (firstFailure)
        std::rethrow_exception(firstFailure);
}

} // namespace ordexa
