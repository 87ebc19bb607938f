#include "data/Startup.h"
#include "support/TextUtils.h"

#include <exception>
#include <system_error>

#include "support/Config.h"

namespace ordexa {

namespace {

// Failures are ignored: a side file that cannot be deleted is overwritten later or reported by
// the code that writes it.
void removeIfPresent(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

} // namespace

void InstrumentSteps::add(InstrumentSlot slot, std::function<void()> start, std::function<void()> finish) {
    Step& step = steps_[static_cast<std::size_t>(slot)];
    step.start = std::move(start);
    step.finish = std::move(finish);
    step.started = false;
}

void InstrumentSteps::startAll() {
    // Manipulator, monochromator, acquisition timer, analyzer: the order of creation.
    for (Step& step : steps_) {
        if (step.started || !step.start)
            continue;
        step.start();
        step.started = true;
    }
}

void InstrumentSteps::finishAll() {
    // Manipulator, monochromator, acquisition timer, analyzer: each writes back its own settings.
    // Every started object is freed even if an earlier one fails; the first failure is passed on.
    std::exception_ptr firstFailure;
    for (Step& step : steps_) {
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

void removeTemporarySideFiles() {
    removeIfPresent(tempUrlFile());
    removeIfPresent(tempLogFile());
}

} // namespace ordexa
