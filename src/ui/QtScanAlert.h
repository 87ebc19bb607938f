#pragma once
// The scan alert of the window: the system's beep (called on the GUI thread by the worker's
// hand-over). The status line shows the message itself.
#include "acquisition/ScanAlert.h"

namespace ordexa {

class QtScanAlert : public IScanAlert {
public:
    void zeroCounts(const std::string& message) override;
    // How many alerts were sounded (the window's tests).
    int count() const { return count_; }

private:
    int count_ = 0;
};

} // namespace ordexa
