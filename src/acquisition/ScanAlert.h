#pragma once
// A sound for the user at the instrument: a scan point whose spectrum starts with zero counts
// usually means a closed shutter, a lost beam or a detector switched off, and the user may be
// looking elsewhere. The window implements it with the system's beep; without one (ordexa-cli) the
// worker's status line alone says it.
#include <string>

namespace ordexa {

class IScanAlert {
public:
    virtual ~IScanAlert() = default;
    // Called on the GUI thread; `message` names the region and the point.
    virtual void zeroCounts(const std::string& message) = 0;
};

} // namespace ordexa
