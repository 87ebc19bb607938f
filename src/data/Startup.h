#pragma once
// What start-up and exit need from the data layer: the instrument steps, the settings the
// instruments start with, and the side files. The core context (context/CoreContext.h) runs them.
//
// The instruments (manipulator, monochromator, acquisition timer, analyzer) are built by their own
// modules; each registers a start step and a finish step with the context's InstrumentSteps. The
// start steps run in creation order, the finish steps in freeing order, which for these four is the
// same order.
#include <array>
#include <filesystem>
#include <functional>
#include <string>

#include "support/AppFolders.h"

namespace ordexa {

enum class InstrumentSlot { Manipulator = 0, Monochromator = 1, AcqTimer = 2, Analyzer = 3 };
inline constexpr int instrumentSlotCount = 4;

class InstrumentSteps {
public:
    // Registers (or, with empty functions, removes) the step of one slot. `start` creates the object
    // and `finish` frees it (writing back its own settings). finish runs only if start completed.
    void add(InstrumentSlot slot, std::function<void()> start, std::function<void()> finish);
    // Runs the start steps not yet run, in slot order. A step that throws stops the sequence; the
    // steps started before it stay started.
    void startAll();
    // Runs the finish step of every started slot in slot order, even when one of them throws; the
    // first failure is passed on afterwards.
    void finishAll();

private:
    struct Step {
        std::function<void()> start;
        std::function<void()> finish;
        bool started = false;
    };
    std::array<Step, instrumentSlotCount> steps_;
};

// Settings the instrument start steps read.
struct ManipulatorSettings {
    bool manualAxis = true; // [Manipulator] Type is "msb" in any case: the manual-axis manipulator
    std::string type;
    std::string comPort; // serial manipulator only
    int baudRate = 57600;
    bool simulation = false;
};
ManipulatorSettings readManipulatorSettings();

struct MonochromatorSettings {
    std::string host;
    int port = 20005;
    int baudRate = 9600;
};
MonochromatorSettings readMonochromatorSettings();

// The loopback host name used as default host of the TCP links.
inline constexpr const char* loopbackHostName = "localhost";

// Side files of the per-user data folder.
std::filesystem::path tempUrlFile();
std::filesystem::path tempLogFile();
// The debug log ("debug.log" in the log folder).
std::filesystem::path debugLogFile();

// Deletes the side files a run leaves behind (temp.url, temp.log); failures are ignored.
void removeTemporarySideFiles();

} // namespace ordexa
