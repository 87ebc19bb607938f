#pragma once
// Start and exit of the program's data layer: folders, settings file, side files, the global
// state, and the instrument objects that live for the whole run.
//
// The instruments (manipulator, monochromator, acquisition timer, analyzer) are built by their own
// modules; each registers a start step and a finish step here before dataInit runs. dataInit runs
// the start steps in creation order, dataFinalize the finish steps in freeing order, which for
// these four is the same order.
#include <filesystem>
#include <functional>
#include <string>

#include "support/AppFolders.h"
#include "support/TextLines.h"

namespace ordexa {

enum class InstrumentSlot { Manipulator = 0, Monochromator = 1, AcqTimer = 2, Analyzer = 3 };
inline constexpr int instrumentSlotCount = 4;

// Registers (or, with empty functions, removes) the step of one slot. `start` creates the object
// and `finish` frees it (writing back its own settings). finish runs only if start completed.
void registerInstrumentStep(InstrumentSlot slot, std::function<void()> start, std::function<void()> finish);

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

// Builds the global state with the folders of this process's environment.
void dataInit();
// Builds the global state with the given folders (tests point them into a temporary folder).
void dataInit(const AppFolders& folders);
// Frees what dataInit built, in the fixed order.
void dataFinalize();

} // namespace ordexa
