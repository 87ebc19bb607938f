#pragma once
// The limits a scan's grid is checked against (data/ScanGridCheck.h), read from the instruments that
// will measure it and from the settings:
//   the manipulator's move limits ([Manipulator] Az_Min, Az_Max, Pol_Min, Pol_Max, with its kind's
//   defaults), the monochromator's ([Monochromator] E_Min ... PG_Max, as TMonochromator checks its
//   moves), and the memory the spectra of one scan may take ([Acquisition] MaxScanMemory in MB,
//   half of the machine's memory by default).
#include "data/ScanGridCheck.h"

namespace ordexa {

class TManipulator;

// `manipulator` is the one that will move (the program's when null; without any, no angle passes).
TScanLimits readScanLimits(const TManipulator* manipulator = nullptr);

// Whether the program's manipulator is one whose axes are moved by another program (the motor
// program): Clear then switches the adaptive step of an angle map off.
bool manualAxisManipulator();

// Half of the machine's physical memory, in bytes.
double defaultScanMemoryBytes();

} // namespace ordexa
