#pragma once
// The fixed waits of the scan procedures: how long the manipulator is given to settle after its moves
// and the monochromator after a Cff command. Settings, so that a slow stage can be given more time and
// simulated runs (tests, demonstrations) go fast:
//
//   [Manipulator] ApproachWait  5000 ms  after the first polar approach and after homing
//   [Manipulator] RowWait       3000 ms  after a row's positioning and after the azimuth approach
//   [Manipulator] PointWait      100 ms  after each azimuth move
//   [Manipulator] SimulationWait 100 ms  the most any of the three takes when the manipulator simulates
//   [Monochromator] CffWait      100 ms  before a Cff command of a photon-energy scan
//   [Monochromator] MoveWait     100 ms  after each move of a monochromator calibration scan
//
// Negative values count as 0.
#include <chrono>

namespace ordexa {

struct TScanWaits {
    std::chrono::milliseconds approach{5000};
    std::chrono::milliseconds row{3000};
    std::chrono::milliseconds point{100};
    std::chrono::milliseconds cff{100};
    std::chrono::milliseconds monoMove{100};

    static TScanWaits read(bool manipulatorSimulates);
};

} // namespace ordexa
