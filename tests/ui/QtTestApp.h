#pragma once
// The one QApplication of the GUI suite. Every test file of the suite asks for it here, so that a
// second instance is never made.
//
// It is never destroyed: Qt creates some of its objects (the input devices of synthesized key
// events, for one) after the application, and their registries are gone by the time a static
// application would be destroyed at exit, which crashes the process after the tests passed.
#include <QApplication>

namespace ordexa::test {

inline QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

} // namespace ordexa::test
