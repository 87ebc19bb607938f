/*
 * Reads the settling waits from the settings and clamps each one to at least 0 ms. When the
 * manipulator simulates, its three waits are capped by SimulationWait, so simulated runs skip the
 * long real settling times.
 */
#include "acquisition/ScanWaits.h"

#include "support/Config.h"

#include <algorithm>

namespace ordexa {

namespace {

std::chrono::milliseconds waitSetting(const char* section, const char* key, int defaultMs) {
    // A setting of -50 gives 0 ms.
    return std::chrono::milliseconds(std::max(0, getDefault(section, key, defaultMs)));
}

} // namespace

TScanWaits TScanWaits::read(bool manipulatorSimulates) {
    TScanWaits waits;
    waits.approach = waitSetting("Manipulator", "ApproachWait", 5000);
    waits.row = waitSetting("Manipulator", "RowWait", 3000);
    waits.point = waitSetting("Manipulator", "PointWait", 100);
    if (manipulatorSimulates) {
        const auto simulated = waitSetting("Manipulator", "SimulationWait", 100);
        // This caps each wait and does not replace it: ApproachWait 20 with SimulationWait 100
        // stays 20 ms.
        waits.approach = std::min(waits.approach, simulated);
        waits.row = std::min(waits.row, simulated);
        waits.point = std::min(waits.point, simulated);
    }
    waits.cff = waitSetting("Monochromator", "CffWait", 100);
    waits.monoMove = waitSetting("Monochromator", "MoveWait", 100);
    return waits;
}

} // namespace ordexa
