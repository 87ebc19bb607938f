// One libFuzzer target: ORDEXA_FUZZ_ENTRY names the reader it feeds (tests/fuzz/CMakeLists.txt).
#include "FuzzEntries.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!ordexa::fuzz::knows(ORDEXA_FUZZ_ENTRY)) {
        std::fprintf(stderr, "fuzz: no reader is called \"%s\"\n", ORDEXA_FUZZ_ENTRY);
        std::abort();
    }
    ordexa::fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ordexa::fuzz::feed(ORDEXA_FUZZ_ENTRY, {reinterpret_cast<const char*>(data), size});
    return 0;
}
