/*
 * Counts each zero-count alert and sounds the system beep; the message goes unused.
 */
#include "ui/QtScanAlert.h"

#include <QApplication>

namespace ordexa {

void QtScanAlert::zeroCounts(const std::string&) {
    ++count_;
    QApplication::beep();
}

} // namespace ordexa
