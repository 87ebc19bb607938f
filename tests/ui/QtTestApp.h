#pragma once
// The one QApplication of the GUI suite. Every test file of the suite asks for it here, so that a
// second instance is never made.
#include <QApplication>

namespace ordexa::test {

inline QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    static QApplication instance(argc, argv);
    return instance;
}

} // namespace ordexa::test
