// Test entry point shared by every suite. With ORDEXA_TEST_SET_LOCALE set, the process adopts the
// locale of its environment (a comma-decimal one in CI), the way a desktop program does, so that any
// number text that goes through the C locale shows up as a failure.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>

int main(int argc, char** argv) {
    if (std::getenv("ORDEXA_TEST_SET_LOCALE")) {
        if (!std::setlocale(LC_ALL, "")) {
            std::fprintf(stderr, "test_main: the locale of the environment is not installed\n");
            return 2;
        }
        std::locale::global(std::locale(""));
        const char* point = std::localeconv()->decimal_point;
        if (std::strcmp(point, ",") != 0) {
            std::fprintf(stderr, "test_main: expected a comma-decimal locale, got '%s'\n", point);
            return 2;
        }
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
